#include "odt_xml.h"

#include <cstdint>
#include <cstring>

namespace m11view {
namespace {

// The length of the well-formed UTF-8 character at `at` and its value, or
// 0 when the bytes there are not one (a stray continuation byte, a cut or
// overlong sequence, a surrogate, a value past U+10FFFF).
size_t utf8Character(std::string_view text, size_t at, char32_t &value) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    value = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

bool carriable(char32_t c) { return c >= 0x20 && c != 0xFFFE && c != 0xFFFF; }

// Calls `plain(piece)` for the stretches of carriable text and
// `replaced()` for each character that is not.
template <typename Plain, typename Replaced>
void scan(std::string_view text, Plain plain, Replaced replaced) {
  size_t start = 0, at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0x20 && lead < 0x80) {  // the common case: printable ASCII
      ++at;
      continue;
    }
    char32_t value = 0;
    const size_t length = utf8Character(text, at, value);
    if (length != 0 && carriable(value)) {
      at += length;
      continue;
    }
    plain(text.substr(start, at - start));
    replaced();
    at += length != 0 ? length : 1;
    start = at;
  }
  plain(text.substr(start));
}

}  // namespace

std::string xmlCarriable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  scan(
      text, [&](std::string_view piece) { out.append(piece); },
      [&] { out.append(kReplacementCharacter); });
  return out;
}

void appendXmlEscaped(std::string &out, std::string_view text) {
  const auto escapeMarkup = [&](std::string_view piece) {
    for (;;) {
      const size_t special = piece.find_first_of("<>&\"'");
      out.append(piece.substr(0, special));
      if (special == std::string_view::npos) return;
      switch (piece[special]) {
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '&': out.append("&amp;"); break;
        case '"': out.append("&quot;"); break;
        default: out.append("&apos;"); break;
      }
      piece.remove_prefix(special + 1);
    }
  };
  scan(text, escapeMarkup, [&] { out.append(kReplacementCharacter); });
}

void XmlPartWriter::startDocument() {
  xml_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  startTagOpen_ = false;
}

void XmlPartWriter::closeStartTag() {
  if (startTagOpen_) xml_.push_back('>');
  startTagOpen_ = false;
}

// The generator passes its own bookkeeping along as "librevenge:"
// attributes, and lists of values as children; neither is XML.
void XmlPartWriter::startElement(const char *name, const librevenge::RVNGPropertyList &attributes) {
  closeStartTag();
  xml_.push_back('<');
  xml_.append(name);
  librevenge::RVNGPropertyList::Iter i(attributes);
  for (i.rewind(); i.next();) {
    if (i.child() != nullptr || std::strncmp(i.key(), "librevenge:", 11) == 0) continue;
    xml_.push_back(' ');
    xml_.append(i.key());
    xml_.append("=\"");
    appendXmlEscaped(xml_, i()->getStr().cstr());
    xml_.push_back('"');
  }
  startTagOpen_ = true;
}

void XmlPartWriter::endElement(const char *name) {
  if (startTagOpen_) {
    xml_.append("/>");
    startTagOpen_ = false;
    return;
  }
  xml_.append("</");
  xml_.append(name);
  xml_.push_back('>');
}

void XmlPartWriter::characters(const librevenge::RVNGString &text) {
  if (text.empty()) return;
  closeStartTag();
  appendXmlEscaped(xml_, std::string_view(text.cstr(), static_cast<size_t>(text.size())));
}

}  // namespace m11view
