"""The library's conversions, each on its own newly opened document.

The write and record callbacks are made once: a call passes the key of its
sink as the callback's user pointer, so that no callback object is made per
call and calls on many threads never share a sink.
"""

from __future__ import annotations

import ctypes
import itertools
import queue
import threading
from typing import Callable, Iterator, Optional

from . import _errors, _native
from ._options import ConversionOptions
from ._source import Input

_sinks: dict[int, Callable[[bytes], None]] = {}
_keys = itertools.count(1)
_FAILED = 1  # what a callback returns to stop the conversion


def _call_sink(user: Optional[int], data: int, size: int) -> int:
    # No exception may go back through the library: it ends the conversion
    # instead, and the caller's own error is kept by its sink.
    try:
        _sinks[user](ctypes.string_at(data, size))
        return 0
    except BaseException:  # noqa: BLE001 - reported by the sink's owner
        return _FAILED


_write_callback = _native.WriteFunction(_call_sink)
_record_callback = _native.RecordFunction(_call_sink)


class _Sink:
    """Registers `take` under a key for the length of a with block."""

    def __init__(self, take: Callable[[bytes], None]):
        self.key = next(_keys)
        self.take = take

    def __enter__(self) -> int:
        _sinks[self.key] = self.take
        return self.key

    def __exit__(self, *exc: object) -> None:
        del _sinks[self.key]


class Outcome:
    """What one call reported: its status, messages, verdict and bytes read."""

    def __init__(self, status: int, result: _native.Result):
        self.status = status
        self.messages = result.message_list()
        self.looks_like_document = result.looks_like_document
        self.bytes_read = result.bytes_read

    @property
    def warnings(self) -> list[tuple[int, str]]:
        return [(code, text) for code, text in self.messages if _native.is_warning(code)]

    @property
    def errors(self) -> list[tuple[int, str]]:
        return [(code, text) for code, text in self.messages if not _native.is_warning(code)]

    def raise_or_warn(self, name: Optional[str], output: Optional[str] = None, stacklevel: int = 2) -> None:
        """Raises the error of a failed call, or passes its warnings to warnings.warn."""
        if self.status != _native.M11_OK:
            raise _errors.error_for(self.status, self.messages, name, output)
        _errors.emit_warnings(self.messages, name, stacklevel + 1)


def _finish(library: ctypes.CDLL, status: int, result: _native.Result) -> Outcome:
    outcome = Outcome(status, result)
    library.m11_result_release(ctypes.byref(result))
    return outcome


def convert_to_bytes(source: Input, options: ConversionOptions) -> tuple[bytes, Outcome]:
    """The whole output of one conversion, and what the call reported."""
    chunks: list[bytes] = []
    with source.open() as document, _Sink(chunks.append) as key:
        result = _native.Result()
        status = document.library.m11_convert_to_callback(
            document.pointer, ctypes.byref(options.struct), _write_callback, key, ctypes.byref(result))
        return b"".join(chunks), _finish(document.library, status, result)


def convert_to_path(source: Input, options: ConversionOptions, path: bytes) -> Outcome:
    """Writes the output to `path` through a temporary file renamed into place."""
    with source.open() as document:
        result = _native.Result()
        status = document.library.m11_convert_to_path(
            document.pointer, ctypes.byref(options.struct), path, ctypes.byref(result))
        return _finish(document.library, status, result)


def json_records(source: Input, options: ConversionOptions,
                 take: Callable[[bytes], None]) -> Outcome:
    """Passes each JSON Lines record to `take` as the library makes it.

    `take` raising stops the conversion: the call then fails with a write
    error, which the caller who stopped it knows to expect.
    """
    with source.open() as document, _Sink(take) as key:
        result = _native.Result()
        status = document.library.m11_json_records(
            document.pointer, ctypes.byref(options.struct), _record_callback, key, ctypes.byref(result))
        return _finish(document.library, status, result)


class StopRecords(Exception):
    """Raised by a record sink that has what it wanted."""


# Records are handed from the converting thread to the reader in batches of
# about this many bytes, and at most this many batches wait: what a stream
# holds at once stays below a few megabytes whatever the document's size.
_BATCH_BYTES = 256 * 1024
_QUEUED_BATCHES = 4
_DONE = object()


def streamed_records(source: Input, options: ConversionOptions) -> Iterator[bytes | Outcome]:
    """Every record as bytes, then the call's Outcome, with bounded memory.

    The library pushes records through a callback for as long as its call
    runs; the call runs on a thread of its own and the records come through
    a bounded queue, so the reader takes them at its own pace. Leaving the
    iterator early stops the conversion.
    """
    batches: "queue.Queue[object]" = queue.Queue(maxsize=_QUEUED_BATCHES)
    stop = threading.Event()
    pending: list[bytes] = []
    pending_bytes = 0

    def take(record: bytes) -> None:
        nonlocal pending, pending_bytes
        if stop.is_set():
            raise StopRecords
        pending.append(record)
        pending_bytes += len(record)
        if pending_bytes >= _BATCH_BYTES:
            batches.put(pending)
            pending, pending_bytes = [], 0

    def produce() -> None:
        outcome: object
        try:
            outcome = json_records(source, options, take)
            if pending:
                batches.put(pending)
        except BaseException as error:  # noqa: BLE001 - raised again in the reader
            outcome = error
        batches.put(_DONE)
        batches.put(outcome)

    producer = threading.Thread(target=produce, name="vs_m11-records", daemon=True)
    producer.start()
    finished = False
    try:
        while (batch := batches.get()) is not _DONE:
            yield from batch  # type: ignore[misc]
        finished = True
        outcome = batches.get()
        if isinstance(outcome, BaseException):
            raise outcome
        yield outcome  # type: ignore[misc]
    finally:
        if not finished:
            stop.set()
            while batches.get() is not _DONE:
                pass
        producer.join()
