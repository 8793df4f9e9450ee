// Rulers: the record that states margins, indents, alignment, line spacing
// and tab stops, one character per 144-twip column.
#include "decoder.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

constexpr unsigned kRulerTextLimit = kRulerTextSize - 1;  // index 251 always counts as NUL
constexpr unsigned kFirstColumn = 4;                      // 2 and 3 hold the spacing digits
constexpr uint32_t kTwipsPerColumn = 144;

// The ruler byte at i. Index 251 and beyond read as NUL, also when a save
// area restored by the host holds no NUL of its own.
uint8_t rulerAt(const FilterProc &p, unsigned i) {
  return i < kRulerTextLimit ? p.rulerText[i] : 0;
}

unsigned rulerLength(const FilterProc &p) {
  unsigned n = 0;
  while (rulerAt(p, n) != 0) ++n;
  return n;
}

// Two digits at positions 2 and 3, unchecked: each counts as its code
// minus 48. Spacings ending in 2 or 7 are a half step: 12 per unit plus 6.
uint32_t lineSpacingFromDigits(uint8_t tens, uint8_t units) {
  const uint32_t v = 10u * (uint32_t{tens} - 48u) + (uint32_t{units} - 48u);
  const uint32_t lastDigit = v % 10u;
  return lastDigit == 2 || lastDigit == 7 ? 12u * v + 6u : 12u * v;
}

uint16_t leaderFrom(uint8_t before) {
  switch (before) {
    case '_': return '_';
    case '-': return '-';
    case ',': return '.';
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

uint16_t tabTypeOf(uint8_t c) {
  switch (c) {
    case 'T': case 'W': return 1;
    case '>': return 2;
    case 'V': return 3;
    case 'D': return 4;
    default: return 0;
  }
}

// Working copies of the positions a ruler sets; compared with the fields
// afterwards so that only what changed is announced.
struct RulerPositions {
  uint32_t posL, posB, posRightIndent, rightMargin;
};

void setRightMargin(FilterProc &p, RulerPositions &w, uint32_t at, uint16_t alignment) {
  w.rightMargin = at;
  if ((alignment == 4) == (p.alignment == 4)) return;  // 'R' leaves non-justified, 'J' justified alone
  p.alignment = alignment;
  vs_m11::setAlignment(p, alignment);
}

void addStop(FilterProc &p, unsigned &count, unsigned x, uint16_t type) {
  if (count == kMaxTabStops) return;
  TabStop &stop = p.tabStops[count++];
  stop.type = type;
  stop.position = x * kTwipsPerColumn;
  stop.decimalChar = type == 4 ? decimalCharFrom(rulerAt(p, x + 1)) : 0;
  stop.leader = leaderFrom(rulerAt(p, x - 1));
}

// Scans the columns from position 4 to the NUL; returns the tab count.
unsigned scanColumns(FilterProc &p, RulerPositions &w, unsigned length) {
  unsigned count = 0;
  for (unsigned x = kFirstColumn; x < length; ++x) {
    const uint8_t c = p.rulerText[x];
    const uint32_t at = x * kTwipsPerColumn;
    switch (c) {
      case 'L': w.posL = at; break;
      case 'B': w.posB = at; break;
      case '<': w.posRightIndent = at; break;
      case 'R': setRightMargin(p, w, at, 1); break;
      case 'J': setRightMargin(p, w, at, 4); break;
      default:
        if (const uint16_t type = tabTypeOf(c); type != 0) addStop(p, count, x, type);
        break;
    }
  }
  return count;
}

}  // namespace

void rulerRecord(FilterProc &p) {
  unsigned i = 0;
  while (i < kRulerTextSize && p.recordBuf[i] != 0) {
    p.rulerText[i] = p.recordBuf[i];
    ++i;
  }
  p.rulerText[i < kRulerTextSize ? i : kRulerTextLimit] = 0;  // cut to 251 characters
  ProcessRuler(p);
}

// A ruler text of fewer than four characters has neither spacing digits
// nor columns: it applies line spacing 0 and an empty tab list, and never
// anything an earlier, longer ruler left behind the NUL.
int32_t ProcessRuler(FilterProc &p) {
  RulerPositions w{p.posL, p.posB, p.posRightIndent, p.rightMargin};
  const unsigned length = rulerLength(p);
  unsigned stops = 0;
  if (length >= kFirstColumn) {
    p.lineSpacing = lineSpacingFromDigits(p.rulerText[2], p.rulerText[3]);
    stops = scanColumns(p, w, length);
  } else {
    p.lineSpacing = 0;
  }

  if (w.rightMargin != p.rightMargin) {
    p.rightMargin = w.rightMargin;
    vs_m11::setMargins(p, static_cast<uint32_t>(p.marginBase) + p.leftMargin,
                       static_cast<uint32_t>(p.marginBase) + p.rightMargin);
  }
  if (w.posL != p.posL || w.posB != p.posB || w.posRightIndent != p.posRightIndent) {
    p.posL = w.posL;
    p.posB = w.posB;
    p.posRightIndent = w.posRightIndent;
    vs_m11::setIndents(p, p.posB, p.rightMargin - p.posRightIndent, p.posL);
  }
  vs_m11::setLineSpacing(p, 2u * p.lineSpacing);
  vs_m11::beginTabList(p);
  for (unsigned i = 0; i < stops; ++i) vs_m11::addTabStop(p, &p.tabStops[i]);
  vs_m11::endTabList(p);
  return 0;
}

}  // namespace vsd_m11
