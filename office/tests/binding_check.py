#!/usr/bin/env python3
"""Checks the import filter's binding of the conversion library
(pythonpath/mass11_convert.py) without the office suite: loaded from a
folder laid out as the extension lays it out, it must give m11view's flat
ODT byte for byte, claim the samples and no random bytes, and refuse a
document over its size limit or an unknown paper.

    binding_check.py M11VIEW LIBM11CONVERT LIBVS_M11 WORK_DIR DOCUMENT...
"""
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "pythonpath"))
import mass11_convert  # noqa: E402

EPOCH = "1767225600"
M11VIEW_ENV = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)


def extension_folder(work, libm11convert, libvs_m11):
    """The two libraries under the names the component gives them."""
    folder = os.path.join(work, "extension")
    os.makedirs(folder)
    shutil.copy(libm11convert, os.path.join(folder, mass11_convert.LIBRARY_NAME))
    shutil.copy(libvs_m11, os.path.join(folder, mass11_convert.FILTER_NAME))
    return folder


def check_document(library, m11view, document):
    problems = []
    name = os.path.basename(document)
    with open(document, "rb") as f:
        data = f.read()
    for paper in ("letter", "a4"):
        expected = subprocess.run([m11view, "--format=fodt", "--paper=" + paper, document],
                                  capture_output=True, check=True, env=M11VIEW_ENV).stdout
        if library.flat_odt(data, paper, name) != expected:
            problems.append("%s: the flat ODT on %s is not m11view's" % (name, paper))
    if not library.looks_like_document(data[:mass11_convert.FORMAT_CHECK_BYTES]):
        problems.append("%s: the format check does not claim it" % name)
    return problems


def expect_refusal(problems, why, convert):
    try:
        convert()
        problems.append("%s: converted" % why)
    except mass11_convert.ConversionError:
        pass


def main(argv):
    if len(argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    m11view, libm11convert, libvs_m11, work = argv[1:5]
    documents = argv[5:]
    os.environ["SOURCE_DATE_EPOCH"] = EPOCH
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # A filter variable that names no filter: the binding names the one
    # beside the library itself, and takes nothing from the environment.
    os.environ["M11VIEW_FILTER"] = os.path.join(work, "no-such-filter.so")
    library = mass11_convert.Library(extension_folder(work, libm11convert, libvs_m11))
    problems = []
    for document in documents:
        problems += check_document(library, m11view, document)
    noise = random.Random(11).randbytes(20000)
    if library.looks_like_document(noise):
        problems.append("random bytes: the format check claims them")
    with open(documents[0], "rb") as f:
        first = f.read()
    expect_refusal(problems, "a document over the size limit",
                   lambda: library.flat_odt(first, max_size=len(first) - 1))
    expect_refusal(problems, "an unknown paper", lambda: library.flat_odt(first, "legal"))
    for problem in problems:
        print(problem)
    print("%d documents, %d problems" % (len(documents), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
