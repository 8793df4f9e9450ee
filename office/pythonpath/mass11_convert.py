"""The conversion library (libm11convert.so.1) through ctypes, for the
office suite's import filter: the format check's verdict on the first
bytes of a file, and the flat OpenDocument text of a whole document.

The library and the filter it loads (libvs_m11.so) lie in one directory,
given to Library(); the filter is named to the library by its path, so
that nothing is looked up in the environment or the loader's search path.
Every call works on bytes in memory: the office suite hands over a stream,
which may come from an archive or a remote mount.
"""
import ctypes
import os

# The bytes the format check reads: the 500-byte header and 64 KB of
# records.
FORMAT_CHECK_BYTES = 500 + 64 * 1024

# m11convert.h
M11_OK = 0
M11_ERROR_TOO_LARGE = 7
M11_OUTPUT_FODT = 6
PAPERS = {"letter": 0, "a4": 1}
M11_PAGE_LENGTH_OF_PAPER = -1
M11_INTERFACE_WITH_FODT = 2

LIBRARY_NAME = "libm11convert.so.1"
FILTER_NAME = "libvs_m11.so"


class OpenOptions(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_size_t),
                ("filter_path", ctypes.c_char_p)]


class Options(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_size_t),
                ("output", ctypes.c_int),
                ("paper", ctypes.c_int),
                ("page_length", ctypes.c_int),
                ("show_codes", ctypes.c_int),
                ("strict", ctypes.c_int),
                ("date", ctypes.c_char_p),
                ("answers", ctypes.c_char_p),
                ("title", ctypes.c_char_p),
                ("max_odt_size", ctypes.c_uint64),
                ("count", ctypes.c_int)]


WRITE_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)


class ConversionError(Exception):
    """A document that the library could not convert; the message says why."""


class Library:
    """The conversion library loaded from `directory`."""

    def __init__(self, directory):
        self._filter_path = os.path.join(directory, FILTER_NAME).encode()
        lib = ctypes.CDLL(os.path.join(directory, LIBRARY_NAME))
        lib.m11_interface_version.restype = ctypes.c_int
        lib.m11_open_memory.restype = ctypes.c_int
        lib.m11_open_memory.argtypes = [ctypes.c_void_p, ctypes.c_size_t,
                                        ctypes.POINTER(OpenOptions),
                                        ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p]
        lib.m11_close.restype = None
        lib.m11_close.argtypes = [ctypes.c_void_p]
        lib.m11_looks_like_document.restype = ctypes.c_int
        lib.m11_looks_like_document.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.m11_convert_to_callback.restype = ctypes.c_int
        lib.m11_convert_to_callback.argtypes = [ctypes.c_void_p, ctypes.POINTER(Options),
                                                WRITE_FN, ctypes.c_void_p, ctypes.c_void_p]
        lib.m11_code_description.restype = ctypes.c_char_p
        lib.m11_code_description.argtypes = [ctypes.c_int]
        if lib.m11_interface_version() < M11_INTERFACE_WITH_FODT:
            raise OSError("%s makes no flat OpenDocument text" % LIBRARY_NAME)
        self._lib = lib

    def _open(self, data):
        """The document of the bytes `data`, which must outlive it."""
        options = OpenOptions(ctypes.sizeof(OpenOptions), self._filter_path)
        document = ctypes.c_void_p()
        code = self._lib.m11_open_memory(data, len(data), ctypes.byref(options),
                                         ctypes.byref(document), None)
        if code != M11_OK:
            raise ConversionError(self._describe(code))
        return document

    def _describe(self, code):
        return self._lib.m11_code_description(code).decode("utf-8", "replace")

    def looks_like_document(self, head):
        """Whether `head`, the first bytes of a file (FORMAT_CHECK_BYTES of
        them, or the whole file when it is shorter), is a Mass 11
        document."""
        buffer = ctypes.create_string_buffer(head, len(head))
        document = self._open(buffer)
        try:
            return self._lib.m11_looks_like_document(document, None) == 1
        finally:
            self._lib.m11_close(document)

    def flat_odt(self, data, paper="letter", title="", max_size=0):
        """The flat OpenDocument text of the document `data` (bytes), as
        bytes. A damaged or cut-off document gives what it holds; a
        document over `max_size` bytes (0: the library's default) is
        refused."""
        if paper not in PAPERS:
            raise ConversionError("unknown paper %r" % paper)
        buffer = ctypes.create_string_buffer(data, len(data))
        document = self._open(buffer)
        pieces = []

        def take(_user, data_pointer, size):
            pieces.append(ctypes.string_at(data_pointer, size))
            return 0

        write = WRITE_FN(take)
        options = Options(ctypes.sizeof(Options), M11_OUTPUT_FODT, PAPERS[paper],
                          M11_PAGE_LENGTH_OF_PAPER, 0, 0, None, None,
                          title.encode("utf-8", "replace"), max_size, 0)
        try:
            code = self._lib.m11_convert_to_callback(document, ctypes.byref(options), write,
                                                     None, None)
        finally:
            self._lib.m11_close(document)
        if code != M11_OK:
            raise ConversionError(self._describe(code))
        return b"".join(pieces)
