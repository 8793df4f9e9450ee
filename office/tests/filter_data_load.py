#!/usr/bin/python3
"""Loads a document through the UNO API of a running office, as programs
do: with the filter named and its options as filter data, then stores it
as PDF and ends the office.

    filter_data_load.py PIPE_NAME DOCUMENT PDF PAPER DATE

Run with the Python that has LibreOffice's uno module (Debian:
/usr/bin/python3 with python3-uno).
"""
import os
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

CONNECT_TRIES = 300


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(CONNECT_TRIES):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            time.sleep(0.1)  # the office is still starting
    raise SystemExit("no office on pipe %s" % pipe)


def main(argv):
    pipe, document, pdf, paper, date = argv[1:6]
    ctx = connect(pipe)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    filter_data = uno.Any("[]com.sun.star.beans.PropertyValue",
                          (prop("Paper", paper), prop("Date", date)))
    args = (prop("Hidden", True), prop("FilterName", "Mass 11 Document"))
    loaded = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(document)),
                                          "_blank", 0, args + (prop("FilterData", filter_data),))
    try:
        if loaded is None:
            raise SystemExit("the office did not load %s" % document)
        loaded.storeToURL(uno.systemPathToFileUrl(os.path.abspath(pdf)),
                          (prop("FilterName", "writer_pdf_Export"),))
        loaded.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:  # the bridge goes down as the office ends
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
