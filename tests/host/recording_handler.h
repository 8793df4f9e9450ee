// A DocumentHandler that writes every event as one short line, so that a
// test can compare the whole stream of events with what it expects.
#pragma once

#include <string>

#include "document_handler.h"

namespace m11host {

using namespace m11view;

// Left leaves the switch by its break and shares the last return, so a value outside the three
// enumerators also reads "left". Without a default label, a compiler that checks switches can warn
// when an enumerator is added.
inline std::string alignmentName(Alignment a) {
  switch (a) {
    case Alignment::Centre: return "centre";
    case Alignment::Justify: return "justify";
    case Alignment::Left: break;
  }
  return "left";
}

// "left 0-10800 indents 0/0/0 spacing 240 tabs 1@720." — kind, position and
// leader of each stop.
inline std::string describe(const ParagraphFormat &f) {
  std::string s = alignmentName(f.alignment) + " " + std::to_string(f.marginLeft) + "-" +
                  std::to_string(f.marginRight) + " indents " + std::to_string(f.indentFirst) +
                  "/" + std::to_string(f.indentLeft) + "/" + std::to_string(f.indentRight) +
                  " spacing " + std::to_string(f.lineSpacing);
  if (!f.tabStops.empty()) {
    s += " tabs";
    for (const auto &t : f.tabStops) {
      s += " " + std::to_string(static_cast<int>(t.kind)) + "@" + std::to_string(t.position);
      // The leader and the decimal character are written only when they differ from a space and
      // from 0, which keeps plain stops short: kind 1 at 720 gives "1@720", and with leader '.'
      // (code 46) "1@720+46".
      if (t.leader != U' ') s += "+" + std::to_string(static_cast<uint32_t>(t.leader));
      if (t.decimalChar != 0) s += "d" + std::to_string(static_cast<uint32_t>(t.decimalChar));
    }
  }
  return s;
}

class RecordingHandler : public DocumentHandler {
 public:
  // Grows for as long as the handler lives; beginDocument does not clear it, so a second document
  // is added after the first.
  std::string events;

  void beginDocument(const DocumentInfo &info) override {
    line("document " + info.title + " margin " + std::to_string(info.marginBase));
  }
  void endDocument(const DocumentEnd &end) override {
    line("end " + std::to_string(end.bytesRead));
  }
  void beginParagraph(const ParagraphFormat &f) override { line("P " + describe(f)); }
  void changeFormat(const ParagraphFormat &f) override { line("format " + describe(f)); }
  void endParagraph(bool ended) override { line(ended ? "/P" : "/P cut"); }
  void text(std::string_view utf8, uint16_t attributes) override {
    // Attributes of 0 leave no trailing number. The text goes in as it is, so a quote or line
    // break inside it is not escaped.
    line("text '" + std::string(utf8) + "'" + (attributes ? " " + std::to_string(attributes) : ""));
  }
  void special(Special kind, int32_t code, uint16_t attributes) override {
    line("special " + std::to_string(static_cast<int>(kind)) + " code " + std::to_string(code) +
         (attributes ? " " + std::to_string(attributes) : ""));
  }
  // The attributes are dropped here, so a test cannot see from the events whether a command
  // carried any.
  void command(std::string_view utf8, int32_t cls, uint16_t) override {
    line("command '" + std::string(utf8) + "' " + std::to_string(cls));
  }
  void beginSubdocument(int32_t kind, int32_t variant) override {
    line("S " + std::to_string(kind) + " " + std::to_string(variant));
  }
  void endSubdocument() override { line("/S"); }

 private:
  void line(const std::string &s) { events += s + "\n"; }
};

}  // namespace m11host
