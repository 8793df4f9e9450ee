// The plain view driven by document events directly, for what depends on
// the order of the events: the marks of comments and the closing up of
// punctuation where a field or a command was left out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codes.h"
#include "output_buffer.h"
#include "plain_format.h"

namespace m11view {
namespace {

std::string plainOf(const std::function<void(PlainFormat &)> &events) {
  OutputBuffer out(-1);
  PlainFormat plain(out);
  plain.beginDocument(DocumentInfo{});
  events(plain);
  std::string text = out.text();
  out.text().clear();
  return text;
}

TEST(PlainFormat, PunctuationClosesUpToTheTextBeforeALeftOutCommand) {
  const std::string text = plainOf([](PlainFormat &p) {
    p.beginParagraph({});
    p.text("word ", 0);
    p.command("<CI=1>", 7, 0);
    p.text(". Next", 0);
    p.endParagraph(true);
  });
  EXPECT_EQ(text, "word. Next\n");
}

// The mark is the view's own: a command left out at the comment's start
// takes nothing of it, whatever follows.
TEST(PlainFormat, ACommentKeepsItsWholeMarkAfterALeftOutCommand) {
  for (const std::string after : {"..", ", then", " spaced", "text"}) {
    const std::string text = plainOf([&](PlainFormat &p) {
      p.beginParagraph({});
      p.text("Body", 0);
      p.beginSubdocument(kCommentKind, 0);
      p.command("<BC=1>", 7, 0);
      p.text(after, 0);
      p.endSubdocument();
      p.endParagraph(true);
    });
    const std::string expected = after[0] == ' ' ? after.substr(1) : after;
    EXPECT_EQ(text, "Body\n[Comment] " + expected + "\n") << after;
  }
}

TEST(PlainFormat, AFootnoteIsSetApartFromItsParagraphByOneSpace) {
  const std::string text = plainOf([](PlainFormat &p) {
    p.beginParagraph({});
    p.text("Sales rose", 0);
    p.beginSubdocument(kFootnoteKind, 0);
    p.text("Audited", 0);
    p.endSubdocument();
    p.text("again.", 0);
    p.endParagraph(true);
  });
  EXPECT_EQ(text, "Sales rose Audited again.\n");
}

}  // namespace
}  // namespace m11view
