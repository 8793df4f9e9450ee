"""m11view's options as keyword arguments, turned into an m11_options struct."""

from __future__ import annotations

import os
from typing import Any, Optional

from . import _native

# The extensions of m11view -o, and the format each names.
EXTENSIONS = {
    ".plain.txt": "plain",
    ".txt": "text",
    ".html": "html",
    ".htm": "html",
    ".trace": "trace",
    ".odt": "odt",
    ".jsonl": "json",
    ".fodt": "fodt",
}
OUTPUT_EXTENSIONS = {"text": "txt", "plain": "plain.txt", "html": "html", "trace": "trace",
                     "odt": "odt", "json": "jsonl", "fodt": "fodt"}
BINARY_FORMATS = {"odt"}
OPTION_NAMES = ("paper", "page_length", "date", "show_codes", "strict", "max_odt_size", "answers", "title")
_MAX_ODT_MEGABYTES = 4096


def format_of_path(path: "str | os.PathLike[str]") -> str:
    """The format that a file name's extension stands for, as m11view -o names its outputs."""
    name = os.fsdecode(os.fspath(path)).rsplit("/", 1)[-1].lower()
    for extension, format in EXTENSIONS.items():
        if name.endswith(extension) and len(name) > len(extension):
            return format
    raise ValueError(f"no format for {name!r}: name one with format=, or end the name in "
                     + ", ".join(EXTENSIONS))


def _text(value: Optional[str], what: str) -> Optional[bytes]:
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str")
    if "\0" in value:
        raise ValueError(f"{what} holds a NUL character")
    return value.encode("utf-8")


class ConversionOptions:
    """The options of one conversion; the struct's strings stay alive with it."""

    def __init__(self, format: str = "text", **options: Any):
        unknown = set(options) - set(OPTION_NAMES)
        if unknown:
            raise TypeError(f"unknown option {sorted(unknown)[0]!r}; the options are " + ", ".join(OPTION_NAMES))
        if format not in _native.OUTPUTS:
            raise ValueError(f"unknown format {format!r}; the formats are " + ", ".join(_native.OUTPUTS))
        self.format = format
        self.strict = bool(options.get("strict", False))
        self.struct = _native.Options()
        self.struct.output = _native.OUTPUTS[format]
        self._set_paper(options.get("paper", "letter"))
        self._set_page_length(options.get("page_length"))
        self._set_max_odt_size(options.get("max_odt_size"))
        self.struct.show_codes = 1 if options.get("show_codes") else 0
        self.struct.strict = 1 if self.strict else 0
        # Kept as attributes: the struct holds only pointers to them.
        self._date = _text(options.get("date"), "date")
        self._answers = _text(options.get("answers"), "answers")
        self._title = _text(options.get("title"), "title")
        self.struct.date = self._date
        self.struct.answers = self._answers
        self.struct.title = self._title

    @property
    def binary(self) -> bool:
        return self.format in BINARY_FORMATS

    def _set_paper(self, paper: str) -> None:
        if paper not in _native.PAPERS:
            raise ValueError(f"unknown paper {paper!r}; the papers are " + ", ".join(_native.PAPERS))
        self.struct.paper = _native.PAPERS[paper]

    def _set_page_length(self, lines: Optional[int]) -> None:
        if lines is None:
            return
        if not isinstance(lines, int) or isinstance(lines, bool) or lines < 0:
            raise ValueError("page_length must be a whole number of lines, 0 for one continuous page")
        self.struct.page_length = lines

    def _set_max_odt_size(self, megabytes: Optional[int]) -> None:
        # In megabytes, as m11view's --max-odt-size.
        if megabytes is None:
            return
        if not isinstance(megabytes, int) or isinstance(megabytes, bool) or not 1 <= megabytes <= _MAX_ODT_MEGABYTES:
            raise ValueError(f"max_odt_size takes a whole number of megabytes from 1 to {_MAX_ODT_MEGABYTES}")
        self.struct.max_odt_size = megabytes * 1024 * 1024
