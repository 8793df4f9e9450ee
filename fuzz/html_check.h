// A check of the HTML page that m11view writes: every element that opens
// closes, in order; the only elements are those the view writes; and the
// text between tags holds no markup character unescaped, so that no piece
// of the document's text can become markup. The style sheet, which the
// view writes itself, is skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view_harness.h"

namespace m11fuzz {

namespace html_detail {

inline bool isVoidElement(std::string_view name) { return name == "meta" || name == "br"; }

inline bool isKnownElement(std::string_view name) {
  for (std::string_view known : {"html", "head", "meta", "title", "style", "body", "main",
                                 "section", "div", "span", "br"}) {
    if (name == known) return true;
  }
  return false;
}

inline bool isEntityChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// Text between tags, or an attribute value: '<' and '>' never, '&' only
// as the start of a character reference, quotes only where `quotesAllowed`.
inline void checkCharacterData(std::string_view text, bool quotesAllowed) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    mustHold(c != '<' && c != '>', "HTML: markup character in text", std::string(text));
    mustHold(quotesAllowed || (c != '"' && c != '\''), "HTML: quote in text", std::string(text));
    if (c != '&') continue;
    size_t end = i + 1;
    while (end < text.size() && isEntityChar(text[end])) ++end;
    mustHold(end > i + 1 && end < text.size() && text[end] == ';', "HTML: bare ampersand",
             std::string(text.substr(i, 12)));
  }
}

// The attributes of a start tag: name="value" pairs.
inline void checkAttributes(std::string_view attributes) {
  size_t i = 0;
  while (i < attributes.size()) {
    if (attributes[i] == ' ' || attributes[i] == '\n') {
      ++i;
      continue;
    }
    const size_t eq = attributes.find("=\"", i);
    mustHold(eq != std::string_view::npos, "HTML: attribute without a quoted value",
             std::string(attributes));
    for (size_t k = i; k < eq; ++k) {
      const char c = attributes[k];
      mustHold((c >= 'a' && c <= 'z') || c == '-', "HTML: attribute name", std::string(attributes));
    }
    const size_t close = attributes.find('"', eq + 2);
    mustHold(close != std::string_view::npos, "HTML: unterminated attribute value");
    checkCharacterData(attributes.substr(eq + 2, close - eq - 2), false);
    i = close + 1;
  }
}

}  // namespace html_detail

inline void checkHtml(std::string_view html) {
  using namespace html_detail;
  constexpr std::string_view kDoctype = "<!DOCTYPE html>";
  mustHold(html.substr(0, kDoctype.size()) == kDoctype, "HTML: doctype first");
  std::vector<std::string_view> open;
  size_t i = kDoctype.size();
  while (i < html.size()) {
    const size_t lt = html.find('<', i);
    checkCharacterData(html.substr(i, lt == std::string_view::npos ? lt : lt - i), false);
    if (lt == std::string_view::npos) break;
    const size_t gt = html.find('>', lt);
    mustHold(gt != std::string_view::npos, "HTML: unterminated tag");
    std::string_view tag = html.substr(lt + 1, gt - lt - 1);
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    const size_t nameEnd = std::min(tag.find(' '), tag.size());
    const std::string_view name = tag.substr(0, nameEnd);
    mustHold(isKnownElement(name), "HTML: unknown element", std::string(name));
    i = gt + 1;
    if (closing) {
      mustHold(nameEnd == tag.size(), "HTML: attributes on an end tag");
      mustHold(!open.empty() && open.back() == name, "HTML: end tag without its start",
               std::string(name));
      open.pop_back();
      continue;
    }
    checkAttributes(tag.substr(nameEnd));
    if (isVoidElement(name)) continue;
    open.push_back(name);
    if (name == "style") {
      // The view's own style sheet: raw text up to its end tag.
      const size_t end = html.find("</style>", i);
      mustHold(end != std::string_view::npos, "HTML: style sheet not closed");
      i = end;
    }
  }
  mustHold(open.empty(), "HTML: elements left open",
           open.empty() ? std::string() : std::string(open.back()));
}

}  // namespace m11fuzz
