#!/usr/bin/env python3
"""Installs the extension into a new LibreOffice profile with unopkg and
converts Mass 11 documents with headless LibreOffice, straight from .m11:

  - each DOCUMENT (and a long one of many pages) to PDF: every word of its
    body, headers, footers and footnotes is printed, its footnotes are
    numbered from 1 and its page number fields print the page's number, and
    it has as many pages as the text view has sheets;
    a name in capitals (.M11) opens too;
  - m11view's flat ODT of each DOCUMENT to PDF: as many pages as the ODT
    package has;
  - each DOCUMENT to DOCX (word/document.xml holds the body's words) and to
    ODT (content.xml holds the text of m11view's ODT);
  - the letter to PDF/A-2b, which the PDF's XMP metadata declares;
  - with filter options, on A4 paper with its date fields fixed, given on
    the command line and as the filter data of the API's loadComponentFromURL
    (with the filter chosen by name for a file named otherwise);
  - a .m11 file of random bytes is not taken by the filter, but is when the
    filter is chosen by name, and so is a document with another name; a
    cut-off and a damaged document open with what they hold; one too large
    for the filter fails to load, and the files after it still convert;
  - fifty documents, one after another in one office process, leave its
    memory where it was after the first ten.

Each conversion is one run of soffice over several files, as it is slow
to start. Whether the filter made a document is told by the PDF's title,
which the filter sets to the file's name.

    office_check.py M11VIEW OXT WORK_DIR --m11write M11WRITE DOCUMENT...

Exit status 77 (reported as skipped) when LibreOffice, unopkg, pdftotext
or LibreOffice's Python is missing.
"""
import os
import pwd
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "host"))
import odt_libreoffice_check as printed  # noqa: E402

SKIP = 77
EPOCH = "1767225600"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
DC = "{http://purl.org/dc/elements/1.1/}"
WORD = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
PDFA_2 = 'pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"2"}}'
EXTENSION_ID = "org.vs-m11.mass11-import"
# Fifty conversions may leave the office process this much larger than
# after the first ten: the caches of fonts and layouts fill early, while a
# document kept alive would add a few megabytes each.
MEMORY_DOCUMENTS = 50
MEMORY_WARM_UP = 10
MEMORY_GROWTH_LIMIT = 40 * 1024 * 1024
RUN_LIMIT_SECONDS = 300
# Just over what the filter converts in memory.
LARGE_DOCUMENT_BYTES = 64 * 1024 * 1024 + 1


class Office:
    """soffice and unopkg on one profile of their own."""

    def __init__(self, soffice, unopkg, profile):
        self.soffice, self.unopkg, self.profile = soffice, unopkg, profile
        # The office's Python takes its standard library from the first
        # python3 on PATH: one of another build (a version manager's) makes
        # it fail to load the component. The system's comes first.
        path = "/usr/bin:/bin:" + os.environ.get("PATH", "")
        self.env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH, PATH=path)

    def profile_argument(self):
        return "-env:UserInstallation=file://" + self.profile

    def install(self, oxt):
        """unopkg add into the profile. unopkg will not add an extension for
        the user as root: there it runs as nobody, who owns the profile."""
        prefix = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            # A copy that nobody can read wherever the build lies.
            oxt = shutil.copy(oxt, os.path.join(self.profile, os.path.basename(oxt)))
            os.chmod(oxt, 0o644)
            os.chown(self.profile, nobody.pw_uid, nobody.pw_gid)
            prefix = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                      "--clear-groups", "env", "HOME=" + self.profile]
        for args in (["add", oxt], ["list"]):
            r = self.run_unopkg(prefix + [self.unopkg] + args + [self.profile_argument()])
            if r.returncode != 0:
                raise AssertionError("unopkg %s: %s" % (args[0], r.stderr.decode(errors="replace")))
        if EXTENSION_ID not in r.stdout.decode(errors="replace"):
            raise AssertionError("unopkg list does not show %s" % EXTENSION_ID)

    def run_unopkg(self, argv):
        """unopkg once, and once more if it was killed by a signal: under the
        load of a whole test run the tool has been seen to crash while
        setting up its own registry, before it reads the extension. It runs
        in the profile: it starts by entering the folder it was started in,
        which nobody may not enter where the build lies."""
        for attempt in (1, 2):
            r = subprocess.run(argv, capture_output=True, env=self.env, timeout=RUN_LIMIT_SECONDS,
                               check=False, cwd=self.profile)
            crashed = r.returncode < 0 or b"Segmentation fault" in r.stderr
            if not crashed or attempt == 2:
                return r
        return r

    def command(self, target, outdir, files, infilter=None):
        args = [self.soffice, "--headless", "--norestore", self.profile_argument()]
        if infilter:
            args.append("--infilter=" + infilter)
        return args + ["--convert-to", target, "--outdir", outdir] + files

    def convert(self, target, outdir, files, infilter=None):
        os.makedirs(outdir, exist_ok=True)
        r = subprocess.run(self.command(target, outdir, files, infilter), capture_output=True,
                           env=self.env, timeout=RUN_LIMIT_SECONDS, check=False)
        if r.returncode != 0:
            raise AssertionError("soffice --convert-to %s ended with %d: %s" %
                                 (target, r.returncode, r.stderr.decode(errors="replace")))


def pdf_title(pdf):
    r = subprocess.run(["pdfinfo", pdf], capture_output=True, check=False)
    match = re.search(rb"^Title:\s+(.*)$", r.stdout, re.MULTILINE)
    return match.group(1).decode(errors="replace").strip() if match else ""


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True,
                          check=False).stdout.decode("utf-8", errors="replace")


def base(path):
    return os.path.splitext(os.path.basename(path))[0]


def m11view_output(m11view, fmt, document, path):
    with open(path, "wb") as out:
        subprocess.run([m11view, "--format=" + fmt, document], stdout=out,
                       stderr=subprocess.DEVNULL, check=True,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH))
    return path


def flat_root(m11view, document, work):
    return ElementTree.parse(m11view_output(
        m11view, "fodt", document, os.path.join(work, base(document) + ".fodt"))).getroot()


def body_words(flat):
    """The words of the body of a flat ODT, without its notes and
    comments."""
    body = flat.find(OFFICE + "body")
    for parent in body.iter():
        for child in list(parent):
            if child.tag in (TEXT + "note", OFFICE + "annotation"):
                parent.remove(child)
    return printed.words_of(" ".join(body.itertext()))


def note_count(flat):
    return sum(1 for note in flat.iter(TEXT + "note")
               if note.get(TEXT + "note-class") == "footnote")


# ---- the checks, each over the outputs of one soffice run -----------------

# Lines of the samples around a page number field, and the numbers that
# the PDF must print there, one per page of the document or one in all.
PAGE_NUMBER_LINES = {
    "report": (re.compile(r"Page (\d+) - printed"), "each page"),
    "commands": (re.compile(r"Fields: page (\d+) of this document"), "once"),
}


def check_page_numbers(name, pdf):
    if name not in PAGE_NUMBER_LINES:
        return []
    pattern, where = PAGE_NUMBER_LINES[name]
    numbers = [int(n) for n in pattern.findall(" ".join(pdf_text(pdf).split()))]
    expected = list(range(1, printed.pdf_pages(pdf) + 1)) if where == "each page" else [1]
    if numbers != expected:
        return ["%s: the page number fields print %s, not %s" % (name, numbers, expected)]
    return []


def check_pdfs(documents, converted, pdf_dir, flats):
    """Every word, every footnote number, every page; made by the filter."""
    problems = []
    for document, (name, odt, plain, text) in zip(documents, converted):
        pdf = os.path.join(pdf_dir, name + ".pdf")
        problems += printed.check_document(name, odt, plain, pdf_dir)
        if not os.path.exists(pdf):
            continue
        if pdf_title(pdf) != os.path.basename(document):
            problems.append("%s: the PDF is not the filter's (title %r)" % (name, pdf_title(pdf)))
        problems += printed.check_pages(name, text, pdf_dir)
        problems += check_page_numbers(name, pdf)
        tokens = pdf_text(pdf).split()
        for number in range(1, note_count(flats[name]) + 1):
            # The citation in the text and the number before the note.
            if tokens.count(str(number)) < 2:
                problems.append("%s: footnote %d is not numbered %d" % (name, number, number))
    return problems


def check_flat_pages(names, odt_pdfs, fodt_pdfs):
    problems = []
    for name in names:
        odt = printed.pdf_pages(os.path.join(odt_pdfs, name + ".pdf"))
        fodt = printed.pdf_pages(os.path.join(fodt_pdfs, name + ".pdf"))
        if odt is None or odt != fodt:
            problems.append("%s: the flat ODT prints %s pages, the package %s" % (name, fodt, odt))
    return problems


def check_docx(names, docx_dir, flats):
    problems = []
    for name in names:
        path = os.path.join(docx_dir, name + ".docx")
        if not os.path.exists(path):
            problems.append("%s: no DOCX" % name)
            continue
        with zipfile.ZipFile(path) as package:
            root = ElementTree.fromstring(package.read("word/document.xml"))
        forms = printed.searchable(" ".join(t.text or "" for t in root.iter(WORD + "t")))
        missing = [w for w in body_words(flats[name]) if not printed.printed_in(w, forms)]
        if missing:
            problems.append("%s: word/document.xml lacks %r" % (name, missing[:5]))
    return problems


# Fields, whose values the office suite fills in when it stores a
# document: their kind is compared, not their text. A comment's date and
# author, which it adds.
FIELDS = {TEXT + "page-number", TEXT + "date", TEXT + "time"}
ADDED = {DC + "date", DC + "creator"}


def paragraph_text(element, out):
    if element.tag == TEXT + "s":
        out.append(" " * int(element.get(TEXT + "c", "1")))
    elif element.tag == TEXT + "tab":
        out.append("\t")
    elif element.tag == TEXT + "line-break":
        out.append("\n")
    elif element.tag in FIELDS:
        out.append("{%s}" % element.tag.split("}")[1])
    elif element.tag in ADDED:
        pass
    else:
        out.append(element.text or "")
        for child in element:
            paragraph_text(child, out)
            out.append(child.tail or "")
    return out


def content_paragraphs(odt):
    with zipfile.ZipFile(odt) as package:
        body = ElementTree.fromstring(package.read("content.xml")).find(OFFICE + "body")
    return ["".join(paragraph_text(p, [])) for p in body.iter() if p.tag in (TEXT + "p", TEXT + "h")]


def check_odt(converted, odt_dir):
    problems = []
    for name, odt, _, _ in converted:
        stored = os.path.join(odt_dir, name + ".odt")
        if not os.path.exists(stored):
            problems.append("%s: no ODT" % name)
        elif content_paragraphs(stored) != content_paragraphs(odt):
            problems.append("%s: content.xml's text is not m11view's" % name)
    return problems


def check_pdfa(pdf):
    if not os.path.exists(pdf):
        return ["the PDF/A conversion made no PDF"]
    with open(pdf, "rb") as f:
        data = f.read()
    part = re.search(rb"pdfaid:part(?:>|=\")\s*2", data)
    conformance = re.search(rb"pdfaid:conformance(?:>|=\")\s*B", data)
    return [] if part and conformance else ["the PDF does not declare PDF/A-2b in its XMP"]


def check_named(pdf_dir, expectations):
    """`expectations`: (file, whether the filter made it, words it holds)."""
    problems = []
    for name, ours, words in expectations:
        pdf = os.path.join(pdf_dir, base(name) + ".pdf")
        title = pdf_title(pdf) if os.path.exists(pdf) else None
        if ours and title != name:
            problems.append("%s: not converted by the filter (title %r)" % (name, title))
        if not ours and title == name:
            problems.append("%s: converted by the filter, which should refuse it" % name)
        if ours and title == name:
            forms = printed.searchable(pdf_text(pdf))
            missing = [w for w in words if not printed.printed_in(w, forms)]
            if missing:
                problems.append("%s: the PDF lacks %r" % (name, missing[:5]))
    return problems


def rss_bytes(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return None


def office_process(launcher):
    """The soffice.bin that `launcher` (soffice, a script that starts
    oosplash) runs, or None."""
    wanted = {launcher}
    for _ in range(2):  # the script's process, then oosplash's child
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open("/proc/%s/comm" % entry) as f:
                    comm = f.read().strip()
            except OSError:
                continue
            if int(fields[1]) in wanted:
                if comm == "soffice.bin":
                    return int(entry)
                wanted.add(int(entry))
    return None


def check_memory(office, document, work):
    """The office process's resident memory as the PDFs appear: after the
    last, at most MEMORY_GROWTH_LIMIT above its size after the warm-up."""
    inputs = os.path.join(work, "memory")
    outdir = os.path.join(work, "memory-pdf")
    os.makedirs(inputs)
    os.makedirs(outdir)
    files = []
    for n in range(MEMORY_DOCUMENTS):
        files.append(os.path.join(inputs, "m%02d.m11" % n))
        shutil.copy(document, files[-1])
    run = subprocess.Popen(office.command("pdf", outdir, files), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=office.env)
    samples = {}  # PDFs made -> the largest RSS seen then
    done = threading.Event()

    def sample():
        pid = None
        while not done.wait(0.05):
            pid = pid or office_process(run.pid)
            rss = rss_bytes(pid) if pid else None
            if rss:
                made = len(os.listdir(outdir))
                samples[made] = max(samples.get(made, 0), rss)

    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        run.wait(timeout=RUN_LIMIT_SECONDS)
    finally:
        done.set()
        sampler.join()
        if run.poll() is None:
            run.kill()
    made = len(os.listdir(outdir))
    if made != MEMORY_DOCUMENTS:
        return ["memory: %d of %d documents converted" % (made, MEMORY_DOCUMENTS)]
    warm = [rss for count, rss in samples.items() if MEMORY_WARM_UP <= count < 2 * MEMORY_WARM_UP]
    late = [rss for count, rss in samples.items() if count >= MEMORY_DOCUMENTS - MEMORY_WARM_UP]
    if not warm or not late:
        print("memory: the office process went too fast to be measured; not checked")
        return []
    growth = max(late) - max(warm)
    print("memory: %.1f MB after %d documents, %.1f MB after %d" %
          (max(warm) / 2**20, MEMORY_WARM_UP, max(late) / 2**20, MEMORY_DOCUMENTS))
    if growth > MEMORY_GROWTH_LIMIT:
        return ["memory: the office process grew by %.1f MB over %d documents" %
                (growth / 2**20, MEMORY_DOCUMENTS - MEMORY_WARM_UP)]
    return []


# ---- inputs ---------------------------------------------------------------

def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def odd_inputs(documents, work):
    """A cut-off and a damaged document, random bytes named .m11, and
    documents under other names."""
    report = next(d for d in documents if base(d) == "report")
    letter = next(d for d in documents if base(d) == "letter")
    with open(report, "rb") as f:
        data = f.read()
    folder = os.path.join(work, "odd")
    os.makedirs(folder)
    damaged = bytearray(data)
    middle = len(data) // 2
    damaged[middle:middle + 64] = b"\xff" * 64
    return {
        "cut": write_bytes(os.path.join(folder, "cut-off.m11"), data[:len(data) * 2 // 3]),
        "damaged": write_bytes(os.path.join(folder, "damaged.m11"), bytes(damaged)),
        "random": write_bytes(os.path.join(folder, "random.m11"),
                              random.Random(24).randbytes(20000)),
        "capitals": shutil.copy(report, os.path.join(folder, "REPORT.M11")),
        "renamed": shutil.copy(letter, os.path.join(folder, "letter.dat")),
        # A document that the format check claims, but larger than the
        # filter converts: it fails to load, and the office goes on.
        "large": write_bytes(os.path.join(folder, "large.m11"),
                             data + bytes(LARGE_DOCUMENT_BYTES - len(data))),
    }


def plain_words_of(m11view, document, work):
    plain = m11view_output(m11view, "plain", document, os.path.join(work, base(document) + ".p"))
    with open(plain, encoding="utf-8") as f:
        return printed.plain_words(f.read())[0]


def missing_tool():
    soffice = printed.find_office()
    if soffice is None:
        return "no LibreOffice (soffice) on PATH (Debian: libreoffice-writer-nogui)", None, None
    unopkg = shutil.which("unopkg") or os.path.join(os.path.dirname(os.path.realpath(soffice)),
                                                    "unopkg")
    if not os.path.exists(unopkg):
        return "no unopkg beside soffice", None, None
    for tool in ("pdftotext", "pdfinfo"):
        if shutil.which(tool) is None:
            return "no %s on PATH (Debian: poppler-utils)" % tool, None, None
    program = os.path.dirname(os.path.realpath(soffice))
    if not any(os.path.exists(os.path.join(program, name))
               for name in ("libpythonloaderlo.so", "pythonloader.py")):
        return ("LibreOffice runs no Python components (Debian: "
                "libreoffice-script-provider-python, python3-uno)"), None, None
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        return "no setpriv to run unopkg as a user (Debian: util-linux)", None, None
    return None, soffice, unopkg


def main(argv):
    if len(argv) < 7 or argv[4] != "--m11write":
        print(__doc__, file=sys.stderr)
        return 2
    m11view, oxt, work, m11write = argv[1], argv[2], argv[3], argv[5]
    documents = [os.path.abspath(d) for d in argv[6:]]
    why, soffice, unopkg = missing_tool()
    if why:
        print("SKIPPED: " + why)
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    profile = tempfile.mkdtemp(prefix="m11-office-profile-")
    try:
        return run_checks(Office(soffice, unopkg, profile), m11view, oxt, work, m11write,
                          documents)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def run_checks(office, m11view, oxt, work, m11write, documents):
    office.install(os.path.abspath(oxt))
    print("unopkg added the extension")
    paged = documents + [printed.write_long_document(m11write, work)]
    converted = [printed.convert(m11view, "", d, work) for d in paged]
    names = [base(d) for d in documents]
    flats = {base(d): flat_root(m11view, d, work) for d in paged}
    odd = odd_inputs(documents, work)
    commands = next(d for d in documents if base(d) == "commands")
    fodts = [os.path.join(work, n + ".fodt") for n in names]

    pdf_dir = os.path.join(work, "pdf")
    office.convert("pdf", pdf_dir, paged + [odd[k] for k in ("cut", "damaged", "random", "large",
                                                           "capitals")])
    office.convert("pdf", os.path.join(work, "fodt-pdf"), fodts)
    office.convert("pdf", os.path.join(work, "odt-pdf"),
                   [os.path.join(work, n + ".odt") for n in names])
    office.convert("docx", os.path.join(work, "docx"), documents)
    office.convert("odt", os.path.join(work, "odt"), documents)
    office.convert(PDFA_2, os.path.join(work, "pdfa"),
                   [next(d for d in documents if base(d) == "letter")])
    named_dir = os.path.join(work, "by-name")
    office.convert("pdf", named_dir, [odd["random"], odd["renamed"]], infilter="Mass 11 Document")
    options_dir = os.path.join(work, "options")
    office.convert("pdf", options_dir, [commands],
                   infilter="Mass 11 Document:paper=a4,date=2026-12-24")

    problems = check_pdfs(paged, converted, pdf_dir, flats)
    problems += check_flat_pages(names, os.path.join(work, "odt-pdf"), os.path.join(work, "fodt-pdf"))
    problems += check_docx(names, os.path.join(work, "docx"), flats)
    problems += check_odt(converted[:len(documents)], os.path.join(work, "odt"))
    problems += check_pdfa(os.path.join(work, "pdfa", "letter.pdf"))
    report_words = plain_words_of(m11view, odd["capitals"], work)
    problems += check_named(pdf_dir, [
        ("cut-off.m11", True, plain_words_of(m11view, odd["cut"], work)),
        ("damaged.m11", True, []),
        ("random.m11", False, []),
        ("REPORT.M11", True, report_words)])
    if os.path.exists(os.path.join(pdf_dir, "large.pdf")):
        problems.append("large.m11: converted, though larger than the filter takes")
    problems += check_named(named_dir, [
        ("random.m11", True, []),
        ("letter.dat", True, plain_words_of(m11view, odd["renamed"], work))])
    problems += check_options(os.path.join(options_dir, "commands.pdf"))
    report = next(d for d in documents if base(d) == "report")
    problems += check_filter_data(office, report, work)
    problems += check_memory(office, report, work)
    for problem in problems:
        print(problem)
    if problems:
        print("FAILED: %d problems" % len(problems))
        return 1
    print("LibreOffice opened, printed and converted every document through the extension")
    return 0


def check_options(pdf, printed_date="printed on 2026-12-24", how="filter options"):
    """paper=a4 and a date: an A4 page with the date fields fixed."""
    if not os.path.exists(pdf):
        return ["%s: no PDF" % how]
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, check=False).stdout
    problems = []
    if b"(A4)" not in info:
        problems.append("%s: the page is not A4" % how)
    if printed_date not in " ".join(pdf_text(pdf).split()):
        problems.append("%s: the date fields do not print 2026-12-24" % how)
    return problems


def uno_python():
    """A Python that imports LibreOffice's uno module, or None."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and subprocess.run([python, "-c", "import uno"], capture_output=True,
                                     check=False).returncode == 0:
            return python
    return None


def check_filter_data(office, report, work):
    """The options as programs pass them: FilterData of the media
    descriptor given to loadComponentFromURL. (The report has no comments:
    LibreOffice 7.4 without a GUI aborts when a document with comments is
    loaded into a frame through the API, whatever its filter.)"""
    python = uno_python()
    if python is None:
        print("filter data: no Python with the uno module; not checked")
        return []
    pipe = "m11-office-check-%d" % os.getpid()
    renamed = shutil.copy(report, os.path.join(work, "report.old"))
    pdf = os.path.join(work, "filter-data.pdf")
    run = subprocess.Popen([office.soffice, "--headless", "--norestore", office.profile_argument(),
                            "--accept=pipe,name=%s;urp;" % pipe],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=office.env)
    try:
        loader = subprocess.run(
            [python, os.path.join(os.path.dirname(os.path.abspath(__file__)), "filter_data_load.py"),
             pipe, renamed, pdf, "a4", "2026-12-24"],
            capture_output=True, env=office.env, timeout=RUN_LIMIT_SECONDS, check=False)
        run.wait(timeout=RUN_LIMIT_SECONDS)
    finally:
        if run.poll() is None:
            run.kill()
            run.wait()
    if loader.returncode != 0:
        return ["filter data: the load failed: %s" % loader.stderr.decode(errors="replace")]
    return check_options(pdf, "printed 2026-12-24", "filter data")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
