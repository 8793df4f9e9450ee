// The plain writer driven by document events directly, for what depends on
// the order of the events: the marks of comments and the closing up of
// punctuation where a field or a command was left out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codes.h"
#include "output_buffer.h"
#include "plain_writer.h"

namespace m11view {
namespace {

std::string plainOf(const std::function<void(PlainWriter &)> &events) {
  OutputBuffer out(-1);
  PlainWriter plain(out);
  plain.beginDocument(DocumentInfo{});
  events(plain);
  std::string text = out.text();
  out.text().clear();
  return text;
}

TEST(PlainWriter, PunctuationClosesUpToTheTextBeforeALeftOutCommand) {
  const std::string text = plainOf([](PlainWriter &p) {
    p.beginParagraph({});
    p.text("word ", 0);
    p.command("<CI=1>", 7, 0);
    p.text(". Next", 0);
    p.endParagraph(true);
  });
  EXPECT_EQ(text, "word. Next\n");
}

// The mark is the writer's own: a command left out at the comment's start
// takes nothing of it, whatever follows.
TEST(PlainWriter, ACommentKeepsItsWholeMarkAfterALeftOutCommand) {
  for (const std::string after : {"..", ", then", " spaced", "text"}) {
    const std::string text = plainOf([&](PlainWriter &p) {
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

TEST(PlainWriter, AFootnoteIsSetApartFromItsParagraphByOneSpace) {
  const std::string text = plainOf([](PlainWriter &p) {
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

// The space before a subdocument's text is the separator, whoever wrote
// it: punctuation after a command or field left out at the edge does not
// close up to it, on either side of the edge.
TEST(PlainWriter, PunctuationNeverClosesUpAcrossASubdocumentsEdge) {
  struct Case {
    const char *name;
    std::function<void(PlainWriter &)> events;
    const char *expected;
  };
  const Case cases[] = {
      {"a header's command before its first text",
       [](PlainWriter &p) {
         p.text("end,", 0);
         p.beginSubdocument(kHeaderKind, 3);
         p.command("<BH=1>", 7, 0);
         p.text(":Title", 0);
         p.endSubdocument();
       },
       "end, :Title\n"},
      {"a command before the edge, the body's own space",
       [](PlainWriter &p) {
         p.text("end ", 0);
         p.command("<XX=1>", 7, 0);
         p.beginSubdocument(kFooterKind, 3);
         p.text(".Footer", 0);
         p.endSubdocument();
       },
       "end .Footer\n"},
      {"a field at the end of a footnote",
       [](PlainWriter &p) {
         p.text("Text", 0);
         p.beginSubdocument(kFootnoteKind, 0);
         p.text("Note ", 0);
         p.special(Special::PageNumber, 0, 0);
         p.endSubdocument();
         p.text(", after", 0);
       },
       "Text Note , after\n"},
      {"inside the subdocument it still closes up",
       [](PlainWriter &p) {
         p.text("Text", 0);
         p.beginSubdocument(kFootnoteKind, 0);
         p.text("Note ", 0);
         p.command("<CI=1>", 7, 0);
         p.text(".", 0);
         p.endSubdocument();
       },
       "Text Note.\n"},
  };
  for (const Case &c : cases) {
    const std::string text = plainOf([&](PlainWriter &p) {
      p.beginParagraph({});
      c.events(p);
      p.endParagraph(true);
    });
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

// The page starts a new line where the layout changes inside a paragraph;
// the words on either side stay two words, and no space is added where
// there is one or where the line has not begun.
TEST(PlainWriter, AChangeOfLayoutSetsTheWordsOnEitherSideApart) {
  ParagraphFormat centred;
  centred.alignment = Alignment::Centre;
  const std::string text = plainOf([&](PlainWriter &p) {
    p.beginParagraph({});
    p.changeFormat(centred);
    p.text("Title", 0);
    p.changeFormat({});
    p.text("body ", 0);
    p.changeFormat(centred);
    p.text("more", 0);
    p.endParagraph(true);
  });
  EXPECT_EQ(text, "Title body more\n");
}

}  // namespace
}  // namespace m11view
