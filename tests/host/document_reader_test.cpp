// The document reader on the filter's raw calls, without the library: each
// case plays the calls of a few reads as the filter makes them and compares
// the events that every writer receives.
#include <gtest/gtest.h>

#include <functional>

#include "document_reader.h"
#include "recording_handler.h"
#include "utf8.h"

namespace {

using m11host::RecordingHandler;
using m11view::DocumentInfo;
using m11view::DocumentReader;

// The document's facts as the reader is given them, with only its title.
DocumentInfo titled(std::string title) {
  DocumentInfo info;
  info.title = std::move(title);
  return info;
}

// The call start of every read, as the filter makes it with margin base 0.
void callStart(DocumentReader &r) {
  r.setAlignment(1);
  r.setMargins(0, 10800);
  r.setIndents(0, 0, 0);
}

void chars(DocumentReader &r, std::string_view s) {
  for (char c : s) r.emitChar(static_cast<unsigned char>(c));
}

// One read: the call start, the body, then the paragraph end that the
// viewer accepts (result 0), or the end of the document (result -1).
void read(DocumentReader &r, const std::function<void(DocumentReader &)> &body, bool last = false) {
  callStart(r);
  body(r);
  if (last) {
    r.signalBreak(2, 0);
    r.endOfRead(-1);
  } else {
    EXPECT_EQ(r.signalBreak(1, 0), 1) << "a viewer stops at every paragraph end";
    r.endOfRead(0);
  }
}

std::string run(const std::function<void(DocumentReader &)> &reads) {
  RecordingHandler h;
  DocumentReader r(h, titled("d.m11"));
  reads(r);
  r.finish(600);
  return h.events;
}

const std::string kHead = "document d.m11 margin 0\n";
const std::string kPlainFormat = "left 0-10800 indents 0/0/0 spacing 240";
const std::string kP = "P " + kPlainFormat + "\n";
const std::string kTail = "end 600\n";

TEST(DocumentReader, CharactersGoOutAsRunsOfUtf8UntilTheAttributesChange) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      chars(r, "Caf");
      r.emitChar(130);            // é
      r.emitCharClass(20, 2);     // a literal ¶ joins the text
      r.setAttribute(2, 1);
      chars(r, "bold");
      r.setAttribute(2, 1);       // already on: the run goes on
      chars(r, "er");
      r.setAttribute(99, 1);      // no meaning: nothing changes
      chars(r, "!");
      r.setAttribute(2, 0);
      r.emitChar(0);              // code 0 has no glyph: a space
    });
  });
  EXPECT_EQ(events, kHead + kP + "text 'Café¶'\ntext 'bolder!' 1\ntext ' '\n/P\n" + kTail);
}

TEST(DocumentReader, CommandTextIsKeptApartByClassAndNeverJoinsTheText) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      chars(r, "a");
      for (char c : std::string("<Zz=1>")) r.emitCharClass(c, 1);
      for (char c : std::string("<X")) r.emitCharClass(c, 7);
      r.emitCharClass('?', 9);
      chars(r, "b");
    });
  });
  EXPECT_EQ(events, kHead + kP +
                        "text 'a'\ncommand '<Zz=1>' 1\ncommand '<X' 7\ncommand '?' 9\n"
                        "text 'b'\n/P\n" + kTail);
}

// The filter turns every attribute off at the start of a read without a
// SetAttribute call.
TEST(DocumentReader, EveryReadStartsWithNoAttributeOn) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      r.setAttribute(5, 1);
      chars(r, "i");
    });
    read(r, [](DocumentReader &r) { chars(r, "n"); });
  });
  EXPECT_EQ(events, kHead + kP + "text 'i' 4\n/P\n" + kP + "text 'n'\n/P\n" + kTail);
}

TEST(DocumentReader, SpecialsCarryTheirMeaningCodeAndAttributes) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      chars(r, "a");
      r.emitSpecial(1, 1);
      r.setAttribute(4, 1);
      r.emitSpecial(3, 1);
      r.emitSpecial(42, 1);
    });
  });
  EXPECT_EQ(events, kHead + kP + "text 'a'\nspecial 1 code 1\nspecial 2 code 3 2\n"
                                 "special 0 code 42 2\n/P\n" + kTail);
}

// The ruler applied at the call start is the paragraph's format, whatever
// the defaults announced before it.
TEST(DocumentReader, AParagraphCarriesItsFormatAsItStandsAtItsFirstText) {
  const TabStop dotted{1, 0, '.', 0, 720};
  const TabStop decimal{4, ',', ' ', 0, 2880};
  const auto events = run([&](DocumentReader &r) {
    read(r, [&](DocumentReader &r) {
      r.setLineSpacing(2, 480, 0, 0);
      r.setAlignment(4);
      r.setMargins(1440, 9000);
      r.setIndents(288, -144, 144);
      r.beginTabList();
      r.addTabStop(dotted);
      r.addTabStop(decimal);
      r.endTabList();
      chars(r, "x");
    });
  });
  EXPECT_EQ(events, kHead +
                        "P justify 1440-9000 indents 288/144/-144 spacing 480 tabs 0@720+46 "
                        "3@2880d44\ntext 'x'\n/P\n" +
                        kTail);
}

// A centred line inside a paragraph, and a change undone before any text:
// both come as changeFormat, since on a page the text after them starts a
// new line.
TEST(DocumentReader, FormatChangesInsideAParagraphComeBeforeTheTextTheyApplyTo) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      chars(r, "a");
      r.setAlignment(3);
      chars(r, "b");
      r.setAlignment(1);
      r.setAlignment(3);
      r.setAlignment(1);
      chars(r, "c");
      r.setAlignment(1);  // no change at all: nothing
      chars(r, "d");
    });
  });
  EXPECT_EQ(events, kHead + kP + "text 'a'\nformat centre 0-10800 indents 0/0/0 spacing 240\n"
                                 "text 'b'\nformat " + kPlainFormat + "\ntext 'cd'\n/P\n" + kTail);
}

// The open subdocument is announced again at the start of every read; it
// goes out once, with its end where the filter closes it. A subdocument
// announced by break 6 always begins, even of the same kind.
TEST(DocumentReader, SubdocumentsBeginOnceAndEndWhereTheyClose) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      EXPECT_EQ(r.signalBreak(6, 0), 0) << "a viewer shows a subdocument where it opens";
      r.beginSubdocument(1, 3);
      chars(r, "Head");
    });
    r.beginSubdocument(1, 3);  // the call start's re-announcement
    read(r, [](DocumentReader &r) {
      chars(r, "More");
      r.signalBreak(6, 0);
      r.beginSubdocument(1, 3);  // a new header of the same kind
      chars(r, "New");
    });
    r.beginSubdocument(1, 3);
    read(r, [](DocumentReader &r) {
      EXPECT_EQ(r.signalBreak(7, 0), 0);
      chars(r, "Body");
      r.signalBreak(7, 0);  // a close code with nothing open changes nothing
      chars(r, "!");
    });
  });
  EXPECT_EQ(events, kHead + kP + "S 1 3\ntext 'Head'\n/P\n" + kP +
                        "text 'More'\n/S\nS 1 3\ntext 'New'\n/P\n" + kP +
                        "/S\ntext 'Body!'\n/P\n" + kTail);
}

TEST(DocumentReader, ANewSubdocumentEndsTheOpenOneFirst) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      r.signalBreak(6, 0);
      r.beginSubdocument(2, 1);
      chars(r, "f");
      r.signalBreak(6, 0);
      r.beginSubdocument(3, 0);
      chars(r, "n");
    });
    r.beginSubdocument(3, 0);
    read(r, [](DocumentReader &r) { r.signalBreak(7, 0); }, true);
  });
  EXPECT_EQ(events, kHead + kP + "S 2 1\ntext 'f'\n/S\nS 3 0\ntext 'n'\n/P\n" + kP + "/S\n/P cut\n" +
                        kTail);
}

TEST(DocumentReader, ASubdocumentLeftOpenIsClosedAtTheEnd) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &r) {
      r.signalBreak(6, 0);
      r.beginSubdocument(4, 0);
      chars(r, "note");
    }, true);
  });
  EXPECT_EQ(events, kHead + kP + "S 4 0\ntext 'note'\n/P cut\n" + kP + "/S\n/P cut\n" + kTail);
}

// Which reads make a paragraph: every one that ends with a paragraph end,
// empty or not; the last read only when something stands in it.
TEST(DocumentReader, EmptyParagraphsStayAndAnEmptyEndMakesNone) {
  const auto events = run([](DocumentReader &r) {
    read(r, [](DocumentReader &) {});
    read(r, [](DocumentReader &r) { chars(r, "tail"); }, true);
  });
  EXPECT_EQ(events, kHead + kP + "/P\n" + kP + "text 'tail'\n/P cut\n" + kTail);
  EXPECT_EQ(run([](DocumentReader &r) { read(r, [](DocumentReader &) {}, true); }),
            kHead + kTail);
}

// What the end of the calls tells of a cut: text after the last paragraph
// end, or the filter's own close of a subdocument just before the end of
// the document. A close that a paragraph end follows, or one with nothing
// open, is no cut.
TEST(DocumentReader, TheEndOfTheCallsSaysWhetherTheDocumentWasCut) {
  using Reads = std::function<void(DocumentReader &)>;
  const auto footnote = [](DocumentReader &r) {
    r.signalBreak(6, 0);
    r.beginSubdocument(3, 0);
    chars(r, "note");
  };
  const struct {
    const char *what;
    Reads reads;
    std::string reason;
  } cases[] = {
      {"a paragraph end, then the end", [](DocumentReader &r) {
         read(r, [](DocumentReader &r) { chars(r, "whole"); });
         read(r, [](DocumentReader &) {}, true);
       }, "(none)"},
      {"text after the last paragraph end", [](DocumentReader &r) {
         read(r, [](DocumentReader &r) { chars(r, "one"); });
         read(r, [](DocumentReader &r) { r.emitSpecial(1, 1); }, true);
       }, "the document ends inside a paragraph"},
      {"a footnote still open at the end", [&](DocumentReader &r) {
         read(r, footnote);
         r.beginSubdocument(3, 0);
         read(r, [](DocumentReader &r) { r.signalBreak(7, 0); }, true);
       }, "the document ends inside a footnote"},
      {"a footnote closed before a paragraph end", [&](DocumentReader &r) {
         read(r, [&](DocumentReader &r) {
           footnote(r);
           r.signalBreak(7, 0);
         });
         read(r, [](DocumentReader &) {}, true);
       }, "(none)"},
      {"text, then a close with nothing open", [](DocumentReader &r) {
         read(r, [](DocumentReader &r) {
           chars(r, "x");
           r.signalBreak(7, 0);
         }, true);
       }, "the document ends inside a paragraph"},
  };
  for (const auto &c : cases) {
    RecordingHandler h;
    DocumentReader r(h, titled("d.m11"));
    c.reads(r);
    EXPECT_EQ(r.endWatch().cutReason().value_or("(none)"), c.reason) << c.what;
  }
}

TEST(DocumentReader, TheMarginBaseIsTheFirstLeftMarginOfTheDocument) {
  RecordingHandler h;
  DocumentReader r(h, titled("m.m11"));
  r.setAlignment(1);
  r.setMargins(1440, 12240);
  r.setIndents(0, 0, 0);
  r.setMargins(2880, 12240);  // a ruler's own margin
  chars(r, "x");
  r.endOfRead(-1);
  r.finish(0);
  EXPECT_EQ(h.events.substr(0, h.events.find('\n')), "document m.m11 margin 1440");
}

// A paragraph of any length arrives in runs of at most kMaxRunBytes, never
// cut inside a character.
TEST(DocumentReader, LongTextIsCutIntoBoundedRunsOfWholeCharacters) {
  struct Runs : RecordingHandler {
    std::string all;
    size_t longest = 0, count = 0;
    void text(std::string_view utf8, uint16_t) override {
      all.append(utf8);
      longest = std::max(longest, utf8.size());
      ++count;
      size_t at = 0;
      while (at < utf8.size()) m11view::nextUtf8(utf8, at);
      EXPECT_EQ(at, utf8.size()) << "a run ends inside a character";
    }
  } h;
  DocumentReader r(h, titled("long"));
  callStart(r);
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    r.emitChar(i % 3 == 0 ? 'a' : 196);  // '─' is three bytes of UTF-8
    expected += i % 3 == 0 ? "a" : "─";
  }
  r.endOfRead(-1);
  r.finish(0);
  EXPECT_EQ(h.all, expected);
  EXPECT_LE(h.longest, m11view::kMaxRunBytes);
  EXPECT_GT(h.count, 10u);
}

}  // namespace
