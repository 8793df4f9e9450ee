"""Mass 11 documents in Writer: a type detection service and an import
filter, as Python UNO components.

The detection reads the first bytes of the file and asks the conversion
library's format check, so that a file named .m11 that is no Mass 11
document is left to the office suite's other filters. The filter reads
the whole input stream of the media descriptor (so that documents inside
archives and on remote mounts open too), converts it with the conversion
library to flat OpenDocument text, and streams that into Writer's own
OpenDocument importer: page styles, headers, footers, notes and fields
arrive as they stand in the ODT that m11view writes.

The conversion library and the filter it loads lie beside this file in
the extension. A document that cannot be converted makes filter() return
False, which the office suite reports as a general input/output error.
"""
import datetime
import os
import re
import traceback

import uno
import unohelper
from com.sun.star.document import XExtendedFilterDetection, XFilter, XImporter
from com.sun.star.lang import XInitialization, XServiceInfo

import mass11_convert

EXTENSION_ID = "org.vs-m11.mass11-import"
TYPE_NAME = "writer_Mass11_Document"
DETECTION_NAME = "org.vs_m11.comp.Mass11Detection"
FILTER_NAME = "org.vs_m11.comp.Mass11ImportFilter"
WRITER_IMPORTER = "com.sun.star.comp.Writer.XMLOasisImporter"
# What a document may hold: the library's own bound on what it converts in
# memory, so that a huge or endless stream is refused, not read on.
MAX_DOCUMENT_BYTES = 64 * 1024 * 1024
READ_CHUNK = 1024 * 1024
# Set M11_OFFICE_DEBUG to see why a document did not convert.
DEBUG = bool(os.environ.get("M11_OFFICE_DEBUG"))


def debug(message):
    if DEBUG:
        print("mass11 import: " + message, flush=True)


def descriptor_value(descriptor, name, default=None):
    for prop in descriptor:
        if prop.Name == name:
            return prop.Value
    return default


def read_stream(stream, limit):
    """Up to `limit` bytes of the XInputStream `stream`, from where it
    stands."""
    pieces = []
    total = 0
    while total < limit:
        count, data = stream.readBytes(None, min(READ_CHUNK, limit - total))
        if count <= 0:
            break
        pieces.append(bytes(data.value[:count]))
        total += count
    return b"".join(pieces)


def rewind(stream):
    """Seeks a seekable stream back to its start; true when it could."""
    try:
        stream.seek(0)
        return True
    except Exception:  # not an XSeekable, or one that cannot seek
        return False


_library = None


def library(ctx):
    """The conversion library, loaded once from this extension's folder."""
    global _library
    if _library is None:
        _library = mass11_convert.Library(extension_directory(ctx))
    return _library


def extension_directory(ctx):
    here = globals().get("__file__")
    if here:
        return os.path.dirname(os.path.abspath(here))
    provider = ctx.getValueByName(
        "/singletons/com.sun.star.deployment.PackageInformationProvider")
    return uno.fileUrlToSystemPath(provider.getPackageLocation(EXTENSION_ID))


class Mass11Detection(unohelper.Base, XExtendedFilterDetection, XServiceInfo):
    """Claims a file for the Mass 11 type when the format check says that
    it is a document."""

    def __init__(self, ctx, *args):
        self.ctx = ctx

    def detect(self, descriptor):
        stream = descriptor_value(descriptor, "InputStream")
        if stream is None:
            return "", descriptor
        try:
            rewind(stream)
            head = read_stream(stream, mass11_convert.FORMAT_CHECK_BYTES)
            rewind(stream)
            if head and library(self.ctx).looks_like_document(head):
                return TYPE_NAME, descriptor
        except Exception:
            debug(traceback.format_exc())
        return "", descriptor

    def getImplementationName(self):
        return DETECTION_NAME

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return (DETECTION_NAME, "com.sun.star.document.ExtendedTypeDetection")


def parse_date(text):
    """A YYYY-MM-DD date, or None."""
    try:
        return datetime.date.fromisoformat(text.strip())
    except (AttributeError, ValueError):
        return None


def filter_settings(descriptor):
    """The paper and the date of the date fields: from the filter data
    (FilterData: Paper, Date), or from the filter options string
    ("paper=a4,date=2026-12-24", as --infilter="Mass 11 Document:..."
    gives it). Letter and the office suite's own date fields otherwise."""
    settings = {"paper": "letter", "date": None}
    for prop in descriptor_value(descriptor, "FilterData", ()) or ():
        if prop.Name.lower() in settings and isinstance(prop.Value, str):
            settings[prop.Name.lower()] = prop.Value
    options = descriptor_value(descriptor, "FilterOptions", "") or ""
    for item in re.split(r"[,;]", options):
        key, _, value = item.partition("=")
        if key.strip().lower() in settings and value:
            settings[key.strip().lower()] = value.strip()
    settings["paper"] = settings["paper"].lower()
    if settings["paper"] not in mass11_convert.PAPERS:
        debug("unknown paper %r: letter" % settings["paper"])
        settings["paper"] = "letter"
    if settings["date"] is not None:
        text = settings["date"].strip().lower()
        settings["date"] = datetime.date.today() if text == "today" else parse_date(text)
    return settings


def title_of(descriptor):
    url = descriptor_value(descriptor, "URL", "") or ""
    return os.path.basename(uno.fileUrlToSystemPath(url)) if url.startswith("file:") else ""


class Mass11ImportFilter(unohelper.Base, XFilter, XImporter, XInitialization, XServiceInfo):
    """Converts a Mass 11 document into the Writer document it is given."""

    def __init__(self, ctx, *args):
        self.ctx = ctx
        self.document = None

    def initialize(self, arguments):
        pass

    def setTargetDocument(self, document):
        self.document = document

    def cancel(self):
        pass

    def filter(self, descriptor):
        try:
            return self._import(descriptor)
        except Exception:
            debug(traceback.format_exc())
            return False

    def _import(self, descriptor):
        stream = descriptor_value(descriptor, "InputStream")
        if stream is None or self.document is None:
            return False
        rewind(stream)
        data = read_stream(stream, MAX_DOCUMENT_BYTES + 1)
        if len(data) > MAX_DOCUMENT_BYTES:
            debug("larger than %d bytes" % MAX_DOCUMENT_BYTES)
            return False
        settings = filter_settings(descriptor)
        flat = library(self.ctx).flat_odt(data, settings["paper"], title_of(descriptor),
                                          MAX_DOCUMENT_BYTES)
        del data
        self._stream_into_writer(flat)
        if settings["date"] is not None:
            fix_date_fields(self.document, settings["date"])
        return True

    def _stream_into_writer(self, flat):
        """Writer's OpenDocument importer is a fast SAX handler that parses
        a stream itself (an XFastParser); it fills the target document."""
        smgr = self.ctx.ServiceManager
        importer = smgr.createInstanceWithContext(WRITER_IMPORTER, self.ctx)
        importer.setTargetDocument(self.document)
        source = uno.createUnoStruct("com.sun.star.xml.sax.InputSource")
        source.aInputStream = smgr.createInstanceWithArgumentsAndContext(
            "com.sun.star.io.SequenceInputStream", (uno.ByteSequence(flat),), self.ctx)
        source.sSystemId = "m11.fodt"
        importer.parseStream(source)

    def getImplementationName(self):
        return FILTER_NAME

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return (FILTER_NAME, "com.sun.star.document.ImportFilter")


# The page views print a date given to them as YYYY-MM-DD.
DATE_FORMAT = "YYYY-MM-DD"


def iso_date_format(document):
    """The document's number format key of DATE_FORMAT, added if need be."""
    formats = document.getNumberFormats()
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")
    key = formats.queryKey(DATE_FORMAT, locale, False)
    return key if key >= 0 else formats.addNew(DATE_FORMAT, locale)


def fix_date_fields(document, date):
    """Fixes every date field of the document at `date`, printed as the
    page views print it with --date."""
    value = uno.createUnoStruct("com.sun.star.util.DateTime")
    value.Year, value.Month, value.Day = date.year, date.month, date.day
    key = iso_date_format(document)
    fields = document.getTextFields().createEnumeration()
    while fields.hasMoreElements():
        field = fields.nextElement()
        if field.supportsService("com.sun.star.text.TextField.DateTime"):
            field.IsFixed = True
            field.DateTimeValue = value
            field.NumberFormat = key
    document.getTextFields().refresh()


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(
    Mass11Detection, DETECTION_NAME, ("com.sun.star.document.ExtendedTypeDetection",))
g_ImplementationHelper.addImplementation(
    Mass11ImportFilter, FILTER_NAME, ("com.sun.star.document.ImportFilter",))
