"""Mass 11 documents in Python: every output of m11view, and the records of its JSON Lines.

    import vs_m11
    text = vs_m11.convert("letter.m11", "plain")
    vs_m11.convert_file("letter.m11", "letter.odt")
    for paragraph in vs_m11.read("letter.m11").paragraphs():
        ...

The package binds the conversion library libm11convert.so.1 through ctypes
(see doc/python.md); vs_m11.dask spreads the work over a Dask cluster.
"""

from __future__ import annotations

import os
from typing import Any, Optional

from . import _native
from ._document import Document, convert_input, convert_input_to_file
from ._errors import ConversionWarning, CutOffWarning, Error, FormatWarning, NotMass11Error
from ._source import Input, Source

__version__ = "1.0.0"

__all__ = [
    "ConversionWarning",
    "CutOffWarning",
    "Document",
    "Error",
    "FormatWarning",
    "NotMass11Error",
    "__version__",
    "convert",
    "convert_file",
    "library_path",
    "library_version",
    "looks_like_mass11",
    "read",
]


def convert(source: Source, format: str = "text", **options: Any) -> "str | bytes":
    """`source` converted to `format`, byte for byte as m11view makes it.

    format: "text" (the printed pages, the default), "plain", "html",
    "trace", "json" (JSON Lines) give str; "odt" gives bytes. Options, as
    m11view's: paper ("letter", "a4"), page_length (lines, 0 one continuous
    page), date ("YYYY-MM-DD" or "today"), show_codes, strict, max_odt_size
    (megabytes), answers (the trace's), and title (the name an output shows,
    by default the file's base name; "" for bytes).
    """
    source_input = Input.of(source)
    try:
        return convert_input(source_input, format, options, stacklevel=2)
    finally:
        source_input.close()


def convert_file(source: Source, dest: "str | os.PathLike[str]", format: Optional[str] = None,
                 **options: Any) -> None:
    """Writes `source` converted to the file `dest`, whole or not at all.

    The output goes to a temporary file beside `dest` that is renamed to it
    once complete; a failure leaves `dest` as it was. Without `format`, the
    extension of `dest` names it as m11view -o names its outputs (.txt,
    .plain.txt, .html, .trace, .odt, .jsonl). Options as for convert().
    """
    source_input = Input.of(source)
    try:
        convert_input_to_file(source_input, dest, format, options, stacklevel=2)
    finally:
        source_input.close()


def read(source: Source, *, strict: bool = False, title: Optional[str] = None) -> Document:
    """The document at `source`, to read its records (Document.paragraphs()) and views.

    With strict=True an input that does not look like a Mass 11 document
    raises NotMass11Error here; otherwise its conversions warn with FormatWarning.
    """
    return Document(source, strict=strict, title=title)


def looks_like_mass11(source: Source) -> bool:
    """Whether `source` looks like a Mass 11 document (its header and first 64 KB)."""
    source_input = Input.of(source)
    try:
        with source_input.open() as document:
            return document.verdict()[0]
    finally:
        source_input.close()


def library_version() -> str:
    """The version of the conversion library that is loaded, "MAJOR.MINOR.PATCH"."""
    return _native.load().m11_version().decode("ascii")


def library_path() -> str:
    """The file the conversion library was loaded from."""
    _native.load()
    path = _native.loaded_path()
    assert path is not None
    return path
