"""Every output of the package is m11view's, byte for byte, whatever the source."""

from __future__ import annotations

import io
import os
from pathlib import Path

import pytest

import vs_m11
from conftest import SAMPLES, m11view

FORMATS = ("text", "plain", "html", "trace", "json", "odt")
OPTION_CASES = [
    ({"paper": "a4"}, ["--paper=a4"]),
    ({"page_length": 0}, ["--page-length=0"]),
    ({"page_length": 20, "show_codes": True}, ["--page-length=20", "--show-codes"]),
    ({"date": "2026-12-24"}, ["--date=2026-12-24"]),
]


def expected(path: Path, format: str, *flags: str, tmp_path: Path) -> bytes:
    if format == "odt":  # m11view writes ODT only to a file
        m11view(f"--format={format}", *flags, "-o", tmp_path, path)
        return (tmp_path / f"{path.stem}.odt").read_bytes()
    return m11view(f"--format={format}", *flags, path).stdout


def as_bytes(output: "str | bytes") -> bytes:
    return output if isinstance(output, bytes) else output.encode("utf-8", "surrogateescape")


@pytest.mark.parametrize("format", FORMATS)
@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.stem)
def test_every_format_of_every_sample_is_m11views(sample: Path, format: str, tmp_path: Path) -> None:
    output = vs_m11.convert(sample, format)
    assert isinstance(output, bytes if format == "odt" else str)
    assert as_bytes(output) == expected(sample, format, tmp_path=tmp_path)


@pytest.mark.parametrize("options,flags", OPTION_CASES, ids=lambda c: str(c))
@pytest.mark.parametrize("format", ("text", "html"))
def test_options_are_m11views(options: dict, flags: list, format: str, tmp_path: Path) -> None:
    for sample in SAMPLES:
        assert as_bytes(vs_m11.convert(sample, format, **options)) == expected(sample, format, *flags, tmp_path=tmp_path)


def test_trace_answers_and_odt_size_limit(tmp_path: Path) -> None:
    sample = SAMPLES[0]
    assert vs_m11.convert(sample, "trace", answers="12").encode() == m11view("--format=trace", "--answers=12", sample).stdout
    assert vs_m11.convert(sample, "odt", max_odt_size=1) == expected(sample, "odt", "--max-odt-size=1", tmp_path=tmp_path)


@pytest.mark.parametrize("make_source", [
    lambda p: str(p),
    lambda p: p,
    lambda p: p.read_bytes(),
    lambda p: bytearray(p.read_bytes()),
    lambda p: memoryview(p.read_bytes()),
    lambda p: open(p, "rb"),
    lambda p: io.BytesIO(p.read_bytes()),
], ids=["str", "path", "bytes", "bytearray", "memoryview", "file", "bytesio"])
def test_every_kind_of_source_gives_the_same_output(make_source, tmp_path: Path) -> None:
    for sample in SAMPLES:
        source = make_source(sample)
        # Sources without a name show the name given, as m11view shows the file's.
        title = {} if isinstance(source, (str, Path)) else {"title": sample.name}
        for format in ("html", "json", "odt"):
            if hasattr(source, "seek"):
                source.seek(0)
            assert as_bytes(vs_m11.convert(source, format, **title)) == expected(sample, format, tmp_path=tmp_path)


def test_a_file_object_is_read_from_where_it_stands(tmp_path: Path) -> None:
    sample = SAMPLES[0]
    stream = io.BytesIO(b"junk" + sample.read_bytes())
    stream.read(4)
    assert vs_m11.convert(stream, "plain") == vs_m11.convert(sample, "plain")
    with open(tmp_path / "prefixed", "wb") as out:
        out.write(b"junk" + sample.read_bytes())
    with open(tmp_path / "prefixed", "rb") as file:
        file.read(4)
        assert vs_m11.convert(file, "plain") == vs_m11.convert(sample, "plain")


@pytest.mark.parametrize("name,format", [
    ("out.txt", "text"), ("out.plain.txt", "plain"), ("out.html", "html"), ("out.trace", "trace"),
    ("out.jsonl", "json"), ("out.odt", "odt"), ("OUT.ODT", "odt"),
])
def test_convert_file_takes_the_format_from_the_extension(name: str, format: str, tmp_path: Path) -> None:
    sample = SAMPLES[0]
    vs_m11.convert_file(sample, tmp_path / name)
    assert (tmp_path / name).read_bytes() == expected(sample, format, tmp_path=tmp_path)
    assert [p.name for p in tmp_path.iterdir() if p.name.startswith(".")] == []  # no temporary file left


def test_convert_file_with_a_format_replaces_the_file_whole(tmp_path: Path) -> None:
    dest = tmp_path / "letter.data"
    dest.write_bytes(b"old")
    vs_m11.convert_file(SAMPLES[0], dest, "plain")
    assert dest.read_bytes() == m11view("--format=plain", SAMPLES[0]).stdout
    with pytest.raises(ValueError):
        vs_m11.convert_file(SAMPLES[0], tmp_path / "letter.unknown")


def test_document_views_and_verdict(samples: list[Path]) -> None:
    for sample in samples:
        with vs_m11.read(sample) as document:
            assert document.text.encode() == m11view("--format=plain", sample).stdout
            assert document.looks_like_mass11 and vs_m11.looks_like_mass11(sample)
            assert document.warnings == []
    assert not vs_m11.looks_like_mass11(b"plain words, no document" * 40)


def test_versions() -> None:
    # The conversion library has a version of its own, the one its file is
    # named for (libm11convert.so.1 links to libm11convert.so.MAJOR.MINOR.PATCH).
    loaded = os.path.realpath(vs_m11.library_path())
    assert loaded.endswith("libm11convert.so." + vs_m11.library_version())
    assert vs_m11.__version__.count(".") == 2
