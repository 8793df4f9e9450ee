"""Exceptions and warnings, made from the codes and messages the library reports."""

from __future__ import annotations

import errno as errno_module
import os
import warnings
from typing import Optional

from . import _native


class Error(Exception):
    """A conversion failed: `message` is m11view's message, `code` the library's code."""

    def __init__(self, message: str, code: int = _native.M11_ERROR_OTHER, path: Optional[str] = None):
        super().__init__(f"{path}: {message}" if path else message)
        self.message = message
        self.code = code
        self.path = path


class NotMass11Error(Error):
    """With strict=True, the input does not look like a Mass 11 document; nothing was written."""


class ConversionWarning(UserWarning):
    """The conversion went on and made its output; `message` says what it met."""

    def __init__(self, message: str, code: int = _native.M11_WARNING_OTHER, path: Optional[str] = None):
        super().__init__(f"{path}: {message}" if path else message)
        self.message = message
        self.code = code
        self.path = path


class FormatWarning(ConversionWarning):
    """The input does not look like a Mass 11 document; it was converted all the same."""


class CutOffWarning(ConversionWarning):
    """The document is cut off (or longer than a document can address); what is there was converted."""


_WARNING_CLASSES = {
    _native.M11_WARNING_NOT_A_DOCUMENT: FormatWarning,
    _native.M11_WARNING_SHORT_FILE: FormatWarning,
    _native.M11_WARNING_TRUNCATED: CutOffWarning,
    _native.M11_WARNING_CUT_OFF: CutOffWarning,
}

# The library words a system error as strerror does; this leads its text
# back to the number, so that Python's own OSError subclasses can be raised.
_ERRNO_OF_TEXT = {os.strerror(number): number for number in errno_module.errorcode}


def errno_of(text: str) -> Optional[int]:
    """The errno whose strerror text `text` is, None for any other text."""
    return _ERRNO_OF_TEXT.get(text)


def warning_for(code: int, message: str, path: Optional[str]) -> ConversionWarning:
    """The warning object of one warning message."""
    return _WARNING_CLASSES.get(code, ConversionWarning)(message, code, path)


def emit_warnings(messages: list[tuple[int, str]], path: Optional[str], stacklevel: int) -> None:
    """Passes every warning of `messages` to warnings.warn."""
    for code, text in messages:
        if _native.is_warning(code):
            warnings.warn(warning_for(code, text, path), stacklevel=stacklevel + 1)


def error_for(
    status: int, messages: list[tuple[int, str]], path: Optional[str], output: Optional[str] = None
) -> BaseException:
    """The exception of a call that returned `status`, from its first error message.

    An input that cannot be opened raises the OSError subclass of its errno
    (FileNotFoundError, PermissionError, IsADirectoryError...); so does an
    output file that cannot be written, whose message begins with its name.
    """
    errors = [(code, text) for code, text in messages if not _native.is_warning(code)]
    code, text = errors[0] if errors else (status, _native.load().m11_code_description(status).decode())
    if code == _native.M11_ERROR_OPEN and errno_of(text) is not None:
        return OSError(errno_of(text), text, path)
    if code == _native.M11_ERROR_WRITE and output is not None:
        for shown in (output, output.rsplit("/", 1)[-1]):
            prefix = f"{shown}: "
            if text.startswith(prefix) and errno_of(text[len(prefix):]) is not None:
                return OSError(errno_of(text[len(prefix):]), text[len(prefix):], output)
    if code == _native.M11_ERROR_NOT_A_DOCUMENT:
        return NotMass11Error(text, code, path)
    if code == _native.M11_ERROR_ARGUMENT:
        return ValueError(text)
    if code == _native.M11_ERROR_NO_MEMORY:
        return MemoryError(text)
    return Error(text, code, path)
