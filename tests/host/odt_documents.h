// Documents that exercise the ODT writer, in the writer's source format
// (doc/m11write-source.md), shared by the ODT tests and the program that
// writes them out for the LibreOffice check.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "m11_document.h"
#include "m11_source.h"

namespace odtdoc {

// Every kind of content at least once: both numbers of header and footer,
// fields, a footnote over two paragraphs, a comment, a page break, tab
// stops of every kind with leaders, attributes and the line-drawing font.
inline const char *const kFeatures = R"(.margin 10
<BH=1>
Odd pages header{tab}Northwind
<EH=1>
<BH=2>
Even pages header
<EH=2>
<BF=1>
{center}Page {pagenum} printed {date}
<EF=1>
.ruler [ 10....B.........-T........,>.........V........_D.........R
Tabs{tab}left{tab}right{tab}centre{tab}12.50
{b}Bold{/b} {i}italic{/i} {u}underline{/u} {s}struck{/s} {g}┌─┐{/g} plain
Before the note{footnote}First note paragraph.

Second note paragraph.{/footnote} after the note.
A comment follows <BC=1>Remark for the editor<EC=1> in this line.
.ruler [ 20....B.........................................................J
Double spaced and justified text that runs on long enough to need a second \
line on the page.
{center}Centred
{page}
After the break: non{nbsp}breaking, soft{shy}hyphen.
)";

// A header that changes halfway: the pages after its second definition
// show the new one.
inline const char *const kChangingHeader = R"(.margin 10
<BH=1>
Chapter one header
<EH=1>
First chapter text.
{page}
<BH=1>
Chapter two header
<EH=1>
Second chapter text.
)";

// Many pages, with a header for odd and one for even pages.
inline std::string manyPages(int pages) {
  std::string source = ".margin 10\n<BH=1>\nOddside\n<EH=1>\n<BH=2>\nEvenside\n<EH=2>\n";
  for (int i = 1; i <= pages; ++i) {
    source += "Page text number " + std::to_string(i) + " with a footnote{footnote}Note " +
              std::to_string(i) + "{/footnote} in it.\n";
    if (i < pages) source += "{page}\n";
  }
  return source;
}

// The document's bytes; an error in a source here is a fault of the test.
inline std::string build(const std::string &source) {
  m11doc::SourceResult r = m11doc::writeDocument(source);
  return r.error.empty() ? r.document : "source error: " + r.error;
}

// Every byte value in text records, and the characters that XML escapes.
inline std::string everyByte() {
  m11doc::Document doc;
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  doc.text(all.substr(0, 128)).text(all.substr(128));
  doc.text("markup < & \" ' > ]]> <![CDATA[ x ]]> &amp; end" + m11doc::bytes({133, 4, 'A'}));
  return doc.str();
}

// The documents of the LibreOffice check: file name and bytes.
inline std::vector<std::pair<std::string, std::string>> checkDocuments() {
  return {{"features.m11", build(kFeatures)},
          {"changing_header.m11", build(kChangingHeader)},
          {"many_pages.m11", build(manyPages(5))},
          {"every_byte.m11", everyByte()}};
}

}  // namespace odtdoc
