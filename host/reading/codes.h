// What the numbers that the filter reports mean to m11view. This is the one
// place where the host gives them a meaning; every output format asks here.
// The README shows the same table for users.
#pragma once

#include <cstdint>
#include <string_view>

#include "vs_m11.h"

namespace m11view {

// ---- Paragraph alignment (SetAlignment) ---------------------------------
enum class Alignment : uint8_t { Left, Centre, Justify };

//   code  meaning
//     1   left (ragged right)
//     3   centred line
//     4   justified
//   other codes are shown as left.
constexpr Alignment alignmentFor(int32_t code) {
  switch (code) {
    case VW_ALIGN_CENTRE: return Alignment::Centre;
    case VW_ALIGN_JUSTIFY: return Alignment::Justify;
    default: return Alignment::Left;
  }
}

// ---- Special characters (EmitSpecial) ----------------------------------
enum class Special : uint8_t {
  Unknown,
  Tab,              // move to the next tab stop
  PageNumber,       // the number of the page it is printed on
  PageBreak,        // start a new page
  NonBreakingSpace, // a space that never ends a line
  SoftHyphen,       // a place where a word may be hyphenated at a line end
  Date,             // the date of printing
};

//   code  follow code  meaning
//     1   'T'          tab
//     3   '*'          page number field
//     4   'B', 'P'     page break
//     6   '~'          non-breaking space
//     7   '-'          soft hyphen
//     9   'D'          date field
constexpr Special specialFor(int32_t code) {
  switch (code) {
    case VW_SPECIAL_TAB: return Special::Tab;
    case VW_SPECIAL_PAGE_NUMBER: return Special::PageNumber;
    case VW_SPECIAL_PAGE_BREAK: return Special::PageBreak;
    case VW_SPECIAL_NON_BREAKING_SPACE: return Special::NonBreakingSpace;
    case VW_SPECIAL_SOFT_HYPHEN: return Special::SoftHyphen;
    case VW_SPECIAL_DATE: return Special::Date;
    default: return Special::Unknown;
  }
}

// Fields cannot be filled in by a viewer that does not paginate or print,
// so the text and HTML pages show them as these placeholders.
constexpr std::string_view kPageNumberPlaceholder = "#";
constexpr std::string_view kDatePlaceholder = "[date]";

// ---- Character attributes (SetAttribute) --------------------------------
// Each attribute is one bit of a run's attribute mask. `cssClass` is the
// class that the HTML page puts on text carrying it.
enum Attribute : uint16_t {
  kBold = 1u << 0,
  kUnderline = 1u << 1,
  kItalic = 1u << 2,
  kStrikeThrough = 1u << 3,
  kGraphicsFont = 1u << 4,
};

struct AttributeMeaning {
  int32_t code;
  uint16_t bit;
  std::string_view cssClass;
};

//   code  meaning
//     2   bold
//     4   underline
//     5   italic (switched on and off by the double-quote follow code)
//    10   strike-through
//    11   graphics font (set together with the line-drawing characters)
inline constexpr AttributeMeaning kAttributes[] = {
    {VW_ATTR_BOLD, kBold, "b"},
    {VW_ATTR_UNDERLINE, kUnderline, "u"},
    {VW_ATTR_ITALIC, kItalic, "i"},
    {VW_ATTR_STRIKE_THROUGH, kStrikeThrough, "s"},
    {VW_ATTR_GRAPHICS_FONT, kGraphicsFont, "g"},
};

// The mask bit of an attribute code, 0 for a code without a meaning.
constexpr uint16_t attributeBit(int32_t code) {
  for (const auto &a : kAttributes) {
    if (a.code == code) return a.bit;
  }
  return 0;
}

// ---- Subdocuments (BeginSubdocument) -----------------------------------
//   kind  meaning        variant  meaning
//     1   header           0      no number given
//     2   footer           3      number 1 (written "=1" in the command)
//     3   footnote         1      number 2 (written "=2" in the command)
//     4   comment
enum : int32_t {
  kHeaderKind = VW_SUBDOC_HEADER,
  kFooterKind = VW_SUBDOC_FOOTER,
  kFootnoteKind = VW_SUBDOC_FOOTNOTE,
  kCommentKind = VW_SUBDOC_COMMENT,
};

constexpr std::string_view subdocumentName(int32_t kind) {
  switch (kind) {
    case VW_SUBDOC_HEADER: return "Header";
    case VW_SUBDOC_FOOTER: return "Footer";
    case VW_SUBDOC_FOOTNOTE: return "Footnote";
    case VW_SUBDOC_COMMENT: return "Comment";
    default: return "Subdocument";
  }
}

// The CSS class of a subdocument block.
constexpr std::string_view subdocumentClass(int32_t kind) {
  switch (kind) {
    case VW_SUBDOC_HEADER: return "header";
    case VW_SUBDOC_FOOTER: return "footer";
    case VW_SUBDOC_FOOTNOTE: return "footnote";
    case VW_SUBDOC_COMMENT: return "comment";
    default: return "subdocument";
  }
}

// The number shown after the subdocument's name; empty for none.
constexpr std::string_view subdocumentNumber(int32_t variant) {
  switch (variant) {
    case VW_NUMBER_1: return "1";
    case VW_NUMBER_2: return "2";
    default: return "";
  }
}

// ---- Character classes (EmitCharClass) ----------------------------------
enum class CharClass : uint8_t {
  CommandText,  // text of an embedded command or an unknown follow code
  Literal,      // an ordinary character of the document
  Unknown,
};

//   class  meaning
//     1    text of an embedded command that names no known keyword
//     2    literal character: part of the document's text
//     7    text of a known embedded command, or an unknown follow code
constexpr CharClass charClassFor(int32_t cls) {
  switch (cls) {
    case VW_CLASS_UNKNOWN_COMMAND: return CharClass::CommandText;
    case VW_CLASS_LITERAL: return CharClass::Literal;
    case VW_CLASS_COMMAND: return CharClass::CommandText;
    default: return CharClass::Unknown;
  }
}

// ---- Tab stops (AddTabStop) -----------------------------------------------
enum class TabKind : uint8_t { Left, Right, Centre, Decimal };

//   type  ruler letter  meaning
//     1   'T', 'W'      left: the text starts at the stop
//     2   '>'           right: the text ends at the stop
//     3   'V'           centre: the text is centred on the stop
//     4   'D'           decimal: the decimal character stands at the stop
//   other types are shown as left.
constexpr TabKind tabKindFor(uint16_t type) {
  switch (type) {
    case VW_TAB_RIGHT: return TabKind::Right;
    case VW_TAB_CENTRE: return TabKind::Centre;
    case VW_TAB_DECIMAL: return TabKind::Decimal;
    default: return TabKind::Left;
  }
}

// ---- Line spacing (SetLineSpacing) ----------------------------------------
//   the value is in twentieths of a point per line: 240 is single spacing,
//   480 double; each full 240 above single is shown as one blank line.
constexpr int32_t kSingleSpacing = 240;

// ---- Breaks (SignalBreak) ------------------------------------------------
// The break codes are the interface's (VW_BREAK_* in vs_m11.h); how a
// viewer answers them:
//   VW_BREAK_STOP          end of a paragraph            1: one paragraph per read
//   VW_BREAK_END           end of the document           (not read)
//   VW_BREAK_SUBDOC_OPEN   a subdocument opens           0: announce it at once
//   VW_BREAK_SUBDOC_CLOSE  the open subdocument closes   0
constexpr int32_t viewerAnswer(int32_t breakCode) { return breakCode == VW_BREAK_STOP ? 1 : 0; }

}  // namespace m11view
