// Rulers: the record that states margins, indents, alignment, line spacing
// and tab stops, one character per 144-twip column.
#include <cstring>

#include "decoder.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

namespace fmt = m11_format;

constexpr unsigned kRulerTextLimit = kRulerTextSize - 1;  // index 251 always counts as NUL

// The ruler byte at i. Index 251 and beyond read as NUL, also when a save
// area restored by the host holds no NUL of its own.
uint8_t rulerAt(const DecoderState &d, unsigned i) {
  return i < kRulerTextLimit ? d.rulerText[i] : 0;
}

// The length of a ruler text in `text`: up to its first NUL, at most 251.
unsigned textLength(const uint8_t *text) {
  const void *const nul = std::memchr(text, 0, kRulerTextLimit);
  return nul != nullptr ? static_cast<unsigned>(static_cast<const uint8_t *>(nul) - text)
                        : kRulerTextLimit;
}

unsigned rulerLength(const DecoderState &d) { return textLength(d.rulerText); }

// Two digits, unchecked: each counts as its code minus 48. Spacings ending
// in 2 or 7 are a half step: 12 per unit plus 6.
uint32_t lineSpacingFromDigits(uint8_t tens, uint8_t units) {
  const uint32_t v = 10u * (uint32_t{tens} - 48u) + (uint32_t{units} - 48u);
  const uint32_t lastDigit = v % 10u;
  return lastDigit == 2 || lastDigit == 7 ? 12u * v + 6u : 12u * v;
}

uint16_t leaderFrom(uint8_t before) {
  switch (before) {
    case fmt::kLeaderUnderline: return '_';
    case fmt::kLeaderHyphen: return '-';
    case fmt::kLeaderDots: return '.';
    default: return ' ';
  }
}

uint16_t decimalCharFrom(uint8_t after) {
  switch (after) {
    case '$': case '%': case '(': case ')': case '*':
    case ',': case '.': case '/': case ':': case '=': return after;
    default: return '.';
  }
}

// The VW_TAB_* of a ruler letter; 0 for a letter that sets no tab stop.
uint16_t tabTypeOf(uint8_t c) {
  switch (c) {
    case fmt::kRulerLeftTab: case fmt::kRulerLeftTab2: return VW_TAB_LEFT;
    case fmt::kRulerRightTab: return VW_TAB_RIGHT;
    case fmt::kRulerCentreTab: return VW_TAB_CENTRE;
    case fmt::kRulerDecimalTab: return VW_TAB_DECIMAL;
    default: return 0;
  }
}

void addStop(DecoderState &d, RulerLayout &layout, unsigned x, uint16_t type) {
  if (layout.stopCount == kMaxTabStops) return;
  TabStop &stop = d.tabStops[layout.stopCount++];
  stop.type = type;
  stop.position = x * fmt::kTwipsPerColumn;
  stop.decimalChar = type == VW_TAB_DECIMAL ? decimalCharFrom(rulerAt(d, x + 1)) : 0;
  stop.leader = leaderFrom(rulerAt(d, x - 1));
}

// A right-margin letter: 'J' asks for justified text, 'R' for text that is
// not. Runs of letters of one kind count once.
void addMarginLetter(RulerLayout &layout, uint32_t at, bool justified) {
  layout.rightMargin = at;
  if (layout.marginRuns == 0) {
    layout.firstMarginJustified = justified;
  } else if (justified == layout.lastMarginJustified) {
    return;
  }
  layout.lastMarginJustified = justified;
  ++layout.marginRuns;
}

// Scans the columns from the first to the NUL.
void scanColumns(DecoderState &d, RulerLayout &layout, unsigned length) {
  for (unsigned x = fmt::kFirstRulerColumn; x < length; ++x) {
    const uint8_t c = d.rulerText[x];
    const uint32_t at = x * fmt::kTwipsPerColumn;
    switch (c) {
      case fmt::kRulerLeftIndent: layout.posL = at; break;
      case fmt::kRulerFirstLineIndent: layout.posB = at; break;
      case fmt::kRulerRightIndent: layout.posRightIndent = at; break;
      case fmt::kRulerRightMargin: addMarginLetter(layout, at, false); break;
      case fmt::kRulerJustifiedMargin: addMarginLetter(layout, at, true); break;
      default:
        if (const uint16_t type = tabTypeOf(c); type != 0) addStop(d, layout, x, type);
        break;
    }
  }
}

// Works out the layout of rulerText (of `length` characters), its tab stops
// into tabStops. A ruler text of fewer than four characters has neither
// spacing digits nor columns: line spacing 0 and no tab stops, and never
// anything an earlier, longer ruler left behind the NUL.
void workOutLayout(DecoderState &d, RulerLayout &layout, unsigned length) {
  layout.lineSpacing = 0;
  layout.posL = layout.posB = layout.posRightIndent = layout.rightMargin = 0;
  layout.marginRuns = 0;
  layout.firstMarginJustified = layout.lastMarginJustified = false;
  layout.stopCount = 0;
  if (length >= fmt::kFirstRulerColumn) {
    layout.lineSpacing = lineSpacingFromDigits(d.rulerText[fmt::kSpacingTensAt],
                                               d.rulerText[fmt::kSpacingUnitsAt]);
    scanColumns(d, layout, length);
  }
  // The rest of the copy is cleared, not left as it was: the check of a
  // later, longer ruler text reads up to that text's own length.
  std::memcpy(layout.text, d.rulerText, length);
  std::memset(layout.text + length, 0, sizeof layout.text - length);
  layout.valid = true;
}

bool isLayoutOf(const RulerLayout &layout, const DecoderState &d, unsigned length) {
  return layout.valid && layout.text[length] == 0 &&
         std::memcmp(layout.text, d.rulerText, length) == 0;
}

// The alignment the margin letters ask for, letter by letter: only a change
// is announced.
void applyMarginLetters(FilterProc &p, const RulerLayout &layout) {
  bool justified = layout.firstMarginJustified;
  for (unsigned run = 0; run < layout.marginRuns; ++run, justified = !justified) {
    if (justified == (p.decoder.alignment == VW_ALIGN_JUSTIFY)) continue;
    const uint16_t alignment = justified ? VW_ALIGN_JUSTIFY : VW_ALIGN_LEFT;
    p.decoder.alignment = alignment;
    vs_m11::setAlignment(p, alignment);
  }
}

// A position the layout sets, or the one in force where it sets none.
uint32_t positionOr(uint32_t set, uint32_t inForce) { return set != 0 ? set : inForce; }

}  // namespace

void announceMargins(const FilterProc &p) {
  const DecoderState &d = p.decoder;
  vs_m11::setMargins(p, static_cast<uint32_t>(d.marginBase) + d.leftMargin,
                     static_cast<uint32_t>(d.marginBase) + d.rightMargin);
}

void rulerRecord(FilterProc &p) {
  DecoderState &d = p.decoder;
  // The body up to its first NUL, cut to 251 characters.
  const unsigned length = textLength(d.recordBuf);
  std::memcpy(d.rulerText, d.recordBuf, length);
  d.rulerText[length] = 0;
  applyRuler(p);
}

// The ruler in force is announced at the start of every VwStreamRead, and
// seldom changes in between: its layout is kept with the text it came from
// and worked out again only for another text (callgrind: 4% fewer
// instructions on commands, 5% on prose and escapes, 6% on office).
void applyRuler(FilterProc &p) {
  DecoderState &d = p.decoder;
  RulerLayout &layout = p.rulerLayout;
  const unsigned length = rulerLength(d);
  if (!isLayoutOf(layout, d, length)) workOutLayout(d, layout, length);

  applyMarginLetters(p, layout);
  d.lineSpacing = layout.lineSpacing;
  const uint32_t rightMargin = positionOr(layout.rightMargin, d.rightMargin);
  if (rightMargin != d.rightMargin) {
    d.rightMargin = rightMargin;
    announceMargins(p);
  }
  const uint32_t posL = positionOr(layout.posL, d.posL);
  const uint32_t posB = positionOr(layout.posB, d.posB);
  const uint32_t posRightIndent = positionOr(layout.posRightIndent, d.posRightIndent);
  if (posL != d.posL || posB != d.posB || posRightIndent != d.posRightIndent) {
    d.posL = posL;
    d.posB = posB;
    d.posRightIndent = posRightIndent;
    vs_m11::setIndents(p, d.posB, d.rightMargin - d.posRightIndent, d.posL);
  }
  vs_m11::setLineSpacing(p, 2u * d.lineSpacing);
  vs_m11::beginTabList(p);
  for (unsigned i = 0; i < layout.stopCount; ++i) vs_m11::addTabStop(p, &d.tabStops[i]);
  vs_m11::endTabList(p);
}

}  // namespace vsd_m11
