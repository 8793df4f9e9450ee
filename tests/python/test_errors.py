"""Each error and warning of the package, from its own small case."""

from __future__ import annotations

import io
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path

import pytest

import vs_m11
from conftest import SAMPLES, m11view

NOT_A_DOCUMENT = b"Just a line of text, no document.\n" * 20


@pytest.fixture
def not_a_document(tmp_path: Path) -> Path:
    path = tmp_path / "notes.m11"
    path.write_bytes(NOT_A_DOCUMENT)
    return path


@pytest.fixture
def cut_off(tmp_path: Path) -> Path:
    path = tmp_path / "cut.m11"
    path.write_bytes(SAMPLES[0].read_bytes()[:900])
    return path


def m11view_message(path: Path, *flags: str) -> str:
    """What m11view says of `path` after "m11view: PATH: "."""
    line = m11view("--format=plain", *flags, path, check=False).stderr.decode().splitlines()[0]
    return line.split(": ", 2)[2]


@pytest.mark.parametrize("call", [
    lambda p: vs_m11.convert(p),
    lambda p: vs_m11.read(p),
    lambda p: vs_m11.looks_like_mass11(p),
    lambda p: vs_m11.convert_file(p, Path(p).parent / "out.txt"),
], ids=["convert", "read", "looks_like_mass11", "convert_file"])
@pytest.mark.parametrize("make_path,error", [
    (lambda tmp: tmp / "missing.m11", FileNotFoundError),
    (lambda tmp: tmp, IsADirectoryError),
    (lambda tmp: tmp / "file" / "below.m11", NotADirectoryError),
], ids=["missing", "directory", "below-a-file"])
def test_an_input_that_cannot_be_opened_raises_its_oserror(call, make_path, error, tmp_path: Path) -> None:
    (tmp_path / "file").write_bytes(b"")
    path = make_path(tmp_path)
    with pytest.raises(error) as raised:
        call(path)
    assert raised.value.filename == str(path)


def readable_copy_of_the_package(folder: Path) -> dict[str, str]:
    """The package and its libraries copied where a user without rights
    to the checkout (which may lie in a folder only its owner enters) reads
    them; the environment that makes a child use the copy."""
    shutil.copytree(Path(vs_m11.__file__).parent, folder / "vs_m11")
    library = Path(vs_m11.library_path()).resolve()
    shutil.copy(library, folder / "libm11convert.so.1")
    shutil.copy((library.parent / "libvs_m11.so").resolve(), folder / "libvs_m11.so")
    for entry in [folder, *folder.rglob("*")]:
        entry.chmod(0o755)
    return {"PYTHONPATH": str(folder), "VS_M11_LIBRARY": str(folder / "libm11convert.so.1")}


PERMISSION_CHILD = """
import sys, vs_m11
try:
    vs_m11.convert(sys.argv[1])
except PermissionError as error:
    print("PermissionError", error.filename)
"""


def test_an_unreadable_input_raises_permission_error(tmp_path: Path) -> None:
    if os.geteuid() != 0:
        assert_unreadable_input_raises_permission_error(tmp_path, None, dict(os.environ))
        return
    # Root reads any file: the case runs in a child that gives root up, in a
    # folder that child may enter (pytest's own, like the checkout, may be
    # its owner's alone), with a copy of the package and its libraries.
    folder = Path(tempfile.mkdtemp())
    try:
        folder.chmod(0o755)
        env = dict(os.environ, **readable_copy_of_the_package(folder / "package"))
        drop = lambda: (os.setgid(65534), os.setuid(65534))  # noqa: E731
        assert_unreadable_input_raises_permission_error(folder, drop, env)
    finally:
        shutil.rmtree(folder)


def assert_unreadable_input_raises_permission_error(folder: Path, drop, env: dict[str, str]) -> None:
    path = folder / "locked.m11"
    path.write_bytes(SAMPLES[0].read_bytes())
    path.chmod(0)
    child = subprocess.run([sys.executable, "-c", PERMISSION_CHILD, str(path)], capture_output=True,
                           text=True, preexec_fn=drop, env=env)
    assert child.stdout.split() == ["PermissionError", str(path)], child.stderr


def test_strict_raises_not_mass11_error_with_m11views_message(not_a_document: Path) -> None:
    message = m11view_message(not_a_document, "--strict")
    for call in (lambda: vs_m11.convert(not_a_document, strict=True),
                 lambda: vs_m11.read(not_a_document, strict=True),
                 lambda: vs_m11.convert(NOT_A_DOCUMENT, "odt", strict=True)):
        with pytest.raises(vs_m11.NotMass11Error) as raised:
            call()
        assert raised.value.message == message
        assert isinstance(raised.value, vs_m11.Error)


def test_strict_convert_file_leaves_nothing(not_a_document: Path, tmp_path: Path) -> None:
    with pytest.raises(vs_m11.NotMass11Error):
        vs_m11.convert_file(not_a_document, tmp_path / "out.odt", strict=True)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["notes.m11"]


def test_a_file_that_is_no_document_converts_with_a_format_warning(not_a_document: Path) -> None:
    with pytest.warns(vs_m11.FormatWarning) as caught:
        text = vs_m11.convert(not_a_document, "plain")
    assert text.encode() == m11view("--format=plain", not_a_document, check=False).stdout
    assert caught[0].message.message == m11view_message(not_a_document)
    assert not vs_m11.read(not_a_document).looks_like_mass11


def test_a_cut_off_document_warns(cut_off: Path) -> None:
    with pytest.warns(vs_m11.CutOffWarning) as caught:
        vs_m11.convert(cut_off, "html")
    assert str(caught[0].message) == f"{cut_off}: {m11view_message(cut_off)}"
    with pytest.warns(vs_m11.CutOffWarning):
        list(vs_m11.read(cut_off).paragraphs())
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert vs_m11.read(cut_off).warnings == [m11view_message(cut_off)]


def test_a_document_too_large_for_odt_raises_and_writes_nothing(tmp_path: Path) -> None:
    big = tmp_path / "big.m11"
    big.write_bytes(b"\0" * (2 * 1024 * 1024))  # any input over the limit is refused before it is read
    with pytest.raises(vs_m11.Error) as raised, warnings.catch_warnings():
        warnings.simplefilter("ignore")
        vs_m11.convert_file(big, tmp_path / "big.odt", max_odt_size=1)
    assert raised.value.code == 7
    assert not (tmp_path / "big.odt").exists()


def test_an_output_that_cannot_be_written_raises_its_oserror(tmp_path: Path) -> None:
    with pytest.raises(FileNotFoundError) as raised:
        vs_m11.convert_file(SAMPLES[0], tmp_path / "no" / "such" / "out.txt")
    assert raised.value.filename == str(tmp_path / "no" / "such" / "out.txt")


def test_convert_file_never_writes_over_its_input(tmp_path: Path) -> None:
    source = tmp_path / "letter.m11"
    data = SAMPLES[0].read_bytes()
    source.write_bytes(data)
    (tmp_path / "link.txt").symlink_to(source)
    for dest in (source, tmp_path / "link.txt"):
        with pytest.raises(vs_m11.Error):
            vs_m11.convert_file(source, dest, "plain")
    assert source.read_bytes() == data


@pytest.mark.parametrize("call,error", [
    (lambda: vs_m11.convert(SAMPLES[0], "pdf"), ValueError),
    (lambda: vs_m11.convert(SAMPLES[0], paper="legal"), ValueError),
    (lambda: vs_m11.convert(SAMPLES[0], page_length=-3), ValueError),
    (lambda: vs_m11.convert(SAMPLES[0], max_odt_size=0), ValueError),
    (lambda: vs_m11.convert(SAMPLES[0], date="yesterday"), ValueError),
    (lambda: vs_m11.convert(SAMPLES[0], colour=True), TypeError),
    (lambda: vs_m11.convert(12), TypeError),
    (lambda: vs_m11.convert(io.StringIO("text")), TypeError),
], ids=["format", "paper", "page_length", "max_odt_size", "date", "unknown-option", "int", "text-file"])
def test_bad_arguments(call, error) -> None:
    with pytest.raises(error):
        call()


def test_a_record_sink_that_fails_ends_the_conversion_with_an_error() -> None:
    # A record that cannot be taken ends the conversion with an error.
    from vs_m11 import _calls

    def failing(record: bytes) -> None:
        raise RuntimeError("taken no further")

    options = vs_m11._options.ConversionOptions("json")
    outcome = _calls.json_records(vs_m11._source.Input(path=os.fsencode(SAMPLES[0])), options, failing)
    with pytest.raises(vs_m11.Error) as raised:
        outcome.raise_or_warn(str(SAMPLES[0]))
    assert raised.value.code == 8
