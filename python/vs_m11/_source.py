"""What a document is read from: a path, bytes, or a binary file object."""

from __future__ import annotations

import ctypes
import io
import os
import stat
import tempfile
from typing import BinaryIO, Optional, Union

from . import _errors, _native

Source = Union[str, "os.PathLike[str]", "os.PathLike[bytes]", bytes, bytearray, memoryview, BinaryIO]

# A stream of up to this many bytes is held in memory; a longer one goes to
# an unlinked temporary file, so that memory stays bounded on any input.
_IN_MEMORY_LIMIT = 16 * 1024 * 1024
_READ_CHUNK = 1024 * 1024


def display_name(path: bytes) -> str:
    """A path as m11view shows it: UTF-8, with U+FFFD for each ill-formed sequence."""
    return path.decode("utf-8", "replace")


class Input:
    """An input the library can open as often as needed.

    Each conversion opens its own document on it, so that an Input may be
    used from several threads at once: a path is opened again by name, bytes
    from the same buffer, a file descriptor read in place from its start.
    """

    def __init__(self, *, path: Optional[bytes] = None, data: Optional[bytes] = None,
                 fd: Optional[int] = None, name: Optional[str] = None):
        self.path = path
        self.data = data
        self.fd = fd
        self.name = name if name is not None else (display_name(path) if path is not None else None)

    @classmethod
    def of(cls, source: Source) -> "Input":
        """The Input of a path (str or os.PathLike), a bytes-like object or a binary file object."""
        if isinstance(source, (str, os.PathLike)):
            return cls(path=os.fsencode(source))
        if isinstance(source, bytes):
            return cls(data=source)
        if isinstance(source, (bytearray, memoryview)) or _is_buffer(source):
            # The library reads the bytes until the document is closed: a copy
            # keeps them from changing under it.
            return cls(data=memoryview(source).tobytes())
        if hasattr(source, "read"):
            return cls._of_file_object(source)
        raise TypeError(f"a path, bytes or a binary file object is needed, not {type(source).__name__}")

    @classmethod
    def _of_file_object(cls, file: BinaryIO) -> "Input":
        name = getattr(file, "name", None)
        name = os.fsdecode(name) if isinstance(name, (str, bytes)) else None
        fd = _regular_file_at_start(file)
        if fd is not None:
            return cls(fd=os.dup(fd), name=name)
        return cls._spooled(file, name)

    @classmethod
    def _spooled(cls, file: BinaryIO, name: Optional[str]) -> "Input":
        """The rest of a stream: in memory when short, else in an unlinked temporary file."""
        chunks, size = [], 0
        while size <= _IN_MEMORY_LIMIT:
            chunk = file.read(_READ_CHUNK)
            if not isinstance(chunk, (bytes, bytearray)):
                raise TypeError("the file object must be opened in binary mode")
            if not chunk:
                return cls(data=b"".join(chunks), name=name)
            chunks.append(bytes(chunk))
            size += len(chunk)
        spool = tempfile.TemporaryFile()
        for chunk in chunks:
            spool.write(chunk)
        chunks.clear()
        while chunk := file.read(_READ_CHUNK):
            spool.write(chunk)
        spool.flush()
        fd = os.dup(spool.fileno())
        spool.close()
        return cls(fd=fd, name=name)

    def close(self) -> None:
        """Lets go of a file descriptor this Input holds."""
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def size(self) -> Optional[int]:
        """The input's size in bytes, None where it cannot be told."""
        try:
            if self.data is not None:
                return len(self.data)
            if self.fd is not None:
                return os.fstat(self.fd).st_size
            return os.stat(self.path).st_size
        except OSError:
            return None

    def open(self) -> "OpenDocument":
        """A newly opened document on this input; raises what the open met."""
        return OpenDocument(self)


def _is_buffer(source: object) -> bool:
    try:
        memoryview(source)
    except TypeError:
        return False
    return True


def _regular_file_at_start(file: BinaryIO) -> Optional[int]:
    """The descriptor of a file object on a regular file at its start, read in place; else None."""
    try:
        fd = file.fileno()
        at_start = file.seekable() and file.tell() == 0
    except (AttributeError, OSError, io.UnsupportedOperation):
        return None
    if not at_start or not stat.S_ISREG(os.fstat(fd).st_mode):
        return None
    return fd


class OpenDocument:
    """One m11_document of an Input, closed on exit from a with block."""

    def __init__(self, source: Input):
        self.source = source
        self.library = _native.load()
        self.pointer = _native.DocumentPointer()
        result = _native.Result()
        pointer = ctypes.byref(self.pointer)
        if source.data is not None:
            code = self.library.m11_open_memory(source.data, len(source.data), None, pointer, ctypes.byref(result))
        elif source.fd is not None:
            code = self.library.m11_open_fd(source.fd, None, pointer, ctypes.byref(result))
        else:
            code = self.library.m11_open_path(source.path, None, pointer, ctypes.byref(result))
        messages = result.message_list()
        self.library.m11_result_release(ctypes.byref(result))
        if code != _native.M11_OK:
            raise _errors.error_for(code, messages, source.name)

    def verdict(self) -> tuple[bool, str]:
        """Whether the input looks like a Mass 11 document, and if not, why not."""
        reason = ctypes.c_char_p()
        looks = self.library.m11_looks_like_document(self.pointer, ctypes.byref(reason))
        return looks == 1, (reason.value or b"").decode("utf-8", "replace")

    def close(self) -> None:
        if self.pointer:
            self.library.m11_close(self.pointer)
            self.pointer = _native.DocumentPointer()

    def __enter__(self) -> "OpenDocument":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()
