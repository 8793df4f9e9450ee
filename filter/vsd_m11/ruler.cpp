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
constexpr uint16_t tabTypeOf(uint8_t c) {
  switch (c) {
    case fmt::kRulerLeftTab: case fmt::kRulerLeftTab2: return VW_TAB_LEFT;
    case fmt::kRulerRightTab: return VW_TAB_RIGHT;
    case fmt::kRulerCentreTab: return VW_TAB_CENTRE;
    case fmt::kRulerDecimalTab: return VW_TAB_DECIMAL;
    default: return 0;
  }
}

// The letters that set something; most columns hold another ('.'), which
// the scan passes over with one load.
struct RulerLetterTable {
  bool setsSomething[256] = {};
  constexpr RulerLetterTable() {
    for (const uint8_t c : {fmt::kRulerLeftIndent, fmt::kRulerFirstLineIndent,
                            fmt::kRulerRightIndent, fmt::kRulerRightMargin,
                            fmt::kRulerJustifiedMargin}) {
      setsSomething[c] = true;
    }
    for (unsigned c = 0; c < 256; ++c) setsSomething[c] |= tabTypeOf(static_cast<uint8_t>(c)) != 0;
  }
};
constexpr RulerLetterTable kRulerLetters;

// Working copies of the positions a ruler sets; compared with the fields
// afterwards so that only what changed is announced.
struct RulerPositions {
  uint32_t posL, posB, posRightIndent, rightMargin;
};

// 'R' leaves a text that is not justified as it is, 'J' a justified one.
void setRightMargin(FilterProc &p, RulerPositions &w, uint32_t at, uint16_t alignment) {
  w.rightMargin = at;
  const bool justified = p.decoder.alignment == VW_ALIGN_JUSTIFY;
  if ((alignment == VW_ALIGN_JUSTIFY) == justified) return;
  p.decoder.alignment = alignment;
  vs_m11::setAlignment(p, alignment);
}

void addStop(DecoderState &d, unsigned &count, unsigned x, uint16_t type) {
  if (count == kMaxTabStops) return;
  TabStop &stop = d.tabStops[count++];
  stop.type = type;
  stop.position = x * fmt::kTwipsPerColumn;
  stop.decimalChar = type == VW_TAB_DECIMAL ? decimalCharFrom(rulerAt(d, x + 1)) : 0;
  stop.leader = leaderFrom(rulerAt(d, x - 1));
}

// Scans the columns from the first to the NUL; returns the tab count.
unsigned scanColumns(FilterProc &p, RulerPositions &w, unsigned length) {
  unsigned count = 0;
  for (unsigned x = fmt::kFirstRulerColumn; x < length; ++x) {
    const uint8_t c = p.decoder.rulerText[x];
    if (!kRulerLetters.setsSomething[c]) continue;
    const uint32_t at = x * fmt::kTwipsPerColumn;
    switch (c) {
      case fmt::kRulerLeftIndent: w.posL = at; break;
      case fmt::kRulerFirstLineIndent: w.posB = at; break;
      case fmt::kRulerRightIndent: w.posRightIndent = at; break;
      case fmt::kRulerRightMargin: setRightMargin(p, w, at, VW_ALIGN_LEFT); break;
      case fmt::kRulerJustifiedMargin: setRightMargin(p, w, at, VW_ALIGN_JUSTIFY); break;
      default:
        if (const uint16_t type = tabTypeOf(c); type != 0) addStop(p.decoder, count, x, type);
        break;
    }
  }
  return count;
}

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

// A ruler text of fewer than four characters has neither spacing digits
// nor columns: it applies line spacing 0 and an empty tab list, and never
// anything an earlier, longer ruler left behind the NUL.
void applyRuler(FilterProc &p) {
  DecoderState &d = p.decoder;
  RulerPositions w{d.posL, d.posB, d.posRightIndent, d.rightMargin};
  const unsigned length = rulerLength(d);
  unsigned stops = 0;
  if (length >= fmt::kFirstRulerColumn) {
    d.lineSpacing = lineSpacingFromDigits(d.rulerText[fmt::kSpacingTensAt],
                                          d.rulerText[fmt::kSpacingUnitsAt]);
    stops = scanColumns(p, w, length);
  } else {
    d.lineSpacing = 0;
  }

  if (w.rightMargin != d.rightMargin) {
    d.rightMargin = w.rightMargin;
    announceMargins(p);
  }
  if (w.posL != d.posL || w.posB != d.posB || w.posRightIndent != d.posRightIndent) {
    d.posL = w.posL;
    d.posB = w.posB;
    d.posRightIndent = w.posRightIndent;
    vs_m11::setIndents(p, d.posB, d.rightMargin - d.posRightIndent, d.posL);
  }
  vs_m11::setLineSpacing(p, 2u * d.lineSpacing);
  vs_m11::beginTabList(p);
  for (unsigned i = 0; i < stops; ++i) vs_m11::addTabStop(p, &d.tabStops[i]);
  vs_m11::endTabList(p);
}

}  // namespace vsd_m11
