"""Many threads at once give what one thread gives."""

from __future__ import annotations

import warnings
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import vs_m11

FORMATS = ("text", "plain", "html", "json", "odt")


def everything_of(path: Path) -> tuple:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        outputs = tuple(vs_m11.convert(path, format) for format in FORMATS)
        document = vs_m11.read(path)
        return outputs + (document.info, list(document.paragraphs()), document.summary)


def test_sixteen_threads_over_200_documents_give_one_threads_results(generated: list[Path], damaged: list[Path]) -> None:
    documents = generated + damaged[:40]
    alone = [everything_of(path) for path in documents]
    with ThreadPoolExecutor(max_workers=16) as pool:
        together = list(pool.map(everything_of, documents))
    assert together == alone


def test_one_document_read_from_many_threads(tmp_path: Path, generated: list[Path]) -> None:
    # Every conversion opens its own document on the input.
    document = vs_m11.read(generated[3].read_bytes())
    expected = list(document.paragraphs())
    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(lambda _: list(document.paragraphs()), range(32)))
    assert all(result == expected for result in results)
