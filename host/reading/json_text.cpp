#include "json_text.h"

#include "utf8.h"

namespace m11view {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One step through UTF-8: the length of the sequence at `at` and whether
// it is well-formed. An ill-formed one is as long as its maximal subpart
// (at least one byte), so that the next step starts where a new
// character may begin.
struct Step {
  size_t length;
  bool wellFormed;
};

// The well-formed sequences of the Unicode Standard (table 3-7): the lead
// byte fixes the number of continuation bytes and the range of the first
// of them, which rules out overlong forms, surrogates and code points
// above U+10FFFF.
Step stepUtf8(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, true};
  size_t continuations = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  size_t length = 1;
  for (size_t k = 0; k < continuations; ++k) {
    if (at + length >= text.size()) return {length, false};
    const auto b = static_cast<unsigned char>(text[at + length]);
    if (b < low || b > high) return {length, false};
    low = 0x80;
    high = 0xBF;
    ++length;
  }
  return {length, true};
}

bool isLineSeparator(std::string_view sequence) {
  return sequence == "\xC2\x85" || sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9";
}

// The \u escape of the line separator that starts at `at`, or nothing.
// Their lead bytes never stand inside another character, so a match is
// the character itself.
std::string_view separatorEscapeAt(std::string_view text, size_t at) {
  if (text.substr(at, 2) == "\xC2\x85") return "\\u0085";
  if (text.substr(at, 3) == "\xE2\x80\xA8") return "\\u2028";
  if (text.substr(at, 3) == "\xE2\x80\xA9") return "\\u2029";
  return {};
}

// What a byte of valid UTF-8 takes inside a JSON string as RapidJSON
// writes it: control characters as \b, \t, \n, \f, \r or \u00XX, the quote
// and the backslash with a backslash before them.
size_t escapedSize(unsigned char b) {
  if (b < 0x20) return b == '\b' || b == '\t' || b == '\n' || b == '\f' || b == '\r' ? 2 : 6;
  return b == '"' || b == '\\' ? 2 : 1;
}

// The character at `at` and what it takes escaped: its bytes, or 6 for a
// line separator written as \uXXXX.
struct Sized {
  size_t length;
  size_t escaped;
};

Sized sizedCharacter(std::string_view text, size_t at) {
  size_t length = 1;
  while (length < 4 && at + length < text.size() &&
         isContinuation(static_cast<unsigned char>(text[at + length]))) {
    ++length;
  }
  if (length == 1) return {1, escapedSize(static_cast<unsigned char>(text[at]))};
  return {length, isLineSeparator(text.substr(at, length)) ? 6 : length};
}

}  // namespace

Utf8Check checkUtf8(std::string_view text) {
  Utf8Check check;
  size_t at = 0;
  while (at < text.size()) {
    // Plain ASCII needs no decoding; most text is made of it.
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    if (at == text.size()) break;
    const Step step = stepUtf8(text, at);
    if (!step.wellFormed) break;
    if (isLineSeparator(text.substr(at, step.length))) check.hasLineSeparator = true;
    at += step.length;
  }
  check.validLength = at;
  return check;
}

std::string repairUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size() + kReplacement.size());
  size_t at = 0;
  while (at < text.size()) {
    const Step step = stepUtf8(text, at);
    if (step.wellFormed) {
      repaired.append(text.substr(at, step.length));
    } else {
      repaired.append(kReplacement);
    }
    at += step.length;
  }
  return repaired;
}

void escapeLineSeparators(std::string &json) {
  std::string escaped;
  escaped.reserve(json.size() + 16);
  size_t at = 0;
  while (at < json.size()) {
    const std::string_view escape = separatorEscapeAt(json, at);
    if (escape.empty()) {
      escaped.push_back(json[at]);
      ++at;
    } else {
      escaped.append(escape);
      at += escape == "\\u0085" ? 2 : 3;
    }
  }
  json.swap(escaped);
}

size_t prefixFitting(std::string_view text, size_t room) {
  // No byte takes more than 6 escaped: short text fits without a look.
  if (text.size() <= room / 6) return text.size();
  size_t at = 0, used = 0;
  while (at < text.size()) {
    const Sized c = sizedCharacter(text, at);
    if (at > 0 && used + c.escaped > room) return at;
    used += c.escaped;
    at += c.length;
  }
  return at;
}

}  // namespace m11view
