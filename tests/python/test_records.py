"""read(): the records are m11view --format=json's, line for line, streamed or not."""

from __future__ import annotations

import json
import warnings
from pathlib import Path

import pytest

import vs_m11
from conftest import generate, m11view_json_records


def records_of(path: Path) -> tuple[dict, list[dict], dict, list]:
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        document = vs_m11.read(path)
        paragraphs = list(document.paragraphs())
        return document.info, paragraphs, document.summary, caught


def assert_records_are_m11views(path: Path) -> None:
    lines = [json.loads(line) for line in m11view_json_records(path)]
    info, paragraphs, summary, _ = records_of(path)
    assert info == lines[0]
    assert paragraphs == lines[1:-1]
    assert summary == lines[-1]


def test_samples(samples: list[Path]) -> None:
    for sample in samples:
        assert_records_are_m11views(sample)


def test_generated(generated: list[Path]) -> None:
    for path in generated:
        assert_records_are_m11views(path)


def test_damaged_documents_give_m11views_records_and_its_warnings(damaged: list[Path]) -> None:
    for path in damaged:
        assert_records_are_m11views(path)
        _, _, summary, caught = records_of(path)
        document = vs_m11.read(path)
        if summary["truncated"]:
            assert any(isinstance(w.message, vs_m11.CutOffWarning) for w in caught), path
            assert any(text.startswith("cut off at byte") for text in document.warnings)
        if not document.looks_like_mass11:
            assert any(isinstance(w.message, vs_m11.FormatWarning) for w in caught), path
            assert document.info["format_warning"] is not None


@pytest.mark.parametrize("kind", ["prose", "office"])
def test_a_streamed_document_is_m11views_and_can_be_left_early(kind: str, tmp_path: Path) -> None:
    # Above a megabyte the records come from a thread of their own.
    path = generate(kind, "3M", 5, tmp_path / "big.m11")
    assert_records_are_m11views(path)
    document = vs_m11.read(path)
    first = []
    for paragraph in document.paragraphs():
        first.append(paragraph)
        if len(first) == 3:
            break
    assert first == [json.loads(line) for line in m11view_json_records(path)[1:4]]
    assert document.summary["paragraphs"] > 3  # the document can still be read whole


def test_summary_and_info_on_demand_match_a_whole_read(samples: list[Path]) -> None:
    for sample in samples:
        lines = m11view_json_records(sample)
        document = vs_m11.read(sample)
        assert document.summary == json.loads(lines[-1])
        assert document.info == json.loads(lines[0])


def test_a_document_from_bytes_names_its_title(samples: list[Path]) -> None:
    data = samples[0].read_bytes()
    assert vs_m11.read(data).info["file"] == ""
    assert vs_m11.read(data, title=samples[0].name).info == json.loads(m11view_json_records(samples[0])[0])
