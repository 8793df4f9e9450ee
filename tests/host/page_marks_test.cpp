// The marks that the page writers add of their own (a block's marker lines,
// the rule above the notes) stay on the paper when the document's margin
// lies near its right edge. Driven by document events directly.
#include <gtest/gtest.h>

#include <string>

#include "codes.h"
#include "m11_format.h"
#include "output_buffer.h"
#include "text_writer.h"
#include "utf8.h"

namespace m11view {
namespace {

constexpr auto kColumn = static_cast<int32_t>(m11_format::kTwipsPerColumn);

// The text page of a paragraph with margins at columns `left` and `right`
// holding a subdocument of `kind`.
std::string pageWith(int32_t kind, int pageLength, int left, int right) {
  OutputBuffer out(-1);
  PageSettings settings;
  settings.pageLength = pageLength;
  TextWriter page(out, settings);
  DocumentInfo info;
  info.marginBase = left * kColumn;
  page.beginDocument(info);
  ParagraphFormat format;
  format.marginLeft = left * kColumn;
  format.marginRight = right * kColumn;
  page.beginParagraph(format);
  page.text("ab", 0);
  page.beginSubdocument(kind, 0);
  page.text("cd", 0);
  page.endSubdocument();
  page.endParagraph(true);
  page.endDocument({});
  std::string text = out.text();
  out.text().clear();
  return text;
}

size_t widestLine(const std::string &text) {
  size_t widest = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    std::erase(line, '\f');
    size_t width = 0;
    for (size_t i = 0; i < line.size(); ++width) nextUtf8(line, i);
    widest = std::max(widest, width);
    at = end + 1;
  }
  return widest;
}

struct MarkCase {
  const char *what;
  int32_t kind;
  int pageLength;
  std::string mark;
};

TEST(PageMarks, StayOnThePaperWhenTheMarginIsNearItsEdge) {
  const MarkCase cases[] = {
      {"a comment's markers on one continuous page", kCommentKind, 0, "[End of comment]"},
      {"a comment's markers on sheets", kCommentKind, 66, "[End of comment]"},
      {"a footnote's markers on one continuous page", kFootnoteKind, 0, "[End of footnote]"},
      {"the rule above the notes on sheets", kFootnoteKind, 66, "────────────────────"},
  };
  for (const MarkCase &c : cases) {
    const std::string page = pageWith(c.kind, c.pageLength, 80, 84);
    EXPECT_LE(widestLine(page), static_cast<size_t>(kLetter.columns)) << c.what << "\n" << page;
    EXPECT_NE(page.find(c.mark), std::string::npos) << c.what << "\n" << page;
  }
}

TEST(PageMarks, StandAtTheLeftMarginWhereTheyFit) {
  const std::string page = pageWith(kCommentKind, 0, 10, 70);
  EXPECT_NE(page.find("\n          [End of comment]\n"), std::string::npos) << page;
}

}  // namespace
}  // namespace m11view
