#!/usr/bin/env python3
"""Checks the flat OpenDocument text against the ODT package of the same
document: for each DOCUMENT, m11view --format=fodt must write one XML file
(office:document) whose metadata, font faces, styles, master pages and
body equal those of the package's meta.xml, content.xml and styles.xml,
and whose automatic styles are those of content.xml and styles.xml
together; both are compared in canonical XML. The flat file is also
written by -o DIR as NAME.fodt, byte for byte as on standard output.

    fodt_check.py M11VIEW WORK_DIR DOCUMENT...
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
# The time stamps of both outputs, fixed so that their metadata compare.
EPOCH = "1767225600"


def canonical(element):
    return ElementTree.canonicalize(ElementTree.tostring(element, encoding="unicode"))


def child(root, name):
    found = root.find(OFFICE + name)
    if found is None:
        raise AssertionError("no office:%s" % name)
    return found


def children(element):
    return [canonical(c) for c in element]


def m11view(binary, args):
    env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)
    run = subprocess.run([binary] + args, capture_output=True, env=env, check=False)
    if run.returncode != 0:
        raise AssertionError("m11view %s: %s" % (" ".join(args), run.stderr.decode()))
    return run.stdout


def compare(flat, package):
    """The differences between the flat document and the package, as
    sentences; none when they agree."""
    parts = {name: ElementTree.fromstring(package.read(name))
             for name in ("content.xml", "styles.xml", "meta.xml")}
    if flat.tag != OFFICE + "document":
        return ["the root is %s, not office:document" % flat.tag]
    problems = []
    same = [("meta", "meta.xml"), ("font-face-decls", "content.xml"),
            ("font-face-decls", "styles.xml"), ("styles", "styles.xml"),
            ("master-styles", "styles.xml"), ("body", "content.xml")]
    for name, part in same:
        if canonical(child(flat, name)) != canonical(child(parts[part], name)):
            problems.append("office:%s differs from %s's" % (name, part))
    automatic = sorted(children(child(parts["content.xml"], "automatic-styles")) +
                       children(child(parts["styles.xml"], "automatic-styles")))
    if sorted(children(child(flat, "automatic-styles"))) != automatic:
        problems.append("office:automatic-styles are not content.xml's and styles.xml's")
    return problems


def check_document(binary, work, document):
    name = os.path.splitext(os.path.basename(document))[0]
    flat_bytes = m11view(binary, ["--format=fodt", document])
    odt_path = os.path.join(work, name + ".odt")
    with open(odt_path, "wb") as out:
        out.write(m11view(binary, ["--format=odt", document]))
    with zipfile.ZipFile(odt_path) as package:
        problems = compare(ElementTree.fromstring(flat_bytes), package)
    directory = os.path.join(work, "out")
    m11view(binary, ["--format=fodt", "-q", "-o", directory, document])
    with open(os.path.join(directory, name + ".fodt"), "rb") as written:
        if written.read() != flat_bytes:
            problems.append("-o DIR wrote another file than standard output")
    return ["%s: %s" % (name, p) for p in problems]


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    binary, work, documents = argv[1], argv[2], argv[3:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    problems = []
    for document in documents:
        problems += check_document(binary, work, document)
    for problem in problems:
        print(problem)
    print("%d documents, %d problems" % (len(documents), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
