// Writes the documents of the view consistency check into a directory:
//   view_words_documents DIR
// Small documents, each made to put a word next to an edge where views
// have set words apart differently (a subdocument's edge with a command or
// field at it, a ruler or a centred line inside a paragraph, a page break
// inside every kind of subdocument, a header replaced before any paragraph
// follows or after the last one, fields, soft hyphens and words longer
// than a line), the ODT check's documents, and random and damaged ones of
// every generator, each seed the same bytes on every machine.
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "document_kinds.h"
#include "m11_document.h"
#include "m11_source.h"
#include "odt_documents.h"
#include "random_document.h"

namespace {

using Named = std::pair<std::string, std::string>;

const Named kEdgeSources[] = {
    {"edge_header_glue", "Body before<BH=1>Head text<EH=1>after body.\n"},
    {"edge_footer_glue", "Body before<BF=1>Foot text<EF=1>after body.\n"},
    {"edge_header_punctuation", "Text at the end,<BH=1>:Title of it<EH=1>\n"},
    {"edge_footnote_punctuation", "Field {pagenum}{footnote}, note{date}{/footnote}; then\n"},
    {"edge_comment_punctuation", "Before <XX=1><BC=1>. remark <YY=2><EC=1>) after\n"},
    {"edge_field_punctuation", "On {date}. Page {pagenum}, of <CI=1>! it\n"},
    {"edge_centred_in_paragraph", "one{center}two\nthree\n"},
    {"edge_page_break_in_footnote", "Text{footnote}Note one{page}two{/footnote} more\n"},
    {"edge_page_break_in_comment", "Text<BC=1>Remark one{page}two<EC=1> more\n"},
    {"edge_page_break_in_header", "<BH=1>\nHead one{page}two\n<EH=1>\nBody text.\n"},
    {"edge_page_break_in_footer", "<BF=1>\nFoot one{page}two\n<EF=1>\nBody text.\n"},
    {"edge_page_break_in_body", "Body one{page}two three\n"},
    {"edge_replaced_header", "<BH=1>\nOld\n<EH=1>\n<BH=1>\nNew\n<EH=1>\nBody.\n"},
    {"edge_header_replaced_at_end", "<BH=1>\nFirst\n<EH=1>\nBody.\n<BH=1>\nLast\n<EH=1>\n"},
    {"edge_tab_without_room", ".ruler [ 10....B...>......R\nabc{tab}x\n"},
    {"edge_soft_hyphens",
     ".ruler [ 10....B...........R\n"
     "A hyphen{shy}ation of long{shy}er words, extra{shy}ordinary{shy}ness.\n"},
    {"edge_long_word",
     ".ruler [ 10....B..........R\n"
     "Short supercalifragilisticexpialidocious and{tab}tabbed long{shy}wordwithoutanyend.\n"},
    {"edge_tabs_and_leaders",
     ".ruler [ 10....B.........-T........,>.........V........_D.........R\n"
     "Tabs{tab}left{tab}right{tab}centre{tab}12.50\nwidetextpastthestops{tab}x{tab}y{tab}z\n"},
};

std::vector<Named> documents() {
  std::vector<Named> docs;
  for (const auto &[name, source] : kEdgeSources) {
    const m11doc::SourceResult built = m11doc::writeDocument(source);
    if (!built.error.empty()) {
      std::cerr << "view_words_documents: " << name << ": " << built.error << "\n";
      return {};
    }
    docs.emplace_back(name + ".m11", built.document);
  }
  // A ruler between two records of one paragraph, right after a word and
  // twice in a row.
  const std::string paragraphEnd = m11doc::bytes({133, 4, 'A'});
  docs.emplace_back("edge_ruler_in_paragraph.m11", m11doc::Document()
                                                       .text("Before the ruler")
                                                       .ruler("[ 20....B.........R")
                                                       .text("after, it")
                                                       .ruler("[ 10..B...............R")
                                                       .ruler("[ 15....B.............R")
                                                       .text(":and on" + paragraphEnd)
                                                       .str());
  for (const auto &[name, bytes] : odtdoc::checkDocuments()) docs.emplace_back(name, bytes);
  const auto asString = [](const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); };
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    docs.emplace_back("random_damaged_" + std::to_string(seed) + ".m11",
                      asString(m11hard::RandomDocument(seed).make()));
  }
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    docs.emplace_back("random_" + std::to_string(seed) + ".m11",
                      asString(m11hard::RandomDocument(seed).make({60, false})));
  }
  for (const std::string_view kind : m11gen::kKindNames) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      docs.emplace_back(std::string(kind) + "_" + std::to_string(seed) + ".m11",
                        asString(m11gen::generateInMemory(*m11gen::kindFromName(kind), 6000, seed)));
    }
  }
  return docs;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: view_words_documents DIR\n";
    return 2;
  }
  const std::vector<Named> docs = documents();
  if (docs.empty()) return 1;
  for (const auto &[name, bytes] : docs) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) {
      std::cerr << "view_words_documents: cannot write " << name << "\n";
      return 1;
    }
  }
  return 0;
}
