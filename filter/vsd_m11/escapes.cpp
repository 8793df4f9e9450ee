// Escape sequences: the attribute byte, follow codes and ClearAttributes.
#include "decoder.h"
#include "m11_init.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

// Attribute bits of an attribute byte, in the order they are reported.
struct AttributeBit {
  uint8_t bit;
  AttrIndex index;
  int32_t code;
};
constexpr AttributeBit kAttributeBits[] = {
    {1, kAttr2, 2},
    {2, kAttr4, 4},
    {8, kAttr10, 10},
    {16, kAttr11, 11},
};
constexpr uint8_t kFollowCodeBit = 4;
constexpr uint8_t kAnyAttributeBit = 1 | 2 | 8 | 16;

enum : uint8_t {
  kParameterByte = 255,
  kParameterByte2 = 254,
  kLiteralByte = 52,
  kSelectSymbol = 64,        // '@'
  kSelectLineDrawing = 48,   // '0'; also carries attribute bit 16
  kSelectMultinational = 128,
};

constexpr int32_t kClassLiteral = 2;
constexpr int32_t kClassFollowCode = 7;
constexpr uint16_t kAlignCentred = 3;
constexpr uint16_t kEscapeSubdocKind = 3;

void centreLine(FilterProc &p) {
  if (p.alignment == kAlignCentred) return;
  vs_m11::setAlignment(p, kAlignCentred);
  p.savedAlignment = p.alignment;
  p.alignment = kAlignCentred;
}

void openEscapeSubdocument(FilterProc &p) {
  p.subdocVariant = 0;
  openSubdocument(p, kEscapeSubdocKind);
}

void toggleAttribute5(FilterProc &p) {
  uint16_t &flag = p.attrOn[kAttr5];
  flag = flag == 0 ? 1 : 0;
  vs_m11::setAttribute(p, 5, flag);
}

// The byte after an attribute byte with bit 4 set. Returns 1 for a stop.
int32_t followCode(FilterProc &p, uint8_t code) {
  switch (code) {
    case 3: vs_m11::emitChar(p, ' '); vs_m11::emitChar(p, ' '); return 0;
    case 4: vs_m11::emitChar(p, ' '); return 0;
    case ' ': return 1;
    case '"': toggleAttribute5(p); return 0;
    case '#': vs_m11::emitChar(p, '#'); return 0;
    case '*': vs_m11::emitSpecial(p, 3); return 0;
    case '-': vs_m11::emitSpecial(p, 7); return 0;
    case 'A': return 1;
    case 'B': vs_m11::emitSpecial(p, 4); return 0;
    case 'C': centreLine(p); return 0;
    case 'D': vs_m11::emitSpecial(p, 9); return 0;
    case 'E': closeSubdocument(p); return 0;
    case 'F': openEscapeSubdocument(p); return 0;
    case 'P': vs_m11::emitSpecial(p, 4); return 0;
    case 'T': vs_m11::emitSpecial(p, 1); return 0;
    case '~': vs_m11::emitSpecial(p, 6); return 0;
    default: vs_m11::emitCharClass(p, code, kClassFollowCode); return 0;
  }
}

void selectCharacterSet(FilterProc &p, int16_t a) {
  switch (a) {
    case kSelectSymbol: p.charSet = 1; p.charTable = M11Init.symbolSet; break;
    case kSelectLineDrawing: p.charSet = 2; p.charTable = M11Init.lineDrawingSet; break;
    case kSelectMultinational: p.charSet = 3; p.charTable = M11Init.multinationalSet; break;
    default: break;
  }
}

}  // namespace

int32_t switchit(BodyCursor &cursor, int16_t a, int16_t lead, FilterProc &p) {
  if (a == kParameterByte || a == kParameterByte2) {
    // A parameter byte, reported nowhere. Outside lead byte 129, a space
    // there runs on: the spaces after it and the first non-space byte are
    // consumed too.
    uint8_t last = cursor.take();
    if (lead == 129) return 0;
    while (last == ' ') last = cursor.take();
    return 0;
  }
  if (a == kLiteralByte) {
    vs_m11::emitCharClass(p, cursor.take(), kClassLiteral);
    return 0;
  }
  if ((a & kAnyAttributeBit) != 0) {
    for (const AttributeBit &attr : kAttributeBits) {
      if ((a & attr.bit) == 0 || p.attrOn[attr.index] != 0) continue;
      p.attrOn[attr.index] = 1;
      vs_m11::setAttribute(p, attr.code, 1);
    }
  }
  if ((a & kFollowCodeBit) != 0) return followCode(p, cursor.take());
  selectCharacterSet(p, a);
  return 0;
}

int32_t ClearAttributes(FilterProc &p) {
  // Usually nothing is on: one test instead of four.
  if ((p.attrOn[kAttr2] | p.attrOn[kAttr4] | p.attrOn[kAttr10] | p.attrOn[kAttr11]) != 0) {
    for (const AttributeBit &attr : kAttributeBits) {
      if (p.attrOn[attr.index] == 0) continue;
      p.attrOn[attr.index] = 0;
      vs_m11::setAttribute(p, attr.code, 0);
    }
  }
  p.charSet = 0;
  return 0;
}

}  // namespace vsd_m11
