// The face that an ODT is set in. The document was written for a fixed
// pitch: its tables, columns and boxes are lined up with spaces and the
// line-drawing set. Every character goes in one monospaced face, which has
// every glyph of the character set (the line-drawing, block and symbol
// ones too, each as tall as the line, so that box lines and bars join from
// line to line) and an advance of six tenths of an em (1229 of 2048 units,
// a shade over): at 12 points, ten characters an inch. It comes with an
// office suite on every system.
#pragma once

namespace m11view {

inline constexpr const char *kFontFace = "Liberation Mono";
// The advance of a character, in ems.
inline constexpr double kFaceAdvance = 0.6;

}  // namespace m11view
