"""Document: one input, read as records, converted as often as wanted."""

from __future__ import annotations

import json
import os
import threading
from typing import Any, Iterator, Optional

from . import _calls, _native
from ._calls import Outcome
from ._options import ConversionOptions, format_of_path
from ._source import Input, Source, display_name

# Inputs up to this size are converted to records in one call on the
# caller's thread; larger ones are streamed through a bounded queue from a
# thread of their own, so that memory stays bounded (doc/performance.md).
_STREAM_ABOVE = 1024 * 1024


def _decoded(data: bytes, options: ConversionOptions) -> "str | bytes":
    # surrogateescape keeps every byte: text.encode("utf-8", "surrogateescape")
    # gives back the library's output exactly, whatever it holds.
    return data if options.binary else data.decode("utf-8", "surrogateescape")


def refuse_overwriting_input(source: Input, dest: "str | os.PathLike[str]") -> None:
    """Raises when `dest` is the very file `source` reads, which writing it would destroy."""
    try:
        target = os.stat(dest)
        if source.fd is not None:
            own = os.fstat(source.fd)
        elif source.path is not None:
            own = os.stat(source.path)
        else:
            return
    except OSError:
        return
    if (own.st_dev, own.st_ino) == (target.st_dev, target.st_ino):
        from ._errors import Error

        raise Error(f"not converted: {display_name(os.fsencode(dest))} is the input", path=source.name)


def convert_input(source: Input, format: str, options: dict[str, Any], stacklevel: int) -> "str | bytes":
    """The output of one conversion of `source`, its warnings passed to warnings.warn."""
    conversion = ConversionOptions(format, **options)
    data, outcome = _calls.convert_to_bytes(source, conversion)
    outcome.raise_or_warn(source.name, stacklevel=stacklevel + 1)
    return _decoded(data, conversion)


def convert_input_to_file(source: Input, dest: "str | os.PathLike[str]", format: Optional[str],
                          options: dict[str, Any], stacklevel: int) -> Outcome:
    """Writes the output of `source` to `dest` atomically; raises on failure, warns otherwise."""
    conversion = ConversionOptions(format or format_of_path(dest), **options)
    refuse_overwriting_input(source, dest)
    target = os.fsencode(dest)
    outcome = _calls.convert_to_path(source, conversion, target)
    outcome.raise_or_warn(source.name, output=display_name(target), stacklevel=stacklevel + 1)
    return outcome


class Document:
    """A Mass 11 document opened for reading (vs_m11.read).

    The records are those of m11view --format=json (doc/json-lines.md).
    Every conversion opens the input afresh, so one Document may be used
    from several threads at once. Close it (or use it in a with block) to
    let go at once of a file it holds open.
    """

    def __init__(self, source: Source, *, strict: bool = False, title: Optional[str] = None):
        self._input = Input.of(source)
        self._records_options = ConversionOptions("json", strict=strict, title=title)
        self._lock = threading.Lock()
        self._info: Optional[dict[str, Any]] = None
        self._summary: Optional[dict[str, Any]] = None
        self._warnings: Optional[list[str]] = None
        try:
            with self._input.open() as document:
                self._looks_like_mass11, self._format_reason = document.verdict()
            if strict and not self._looks_like_mass11:
                # The library's own check gives the error its message.
                _calls.json_records(self._input, self._records_options, lambda record: None).raise_or_warn(
                    self._input.name)
        except BaseException:
            self._input.close()
            raise

    @property
    def name(self) -> Optional[str]:
        """The path, or the file object's name, as messages show it; None for bytes."""
        return self._input.name

    @property
    def looks_like_mass11(self) -> bool:
        """Whether the input looks like a Mass 11 document (the format check's verdict)."""
        return self._looks_like_mass11

    @property
    def info(self) -> dict[str, Any]:
        """The document record: file, margin, generator, looks_like_mass11, format_warning."""
        with self._lock:
            if self._info is None:
                self._info = self._first_record()
            return self._info

    @property
    def summary(self) -> dict[str, Any]:
        """The summary record: counts of paragraphs, words, characters... and whether it was cut off.

        Known once paragraphs() has run to its end; otherwise made on demand
        by a conversion that keeps only the summary.
        """
        self._ensure_whole_pass()
        assert self._summary is not None
        return self._summary

    @property
    def warnings(self) -> list[str]:
        """The warnings of a conversion of this document, as m11view gives them."""
        self._ensure_whole_pass()
        assert self._warnings is not None
        return list(self._warnings)

    @property
    def text(self) -> str:
        """The plain view: UTF-8 text, one line per paragraph (made anew on each use)."""
        return self.convert("plain")

    def paragraphs(self) -> Iterator[dict[str, Any]]:
        """The paragraph records, in document order, as m11view --format=json writes them.

        Streamed: a document of any size is read with bounded memory. The
        warnings of the conversion are passed to warnings.warn at the end;
        an error raises after the records read before it.
        """
        for record in self._records():
            kind = record.get("type")
            if kind == "paragraph":
                yield record
            elif kind == "document":
                with self._lock:
                    self._info = record
            elif kind == "summary":
                with self._lock:
                    self._summary = record

    def convert(self, format: str = "text", **options: Any) -> "str | bytes":
        """This document in `format`, as vs_m11.convert."""
        return convert_input(self._input, format, options, stacklevel=2)

    def convert_file(self, dest: "str | os.PathLike[str]", format: Optional[str] = None, **options: Any) -> None:
        """Writes this document to `dest`, as vs_m11.convert_file."""
        convert_input_to_file(self._input, dest, format, options, stacklevel=2)

    def close(self) -> None:
        """Lets go of the file the document holds open, if any."""
        self._input.close()

    def __enter__(self) -> "Document":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        input = getattr(self, "_input", None)
        if input is not None:
            input.close()

    def __repr__(self) -> str:
        return f"<vs_m11.Document {self.name or '(bytes)'}>"

    # ---- conversions -----------------------------------------------------

    def _record_bytes(self) -> Iterator["bytes | Outcome"]:
        size = self._input.size()
        if size is not None and size <= _STREAM_ABOVE:
            records: list[bytes] = []
            outcome = _calls.json_records(self._input, self._records_options, records.append)
            yield from records
            yield outcome
        else:
            yield from _calls.streamed_records(self._input, self._records_options)

    def _records(self) -> Iterator[dict[str, Any]]:
        for item in self._record_bytes():
            if isinstance(item, Outcome):
                self._finish(item)
            else:
                yield json.loads(item)

    def _finish(self, outcome: Outcome) -> None:
        with self._lock:
            self._warnings = [text for _, text in outcome.warnings]
        outcome.raise_or_warn(self.name, stacklevel=4)

    def _first_record(self) -> dict[str, Any]:
        first: list[bytes] = []

        def take(record: bytes) -> None:
            first.append(record)
            raise _calls.StopRecords

        outcome = _calls.json_records(self._input, self._records_options, take)
        if not first:
            outcome.raise_or_warn(self.name)
        return json.loads(first[0])

    def _ensure_whole_pass(self) -> None:
        with self._lock:
            if self._summary is not None and self._warnings is not None:
                return
        last: list[bytes] = [b""]
        first: list[bytes] = []

        def take(record: bytes) -> None:
            if not first:
                first.append(record)
            last[0] = record

        outcome = _calls.json_records(self._input, self._records_options, take)
        if outcome.status != _native.M11_OK:
            outcome.raise_or_warn(self.name)
        with self._lock:
            self._summary = json.loads(last[0])
            self._warnings = [text for _, text in outcome.warnings]
            if first and self._info is None:
                self._info = json.loads(first[0])
