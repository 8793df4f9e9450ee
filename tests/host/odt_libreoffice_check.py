#!/usr/bin/env python3
"""Opens ODT packages made by m11view in LibreOffice and checks what it
prints: each document is converted to PDF by headless LibreOffice (all of
them in one run, since it is slow to start), and the PDF's text must hold
every word of the document's plain text, which has the body, headers,
footers and footnotes. Comments do not print: their words are looked for
in the annotations of content.xml instead.

The PDF of each DOCUMENT, and of a long document that this script writes
(running headers and footers, footnotes, tables in the line-drawing set,
page breaks, double spacing and a ruler wider than the paper), must also
have as many pages as the text view has sheets: the ODT's page geometry is
the text page's.

    odt_libreoffice_check.py M11VIEW FILTER WORK_DIR [--generated PROGRAM]
                             [--m11write M11WRITE] DOCUMENT...

PROGRAM DIR writes more documents into DIR, whose words are checked too.
M11WRITE writes the long document, and each DOCUMENT that is a source
(.m11src), from its source; without it, there are none. The long
documents (whose names begin with "long") are checked on A4 paper too.

Exit status 77 (reported as skipped) when LibreOffice or pdftotext is
missing.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

SKIP = 77
OFFICE_NS = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"


def find_office():
    for name in ("soffice", "libreoffice"):
        path = shutil.which(name)
        if path:
            return path
    return None


def annotation_text(odt_path):
    """The text of every comment (office:annotation) of the package."""
    with zipfile.ZipFile(odt_path) as package:
        root = ElementTree.fromstring(package.read("content.xml"))
    pieces = []
    for note in root.iter("{%s}annotation" % OFFICE_NS):
        pieces.append(" ".join(note.itertext()))
    return " ".join(pieces)


def searchable(text):
    """Forms of printed text in which a word is looked for: with all
    white space taken out (a word too long for its line is broken over
    two), and also with hyphens at line ends taken out (a soft hyphen that
    broke a word prints as one)."""
    text = text.replace("\u00a0", " ")
    joined = re.sub(r"-\s*\n\s*", "", text)
    return [re.sub(r"\s+", "", text), re.sub(r"\s+", "", joined)]


# The plain view starts the line of a comment with this mark.
COMMENT_MARK = "[Comment] "
# Punctuation that the plain view closes up to the word before it where a
# field was left out ("printed on {date}." is "printed on."), while the PDF
# holds the field's text between them.
CLOSING = ".,;:!?)]}"


def words_of(plain):
    return plain.replace("\u00a0", " ").replace("\u00ad", "").split()


def plain_words(plain):
    """The words of the plain text, and those of the lines that the plain
    view marks as a comment's."""
    words, comment = [], []
    for line in plain.splitlines():
        if line.startswith(COMMENT_MARK):
            comment += words_of(line[len(COMMENT_MARK):])
            line = line[len(COMMENT_MARK):]
        words += words_of(line)
    return words, comment


def printed_in(word, forms):
    return any(word in form or word.rstrip(CLOSING) in form for form in forms)


def convert(m11view, filter_path, document, work, paper="letter"):
    name = os.path.splitext(os.path.basename(document))[0]
    if paper != "letter":
        name += "-" + paper
    odt = os.path.join(work, name + ".odt")
    plain = os.path.join(work, name + ".plain")
    text = os.path.join(work, name + ".txt")
    for fmt, out in (("odt", odt), ("plain", plain), ("text", text)):
        with open(out, "wb") as f:
            r = subprocess.run([m11view, "--filter=" + filter_path, "--format=" + fmt,
                                "--paper=" + paper, document],
                               stdout=f, stderr=subprocess.PIPE, check=False)
        if r.returncode != 0:
            raise RuntimeError("m11view --format=%s %s failed: %s" %
                               (fmt, document, r.stderr.decode(errors="replace")))
    return name, odt, plain, text


def sheets_of(text_path):
    """The sheets of the text view: each after the first begins with a form
    feed."""
    with open(text_path, encoding="utf-8") as f:
        return f.read().count("\f") + 1


def pdf_pages(pdf):
    """The PDF's page count, from pdfinfo."""
    r = subprocess.run(["pdfinfo", pdf], capture_output=True, check=False)
    match = re.search(rb"^Pages:\s+(\d+)", r.stdout, re.MULTILINE)
    return int(match.group(1)) if match else None


# The samples whose every line LibreOffice sets on the row of the text
# page, word for word: they have no comments (which take rows on the text
# page only), no double spacing (whose text LibreOffice sets at the foot
# of its two rows) and no fields (whose text differs).
ROW_FOR_ROW = ("letter", "symbols", "table", "long-pages", "long-pages-a4")
# The text page's marks of footnotes, which the PDF holds as digits; on
# both sides, as the text may hold such characters of its own.
SUPERSCRIPTS = str.maketrans("\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079",
                             "0123456789")
# The rule above the notes, which the PDF draws as a line.
NOTE_RULE = re.compile("^\u2500+$")
POINTS_PER_LINE = 12


def pdf_rows(pdf):
    """The words of each page of the PDF, joined without spaces, by the row
    of 12 points on which their middle stands: {page: {row: text}}."""
    r = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, check=False)
    word = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">(.*)</word>')
    pages, page = [], None
    for line in r.stdout.decode("utf-8", errors="replace").splitlines():
        if "<page " in line:
            page = {}
            pages.append(page)
        match = word.search(line)
        if match and page is not None:
            x, top, bottom = (float(v) for v in match.groups()[:3])
            row = int((top + bottom) / 2 // POINTS_PER_LINE)
            page.setdefault(row, []).append((x, html.unescape(match.group(4))))
    return [{row: "".join(w for _, w in sorted(words)).translate(SUPERSCRIPTS)
             for row, words in p.items()} for p in pages]


def check_rows(name, text, pdf_dir):
    """Problems with the rows on which the PDF sets each line of the text
    page."""
    with open(text, encoding="utf-8") as f:
        sheets = f.read().split("\f")
    printed = pdf_rows(os.path.join(pdf_dir, name + ".pdf"))
    problems = []
    for number, (sheet, page) in enumerate(zip(sheets, printed), 1):
        rows = {row: re.sub(r"\s+", "", line).translate(SUPERSCRIPTS)
                for row, line in enumerate(sheet.split("\n"))}
        rows = {row: line for row, line in rows.items() if line and not NOTE_RULE.match(line)}
        for row in sorted(set(rows) | set(page)):
            if rows.get(row) != page.get(row):
                problems.append("%s: page %d, row %d: the text page has %r, the PDF %r" %
                                (name, number, row, rows.get(row), page.get(row)))
    if not problems:
        print("%s: every line on the text page's row" % name)
    return problems


# The face the ODT is set in; another one that LibreOffice puts in its
# place has other metrics, and other pages.
FONT = "Liberation Mono"


def have_font():
    """Whether fontconfig knows the face; true where there is no fc-list to
    ask."""
    if shutil.which("fc-list") is None:
        return True
    r = subprocess.run(["fc-list", FONT], capture_output=True, check=False)
    return bool(r.stdout.strip())


def check_pages(name, text, pdf_dir):
    """Problems with the page count of one document's PDF."""
    pdf = os.path.join(pdf_dir, name + ".pdf")
    if not os.path.exists(pdf):
        return []  # reported by check_document
    sheets, pages = sheets_of(text), pdf_pages(pdf)
    if pages != sheets:
        return ["%s: the PDF has %s pages, the text view %d sheets" % (name, pages, sheets)]
    print("%s: %d pages, as the text view's sheets" % (name, pages))
    return []


# The long document: paragraphs of prose that cross page ends, running
# headers and footers with the page number (number 1 on odd pages, number
# 2 on even ones), footnotes, tables drawn with the line-drawing set, page
# breaks, and at the end a ruler whose right margin lies past the paper's
# edge. It has no double spacing, comments or date fields, so that every
# line of it must stand on the text page's row; and few page breaks, so
# that a line lost or gained on any page shows in the page count.
WORDS = ("ledger ferry invoice parcel quarter warehouse carrier ream stapler "
         "pencil budget harbour minutes clause").split()


def prose(n, length):
    return " ".join(WORDS[(n * 7 + i) % len(WORDS)] for i in range(length))


def table(n):
    """A box of four rows whose columns stand at the ruler's tab stops."""
    rule = "\u2500" * 11
    rows = ["{g}\u250c%s\u252c%s\u252c%s\u2510{/g}" % (rule, rule, rule)]
    for r in range(4):
        rows.append("{g}\u2502{/g}Item %d.%d{tab}{g}\u2502{/g}%d{tab}{g}\u2502{/g}%s{tab}{g}\u2502{/g}"
                    % (n, r, n * 10 + r, WORDS[(n + r) % len(WORDS)]))
    rows.append("{g}\u2514%s\u2534%s\u2534%s\u2518{/g}" % (rule, rule, rule))
    return rows


def long_source():
    lines = [
        "# Written by odt_libreoffice_check.py: many pages of everything that",
        "# takes room on a page.",
        ".margin 10",
        ".ruler [ 10....B..........................................................J",
        "<BH=1>", "{b}Minutes of the board{/b}{tab}odd page {pagenum}", "<EH=1>",
        "<BH=2>", "even page {pagenum}{tab}{b}Minutes of the board{/b}", "<EH=2>",
        "<BF=1>", "{center}- {pagenum} -", "<EF=1>",
    ]
    body = ".ruler [ 10....B..........................................................J"
    boxed = ".ruler [ 10.B...........T...........T...........T............................R"
    for n in range(1, 301):
        if n % 15 == 0:
            lines.append(boxed)
            lines += table(n)
            lines.append(body)
        text = "Item %d. %s." % (n, prose(n, 20 + n % 37))
        if n % 9 == 0:
            text += " {footnote}Note %d: %s.{/footnote} The item goes on after its note, %s." % (
                n, prose(n + 3, 10 + n % 25), prose(n + 5, 12))
        lines.append(text)
        if n % 4 == 0:
            lines.append("")
        if n in (40, 41):
            lines.append("{page}")
    # A ruler that takes the text past the paper: the page is set at the
    # pitch that holds its lines whole.
    lines.append(".ruler [ 10....B" + "." * 80 + "J")
    for n in range(301, 321):
        lines.append("Wide item %d. %s." % (n, prose(n, 30 + n % 17)))
    return "\n".join(lines) + "\n"


def write_document(m11write, source, work):
    document = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".m11")
    subprocess.run([m11write, "-o", document, source], check=True)
    return document


def write_long_document(m11write, work):
    source = os.path.join(work, "long-pages.m11src")
    with open(source, "w", encoding="utf-8") as f:
        f.write(long_source())
    return write_document(m11write, source, work)


def check_document(name, odt, plain, pdf_dir):
    """Problems with one document's PDF; empty when all is well."""
    pdf = os.path.join(pdf_dir, name + ".pdf")
    if not os.path.exists(pdf) or os.path.getsize(pdf) == 0:
        return ["%s: LibreOffice made no PDF of %s" % (name, odt)]
    r = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, check=False)
    if r.returncode != 0:
        return ["%s: pdftotext failed: %s" % (name, r.stderr.decode(errors="replace"))]
    printed = searchable(r.stdout.decode("utf-8", errors="replace"))
    comment_words = set(words_of(annotation_text(odt)))
    with open(plain, encoding="utf-8") as f:
        words, marked_comment_words = plain_words(f.read())
    if not words:
        return ["%s: the plain text holds no words" % name]
    problems = []
    for word in marked_comment_words:
        if word not in comment_words:
            problems.append("%s: missing from the comments: %r" % (name, word))
    for word in words:
        if not printed_in(word, printed) and word not in comment_words:
            problems.append("%s: missing from the PDF and the comments: %r" % (name, word))
    # The comments hold the document's own words, nothing else.
    document_words = set(words)
    for word in comment_words:
        if word not in document_words:
            problems.append("%s: a comment holds %r, which is not in the document" % (name, word))
    if not problems:
        print("%s: all %d words printed or in comments (%d in comments)" %
              (name, len(words), len(comment_words)))
    return problems


def main(argv):
    if len(argv) < 5:
        print(__doc__)
        return 2
    m11view, filter_path, work = argv[1], argv[2], argv[3]
    documents = argv[4:]
    generator = m11write = None
    if documents[:1] == ["--generated"] and len(documents) >= 2:
        generator, documents = documents[1], documents[2:]
    if documents[:1] == ["--m11write"] and len(documents) >= 2:
        m11write, documents = documents[1], documents[2:]
    office = find_office()
    if office is None:
        print("SKIPPED: no LibreOffice (soffice) on PATH "
              "(Debian: apt-get install libreoffice-writer-nogui)")
        return SKIP
    for tool in ("pdftotext", "pdfinfo"):
        if shutil.which(tool) is None:
            print("SKIPPED: no %s on PATH (Debian: apt-get install poppler-utils)" % tool)
            return SKIP

    shutil.rmtree(work, ignore_errors=True)
    pdf_dir = os.path.join(work, "pdf")
    os.makedirs(pdf_dir)
    # Sources (.m11src) are written with M11WRITE; without it they are left
    # out.
    sources = [d for d in documents if d.endswith(".m11src")]
    documents = [d for d in documents if not d.endswith(".m11src")]
    if m11write is not None:
        documents += [write_document(m11write, d, work) for d in sources]
        documents.append(write_long_document(m11write, work))
    paged = list(documents)
    if generator is not None:
        generated = os.path.join(work, "documents")
        os.makedirs(generated)
        subprocess.run([generator, generated], check=True)
        documents += sorted(os.path.join(generated, name) for name in os.listdir(generated))
    converted = [convert(m11view, filter_path, d, work) for d in documents]
    paged_names = set(os.path.splitext(os.path.basename(d))[0] for d in paged)
    if not have_font():
        print("page counts not checked: no %s (Debian: apt-get install fonts-liberation2)" % FONT)
        paged, paged_names = [], set()
    # The long documents on A4 too, whose sheets hold other lines.
    for d in paged:
        if os.path.basename(d).startswith("long"):
            converted.append(convert(m11view, filter_path, d, work, "a4"))
            paged_names.add(converted[-1][0])

    # A profile of its own: LibreOffice refuses to start a second time on
    # one that another run holds.
    profile = "file://" + os.path.abspath(os.path.join(work, "profile"))
    r = subprocess.run([office, "--headless", "--norestore", "-env:UserInstallation=" + profile,
                        "--convert-to", "pdf", "--outdir", pdf_dir] +
                       [odt for _, odt, _, _ in converted],
                       capture_output=True, timeout=600, check=False)
    # LibreOffice exits 0 even when it could not load a file: each PDF is
    # looked for below.
    if r.returncode != 0:
        print("LibreOffice ended with status %d:\n%s" %
              (r.returncode, r.stderr.decode(errors="replace")))
        return 1

    problems = []
    for name, odt, plain, text in converted:
        problems += check_document(name, odt, plain, pdf_dir)
        if name in paged_names:
            problems += check_pages(name, text, pdf_dir)
        if name in ROW_FOR_ROW and paged_names:
            problems += check_rows(name, text, pdf_dir)
    for p in problems:
        print(p)
    if problems:
        print("FAILED: %d problems" % len(problems))
        return 1
    print("LibreOffice opened and printed all %d documents" % len(converted))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
