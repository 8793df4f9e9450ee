#!/usr/bin/env python3
"""Every view of a document holds the same words as its JSON Lines content.

    view_words_check.py M11VIEW DOCUMENT_WRITER SCRATCH [SAMPLE.m11 ...]

The documents are the samples, the ones DOCUMENT_WRITER writes (edge cases,
the ODT check's documents, random and damaged generated ones) and nothing
else. Each is converted to JSON Lines, plain text, the continuous text page
and HTML (--page-length=0) and ODT. The words each view must hold are made
from the JSON content items by the join rules of doc/json-lines.md for that
view, and compared with the view's words as multisets (the views put
subdocuments in different places: the ODT its headers and footers in the
page styles, so order is not compared).

A word is a maximal run of characters that are not white space (space,
tab, line feed, vertical tab, form feed, carriage return, U+00A0), as the
summary's word count has it. What is taken from each view:

- plain: every line, the "[Comment] " mark of a comment's line left out.
- text page: every line but the subdocuments' marker lines ("[Footnote]",
  "[End of header 1]", ...) and the form feed of a page break; the
  columns that the HTML page marks as a tab's leader are blanked (the
  text page's lines that are not blank must equal the HTML page's, markup
  taken out, or that is a fault of its own).
- HTML: the text of each line of the page, its marker lines left out, its
  leaders blanked.
- ODT: content.xml's body with its footnotes and annotations (their
  citations and authors left out), and the headers and footers of
  styles.xml's master pages, each paragraph, note and annotation set
  apart; a tab, a line break and <text:s/> set words apart, a soft hyphen
  (U+00AD) joins. A page-number field counts as "#" and a date field as
  "[date]", the text the continuous page prints for them, so that fields
  join their neighbours as on the page. A page style repeats the headers
  and footers that do not change, so each distinct header and footer
  counts once, on both sides; and only those that some page carries, by
  the rules of doc/formats.md, are expected (of two definitions with no
  body paragraph between them, no page shows the first).

Normalised in the page views, and only there, because the page may do it:
a word longer than a line is cut at the line's end, and a word is broken
at a soft hyphen with a "-" at the line's end; the rest goes on as the
first word of the next line of the same laid-out paragraph (a <div
class="para"> of the HTML page, which goes on after the footnotes that the
continuous page writes after the line of their marks). A cut line is as
long as the longest line of its paragraph, and a "-" break stands where
the word has a soft hyphen; such pieces are joined again, into words of
the JSON content only (see page_view_words). Nothing else is normalised.

Known faults of other parts are listed in EXPECTED_FAILURES by the fault
they show: the check fails when such a case passes, so that the list is
emptied as the faults are fixed.
"""

import collections
import html
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

SOFT_HYPHEN = "\u00ad"
WHITE = re.compile("[ \t\n\v\f\r\u00a0]+")
CLOSES_UP = set(".,;:!?)]}")
PAGE_NUMBER_TEXT = "#"
DATE_TEXT = "[date]"
MARKER = re.compile(r"\[(End of )?(header|footer|footnote|comment)( [12])?\]", re.IGNORECASE)

# Faults of other parts that this check finds, by name, each with the
# smallest document that shows it.
KNOWN_FAULTS = {
}

# (document, view): the known faults it shows. They are fixed elsewhere;
# the check fails when one of these passes, so that the list goes as they
# are fixed.
EXPECTED_FAILURES = {
}

VIEWS = {
    # view: (m11view options, output suffix)
    "json": (["--format=json"], ".jsonl"),
    "plain": (["--format=plain"], ".plain.txt"),
    "text": (["--format=text", "--page-length=0"], ".txt"),
    "html": (["--format=html", "--page-length=0"], ".html"),
    "odt": (["--format=odt"], ".odt"),
}


def words_of(text):
    return [w for w in WHITE.split(text) if w]


def clean(word):
    return word.replace(SOFT_HYPHEN, "")


# ---- The JSON content -------------------------------------------------------


def content_items(jsonl_path):
    """The content items of the document, a None between paragraphs."""
    items = []
    last_index = None
    with open(jsonl_path, encoding="utf-8") as f:
        for line in f:
            record = json.loads(line)
            if record["type"] != "paragraph":
                continue
            if last_index is not None and record["index"] != last_index:
                items.append(None)
            last_index = record["index"]
            items.extend(record["content"])
    return items


def split_running(items):
    """The items of the body (with its footnotes and comments), and those
    of each header and footer, which the ODT keeps in its page styles."""
    body, running = [], []
    current = body
    for item in items:
        if item is not None and item.get("begin_subdocument") in ("header", "footer"):
            running.append([])
            current = running[-1]
        elif item is not None and "end_subdocument" in item:
            current = body
        current.append(item)
    return body, running


def page_text(items):
    """The text that the page views and the ODT show of the items: fields as
    their placeholders, soft hyphens kept as U+00AD inside their words."""
    out = []
    for item in items:
        if item is None or "format" in item or "begin_subdocument" in item or "end_subdocument" in item:
            out.append(" ")
        elif "text" in item:
            out.append(item["text"])
        elif "special" in item:
            special = item["special"]
            out.append({"tab": " ", "nbsp": " ", "page_break": " ", "page_number": PAGE_NUMBER_TEXT,
                        "date": DATE_TEXT, "soft_hyphen": SOFT_HYPHEN}.get(special, ""))
    return "".join(out)


def counted_text(items):
    """The text whose words the summary counts: fields and soft hyphens
    print nothing of the text, so they join what stands on either side."""
    return page_text(item for item in items
                     if item is None or item.get("special") not in ("page_number", "date", "soft_hyphen"))


def summary_words(jsonl_path):
    with open(jsonl_path, encoding="utf-8") as f:
        for line in f:
            record = json.loads(line)
            if record["type"] == "summary":
                return record["words"]
    return None


def plain_text(items):
    """The text of the plain view: fields and commands left out; closing
    punctuation right after one takes the space before it away, but not
    across a separator (a subdocument's edge, a change of layout)."""
    out = []
    left_out = False
    separator = False

    def before(first):
        nonlocal left_out, separator
        if separator:
            out.append(" ")
            separator = left_out = False
        if left_out:
            left_out = False
            if out and out[-1].endswith(" ") and first in CLOSES_UP:
                out[-1] = out[-1][:-1]

    for item in items:
        if item is None:
            out.append("\n")
            left_out = separator = False
        elif "format" in item or "begin_subdocument" in item or "end_subdocument" in item:
            separator = True
        elif "text" in item:
            before(item["text"][0])
            out.append(item["text"])
        elif "command" in item:
            left_out = True
        elif "special" in item:
            if item["special"] in ("tab", "nbsp", "page_break"):
                before(" ")
                out.append(" ")
            elif item["special"] != "soft_hyphen":
                left_out = True
    return "".join(out)


# ---- The views --------------------------------------------------------------


def plain_view(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    return words_of(" ".join(line[len("[Comment] "):] if line.startswith("[Comment] ") else line
                             for line in lines))


HTML_LINE = re.compile(r'<div class="l( [^"]*)?">(.*)</div>$')
HTML_PARAGRAPH = re.compile(r'<div class="para[ "]')
HTML_CLASS = re.compile(r'class="([^"]*)"')
HTML_SECTION = re.compile(r'<section class="block ([a-z]+)">')
LEADER = re.compile(r'<span class="leader">([^<]*)</span>')
# A footnote's mark in the text, and the same mark where its note begins:
# the page's own numbering, not the document's words. The mark stands
# where the note began, a word boundary, so it is read as spaces, one for
# each of its columns, which keeps the line's width.
NOTE_MARK = re.compile(r'<span class="ref">([^<]*)</span>')
NOTE_OWN_MARK = re.compile(r"^\s*[\u00b9\u00b2\u00b3\u2070-\u2079]+(?= |$)")
TAG = re.compile(r"<[^>]*>")


class LaidOutParagraphs:
    """Numbers the laid-out pieces of paragraphs (the <div class="para">
    of the HTML page) as html_lines reads them. The continuous page writes
    a footnote right after the line that holds its mark, and the piece of
    the paragraph then goes on after the note (or notes, one after the
    other) in a <div> of the same class: a <div> that follows notes written
    so, with the class of the one before them, takes its number again."""

    def __init__(self):
        self.count = 0
        self.sections = []      # the kinds of the open blocks, innermost last
        self.current = {}       # the number and class of the last piece, by depth of blocks
        self.mark_ends = False  # the last line of the last piece holds a note's mark
        self.resume = None      # the piece that notes written after its mark interrupt
        self.number = 0         # of the piece being read

    def in_note(self):
        return bool(self.sections) and self.sections[-1] == "footnote"

    def open_section(self, kind):
        if kind == "footnote" and not self.in_note():
            if self.resume is None and self.mark_ends:
                self.resume = self.current.get(len(self.sections))
        elif not self.in_note():
            self.resume = None
        self.sections.append(kind)

    def close_section(self):
        if self.sections:
            self.sections.pop()

    def open_paragraph(self, raw):
        css = HTML_CLASS.search(raw).group(1)
        if not self.in_note() and self.resume is not None and self.resume[1] == css:
            number = self.resume[0]
        else:
            self.count += 1
            number = self.count
        if not self.in_note():
            self.resume = None
            self.current[len(self.sections)] = (number, css)
        self.number = number

    def line(self, raw):
        if not self.in_note():
            self.mark_ends = 'class="ref"' in raw

    def other(self):
        """Anything else that stands between pieces: a page break."""
        if not self.in_note():
            self.resume = None


def spaces_for(span):
    """Blanks for the columns of a span's text."""
    return " " * len(html.unescape(span.group(1)))


def html_lines(path):
    """The page's lines, markers left out: (paragraph, text, text with
    leaders blanked), where paragraph numbers the laid-out piece of a
    paragraph that the line belongs to (LaidOutParagraphs)."""
    lines = []
    pieces = LaidOutParagraphs()
    note_begins = False
    with open(path, encoding="utf-8") as f:
        for raw in f:
            section = HTML_SECTION.match(raw)
            if section:
                pieces.open_section(section.group(1))
                note_begins = section.group(1) == "footnote"
                continue
            if raw.startswith("</section>"):
                pieces.close_section()
                continue
            if HTML_PARAGRAPH.match(raw):
                pieces.open_paragraph(raw)
                continue
            m = HTML_LINE.match(raw.rstrip("\n"))
            if not m:
                if raw.startswith('<div class="page-break"'):
                    pieces.other()
                continue
            if (m.group(1) or "").strip() == "label":
                continue
            pieces.line(raw)
            body = m.group(2)
            blanked = NOTE_MARK.sub(spaces_for, body)
            blanked = html.unescape(TAG.sub("", LEADER.sub(spaces_for, blanked)))
            if note_begins:
                blanked = NOTE_OWN_MARK.sub(lambda mark: " " * len(mark.group(0)), blanked)
                note_begins = False
            lines.append((pieces.number, html.unescape(TAG.sub("", body)), blanked))
    return lines


def text_lines(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [line for line in lines if line != "\f" and not MARKER.fullmatch(line.strip())]


class Vocabulary:
    """The words of the JSON content, for joining the pieces of a word that
    the page cut or hyphenated at a line's end."""

    def __init__(self, expected):
        self.words = set(clean(w) for w in expected)
        self.longest = max((len(w) for w in self.words), default=0)
        self.hyphen_prefixes = set()
        for w in expected:
            seen = ""
            for c in w:
                if c == SOFT_HYPHEN:
                    self.hyphen_prefixes.add(seen)
                else:
                    seen += c


def page_view_words(lines, vocabulary, expected):
    """The words of the page's lines, the pieces of cut and hyphenated words
    joined again where the page may have made them. The last word of a line
    as long as the longest of its laid-out paragraph, or of a line one
    column wide, may go on as the first word of the paragraph's next line
    that is not blank (a cut: the piece need not be alone on its line,
    since non-breaking spaces bind words into one that is cut whole, and
    look like spaces on the page), and so may the last word of any line
    that ends with "-" where the word has a soft hyphen (a break at the
    hyphen). A line one column wide looks the same whether it holds one cut
    word or many short ones, and a layout change inside the paragraph may
    narrow its lines to one column below its widest, so a run of such
    pieces is joined into the longest words that the JSON content still has
    to account for, once the words that stand apart are counted; a piece
    that joins into none stays a word of its own. `lines`: (paragraph,
    text)."""
    rows = [(paragraph, len(text.rstrip()), words_of(text), len(text.strip()) == 1)
            for paragraph, text in lines]
    # A piece that notes interrupt goes on after them: its lines are taken
    # together, pieces in the order they begin (words are compared as
    # multisets).
    order = {}
    for r in rows:
        order.setdefault(r[0], len(order))
    rows = sorted((r for r in rows if r[2]), key=lambda r: order[r[0]])
    widest = collections.defaultdict(int)
    for paragraph, width, _, _ in rows:
        widest[paragraph] = max(widest[paragraph], width)
    pieces = []  # (word, may go on by a cut, may go on at a hyphen)
    for i, (paragraph, width, row, one_column) in enumerate(rows):
        goes_on = i + 1 < len(rows) and rows[i + 1][0] == paragraph
        for j, token in enumerate(row):
            last = j == len(row) - 1 and goes_on
            cut = last and (width == widest[paragraph] or one_column)
            hyphen = last and token.endswith("-")
            pieces.append((token, cut, hyphen))
    # Runs of pieces that may join; a run of one piece is a word as it is.
    runs, run = [], []
    for piece in pieces:
        run.append(piece)
        if not (piece[1] or piece[2]):
            runs.append(run)
            run = []
    if run:
        runs.append(run)
    words = [r[0][0] for r in runs if len(r) == 1]
    pool = collections.Counter(expected) - collections.Counter(words)
    for r in (r for r in runs if len(r) > 1):
        at = 0
        while at < len(r):
            taken = (1, r[at][0])
            stack = [(at, r[at][0])]
            while stack:
                k, joined = stack.pop()
                if k > at and pool[joined] > 0 and k - at + 1 > taken[0]:
                    taken = (k - at + 1, joined)
                if k + 1 >= len(r) or len(joined) > vocabulary.longest:
                    continue
                _, by_cut, at_hyphen = r[k]
                following = r[k + 1][0]
                if by_cut:
                    stack.append((k + 1, joined + following))
                if at_hyphen and joined[:-1] in vocabulary.hyphen_prefixes:
                    stack.append((k + 1, joined[:-1] + following))
            pool[taken[1]] -= 1
            words.append(taken[1])
            at += taken[0]
    return words


ODT_TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
ODT_OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
ODT_STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
DC = "http://purl.org/dc/elements/1.1/"


def odt_text(element, out):
    """The words' text of an ODT element: paragraphs, notes and annotations
    set apart, fields as the continuous page prints them."""
    tag = element.tag
    if tag in (f"{{{ODT_TEXT}}}note-citation", f"{{{DC}}}creator", f"{{{DC}}}date"):
        out.append(" ")
        return
    if tag in (f"{{{ODT_TEXT}}}s", f"{{{ODT_TEXT}}}tab", f"{{{ODT_TEXT}}}line-break"):
        out.append(" ")
    elif tag == f"{{{ODT_TEXT}}}page-number":
        out.append(PAGE_NUMBER_TEXT)
    elif tag == f"{{{ODT_TEXT}}}date":
        out.append(DATE_TEXT)
    else:
        apart = tag in (f"{{{ODT_TEXT}}}p", f"{{{ODT_TEXT}}}h", f"{{{ODT_TEXT}}}note-body",
                        f"{{{ODT_OFFICE}}}annotation")
        if apart:
            out.append(" ")
        out.append(element.text or "")
        for child in element:
            odt_text(child, out)
        if apart:
            out.append(" ")
    out.append(element.tail or "")


def odt_words(text):
    return [w for w in (clean(w) for w in words_of(text)) if w]


def odt_view(path):
    """The words of the body and those of each distinct header and footer:
    a page style repeats the headers and footers that do not change."""
    with zipfile.ZipFile(path) as z:
        content = ET.fromstring(z.read("content.xml"))
        styles = ET.fromstring(z.read("styles.xml"))
    out = []
    for body in content.iter(f"{{{ODT_OFFICE}}}text"):
        odt_text(body, out)
    running = set()
    for master in styles.iter(f"{{{ODT_STYLE}}}master-page"):
        for part in master:
            part.tail = None
            part_text = []
            odt_text(part, part_text)
            running.add(tuple(odt_words("".join(part_text))))
    return odt_words("".join(out)), running


def odt_paragraphs(jsonl_path):
    """Each paragraph of the document: (its content items, whether it has
    its paragraph end), the records that continue a paragraph joined."""
    with open(jsonl_path, encoding="utf-8") as f:
        records = [r for r in map(json.loads, f) if r["type"] == "paragraph"]
    groups = (list(g) for _, g in itertools.groupby(records, key=lambda r: r["index"]))
    return [([item for r in group for item in r["content"]], group[-1]["ended"]) for group in groups]


ODT_SHOWN_SPECIALS = ("tab", "nbsp", "soft_hyphen", "page_number", "date")


def odt_running_places(paragraphs):
    """Where each header and footer is defined, in the order they begin:
    (kind, number, body paragraphs of the ODT before it, whether a page
    break of the body stands between the last of them and it), and how
    many body paragraphs the ODT has.

    The body's paragraphs in the ODT: its text, a tab, a field or a note's
    mark fills one, which a layout change, a page break or a header's or
    footer's beginning ends; the text after a subdocument goes on in the
    paragraph where it began; a paragraph with its end that gave nothing
    else (no text, no subdocument's edge, no page break) is an empty line.
    A page break counts after some body paragraph only."""
    places = []
    finished = 0
    break_pending = False
    filled = produced = False  # the body paragraph being filled
    inside = None  # the kind of the open subdocument

    def finish():
        nonlocal finished, break_pending, filled, produced
        if filled:
            finished += 1
            break_pending = filled = False
            produced = True

    for items, ended in paragraphs:
        for item in items:
            if "begin_subdocument" in item:
                inside = item["begin_subdocument"]
                if inside in ("header", "footer"):
                    finish()
                    places.append((inside, item["number"], finished, break_pending))
                else:
                    filled = True
                produced = True
            elif "end_subdocument" in item:
                inside = None
                produced = True
            elif inside is not None:
                continue
            elif item.get("special") == "page_break":
                finish()
                produced = True
                break_pending = finished > 0
            elif "format" in item:
                finish()
            elif "text" in item or item.get("special") in ODT_SHOWN_SPECIALS:
                filled = True
        if inside is None:
            if not filled and ended and not produced:
                filled = True
            finish()
            filled = produced = False
    finish()
    return places, finished


def odt_carried_running(paragraphs):
    """Which headers and footers some page of the ODT carries, by their
    order of beginning (doc/formats.md, Headers and footers): the first
    definition of each kind and number holds from the first page on; one
    defined again holds from the next body paragraph, which starts a page;
    of several with no body paragraph between them the last is used. One
    after the last paragraph starts no page: the pages since the last page
    started show it, unless a page break stands before it or those pages
    are the only ones that show the one it replaces, which body text
    follows; then a last, empty page shows it."""
    places, paragraph_count = odt_running_places(paragraphs)
    pages = [(0, {})]  # (first body paragraph, {(kind, number slot): definition})
    seen = set()
    for index, (kind, number, position, after_break) in enumerate(places):
        slot = (kind, 2 if number == 2 else 1)
        if slot not in seen:
            seen.add(slot)
            for _, parts in pages:
                parts[slot] = index
            continue
        replaced = pages[-1][1][slot]
        replaced_only_here = len(pages) == 1 or pages[-2][1][slot] != replaced
        followed = places[replaced][2] < paragraph_count
        starts_page = position < paragraph_count or after_break or (replaced_only_here and followed)
        if pages[-1][0] < position and starts_page:
            pages.append((position, dict(pages[-1][1])))
        pages[-1][1][slot] = index
    return set(index for _, parts in pages for index in parts.values())


def expected_odt(items, jsonl_path):
    """The words the ODT must hold, as odt_view gives them: those of the
    body, and those of each header and footer that some page carries."""
    body, running = split_running(items)
    carried = odt_carried_running(odt_paragraphs(jsonl_path))
    return odt_words(page_text(body)), set(tuple(odt_words(page_text(r)))
                                           for index, r in enumerate(running) if index in carried)


def distinct_words(body, running):
    return body + [w for part in sorted(running) for w in part]


# ---- The check --------------------------------------------------------------


def difference(expected, got):
    """What is missing from the view and what it has too many of, or None."""
    want, have = collections.Counter(expected), collections.Counter(got)
    if want == have:
        return None
    missing = list((want - have).elements())
    extra = list((have - want).elements())
    return f"missing {missing[:8]}{' ...' if len(missing) > 8 else ''}, " \
           f"extra {extra[:8]}{' ...' if len(extra) > 8 else ''}"


def check_document(name, outputs):
    """{view: fault} for every view whose words differ from the JSON's."""
    items = content_items(outputs["json"])
    # A soft hyphen alone is no word in any view.
    page = [w for w in words_of(page_text(items)) if clean(w)]
    vocabulary = Vocabulary(page)
    page_clean = [clean(w) for w in page]
    faults = {}
    counted, expected_count = summary_words(outputs["json"]), len(words_of(counted_text(items)))
    if counted != expected_count:
        faults["summary"] = f"counts {counted} words, the content holds {expected_count}"
    plain = difference(words_of(plain_text(items)), plain_view(outputs["plain"]))
    if plain:
        faults["plain"] = plain
    html_page = html_lines(outputs["html"])
    html_words = page_view_words([(p, blanked) for p, _, blanked in html_page], vocabulary,
                                 page_clean)
    fault = difference(page_clean, html_words)
    if fault:
        faults["html"] = fault
    text_page = text_lines(outputs["text"])
    if [l for l in text_page if l.strip()] != [l for _, l, _ in html_page if l.strip()]:
        faults["text"] = "the text page's lines are not the HTML page's"
    elif fault:
        faults["text"] = fault
    fault = difference(distinct_words(*expected_odt(items, outputs["json"])),
                       distinct_words(*odt_view(outputs["odt"])))
    if fault:
        faults["odt"] = fault
    return faults


def convert_all(m11view, inputs, scratch):
    """Each view of every input, in one batch per view: {name: {view: path}}."""
    outputs = collections.defaultdict(dict)
    for view, (options, suffix) in VIEWS.items():
        out_dir = os.path.join(scratch, view)
        os.makedirs(out_dir)
        subprocess.run([m11view, *options, "--quiet", "-j", "4", "-o", out_dir, *inputs],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        for path in inputs:
            name = os.path.basename(path)[:-len(".m11")]
            target = os.path.join(out_dir, name + suffix)
            if os.path.exists(target):
                outputs[name][view] = target
    return outputs


def main(argv):
    if len(argv) < 4:
        print("usage: view_words_check.py M11VIEW DOCUMENT_WRITER SCRATCH [SAMPLE.m11 ...]",
              file=sys.stderr)
        return 2
    m11view, writer, scratch, samples = argv[1], argv[2], argv[3], argv[4:]
    shutil.rmtree(scratch, ignore_errors=True)
    documents = os.path.join(scratch, "documents")
    os.makedirs(documents)
    subprocess.run([writer, documents], check=True)
    for sample in samples:
        shutil.copy(sample, documents)
    inputs = sorted(os.path.join(documents, n) for n in os.listdir(documents))
    outputs = convert_all(m11view, inputs, scratch)

    failures = [f"{key}: unknown fault {fault}" for key, faults in EXPECTED_FAILURES.items()
                for fault in faults if fault not in KNOWN_FAULTS]
    seen_expected = set()
    for path in inputs:
        name = os.path.basename(path)[:-len(".m11")]
        missing = [v for v in VIEWS if v not in outputs[name]]
        if missing:
            failures.append(f"{name}: no output for {', '.join(missing)}")
            continue
        for view, fault in sorted(check_document(name, outputs[name]).items()):
            if (name, view) in EXPECTED_FAILURES:
                seen_expected.add((name, view))
            else:
                failures.append(f"{name} {view}: {fault}")
    for key in sorted(set(EXPECTED_FAILURES) - seen_expected):
        failures.append(f"{key[0]} {key[1]}: listed as failing ({', '.join(EXPECTED_FAILURES[key])}) "
                        "but passes: take it off the list")
    print(f"{len(inputs)} documents; {len(seen_expected)} views fail as listed, by known faults:")
    for fault in sorted(set(f for key in seen_expected for f in EXPECTED_FAILURES[key])):
        print(f"  {fault}: {KNOWN_FAULTS[fault]}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
