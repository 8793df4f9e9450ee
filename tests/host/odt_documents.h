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

// File name and bytes.
using NamedDocuments = std::vector<std::pair<std::string, std::string>>;

// The follow codes of a paragraph's end, a page break and a footnote's
// beginning and end, and two rulers, one with a first-line indent.
inline const std::string kEnd = m11doc::bytes({133, 4, 'A'});
inline const std::string kPage = m11doc::bytes({133, 4, 'B'});
inline const std::string kNote = m11doc::bytes({133, 4, 'F'});
inline const std::string kNoteEnd = m11doc::bytes({133, 4, 'E'});
inline const std::string kIndentedRuler = "[ 10....L..B..........................................R";
inline const std::string kNarrowRuler = "[ 20..........L.....................J";

// Page breaks and layout changes in every place they can stand: first and
// last in a paragraph, twice in a row, at the very start and end of the
// document, inside every kind of subdocument, and headers and footers
// that begin or end inside a paragraph. No word stands apart from its
// neighbours by a space, so that any of them joined to the next shows.
inline NamedDocuments breakDocuments() {
  return {
      {"break_positions.m11",
       build("{page}Starts{page}{page}thedocument.\n{page}First\nLast{page}\n"
             "Twice{page}{page}inrow.\nEnds{page}\n")},
      {"break_ends_the_document.m11", m11doc::Document().text("Text" + kEnd).text("cut" + kPage).str()},
      {"break_in_footnote.m11",
       build("Before{footnote}{page}first{page}{page}middle{page}\n{page}\nnext{page}{/footnote}after.\n"
             "Note{footnote}{page}{/footnote}empty.\n")},
      {"break_in_header_and_footer.m11",
       build("<BH=1>\n{page}Headone{page}Headtwo{page}\n{page}\n<EH=1>\n"
             "<BF=2>\nFootone{page}{page}Foottwo\n<EF=2>\nBody{page}text.\n")},
      {"page_parts_inside_paragraphs.m11",
       build("Bodybefore<BH=1>Headtext<EH=1>afterbody.\n"
             "Text<BF=1>Foot\nover{page}lines<EF=1>goeson.\nPage{page}two.\n"
             "Atend<BH=2>Evenhead<EH=2>\n<BF=2>Evenfoot<EF=2>atstart.\n")},
      {"ruler_in_paragraphs.m11", m11doc::Document()
                                      .ruler(kIndentedRuler)
                                      .text("before")
                                      .ruler(kNarrowRuler)
                                      .text("after" + kEnd)
                                      .text("lastitem")
                                      .ruler(kIndentedRuler)
                                      .text(kEnd)
                                      .text("twice")
                                      .ruler(kNarrowRuler)
                                      .ruler(kIndentedRuler)
                                      .text("inrow" + kPage)
                                      .ruler(kNarrowRuler)
                                      .text(kPage + "broken" + kEnd)
                                      .text("ends")
                                      .ruler(kIndentedRuler)
                                      .str()},
      {"break_in_comment.m11",
       build("A<BC=1>{page}left{page}right{page}\n{page}\nnext{page}{page}line<EC=1>B.\n")},
      {"ruler_in_comment.m11", m11doc::Document()
                                   .text("A<BC=1>left")
                                   .ruler(kNarrowRuler)
                                   .text("right<EC=1>B" + kEnd)
                                   .str()},
      {"ruler_in_notes_and_page_parts.m11",
       m11doc::Document()
           .ruler(kIndentedRuler)
           .text("Note" + kNote + "one")
           .ruler(kNarrowRuler)
           .text("two" + kPage)
           .ruler(kIndentedRuler)
           .text("three" + kNoteEnd + "after" + kEnd)
           .text("<BH=1>")
           .ruler(kNarrowRuler)
           .text("Head")
           .ruler(kIndentedRuler)
           .text("line<EH=1>" + kEnd)
           .text("Body<BF=1>Foot")
           .ruler(kNarrowRuler)
           .text("line<EF=1>")
           .ruler(kIndentedRuler)
           .text("end" + kEnd)
           .str()},
  };
}

// The documents of the LibreOffice check.
inline NamedDocuments checkDocuments() {
  NamedDocuments documents = {{"features.m11", build(kFeatures)},
                              {"changing_header.m11", build(kChangingHeader)},
                              {"many_pages.m11", build(manyPages(5))},
                              {"every_byte.m11", everyByte()}};
  // The check takes a comment's words from the plain view, which joins the
  // text on either side of a layout change.
  for (auto &d : breakDocuments()) {
    if (d.first != "ruler_in_comment.m11") documents.push_back(std::move(d));
  }
  return documents;
}

}  // namespace odtdoc
