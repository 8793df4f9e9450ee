"""The conversion library's C interface (m11convert.h), declared for ctypes.

ctypes comes with every CPython, Debian's stock python3 included, so the
package needs no compiler and no extra module to be installed. ctypes also
releases the GIL for the whole of each call into a CDLL, and takes it back
only while one of our callbacks runs: threads convert in parallel.
"""

from __future__ import annotations

import ctypes
import os
import threading
from pathlib import Path
from typing import Optional

# The interface version these declarations follow: the structs below are
# those of that version, and the library reads only what lies within their
# struct_size, so a newer library works with them unchanged.
INTERFACE_VERSION = 1

LIBRARY_NAME = "libm11convert.so.1"
FILTER_NAME = "libvs_m11.so"
LIBRARY_ENVIRONMENT = "VS_M11_LIBRARY"

M11_OK = 0
M11_ERROR_ARGUMENT = 1
M11_ERROR_NO_MEMORY = 2
M11_ERROR_FILTER = 3
M11_ERROR_OPEN = 4
M11_ERROR_READ = 5
M11_ERROR_NOT_A_DOCUMENT = 6
M11_ERROR_TOO_LARGE = 7
M11_ERROR_WRITE = 8
M11_ERROR_CONVERSION = 9
M11_ERROR_UNSUPPORTED = 10
M11_ERROR_INTERNAL = 11
M11_ERROR_OTHER = 12
M11_WARNING_NOT_A_DOCUMENT = 100
M11_WARNING_SHORT_FILE = 101
M11_WARNING_TRUNCATED = 102
M11_WARNING_CUT_OFF = 103
M11_WARNING_OTHER = 199

OUTPUTS = {"text": 0, "plain": 1, "html": 2, "trace": 3, "odt": 4, "json": 5, "fodt": 6}
PAPERS = {"letter": 0, "a4": 1}
PAGE_LENGTH_OF_PAPER = -1


def is_warning(code: int) -> bool:
    """Whether a message code is a warning (the output was made) rather than an error."""
    return code >= 100


class Message(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int), ("text", ctypes.c_char_p)]


class Result(ctypes.Structure):
    _fields_ = [
        ("struct_size", ctypes.c_size_t),
        ("status", ctypes.c_int),
        ("messages", ctypes.POINTER(Message)),
        ("message_count", ctypes.c_size_t),
        ("warning_count", ctypes.c_size_t),
        ("error_count", ctypes.c_size_t),
        ("looks_like_document", ctypes.c_int),
        ("bytes_read", ctypes.c_uint64),
        ("counted", ctypes.c_int),
        ("paragraphs", ctypes.c_uint64),
        ("words", ctypes.c_uint64),
        ("characters", ctypes.c_uint64),
        ("non_ascii_characters", ctypes.c_uint64),
        ("graphics_characters", ctypes.c_uint64),
        ("page_breaks", ctypes.c_uint64),
        ("headers", ctypes.c_uint64),
        ("footers", ctypes.c_uint64),
        ("footnotes", ctypes.c_uint64),
        ("comments", ctypes.c_uint64),
    ]

    def __init__(self) -> None:
        super().__init__()
        self.struct_size = ctypes.sizeof(Result)
        self.looks_like_document = -1

    def message_list(self) -> list[tuple[int, str]]:
        """The messages as (code, text), texts decoded as the UTF-8 they are."""
        return [
            (self.messages[i].code, (self.messages[i].text or b"").decode("utf-8", "replace"))
            for i in range(self.message_count)
        ]


class OpenOptions(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_size_t), ("filter_path", ctypes.c_char_p)]

    def __init__(self, filter_path: Optional[bytes] = None) -> None:
        super().__init__()
        self.struct_size = ctypes.sizeof(OpenOptions)
        self.filter_path = filter_path


class Options(ctypes.Structure):
    _fields_ = [
        ("struct_size", ctypes.c_size_t),
        ("output", ctypes.c_int),
        ("paper", ctypes.c_int),
        ("page_length", ctypes.c_int),
        ("show_codes", ctypes.c_int),
        ("strict", ctypes.c_int),
        ("date", ctypes.c_char_p),
        ("answers", ctypes.c_char_p),
        ("title", ctypes.c_char_p),
        ("max_odt_size", ctypes.c_uint64),
        ("count", ctypes.c_int),
    ]

    def __init__(self) -> None:
        super().__init__()
        self.struct_size = ctypes.sizeof(Options)
        self.page_length = PAGE_LENGTH_OF_PAPER


DocumentPointer = ctypes.c_void_p
WriteFunction = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
RecordFunction = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)

_SIGNATURES = {
    "m11_version": (ctypes.c_char_p, []),
    "m11_interface_version": (ctypes.c_int, []),
    "m11_code_description": (ctypes.c_char_p, [ctypes.c_int]),
    "m11_result_release": (None, [ctypes.POINTER(Result)]),
    "m11_open_path": (
        ctypes.c_int,
        [ctypes.c_char_p, ctypes.POINTER(OpenOptions), ctypes.POINTER(DocumentPointer), ctypes.POINTER(Result)],
    ),
    "m11_open_fd": (
        ctypes.c_int,
        [ctypes.c_int, ctypes.POINTER(OpenOptions), ctypes.POINTER(DocumentPointer), ctypes.POINTER(Result)],
    ),
    "m11_open_memory": (
        ctypes.c_int,
        [
            ctypes.c_char_p,
            ctypes.c_size_t,
            ctypes.POINTER(OpenOptions),
            ctypes.POINTER(DocumentPointer),
            ctypes.POINTER(Result),
        ],
    ),
    "m11_close": (None, [DocumentPointer]),
    "m11_looks_like_document": (ctypes.c_int, [DocumentPointer, ctypes.POINTER(ctypes.c_char_p)]),
    "m11_convert_to_callback": (
        ctypes.c_int,
        [DocumentPointer, ctypes.POINTER(Options), WriteFunction, ctypes.c_void_p, ctypes.POINTER(Result)],
    ),
    "m11_convert_to_path": (
        ctypes.c_int,
        [DocumentPointer, ctypes.POINTER(Options), ctypes.c_char_p, ctypes.POINTER(Result)],
    ),
    "m11_json_records": (
        ctypes.c_int,
        [DocumentPointer, ctypes.POINTER(Options), RecordFunction, ctypes.c_void_p, ctypes.POINTER(Result)],
    ),
}

_PACKAGE_LIBRARIES = Path(__file__).resolve().parent / "_lib"
# python/vs_m11 in a source tree whose build/ holds the libraries.
_BUILD_TREE_LIBRARIES = Path(__file__).resolve().parents[2] / "build" / "lib"

_loaded: Optional[ctypes.CDLL] = None
_loaded_path: Optional[str] = None
_load_lock = threading.Lock()


def library_candidates() -> list[Path]:
    """Where the library is looked for, in order.

    A path named in VS_M11_LIBRARY comes first, since whoever sets it means
    that one; then the copy a wheel carries inside the package; then the
    build tree the package sits in, for the tests of a checkout.
    """
    candidates = []
    named = os.environ.get(LIBRARY_ENVIRONMENT)
    if named:
        candidates.append(Path(named))
    candidates.append(_PACKAGE_LIBRARIES / LIBRARY_NAME)
    candidates.append(_BUILD_TREE_LIBRARIES / LIBRARY_NAME)
    return candidates


# Calls that return at once keep the GIL: releasing and taking it back costs
# more than they do, and with many threads each hand-over waits its turn.
# The others (opening reads the input's first 64 KB, converting reads it
# all) release it for their whole length.
_QUICK = {"m11_version", "m11_interface_version", "m11_code_description", "m11_result_release",
          "m11_looks_like_document"}


def _declare(library: ctypes.CDLL, quick: ctypes.PyDLL) -> None:
    for name, (restype, argtypes) in _SIGNATURES.items():
        function = getattr(quick if name in _QUICK else library, name)
        function.restype = restype
        function.argtypes = argtypes
        setattr(library, name, function)


def load(path: Optional[os.PathLike | str] = None) -> ctypes.CDLL:
    """The loaded library: the one at `path` when given, else the first candidate that exists.

    The library loads its filter from its own directory, so the two travel together.
    """
    global _loaded, _loaded_path
    with _load_lock:
        if path is None and _loaded is not None:
            return _loaded
        if path is not None:
            candidates = [Path(path)]
        else:
            candidates = library_candidates()
        found = next((c for c in candidates if c.is_file()), None)
        if found is None:
            tried = ", ".join(str(c) for c in candidates)
            raise OSError(
                f"the conversion library {LIBRARY_NAME} was not found (looked at {tried}); "
                f"name it with {LIBRARY_ENVIRONMENT}=PATH"
            )
        library = ctypes.CDLL(str(found))
        _declare(library, ctypes.PyDLL(str(found)))
        if library.m11_interface_version() < INTERFACE_VERSION:
            raise OSError(f"{found} has interface version {library.m11_interface_version()}, "
                          f"older than the {INTERFACE_VERSION} this package needs")
        _loaded, _loaded_path = library, str(found)
        return library


def loaded_path() -> Optional[str]:
    """The file the library was loaded from, None before it is loaded."""
    return _loaded_path
