// m11view --format=odt: the package and what its XML says. The packages
// are read back with libzip and their XML parts parsed with python3's XML
// parser (the LibreOffice check, odt_libreoffice_check.py, opens them in
// an office suite).
#include <gtest/gtest.h>
#include <pty.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "m11view_runner.h"
#include "odt_documents.h"
#include "random_document.h"

namespace {

namespace fs = std::filesystem;
using m11host::kEnd;
using m11host::readFile;
using m11host::RunResult;
using m11host::runM11view;
using m11host::ScratchDir;

// 2023-11-14 22:13:20 UTC.
const std::map<std::string, std::string> kFixedTime = {{"SOURCE_DATE_EPOCH", "1700000000"}};
// Written out in three checks of the first test: as the stored bytes of the first entry, as the
// size that entry needs, and as the media type of the manifest's root entry.
constexpr const char *kMimeType = "application/vnd.oasis.opendocument.text";

bool contains(const std::string &haystack, const std::string &needle) {
  return haystack.find(needle) != std::string::npos;
}

// A ".ruler" line of the source format: line spacing `digits` and the
// given characters at their columns (column x at index x, a tenth of an
// inch each from the left margin); '.' elsewhere.
std::string rulerLine(const char *digits, const std::map<int, char> &marks) {
  // The text "[ 10" already fills columns 0 to 3, so marks belong at column 4 or later; a smaller
  // column would overwrite the bracket or the spacing digits.
  std::string r = std::string("[ ") + digits;
  for (const auto &[column, c] : marks) {
    // The map yields its columns in rising order, so each mark lengthens the line up to itself and
    // the last one ends the ruler. With digits "20" and marks 6 L and 10 B the line grows from "[
    // 20" to "[ 20..L" and then to "[ 20..L...B".
    if (static_cast<int>(r.size()) <= column) r.resize(static_cast<size_t>(column) + 1, '.');
    r[static_cast<size_t>(column)] = c;
  }
  return ".ruler " + r + "\n";
}

// ---- reading a package -----------------------------------------------------

struct Entry {
  // One file of the package as libzip reports it. The bytes are the uncompressed content, whatever
  // the method was.
  std::string name;
  std::string bytes;
  uint16_t method = 0;
  // A zip keeps extra fields in two places, the header in front of the entry's data and the
  // directory at the end of the file, and the two may differ. They are counted apart so that a
  // test can require both to be empty.
  int localExtraFields = 0;
  int centralExtraFields = 0;
};

// The entries of a zip held in memory, in their order; empty when libzip
// cannot read it.
std::vector<Entry> readPackage(const std::string &zip) {
  std::vector<Entry> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's string. libzip reads from
  // that memory for as long as the archive is open, so the archive has to be closed before the
  // string goes away.
  zip_source_t *source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
  // ZIP_CHECKCONS makes libzip compare the local headers with the central directory and refuse an
  // archive where they disagree, so a package with inconsistent headers comes back as no entries
  // at all.
  zip_t *archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error)
                                     : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    // An archive that opened owns its source and frees it in zip_close. When opening failed the
    // source still belongs to this function and has to be freed here.
    if (source != nullptr) zip_source_free(source);
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto at = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(archive, at, 0, &st);
    Entry e;
    e.name = st.name;
    e.method = st.comp_method;
    e.localExtraFields = zip_file_extra_fields_count(archive, at, ZIP_FL_LOCAL);
    e.centralExtraFields = zip_file_extra_fields_count(archive, at, ZIP_FL_CENTRAL);
    // The size from zip_stat_index is the uncompressed one, so a single zip_fread can fill the
    // string.
    e.bytes.resize(st.size);
    zip_file_t *file = zip_fopen_index(archive, at, 0);
    if (file != nullptr) {
      zip_fread(file, e.bytes.data(), e.bytes.size());
      zip_fclose(file);
    }
    entries.push_back(std::move(e));
  }
  // Releases the source along with the archive. The entries hold copies of names and bytes, so
  // they outlive it.
  zip_close(archive);
  return entries;
}

// The content of the first entry with that name. A missing part gives an empty string instead of a
// failure, so it shows up when the caller looks for expected text in it.
std::string part(const std::vector<Entry> &entries, const std::string &name) {
  for (const Entry &e : entries) {
    if (e.name == name) return e.bytes;
  }
  return {};
}

// The parse errors of XML documents, one line each; empty when all parse.
// Skips the test where python3 is missing.
std::string xmlErrors(const std::vector<std::pair<std::string, std::string>> &documents) {
  // Writes each document to a file and has one python3 process parse them all. The script catches
  // the exception of each file and prints a line for it, so one bad document does not hide the
  // next, and python3 still exits with 0. Callers ask havePython first; a python3 that cannot run
  // gives the "python3 failed" text below, which no caller takes for success.
  ScratchDir dir;
  std::string command =
      "python3 -c 'import sys, xml.dom.minidom as m\n"
      "for p in sys.argv[1:]:\n"
      "  try: m.parse(p)\n"
      "  except Exception as e: print(p.split(\"/\")[-1], e)' ";
  for (size_t i = 0; i < documents.size(); ++i) {
    // The index keeps files apart whose last path component is the same:
    // "seed1META-INF/manifest.xml" and "seed2META-INF/manifest.xml" both end in "manifest.xml".
    // The path goes into the shell command without quotes, so names passed here must hold no
    // blanks or shell characters.
    const std::string name = std::to_string(i) + "-" + fs::path(documents[i].first).filename().string();
    command += dir.file(name, documents[i].second) + " ";
  }
  // Standard error is merged into the output, so that a traceback of python3 itself reaches the
  // test's message.
  FILE *p = popen((command + "2>&1").c_str(), "r");
  std::string out;
  char buffer[4096];
  // Reads to the end of the output before pclose waits for the process; a child with more to print
  // than the pipe holds would otherwise never finish. The check of p covers a popen that failed.
  for (size_t n; p != nullptr && (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  if (p == nullptr || pclose(p) != 0) return "python3 failed: " + out;
  return out;
}

// Runs an empty program instead of looking for the file, so a python3 that is installed but cannot
// start counts as missing too.
bool havePython() { return std::system("python3 -c '' >/dev/null 2>&1") == 0; }

// The XML parts of a package with their names.
std::vector<std::pair<std::string, std::string>> xmlParts(const std::vector<Entry> &entries) {
  std::vector<std::pair<std::string, std::string>> parts;
  for (const Entry &e : entries) {
    // Matches by suffix, so META-INF/manifest.xml is taken along with the parts at the top level,
    // while mimetype, which is plain text, is left out.
    if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".xml") parts.emplace_back(e.name, e.bytes);
  }
  return parts;
}

// ---- converting ------------------------------------------------------------

class Odt : public ::testing::Test {
 protected:
  // Writes the bytes to a file in the scratch directory and runs the program on it, with the
  // format option first, the caller's options next and the path last. The time is fixed, so that
  // dates in the result can be compared with constants. The file's name matters to the tests of
  // the metadata, since it becomes the title.
  RunResult convert(const std::string &bytes, std::vector<std::string> args = {},
                    const std::string &name = "d.m11") {
    args.insert(args.begin(), "--format=odt");
    args.push_back(dir.file(name, bytes));
    return runM11view(args, {}, kFixedTime);
  }
  std::vector<Entry> package(const std::string &bytes) {
    const RunResult r = convert(bytes);
    // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
    // that returns one. After a failed run the test goes on with whatever readPackage makes of the
    // output.
    EXPECT_EQ(r.status, 0) << r.err;
    return readPackage(r.out);
  }
  std::vector<Entry> sample(const std::string &name) {
    return package(readFile(fs::path(VS_M11_SAMPLES_DIR) / name));
  }
  // googletest builds a new fixture object for each test, so files of the same name in two tests
  // do not meet.
  ScratchDir dir;
};

// content.xml's body with the style names and spans taken out, so that a
// test sees the structure of paragraphs, notes and comments.
std::string bodyOutline(const std::string &content) {
  const size_t begin = content.find("<office:text>"), end = content.find("</office:text>");
  if (begin == std::string::npos || end == std::string::npos) return "no body: " + content;
  // 13 is the length of the opening office:text tag, so the body starts right behind it.
  std::string body = content.substr(begin + 13, end - begin - 13);
  // The order of the two replacements counts: a span carries a style name, and it is a bare tag
  // that the second expression can match only once the first has removed that attribute.
  body = std::regex_replace(body, std::regex(R"( text:style-name="[^"]*")"), "");
  body = std::regex_replace(body, std::regex(R"(</?text:span>)"), "");
  return body;
}

// The definition of the style named `name` in `xml`.
std::string styleNamed(const std::string &xml, const std::string &name) {
  // Finds the name attribute first and then goes back to the start of the element it stands in, so
  // it does not matter which attributes come before the name. The result runs up to the closing
  // tag and so includes the property elements inside the style.
  const size_t at = xml.find("style:name=\"" + name + "\"");
  if (at == std::string::npos) return "no style " + name;
  const size_t begin = xml.rfind("<style:style", at);
  return xml.substr(begin, xml.find("</style:style>", at) - begin);
}

// The style of the innermost element of kind `tag` ("text:p", "text:span")
// that holds `text` directly.
std::string styleHolding(const std::string &xml, const std::string &tag, const std::string &text) {
  // Looks for the text right behind the end of a tag and takes the first such place. Callers
  // usually add the "<" of the following tag to the text, so that "a<" means a run that is exactly
  // "a" and not one that begins with it.
  const size_t at = xml.find(">" + text);
  if (at == std::string::npos) return "no text " + text;
  // Searches backwards for the nearest opening tag of the wanted kind. Asked for a paragraph, it
  // passes over the span around the text; the blank after the tag's name keeps "text:p" from
  // matching text:page-number.
  const size_t open = xml.rfind("<" + tag + " text:style-name=\"", at);
  if (open == std::string::npos) return "no " + tag + " before " + text;
  // 19 is the length of what surrounds the tag's name: one for "<" and 18 for the blank, the
  // attribute's name, the equals sign and the opening quote. For "text:p" the style's name thus
  // begins 25 characters after the "<".
  const size_t name = open + tag.size() + 19;
  return styleNamed(xml, xml.substr(name, xml.find('"', name) - name));
}

// ---- the package -----------------------------------------------------------

TEST_F(Odt, IsAPackageWhoseTypeStandsFirstStoredAndWhosePartsAreListedAndParse) {
  // Checks the package twice: as raw bytes at fixed offsets, the way a reader without a zip
  // library identifies the type, and then through libzip for the entries, the manifest and the
  // XML.
  const RunResult r = convert(readFile(fs::path(VS_M11_SAMPLES_DIR) / "report.m11"));
  ASSERT_EQ(r.status, 0) << r.err;
  // An office suite reads the type at a fixed place: the first local
  // header, with no extra field, and the name and the type right after it.
  const std::string &zip = r.out;
  // The fixed part of a local header is 30 bytes and the name "mimetype" is 8, so the type starts
  // at byte 38. With the size known to be larger than that plus the type, none of the substr calls
  // below can run off the end.
  ASSERT_GT(zip.size(), 38u + std::strlen(kMimeType));
  EXPECT_EQ(zip.substr(0, 4), std::string("PK\3\4", 4));
  // The lengths are passed explicitly here and in the next check because the expected bytes
  // contain zeros, at which a plain C string would end.
  EXPECT_EQ(zip.substr(8, 2), std::string("\0\0", 2)) << "stored";
  EXPECT_EQ(zip.substr(26, 4), std::string("\x08\0\0\0", 4)) << "name length 8, no extra field";
  EXPECT_EQ(zip.substr(30, 8 + std::strlen(kMimeType)), std::string("mimetype") + kMimeType);

  const std::vector<Entry> entries = readPackage(zip);
  ASSERT_FALSE(entries.empty()) << "libzip cannot read the package";
  EXPECT_EQ(entries[0].name, "mimetype");
  EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
  EXPECT_EQ(entries[0].localExtraFields + entries[0].centralExtraFields, 0);
  std::vector<std::string> names;
  for (const Entry &e : entries) names.push_back(e.name);
  // Compares the whole list, so an extra, missing or reordered entry fails.
  EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "content.xml", "styles.xml", "meta.xml",
                                             "settings.xml", "META-INF/manifest.xml"}));

  const std::string manifest = part(entries, "META-INF/manifest.xml");
  EXPECT_TRUE(contains(manifest, "manifest:full-path=\"/\" manifest:media-type=\"" +
                                     std::string(kMimeType) + "\""))
      << manifest;
  for (const Entry &e : entries) {
    // The manifest has to name the content parts; whether it also names the type entry or itself
    // is not tested.
    if (e.name == "mimetype" || e.name == "META-INF/manifest.xml") continue;
    EXPECT_TRUE(contains(manifest, "manifest:full-path=\"" + e.name + "\"")) << e.name;
  }
  // The skip ends the test, so it stands after the checks that need no python3. Those still run on
  // a machine without it.
  if (!havePython()) GTEST_SKIP() << "no python3 to parse the XML parts with";
  EXPECT_EQ(xmlErrors(xmlParts(entries)), "");
}

TEST_F(Odt, MetadataNamesTheProgramTheTitleAndTheTime) {
  // The expected generator is asked from the program itself, so a new version number needs no
  // change here. The output ends in a newline, which the substr below cuts off: "m11view 1.0.0" is
  // 13 of its 14 characters.
  const std::string version = runM11view({"--version"}).out;  // "m11view 1.0.0\n"
  const std::string meta = part(package(odtdoc::build("Text\n")), "meta.xml");
  EXPECT_TRUE(contains(meta, "<meta:generator>" + version.substr(0, version.size() - 1)))
      << meta;
  EXPECT_TRUE(contains(meta, "<dc:title>d.m11</dc:title>")) << meta;
  EXPECT_TRUE(contains(meta, "<meta:creation-date>2023-11-14T22:13:20Z</meta:creation-date>"));
  EXPECT_TRUE(contains(meta, "<dc:date>2023-11-14T22:13:20Z</dc:date>"));
}

// ---- the report sample: headers, footers, footnotes ------------------------

TEST_F(Odt, ReportHasItsFootnotesAtTheirPointsAndItsHeaderAndFooterOnThePage) {
  // Follows the sample's pieces to two parts: notes have to sit in content.xml at the point of the
  // text they belong to, while header and footer have to be in the master pages of styles.xml and
  // not in the body.
  const std::vector<Entry> entries = sample("report.m11");
  const std::string body = bodyOutline(part(entries, "content.xml"));
  EXPECT_TRUE(contains(body,
                       "<text:p>Sales rose by twelve per cent over the year. <text:note text:id=\"ftn1\" "
                       "text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
                       "<text:note-body><text:p>Compared with 2025, in pounds sterling, before "
                       "tax.</text:p></text:note-body></text:note> The new warehouse"))
      << body;
  EXPECT_TRUE(contains(body, "one fifth of our sales. <text:note text:id=\"ftn2\""));
  EXPECT_TRUE(contains(body, "Both lines were launched in spring.</text:p></text:note-body>"));
  EXPECT_FALSE(contains(body, "Northwind")) << "the header is no body text";

  const std::string styles = part(entries, "styles.xml");
  // The master styles run from here to the end of the part. If they are missing, find returns npos
  // and substr throws, which googletest reports as a failure of this test.
  const std::string masters = styles.substr(styles.find("<office:master-styles>"));
  // A regular expression, since the names of the paragraph and text styles are generated and not
  // part of what is tested. The tab between the two header texts has to come through as an element
  // of its own.
  EXPECT_TRUE(std::regex_search(
      masters, std::regex("<style:header><text:p[^>]*><text:span[^>]*>Northwind Stationery"
                          "</text:span><text:span[^>]*><text:tab/>Annual report 2026")))
      << masters;
  EXPECT_TRUE(std::regex_search(masters,
                                std::regex("<style:footer><text:p[^>]*><text:span[^>]*>Page "
                                           "<text:page-number [^>]*/> - printed <text:date/>")))
      << masters;
}

// ---- where the document's pieces go ----------------------------------------

struct BodyCase {
  // Serves as the printed description of the case and, through caseName, as the name of the test,
  // so it has to be different for each case of a suite.
  const char *why;
  // The finished bytes of a document, not source text: cases either run source through
  // odtdoc::build or put the records together themselves.
  std::string document;
  std::string expected;  // bodyOutline of content.xml
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BodyCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const BodyCase &c, std::ostream *os) { *os << c.why; }

// Adds the parameter through WithParamInterface because Odt already derives from Test;
// TestWithParam would bring in Test a second time.
class OdtBody : public Odt, public ::testing::WithParamInterface<BodyCase> {};

// Compares the complete outline and not a part of it, so a stray empty paragraph left by a header
// or a page break fails as well.
TEST_P(OdtBody, PutsEachPieceInItsPlace) {
  const std::vector<Entry> entries = package(GetParam().document);
  EXPECT_EQ(bodyOutline(part(entries, "content.xml")), GetParam().expected);
}

// The start of a document's first footnote, up to where its own paragraphs begin. The cases add
// those paragraphs and the closing tags.
const std::string kNote = "<text:note text:id=\"ftn1\" text:note-class=\"footnote\">"
                          "<text:note-citation>1</text:note-citation><text:note-body>";

INSTANTIATE_TEST_SUITE_P(
    Subdocuments, OdtBody,
    ::testing::Values(
        BodyCase{"a footnote over two paragraphs ends in the paragraph where it began",
                 odtdoc::build("Before{footnote}One.\n\nTwo.{/footnote} after.\nNext\n"),
                 "<text:p>Before" + kNote +
                     "<text:p>One.</text:p><text:p/><text:p>Two.</text:p></text:note-body>"
                     "</text:note> after.</text:p><text:p>Next</text:p>"},
        BodyCase{"a comment's text sits in a paragraph of the annotation",
                 odtdoc::build("A <BC=1>Remark<EC=1> B\n"),
                 "<text:p>A <office:annotation><text:p>Remark</text:p></office:annotation> "
                 "B</text:p>"},
        BodyCase{"a header that begins and ends in other paragraphs leaves no paragraph",
                 m11doc::Document()
                     .text("<BH=1>Head" + kEnd)
                     .text("Second" + kEnd)
                     .text("<EH=1>Body" + kEnd)
                     .text(kEnd)
                     .text("End" + kEnd)
                     .str(),
                 "<text:p>Body</text:p><text:p/><text:p>End</text:p>"},
        BodyCase{"a line of header commands leaves nothing, an empty line an empty paragraph",
                 odtdoc::build("<BH=1>\nHead\n<EH=1>\nBody\n\nEnd\n"),
                 "<text:p>Body</text:p><text:p/><text:p>End</text:p>"},
        BodyCase{"a page break inside a paragraph starts the next one on a new page, one at "
                 "the start or the end none",
                 odtdoc::build("{page}a{page}b\n{page}\nc{page}\n"),
                 "<text:p>a</text:p><text:p>b</text:p><text:p>c</text:p>"},
        BodyCase{"a page break in a footnote or a comment is a line break, at its edges none",
                 odtdoc::build("N{footnote}{page}one{page}{page}two{page}{/footnote} C "
                               "<BC=1>left{page}right<EC=1> e\n"),
                 "<text:p>N" + kNote +
                     "<text:p>one<text:line-break/>two</text:p></text:note-body></text:note> C "
                     "<office:annotation><text:p>left<text:line-break/>right</text:p>"
                     "</office:annotation> e</text:p>"},
        BodyCase{"a footnote's paragraph that holds only a page break leaves none",
                 odtdoc::build("N{footnote}one\n{page}\ntwo{/footnote} e\n"),
                 "<text:p>N" + kNote + "<text:p>one</text:p><text:p>two</text:p></text:note-body>"
                                       "</text:note> e</text:p>"},
        BodyCase{"a header or footer inside a paragraph ends the body's line on either side",
                 odtdoc::build("Body before<BH=1>Head text<EH=1>after body.\n"
                               "Text<BF=1>Foot\nover lines<EF=1>goes on.\n"),
                 "<text:p>Body before</text:p><text:p>after body.</text:p>"
                 "<text:p>Text</text:p><text:p>goes on.</text:p>"},
        BodyCase{"commands and unknown codes are left out",
                 m11doc::Document().text("a<Zz=1>b" + m11host::follow('q') + "c" + kEnd).str(),
                 "<text:p>abc</text:p>"},
        BodyCase{"spaces that XML would fold away are kept",
                 odtdoc::build(" lead  two   three\n"),
                 "<text:p><text:s/>lead <text:s/>two <text:s/><text:s/>three</text:p>"},
        BodyCase{"fields, a non-breaking space and a soft hyphen",
                 odtdoc::build("p{pagenum} d{date} a{nbsp}b soft{shy}hyphen\n"),
                 "<text:p>p<text:page-number style:num-format=\"1\" text:select-page=\"current\"/>"
                 " d<text:date/> a\u00A0b soft\u00ADhyphen</text:p>"},
        BodyCase{"a document that ends inside a footnote keeps its text",
                 m11doc::Document().text("Text" + m11host::follow('F') + "cut off").str(),
                 "<text:p>Text" + kNote + "<text:p>cut off</text:p></text:note-body></text:note>"
                                          "</text:p>"}),
    [](const auto &info) { return m11host::caseName(info.param.why); });

// The page breaks of the case above are on the right paragraphs: the
// text view starts no sheet for a break before the first text either.
TEST_F(Odt, APageBreakGoesBeforeTheNextParagraph) {
  const std::string content =
      part(package(odtdoc::build("{page}a{page}b\n{page}\nc{page}\n")), "content.xml");
  EXPECT_FALSE(contains(styleHolding(content, "text:p", "a<"), "fo:break-before"));
  EXPECT_TRUE(contains(styleHolding(content, "text:p", "b<"), "fo:break-before=\"page\""));
  EXPECT_TRUE(contains(styleHolding(content, "text:p", "c<"), "fo:break-before=\"page\""));
}

// ---- headers and footers ---------------------------------------------------

struct PageCase {
  const char *why;
  std::string source;
  // Order is what ties a text to its element: ">Odd<" has to follow the opening of the header and
  // come before that of the left-hand header.
  std::vector<std::string> expected;  // in styles.xml's master pages, in order
  // Must appear nowhere in the master pages, whatever the position.
  std::vector<std::string> absent;
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.why; }

class OdtPages : public Odt, public ::testing::WithParamInterface<PageCase> {};

TEST_P(OdtPages, PutHeadersAndFootersOnThePagesTheyBelongTo) {
  const std::string styles = part(package(odtdoc::build(GetParam().source)), "styles.xml");
  const std::string masters = styles.substr(styles.find("<office:master-styles>"));
  // The end of the last piece found. Each search starts there, which enforces the order; a missing
  // piece leaves it where it was, so that the remaining pieces are still looked for and reported.
  size_t at = 0;
  for (const std::string &piece : GetParam().expected) {
    const size_t found = masters.find(piece, at);
    EXPECT_NE(found, std::string::npos) << piece << "\nin " << masters;
    if (found != std::string::npos) at = found + piece.size();
  }
  for (const std::string &piece : GetParam().absent) {
    EXPECT_FALSE(contains(masters, piece)) << piece << "\nin " << masters;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, OdtPages,
    ::testing::Values(
        PageCase{"number 1 alone is on every page", "<BH=1>\nOne\n<EH=1>\nText\n",
                 {"<style:header>", ">One<"}, {"<style:header-left>"}},
        PageCase{"number 2 alone is on every page", "<BF=2>\nTwo\n<EF=2>\nText\n",
                 {"<style:footer>", ">Two<"}, {"<style:footer-left>"}},
        PageCase{"with both, 1 is on odd pages and 2 on even ones",
                 "<BH=2>\nEven\n<EH=2>\n<BH=1>\nOdd\n<EH=1>\nText\n",
                 {"<style:header>", ">Odd<", "<style:header-left>", ">Even<"}, {}},
        PageCase{"a header and a footer", "<BH=1>\nTop\n<EH=1>\n<BF=1>\nBottom\n<EF=1>\nText\n",
                 {"<style:header>", ">Top<", "<style:footer>", ">Bottom<"}, {}},
        PageCase{"two definitions before the same paragraph: the second one",
                 "<BH=1>\nFirst\n<EH=1>\n<BH=1>\nSecond\n<EH=1>\nText\n",
                 {"<style:header>", ">Second<"}, {">First<"}},
        PageCase{"two after a paragraph: the first one on the pages before, the second after",
                 "Text\n<BH=1>\nFirst\n<EH=1>\n<BH=1>\nSecond\n<EH=1>\nMore\n",
                 {">First<", "style:name=\"PM3\"", ">Second<"}, {"style:name=\"PM4\""}},
        PageCase{"a page break in a header or footer is a line break, at its edges none",
                 "<BH=1>\nOne{page}Two\n{page}\nThree\n<EH=1>\n<BF=1>\n{page}Foot{page}\n<EF=1>\nText\n",
                 {"<style:header>", ">One<text:line-break/>Two<", ">Three<", "<style:footer>",
                  ">Foot</text:span></text:p></style:footer>"},
                 {"<text:p text:style-name=\"S_M0\"/>"}},
        PageCase{"a header defined again after the last paragraph is on the pages since the "
                 "last change, when earlier pages show the one it replaces",
                 "<BH=1>\nFirst\n<EH=1>\n<BF=1>\nFoot one\n<EF=1>\nText\n"
                 "<BF=1>\nFoot two\n<EF=1>\nMore\n<BH=1>\nLast\n<EH=1>\n",
                 {">First<", ">Foot one<", "style:name=\"PM3\"", ">Last<", ">Foot two<"},
                 {"style:name=\"PM4\""}},
        PageCase{"one after the last paragraph that would leave the header it replaces on no "
                 "page has a last page of its own",
                 "<BH=1>\nFirst\n<EH=1>\nText\n{page}\nMore\n<BH=1>\nLast\n<EH=1>\n",
                 {">First<", "style:name=\"PM3\"", ">Last<"}, {"style:name=\"PM4\""}},
        PageCase{"so does one that replaces a header defined again, on its own pages",
                 "<BH=1>\nOne\n<EH=1>\nText\n<BH=1>\nTwo\n<EH=1>\nMore\n<BH=1>\nThree\n<EH=1>\n",
                 {">One<", "style:name=\"PM3\"", ">Two<", "style:name=\"PM4\"", ">Three<"}, {}},
        PageCase{"a paragraph of nothing but a footnote's mark is text that the header "
                 "replaced at the end stands over",
                 "Text<BH=1>Old<EH=1>{footnote}Note{/footnote}<BH=1>New<EH=1>\n",
                 {">Old<", "style:name=\"PM3\"", ">New<"}, {}},
        PageCase{"two definitions after the last paragraph: the second one",
                 "Text\n<BH=1>\nFirst\n<EH=1>\n<BH=1>\nSecond\n<EH=1>\n",
                 {"<style:header>", ">Second<"}, {">First<", "style:name=\"PM3\""}},
        PageCase{"one after a page break at the very end has a last page of its own",
                 "<BH=1>\nFirst\n<EH=1>\nText\n{page}\n<BH=1>\nLast\n<EH=1>\n",
                 {">First<", "style:name=\"PM3\"", ">Last<"}, {}},
        PageCase{"a header defined late is on every page from the first on",
                 "Text\n<BH=1>\nLate\n<EH=1>\nMore\n",
                 {"<style:master-page style:name=\"PM2\"", ">Late<"}, {"style:name=\"PM3\""}}),
    [](const auto &info) { return m11host::caseName(info.param.why); });

// A header defined again begins a page style of its own with the next
// paragraph; the footer goes on.
TEST_F(Odt, AHeaderDefinedAgainHoldsFromTheNextParagraphOn) {
  // The footer is appended behind the last paragraph of text, and the check below wants it in the
  // page style of the second header, so a new page style has to carry the footer as well as its
  // own header.
  const std::vector<Entry> entries =
      package(odtdoc::build(std::string(odtdoc::kChangingHeader) + "<BF=1>\nFoot\n<EF=1>\n"));
  const std::string styles = part(entries, "styles.xml");
  // Each string begins at the name of one page style and runs on to the end of the part; the
  // checks cut it at the first closing master-page tag, so that a header found there belongs to
  // this style and not to a later one.
  const std::string first = styles.substr(styles.find("style:name=\"PM2\""));
  const std::string second = styles.substr(styles.find("style:name=\"PM3\""));
  EXPECT_TRUE(contains(first.substr(0, first.find("</style:master-page>")), "Chapter one header"));
  EXPECT_TRUE(contains(second.substr(0, second.find("</style:master-page>")), "Chapter two header"));
  EXPECT_TRUE(contains(second.substr(0, second.find("</style:master-page>")), "Foot"));
  const std::string content = part(entries, "content.xml");
  // The change of page style hangs on the style of the first paragraph after the new definition;
  // without it PM3 would be defined but not used by this text.
  EXPECT_TRUE(contains(styleHolding(content, "text:p", "Second chapter text.<"),
                       "style:master-page-name=\"PM3\""))
      << content;
}

// ---- formats ---------------------------------------------------------------

// On the page, only a paragraph's first line starts at its first-line
// indent: text that a page break or a header's edge puts on a new line
// starts at the left indent.
TEST_F(Odt, APartOfAParagraphOnANewLineHasNoFirstLineIndent) {
  const std::string content = part(
      package(odtdoc::build(rulerLine("10", {{4, 'L'}, {8, 'B'}, {60, 'R'}}) +
                            "First part{page}second part\nHead<BH=1>Text<EH=1>after header\n")),
      "content.xml");
  // The first line starts at the first-line indent, the part on a new
  // line at the left indent.
  const auto indents = [&](const char *holding, const char *textIndent) {
    const std::string style = styleHolding(content, "text:p", holding);
    return contains(style, "fo:margin-left=\"0.4000in\"") &&
           contains(style, "fo:margin-right=\"0.0000in\"") && contains(style, textIndent);
  };
  for (const char *first : {"First part<", "Head<"}) {
    EXPECT_TRUE(indents(first, "fo:text-indent=\"0.4000in\"")) << first << content;
  }
  for (const char *next : {"second part<", "after header<"}) {
    EXPECT_TRUE(indents(next, "fo:text-indent=\"0.0000in\"")) << next << content;
  }
}

TEST_F(Odt, ParagraphsKeepTheirMarginsIndentsAlignmentAndSpacing) {
  const std::vector<Entry> entries =
      package(odtdoc::build(".margin 12\n" + rulerLine("10", {{66, 'R'}}) + "{center}Title\n" +
                            rulerLine("20", {{6, 'L'}, {10, 'B'}, {60, '<'}, {64, 'J'}}) +
                            "Justified and double spaced\n"));
  const std::string styles = part(entries, "styles.xml");
  // The page's text area runs from the leftmost to the rightmost margin,
  // 1.2 in to 7.8 in, and an eighth of a column further (the face's
  // advance is a shade over a tenth of an inch); 3 lines of 12 points at
  // the top and the bottom, as on the sheet.
  EXPECT_TRUE(std::regex_search(styles, std::regex("<style:page-layout-properties fo:margin-bottom="
                                                   "\"0.5000in\" fo:margin-left=\"1.2000in\" "
                                                   "fo:margin-right=\"0.6875in\" fo:margin-top="
                                                   "\"0.5000in\" fo:page-height=\"11.0000in\" "
                                                   "fo:page-width=\"8.5000in\"")))
      << styles;
  const std::string content = part(entries, "content.xml");
  // Lines of a fixed 12 points, no space between paragraphs, and every
  // line free to end a page, as on the sheet.
  const std::string title = styleHolding(content, "text:p", "Title<");
  EXPECT_TRUE(contains(title, "fo:line-height=\"12.0000pt\" fo:margin-bottom=\"0.0000in\" "
                              "fo:margin-left=\"0.0000in\" fo:margin-right=\"0.0000in\" "
                              "fo:margin-top=\"0.0000in\" fo:orphans=\"0\" fo:text-align=\"center\" "
                              "fo:text-indent=\"0.0000in\" fo:widows=\"0\""))
      << title;
  // Left indent 0.6 in, the first line 0.4 in further in; the right indent
  // at 6.0 in lies 0.6 in inside the right margin. Double spacing is a line
  // and a blank line: 24 points.
  const std::string body = styleHolding(content, "text:p", "Justified and double spaced<");
  EXPECT_TRUE(contains(body, "fo:line-height=\"24.0000pt\" fo:margin-bottom=\"0.0000in\" "
                             "fo:margin-left=\"0.6000in\" fo:margin-right=\"0.6000in\" "
                             "fo:margin-top=\"0.0000in\" fo:orphans=\"0\" fo:text-align=\"justify\" "
                             "fo:text-indent=\"0.4000in\""))
      << body;
}

// The line spacing of a ruler as the text page counts it: a blank line for
// each 240 above single, at most 4; less than single is single.
TEST_F(Odt, LineHeightsAreTheSheetsLines) {
  const struct {
    const char *digits;
    const char *height;
  } cases[] = {{"00", "12.0000pt"}, {"10", "12.0000pt"}, {"15", "12.0000pt"},
               {"20", "24.0000pt"}, {"30", "36.0000pt"}, {"99", "60.0000pt"}};
  for (const auto &c : cases) {
    const std::string content =
        part(package(odtdoc::build(rulerLine(c.digits, {{60, 'R'}}) + "Spaced\n")), "content.xml");
    EXPECT_TRUE(contains(styleHolding(content, "text:p", "Spaced<"),
                         std::string("fo:line-height=\"") + c.height + "\""))
        << c.digits << ": " << styleHolding(content, "text:p", "Spaced<");
  }
}

// The header and the footer are set one blank line apart from the body,
// and the rule above the notes takes one line, as on the sheet.
TEST_F(Odt, TheHeaderFooterAndNotesTakeTheSheetsLines) {
  const std::string styles = part(sample("report.m11"), "styles.xml");
  EXPECT_TRUE(contains(styles, "<style:header-style><style:header-footer-properties "
                               "fo:margin-bottom=\"0.1667in\" fo:min-height=\"0.0000in\" "
                               "style:dynamic-spacing=\"false\"/></style:header-style>"
                               "<style:footer-style><style:header-footer-properties "
                               "fo:margin-top=\"0.1667in\" fo:min-height=\"0.0000in\" "
                               "style:dynamic-spacing=\"false\"/></style:footer-style>"
                               "</style:page-layout>"))
      << styles;
  // 110 + 20 + 110 twips: 12 points. The rule is 20 columns of the page's
  // 6.81 in (1.2 in to 8.0 in and an eighth of a column).
  EXPECT_TRUE(contains(styles, "<style:footnote-sep style:adjustment=\"left\" style:color=\"#000000\" "
                               "style:distance-after-sep=\"0.0764in\" "
                               "style:distance-before-sep=\"0.0764in\" style:line-style=\"solid\" "
                               "style:rel-width=\"29.3578%\" style:width=\"0.0139in\"/>"))
      << styles;
  // A note's number, in the body and before the note, in the page's face,
  // each digit spaced out to a column (7.2 points, of which the digit at
  // 58 % takes 4.176), and a space after it before the note's text.
  for (const char *style : {"Footnote_anchor", "Footnote_Symbol"}) {
    EXPECT_TRUE(contains(styleNamed(styles, style),
                         "<style:text-properties fo:font-size=\"12.0000pt\" "
                         "fo:letter-spacing=\"3.0240pt\" style:font-name=\"Liberation Mono\" "
                         "style:text-position=\"super 58%\"/>"))
        << styleNamed(styles, style);
  }
  EXPECT_TRUE(std::regex_search(
      styles, std::regex("<text:notes-configuration [^>]*style:num-suffix=\" \"[^>]*"
                         "text:note-class=\"footnote\"")))
      << styles;
}

// A text area wider than the paper keeps its lines: the page is set at the
// pitch that puts the widest area of the document on the paper, the font
// size with it, and every position in the document's own columns.
TEST_F(Odt, TextWiderThanThePaperIsSetAtThePitchThatFitsIt) {
  const struct {
    int rightMargin;  // the ruler's column, from the margin base of one inch
    const char *fontSize;
    const char *pageMarginLeft;  // one inch, ten columns, at the pitch
    const char *tabStop;         // nine columns from the left margin
  } cases[] = {
      {74, "12.0000pt", "1.0000in", "0.9000in"},  // to column 84: ten to the inch
      {75, "10.0000pt", "0.8333in", "0.7500in"},  // column 85 is the paper's edge
      {90, "10.0000pt", "0.8333in", "0.7500in"},  // 100 columns at 12 to the inch
      {110, "8.0000pt", "0.6667in", "0.6000in"},  // 120 columns at 15
      {130, "7.0588pt", "0.5882in", "0.5292in"},  // 140 columns at 17
  };
  for (const auto &c : cases) {
    // A usual first paragraph; the wide ruler comes later.
    const std::vector<Entry> entries = package(odtdoc::build(
        ".margin 10\n" + rulerLine("10", {{60, 'R'}}) + "First\n" +
        rulerLine("10", {{9, 'T'}, {c.rightMargin, 'R'}}) + "a{tab}b\n"));
    const std::string content = part(entries, "content.xml");
    EXPECT_TRUE(contains(styleHolding(content, "text:span", "First<"),
                         std::string("fo:font-size=\"") + c.fontSize + "\""))
        << c.rightMargin << ": " << styleHolding(content, "text:span", "First<");
    EXPECT_TRUE(contains(part(entries, "styles.xml"),
                         std::string("fo:margin-left=\"") + c.pageMarginLeft + "\""))
        << c.rightMargin;
    EXPECT_TRUE(contains(styleHolding(content, "text:p", "a<"),
                         std::string("style:position=\"") + c.tabStop + "\""))
        << c.rightMargin << ": " << styleHolding(content, "text:p", "a<");
  }
}

TEST_F(Odt, ThePaperIsLetterOrTheOneAskedFor) {
  const std::string letter = part(package(odtdoc::build("x\n")), "styles.xml");
  EXPECT_TRUE(contains(letter, "fo:page-height=\"11.0000in\" fo:page-width=\"8.5000in\""));
  // The expected A4 values are those of 11906 by 16838 twentieths of a point: divided by 1440 they
  // give 8.2681 and 11.6931 in. Converting 210 by 297 mm directly would give 8.2677 and 11.6929.
  const RunResult a4 = convert(odtdoc::build("x\n"), {"--paper=a4"});
  ASSERT_EQ(a4.status, 0) << a4.err;
  EXPECT_TRUE(contains(part(readPackage(a4.out), "styles.xml"),
                       "fo:page-height=\"11.6931in\" fo:page-width=\"8.2681in\""));
}

// Damaged margins are placed back on the paper, the paragraphs with them.
TEST_F(Odt, MarginsOffThePaperArePlacedOnIt) {
  const std::string styles = part(
      package(odtdoc::build(".margin 90\n" + rulerLine("10", {{20, 'R'}}) + "Far right\n")),
      "styles.xml");
  // A 2 in wide area 9 in from the edge moves to 1 in (and an eighth of a
  // column past its right edge).
  EXPECT_TRUE(contains(styles, "fo:margin-left=\"1.0000in\" fo:margin-right=\"5.4875in\""))
      << styles;
}

TEST_F(Odt, TabStopsKeepTheirKindPositionAndLeader) {
  // A leader mark stands in the column right before the stop it belongs to: "-" at 12 for the stop
  // at 13, "," at 20 for 21, "_" at 33 for 34. With the left indent at column 6, the stop at 13 is
  // expected at 0.7 in, 21 at 1.5, 27 at 2.1, 34 at 2.8 and 40 at 3.4.
  const std::string content =
      part(package(odtdoc::build(rulerLine("10", {{6, 'L'}, {12, '-'}, {13, 'T'}, {20, ','},
                                                  {21, '>'}, {27, 'V'}, {33, '_'}, {34, 'D'},
                                                  {40, 'T'}, {60, 'R'}}) +
                                 "a{tab}b\n")),
           "content.xml");
  // Positions count from the paragraph's left indent, column 6 here.
  const std::string style = styleHolding(content, "text:p", "a<");
  // The string includes the opening and closing tag of the list, so a further stop, for instance
  // one made from the L or R mark, would fail the test.
  EXPECT_TRUE(contains(
      style,
      "<style:tab-stops>"
      "<style:tab-stop style:leader-style=\"dash\" style:leader-text=\"-\" style:position=\"0.7000in\" style:type=\"left\"/>"
      "<style:tab-stop style:leader-style=\"dotted\" style:leader-text=\".\" style:position=\"1.5000in\" style:type=\"right\"/>"
      "<style:tab-stop style:position=\"2.1000in\" style:type=\"center\"/>"
      "<style:tab-stop style:char=\".\" style:leader-style=\"solid\" style:leader-text=\"_\" style:position=\"2.8000in\" style:type=\"char\"/>"
      "<style:tab-stop style:position=\"3.4000in\" style:type=\"left\"/>"
      "</style:tab-stops>"))
      << style;
}

TEST_F(Odt, AttributesBecomeTextPropertiesInOneMonospacedFace) {
  const std::string content = part(
      package(odtdoc::build("{b}bold{/b} {i}italic{/i} {u}under{/u} {s}struck{/s} {g}┌─┐{/g} {b}{i}both{/i}{/b}\n")),
      "content.xml");
  const struct {
    const char *text;
    std::vector<const char *> properties;
  } cases[] = {
      {"bold", {"fo:font-weight=\"bold\""}},
      {"italic", {"fo:font-style=\"italic\""}},
      {"under", {"style:text-underline-style=\"solid\"", "style:text-underline-type=\"single\""}},
      {"struck", {"style:text-line-through-style=\"solid\""}},
      {"┌─┐", {"style:font-name=\"Liberation Mono\"", "fo:font-size=\"12.0000pt\""}},
      {"both", {"fo:font-weight=\"bold\"", "fo:font-style=\"italic\""}},
      {" ", {"style:font-name=\"Liberation Mono\"", "fo:font-size=\"12.0000pt\""}},
  };
  for (const auto &c : cases) {
    const std::string style = styleHolding(content, "text:span", std::string(c.text) + "<");
    for (const char *property : c.properties) EXPECT_TRUE(contains(style, property)) << c.text << ": " << style;
  }
  EXPECT_FALSE(contains(styleHolding(content, "text:span", "italic<"), "font-weight"));
  // Declared, so that it is a font face an office suite can look up; the
  // line-drawing set has no face of its own, whose advance would differ.
  EXPECT_TRUE(contains(content, "<style:font-face style:name=\"Liberation Mono\" "
                                "svg:font-family=\"Liberation Mono\"/>"));
  EXPECT_FALSE(contains(content, "DejaVu"));
}

// ---- text that XML cannot carry as it is -----------------------------------

TEST_F(Odt, EveryByteValueAndMarkupGiveValidXml) {
  // The document holds the 256 byte values in two text records, followed by a line of markup. That
  // line includes an entity already written out, whose ampersand has to be escaped once more to
  // come back as the same text.
  const std::vector<Entry> entries = package(odtdoc::everyByte());
  const std::string content = part(entries, "content.xml");
  EXPECT_TRUE(contains(content, "markup &lt; &amp; &quot; &apos; &gt; ]]&gt; &lt;![CDATA[ x ]]&gt; "
                                "&amp;amp; end"))
      << content;
  for (unsigned char c = 0; c < 0x20; ++c) {
    // Of the characters below 0x20 just the newline may stand in the part; even a tab has to have
    // become an element. The string is built with a length, so that for 0 it searches for a zero
    // byte and not for an empty string, which would be found anywhere.
    EXPECT_FALSE(contains(content, std::string(1, static_cast<char>(c))) && c != '\n') << int(c);
  }
  if (!havePython()) GTEST_SKIP() << "no python3 to parse the XML parts with";
  EXPECT_EQ(xmlErrors(xmlParts(entries)), "");
}

// A file name becomes the title: one that is no UTF-8 or holds markup is
// still valid XML.
TEST_F(Odt, AnyFileNameGivesAValidTitle) {
  // The last two characters before the extension fail for different reasons: 0x01 is valid UTF-8
  // but not allowed in XML, 0xFF is never valid in UTF-8. Each is expected to become one
  // replacement character.
  const RunResult r = convert(odtdoc::build("x\n"), {}, "a&<b>\"\x01\xff.m11");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string meta = part(readPackage(r.out), "meta.xml");
  EXPECT_TRUE(contains(meta, "<dc:title>a&amp;&lt;b&gt;&quot;\uFFFD\uFFFD.m11</dc:title>")) << meta;
  if (!havePython()) GTEST_SKIP() << "no python3 to parse the XML parts with";
  EXPECT_EQ(xmlErrors({{"meta.xml", meta}}), "");
}

TEST_F(Odt, DamagedDocumentsGiveValidPackages) {
  if (!havePython()) GTEST_SKIP() << "no python3 to parse the XML parts with";
  // The parts of the 40 documents are collected and parsed together at the end, which starts
  // python3 once for the parsing instead of once per document.
  std::vector<std::pair<std::string, std::string>> all;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    const RunResult r = convert(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(r.status, 0) << "seed " << seed << ": " << r.err;
    const std::vector<Entry> entries = readPackage(r.out);
    // Damage in the document must not cost the package a part: these are the same six entries that
    // the first test lists by name.
    ASSERT_EQ(entries.size(), 6u) << "seed " << seed;
    for (auto &[name, xml] : xmlParts(entries)) all.emplace_back("seed" + std::to_string(seed) + name, xml);
  }
  EXPECT_EQ(xmlErrors(all), "");
}

// ---- every word of the document --------------------------------------------

// The words of a text: runs of characters that are no white space, a
// non-breaking space counting as one; a soft hyphen prints nothing.
std::vector<std::string> wordsOf(std::string text) {
  for (size_t at; (at = text.find("\u00A0")) != std::string::npos;) text.replace(at, 2, " ");
  for (size_t at; (at = text.find("\u00AD")) != std::string::npos;) text.erase(at, 2);
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The words of the JSON Lines view: its text items joined, words ending at
// a tab, a non-breaking space, a page break, a subdocument's edge and a
// layout change (which starts a new line on the page) and with each
// paragraph. Fields, soft hyphens and commands join what stands on either
// side.
std::vector<std::string> jsonWords(const std::string &jsonl) {
  std::string text;
  std::istringstream lines(jsonl);
  for (std::string line; std::getline(lines, line);) {
    rapidjson::Document record;
    record.Parse(line.c_str());
    if (record.HasParseError() || !record.IsObject()) return {"unparsable line: " + line};
    if (record["type"] != "paragraph") continue;
    for (const auto &item : record["content"].GetArray()) {
      if (item.HasMember("text")) {
        text += item["text"].GetString();
      } else if (item.HasMember("special")) {
        const std::string special = item["special"].GetString();
        if (special == "tab" || special == "nbsp" || special == "page_break") text += ' ';
      } else if (!item.HasMember("command")) {  // a subdocument's edge, a layout change
        text += ' ';
      }
    }
    text += '\n';
  }
  return wordsOf(text);
}

// The text that an XML part shows between `from` and `to`, with a space
// wherever a paragraph, a tab, a line break, a kept space, a note or a
// comment begins or ends. The office suite numbers the notes: their
// citations are left out.
std::string shownText(const std::string &xml, const std::string &from, const std::string &to) {
  static const std::set<std::string> kApart = {"text:p",     "text:h",         "text:tab",
                                               "text:s",     "text:line-break", "text:note",
                                               "text:note-body", "office:annotation"};
  static const std::map<std::string, char> kEntities = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  std::string text;
  const size_t begin = xml.find(from), end = xml.find(to);
  if (begin == std::string::npos || end == std::string::npos) return text;
  for (size_t at = begin; at < end;) {
    if (xml[at] == '<') {
      const size_t close = std::min(xml.find('>', at), end);
      const bool closing = xml[at + 1] == '/';
      const size_t nameAt = at + (closing ? 2 : 1);
      const std::string name =
          xml.substr(nameAt, std::min(xml.find_first_of(" />", nameAt), close) - nameAt);
      if (name == "text:note-citation" && !closing) {
        at = std::min(xml.find("</text:note-citation>", at), end);
        continue;
      }
      if (kApart.count(name) != 0) text += ' ';
      at = close + 1;
    } else if (xml[at] == '&') {
      const size_t semicolon = std::min(xml.find(';', at), end);
      const auto entity = kEntities.find(xml.substr(at + 1, semicolon - at - 1));
      text += entity != kEntities.end() ? entity->second : '?';
      at = semicolon + 1;
    } else {
      text += xml[at++];
    }
  }
  return text;
}

// The words of the package: the body with its notes and comments, and the
// headers and footers of the page styles.
std::vector<std::string> odtWords(const std::vector<Entry> &entries) {
  return wordsOf(shownText(part(entries, "content.xml"), "<office:text>", "</office:text>") + ' ' +
                 shownText(part(entries, "styles.xml"), "<office:master-styles>",
                           "</office:master-styles>"));
}

// The words of `expected` that `actual` lacks, as often as it lacks them,
// one a line.
std::string missingWords(const std::vector<std::string> &expected,
                         const std::vector<std::string> &actual) {
  std::map<std::string, int> count;
  for (const std::string &w : actual) ++count[w];
  std::string missing;
  for (const std::string &w : expected) {
    if (--count[w] < 0) missing += w + "\n";
  }
  return missing;
}

// The document converts to a package of parseable parts that holds every
// word of its JSON Lines view, none joined to its neighbour. Its parts go
// to `parts`, to be parsed.
void expectEveryWord(const std::string &name, const std::string &bytes, ScratchDir &dir,
                     std::vector<std::pair<std::string, std::string>> &parts) {
  const std::string path = dir.file(name, bytes);
  const RunResult json = runM11view({"--format=json", path});
  const RunResult odt = runM11view({"--format=odt", path}, {}, kFixedTime);
  ASSERT_EQ(json.status, 0) << name << ": " << json.err;
  ASSERT_EQ(odt.status, 0) << name << ": " << odt.err;
  const std::vector<Entry> entries = readPackage(odt.out);
  ASSERT_EQ(entries.size(), 6u) << name;
  EXPECT_EQ(missingWords(jsonWords(json.out), odtWords(entries)), "")
      << name << ": words missing from the ODT";
  for (auto &[partName, xml] : xmlParts(entries)) parts.emplace_back(name + "-" + partName, xml);
}

// Cut short anywhere, the documents still convert, and keep the words that
// are left. With them, a document of every other kind of content.
TEST_F(Odt, BreaksAndLayoutChangesAnywhereKeepEveryWordApartInAValidPackage) {
  odtdoc::NamedDocuments documents = odtdoc::breakDocuments();
  documents.emplace_back("features.m11", odtdoc::build(odtdoc::kFeatures));
  documents.emplace_back("changing_header.m11", odtdoc::build(odtdoc::kChangingHeader));
  std::vector<std::pair<std::string, std::string>> parts;
  for (const auto &[name, bytes] : documents) {
    ASSERT_EQ(bytes.rfind("source error", 0), std::string::npos) << name << ": " << bytes;
    expectEveryWord(name, bytes, dir, parts);
    EXPECT_GE(jsonWords(runM11view({"--format=json", dir / name}).out).size(), 2u) << name;
    const size_t body = bytes.size() - m11doc::kHeaderSize;
    for (size_t cut = 1; cut <= 4; ++cut) {
      expectEveryWord("cut" + std::to_string(cut) + "-" + name,
                      bytes.substr(0, m11doc::kHeaderSize + body * cut / 5), dir, parts);
    }
  }
  if (!havePython()) GTEST_SKIP() << "no python3 to parse the XML parts with";
  EXPECT_EQ(xmlErrors(parts), "");
}

// ---- the same document, the same bytes -------------------------------------

TEST_F(Odt, SourceDateEpochMakesTheBytesTheSameInEveryTimeZone) {
  const std::string path = dir.file("r.m11", readFile(fs::path(VS_M11_SAMPLES_DIR) / "report.m11"));
  // The entries' MS-DOS time and date (UTC) of each moment, little-endian.
  struct Moment {
    const char *epoch;
    std::string dosTimeAndDate;
  };
  const Moment moments[] = {
      {"1700000000", m11doc::bytes({0xAA, 0xB1, 0x6E, 0x57})},  // 2023-11-14 22:13:20
      // 2023-03-12 02:30:00 and 2023-03-26 02:30:00: as local times, in
      // the hours that the clocks of New York and of Berlin skipped.
      {"1678588200", m11doc::bytes({0xC0, 0x13, 0x6C, 0x56})},
      {"1679797800", m11doc::bytes({0xC0, 0x13, 0x7A, 0x56})},
  };
  // Rules rather than names, so that no time zone data is needed.
  const char *zones[] = {"America/New_York", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3"};
  for (const Moment &m : moments) {
    const RunResult utc = runM11view({"--format=odt", path}, {}, {{"SOURCE_DATE_EPOCH", m.epoch}, {"TZ", "UTC0"}});
    ASSERT_EQ(utc.status, 0) << utc.err;
    EXPECT_EQ(utc.out.substr(10, 4), m.dosTimeAndDate) << m.epoch;
    for (const char *zone : zones) {
      const RunResult there = runM11view({"--format=odt", path}, {}, {{"SOURCE_DATE_EPOCH", m.epoch}, {"TZ", zone}});
      EXPECT_TRUE(there.out == utc.out) << m.epoch << " in " << zone;
    }
  }
  const RunResult a = runM11view({"--format=odt", path}, {}, kFixedTime);
  const RunResult later = runM11view({"--format=odt", path}, {}, {{"SOURCE_DATE_EPOCH", "1800000000"}});
  EXPECT_NE(later.out, a.out);
  EXPECT_TRUE(contains(part(readPackage(later.out), "meta.xml"), "2027-01-15T08:00:00Z"));
}

TEST_F(Odt, ASourceDateEpochThatIsNoNumberIsRefused) {
  // One value for each way to fail: no digits at all, a sign, digits followed by something else,
  // and a number of 20 digits that is too large for 64 bits.
  for (const char *bad : {"yesterday", "-5", "17e8", "99999999999999999999"}) {
    const std::string path = dir.file("d.m11", odtdoc::build("x\n"));
    const RunResult r = runM11view({"--format=odt", path}, {}, {{"SOURCE_DATE_EPOCH", bad}});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.err, "m11view: " + path + ": SOURCE_DATE_EPOCH is not a number of seconds since 1970: '" +
                         bad + "'\n");
    // A refused conversion writes nothing to standard output, not even the start of a package.
    EXPECT_EQ(r.out, "");
  }
}

// ---- limits and outputs ----------------------------------------------------

// A document of `bytes` bytes of text.
std::string documentOfSize(size_t bytes) {
  m11doc::Document doc;
  // A record of 1000 bytes of text takes 3 bytes in front of it and, its length being odd then,
  // one byte of padding before the next record: 1004 in all.
  const std::string record(1000, 'w');
  while (doc.size() + 1004 < bytes) doc.text(record);
  // Takes off the padding byte that an odd size still needs and the 3 bytes before the text; what
  // is left fills the document to the exact size. For 1048576 bytes, 1044 full records make
  // 1048175, and 1048576 - 1048175 - 1 - 3 = 397. The wanted size must leave at least four bytes
  // after the full records, as the sizes used here do.
  const size_t rest = bytes - doc.size() - (doc.size() % 2) - 3;
  doc.text(std::string(rest, 'x'));
  return doc.str();
}

TEST_F(Odt, ADocumentOverTheLimitIsRefusedUnread) {
  const size_t mb = 1024 * 1024;
  const std::string over = dir.file("over.m11", documentOfSize(mb + 1));
  const std::string at = dir.file("at.m11", documentOfSize(mb));
  // The test stands on a difference of a single byte, so the two sizes are confirmed before the
  // program is run.
  ASSERT_EQ(fs::file_size(over), mb + 1);
  ASSERT_EQ(fs::file_size(at), mb);
  const RunResult r = runM11view({"--format=odt", "--max-odt-size=1", over});
  EXPECT_EQ(r.status, 1);
  // The size is rounded up in the message: one byte over 1 MB is reported as 2 MB, so that it does
  // not read as equal to the limit.
  EXPECT_EQ(r.err, "m11view: " + over +
                       ": too large for ODT (2 MB, the limit is 1 MB; --max-odt-size=MB raises it)\n");
  EXPECT_EQ(r.out, "");
  // The limit itself is still allowed.
  const RunResult fits = runM11view({"--format=odt", "--max-odt-size=1", at});
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_FALSE(readPackage(fits.out).empty());
  // The default limit is 64 MB; a batch refuses the one and converts the other.
  const RunResult batch = runM11view({"--format=odt", "--max-odt-size=1", "-o", dir / "out", over, at});
  // One refused document makes the status of the whole batch 1, even though the other one was
  // converted and written.
  EXPECT_EQ(batch.status, 1);
  EXPECT_TRUE(contains(batch.err, "over.m11: too large for ODT")) << batch.err;
  EXPECT_FALSE(fs::exists(dir / "out/over.odt"));
  EXPECT_TRUE(fs::exists(dir / "out/at.odt"));
}

// Documents that together are larger than the limit still all convert in a
// batch, and give what each gives alone.
TEST_F(Odt, ABatchOfDocumentsLargerTogetherThanTheLimitConvertsThemAll) {
  std::vector<std::string> args = {"--format=odt", "--max-odt-size=1", "-j", "4", "-o", dir / "out"};
  // Each document is about 600 KiB, under the limit of 1 MB, but two of them together already
  // exceed it, and four jobs may run at once. The sizes differ by a byte each, so that a result
  // written under another document's name would be noticed.
  for (int i = 0; i < 5; ++i) args.push_back(dir.file("d" + std::to_string(i) + ".m11", documentOfSize(600 * 1024 + i)));
  const RunResult r = runM11view(args, {}, kFixedTime);
  EXPECT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "d" + std::to_string(i);
    // The comparison of bytes needs the fixed time in both runs, since the time is part of the
    // package.
    EXPECT_EQ(readFile(dir / ("out/" + name + ".odt")),
              runM11view({"--format=odt", dir / (name + ".m11")}, {}, kFixedTime).out)
        << name;
  }
}

// Many ODT conversions at once in one batch give, byte for byte, the
// packages that one at a time gives. make test-thread runs this under
// ThreadSanitizer, where a race between the conversions ends m11view with
// the sanitizer's report instead.
TEST(OdtInParallel, ManyConversionsAtOnceGiveWhatOneAtATimeGives) {
  ScratchDir dir;
  std::vector<std::string> names;
  const auto add = [&](const std::string &name, const std::string &bytes) {
    dir.file("in/" + name, bytes);
    names.push_back(name);
  };
  fs::create_directory(dir / "in");
  for (const auto &sample : fs::directory_iterator(VS_M11_SAMPLES_DIR)) {
    if (sample.path().extension() == ".m11") add(sample.path().filename(), readFile(sample.path()));
  }
  add("features.m11", odtdoc::build(odtdoc::kFeatures));
  add("pages.m11", odtdoc::build(odtdoc::manyPages(40)));
  // Some long enough to be converted while the others are.
  for (int i = 0; i < 6; ++i) add("long" + std::to_string(i) + ".m11", documentOfSize(100'000 + 7 * i));
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    add("random" + std::to_string(seed) + ".m11", std::string(bytes.begin(), bytes.end()));
  }
  const auto batch = [&](const char *jobs, const std::string &out) {
    std::vector<std::string> args = {"--format=odt", "-j", jobs, "-o", dir / out};
    for (const std::string &name : names) args.push_back(dir / ("in/" + name));
    return runM11view(args, {}, kFixedTime);
  };
  const RunResult serial = batch("1", "serial");
  const RunResult parallel = batch("16", "parallel");
  ASSERT_EQ(serial.status, 0) << serial.err;
  EXPECT_EQ(parallel.status, 0) << parallel.err;
  EXPECT_EQ(parallel.err, serial.err);
  for (std::string name : names) {
    name.replace(name.size() - 4, 4, ".odt");
    const std::string one = readFile(dir / ("serial/" + name));
    EXPECT_FALSE(one.empty()) << name;
    EXPECT_TRUE(one == readFile(dir / ("parallel/" + name))) << name << " differs at -j 16";
  }
}

// m11view FORMAT INPUT with standard output on a pseudo-terminal and
// standard error in `errPath`: its wait status and what the terminal showed.
struct TerminalRun {
  int status = -1;
  std::string shown;
};
TerminalRun runOnTerminal(const char *format, const std::string &input, const std::string &errPath) {
  TerminalRun run;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    execl(M11VIEW_BINARY, M11VIEW_BINARY, format, input.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  char buffer[256];
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) {
    run.shown.append(buffer, static_cast<size_t>(n));
  }
  waitpid(pid, &run.status, 0);
  close(terminal);
  return run;
}

TEST_F(Odt, StandardOutputTakesOnePackageAndNoTerminal) {
  const std::string a = dir.file("a.m11", odtdoc::build("a\n"));
  const std::string b = dir.file("b.m11", odtdoc::build("b\n"));
  const RunResult two = runM11view({"--format=odt", a, b});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err.rfind("m11view: an ODT package holds one document: use -o DIR to convert several\n"
                          "usage: m11view ", 0), 0u) << two.err;
  EXPECT_EQ(two.out, "");

  const std::string errPath = dir / "err";
  const TerminalRun run = runOnTerminal("--format=odt", a, errPath);
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
  EXPECT_EQ(run.shown, "") << "nothing is written to the terminal";
  EXPECT_EQ(readFile(errPath), "m11view: standard output: an ODT package is not written to a terminal: "
                               "redirect standard output to a file, or use -o DIR\n");
}

// The flat file is text: a terminal takes it, but it holds one document.
TEST_F(Odt, FlatOdtGoesToATerminalButHoldsOneDocument) {
  const std::string a = dir.file("a.m11", odtdoc::build("alpha\n"));
  const std::string b = dir.file("b.m11", odtdoc::build("b\n"));
  const RunResult two = runM11view({"--format=fodt", a, b});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err.rfind("m11view: a flat ODT file holds one document: use -o DIR to convert "
                          "several\nusage: m11view ", 0), 0u) << two.err;
  EXPECT_EQ(two.out, "");

  const TerminalRun run = runOnTerminal("--format=fodt", a, dir / "err");
  const std::string &shown = run.shown;
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  EXPECT_EQ(shown.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << shown.substr(0, 200);
  EXPECT_NE(shown.find("<office:document "), std::string::npos);
  EXPECT_NE(shown.find(">alpha</text:span>"), std::string::npos);
}

TEST_F(Odt, AFailedWriteIsAFailureAndLeavesNoFile) {
  const std::string doc = dir.file("d.m11", readFile(fs::path(VS_M11_SAMPLES_DIR) / "report.m11"));
  // Standard output goes to the device on which each write fails for lack of space, so the error
  // has to be noticed and reported by the program.
  const RunResult full = runM11view({"--format=odt", doc}, {}, {}, "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "m11view: standard output: No space left on device\n");

  // Into a directory, with files limited to 1 KiB: the package is larger.
  const std::string out = dir / "out";
  fs::create_directory(out);
  const std::string errPath = dir / "err";
  // Forks by hand because the limit has to be set between fork and exec; set in the test process,
  // it would hold for the tests that follow.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default this signal would kill the process. An ignored signal stays ignored across exec,
    // so the program sees write fail with EFBIG, the "File too large" of the message below.
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    execl(M11VIEW_BINARY, M11VIEW_BINARY, "--format=odt", "-o", out.c_str(), doc.c_str(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(readFile(errPath), "m11view: " + out + "/d.odt: File too large\n");
  // The file with the messages lies beside this directory and not in it, so it does not count
  // here.
  EXPECT_TRUE(fs::is_empty(out)) << "neither the package nor its temporary file is left";
}

}  // namespace
