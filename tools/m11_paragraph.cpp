#include "m11_paragraph.h"

#include <cstdio>
#include <optional>

#include "../filter/format/m11_format.h"
#include "m11_charsets.h"

namespace m11doc {
namespace {

namespace fmt = m11_format;

// The format's bytes as chars, for building record bodies as strings.
constexpr char byteOf(uint8_t b) { return static_cast<char>(b); }
constexpr char kLeadAttributes = byteOf(fmt::kLeadAttributes);
constexpr char kLeadOneCharacter = byteOf(fmt::kLeadOneCharacter);
constexpr char kLeadMultinational = byteOf(fmt::kLeadMultinational);
constexpr char kEndAttributes = byteOf(fmt::kEndAttributes);
constexpr char kFollowCodeBit = byteOf(fmt::kFollowCodeBit);
constexpr char kLiteralByte = byteOf(fmt::kLiteralByte);
constexpr char kFollowStop = byteOf(fmt::kFollowStop);  // a reader may stop: end of paragraph
constexpr char kFollowCentre = byteOf(fmt::kFollowCentre);
constexpr char kFollowTab = byteOf(fmt::kFollowTab);
constexpr char kFollowPageBreak = byteOf(fmt::kFollowPageBreak);
constexpr char kFollowFootnoteBegin = byteOf(fmt::kFollowFootnoteBegin);
constexpr char kFollowFootnoteEnd = byteOf(fmt::kFollowFootnoteEnd);
constexpr char kFollowItalic = byteOf(fmt::kFollowItalic);  // italic on, or off again

// Attributes turned on by a bit of the attribute byte: bold, underline,
// strike-through and the graphics font.
struct AttributeTag {
  std::u32string_view name;
  unsigned bit;
};
constexpr AttributeTag kAttributeTags[] = {
    {U"b", fmt::kBoldBit},
    {U"u", fmt::kUnderlineBit},
    {U"s", fmt::kStrikeThroughBit},
    {U"g", fmt::kGraphicsFontBit},
};

struct FollowTag {
  std::u32string_view name;
  char code;
};
constexpr FollowTag kFollowTags[] = {
    {U"tab", kFollowTab},
    {U"page", kFollowPageBreak},
    {U"pagenum", byteOf(fmt::kFollowPageNumber)},
    {U"date", byteOf(fmt::kFollowDate)},
    {U"nbsp", byteOf(fmt::kFollowNonBreakingSpace)},
    {U"shy", byteOf(fmt::kFollowSoftHyphen)},
};

using fmt::kMaxCommandInner;           // bytes between the brackets
constexpr std::size_t kMaxSetRun = 64;  // set characters per piece

// A text byte of the record: a reader shows it as itself.
bool isPrintable(char32_t c) { return c >= fmt::kFirstText && c <= fmt::kLastText; }

std::string narrow(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) out.push_back(static_cast<char>(c));
  return out;
}

class Encoder {
 public:
  Encoder(std::u32string_view text, int line, SubdocumentState &state, Paragraph &out)
      : text_(text), line_(line), state_(state), out_(out) {}

  std::string run() {
    while (pos_ < text_.size() && error_.empty()) step();
    if (error_.empty()) finish();
    return error_;
  }

 private:
  std::u32string_view text_;
  std::size_t pos_ = 0;
  int line_;
  SubdocumentState &state_;
  Paragraph &out_;
  std::string error_;
  unsigned wantedBits_ = 0;  // attribute bits that the markup has on
  unsigned readerBits_ = 0;  // attribute bits that a reader has on at this point
  bool italicOn_ = false;
  bool sawCommand_ = false;
  bool onlyClosingCommands_ = true;
  bool sawOther_ = false;

  void emit(std::string bytes, bool isSpace = false) {
    out_.pieces.push_back({attributeChange() + bytes, isSpace});
  }
  void emitFollowCode(char code) { emit({kLeadAttributes, kFollowCodeBit, code}); }
  void fail(std::string message) { error_ = std::move(message); }

  void step() {
    const char32_t c = text_[pos_];
    if (c == U'<') return lessThan();
    if (c != U' ') sawOther_ = true;
    if (c == U'\\') return backslash();
    if (c == U'{') return tag();
    if (c != U'\t' && !isPrintable(c)) return setCharacters();
    ++pos_;
    if (c == U'\t') return emitFollowCode(kFollowTab);
    emit(std::string(1, static_cast<char>(c)), c == U' ');
  }

  // \xHH is a raw byte; \ before \ { } < # . stands for that character.
  void backslash() {
    if (pos_ + 1 >= text_.size()) return fail("a backslash at the end of a line must be doubled");
    const char32_t next = text_[pos_ + 1];
    if (next == U'x') return rawByte();
    if (std::u32string_view(U"\\{}<#.").find(next) == std::u32string_view::npos) {
      return fail("unknown escape \\" + narrow(text_.substr(pos_ + 1, 1)) + " (write \\\\ for a backslash)");
    }
    pos_ += 2;
    if (next == U'<') return literalLessThan();
    emit(std::string(1, static_cast<char>(next)));
  }

  static int hexValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
    return -1;
  }

  void rawByte() {
    const int high = pos_ + 2 < text_.size() ? hexValue(text_[pos_ + 2]) : -1;
    const int low = pos_ + 3 < text_.size() ? hexValue(text_[pos_ + 3]) : -1;
    if (high < 0 || low < 0) return fail("\\x needs two hexadecimal digits");
    pos_ += 4;
    emit(std::string(1, static_cast<char>(high * 16 + low)));
  }

  // A "<" that the reader could take for the start of a command goes out as
  // a literal byte, so that the text after it stays text.
  void literalLessThan() { emit({kLeadAttributes, kLiteralByte, '<'}); }

  void lessThan() {
    if (auto end = commandEnd()) {
      const std::string command = narrow(text_.substr(pos_, *end + 1 - pos_));
      pos_ = *end + 1;
      sawCommand_ = true;
      if (!closesSubdocument(command)) onlyClosingCommands_ = false;
      return emit(command);
    }
    ++pos_;
    sawOther_ = true;
    literalLessThan();
  }

  // An embedded command: "<", a name, "=", a value, ">", at most 39 plain
  // ASCII characters between the brackets. Returns the index of its ">".
  std::optional<std::size_t> commandEnd() const {
    std::optional<std::size_t> lastEquals;
    bool nameSeen = false;
    for (std::size_t j = pos_ + 1; j < text_.size() && j - pos_ <= kMaxCommandInner + 1; ++j) {
      const char32_t c = text_[j];
      if (c == fmt::kCommandClose) {
        if (lastEquals && nameSeen) return j;
        return std::nullopt;
      }
      if (c < 32 || c > 126 || c == U'<' || c == U'{' || c == U'}' || c == U'\\') return std::nullopt;
      if (c == fmt::kCommandEquals) lastEquals = j;
      // The reader keeps name characters from "0" upward and ignores the rest.
      if (c >= fmt::kFirstCommandByte && !lastEquals) nameSeen = true;
    }
    return std::nullopt;
  }

  // EH, EF and EC end a header, a footer or a comment. The name is what a
  // reader compares: the characters from "0" upward before the last "=".
  static bool closesSubdocument(std::string_view command) {
    std::string name;
    for (char c : command.substr(1, command.rfind('=') - 1)) {
      if (static_cast<unsigned char>(c) >= fmt::kFirstCommandByte) name.push_back(c);
    }
    return name == fmt::keywordAt(fmt::kEndHeader) || name == fmt::keywordAt(fmt::kEndFooter) ||
           name == fmt::keywordAt(fmt::kEndComment);
  }

  void tag() {
    const std::size_t close = text_.find(U'}', pos_);
    if (close == std::u32string_view::npos) return fail("\"{\" without \"}\" (write \\{ for a brace)");
    const std::u32string_view name = text_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    applyTag(name);
  }

  void applyTag(std::u32string_view name) {
    const bool closing = !name.empty() && name[0] == U'/';
    const std::u32string_view bare = closing ? name.substr(1) : name;
    for (const AttributeTag &a : kAttributeTags) {
      if (a.name == bare) return closing ? attributeOff(a) : attributeOn(a);
    }
    if (!closing) {
      for (const FollowTag &f : kFollowTags) {
        if (f.name == bare) return emitFollowCode(f.code);
      }
      if (bare == U"center") return centre();
    }
    if (bare == U"footnote") return closing ? footnoteClose() : footnoteOpen();
    if (bare == U"i") return toggleItalic(closing);
    if (!closing && bare.size() == 3 && bare.substr(0, 2) == U"f:" && bare[2] >= 32 && bare[2] <= 126) {
      return emitFollowCode(static_cast<char>(bare[2]));
    }
    fail("unknown markup {" + narrow(name) + "}");
  }

  void attributeOn(const AttributeTag &a) { wantedBits_ |= a.bit; }

  void attributeOff(const AttributeTag &a) {
    if (!(wantedBits_ & a.bit)) return fail("{/" + narrow(a.name) + "} without {" + narrow(a.name) + "}");
    wantedBits_ &= ~a.bit;
  }

  // The bytes that bring a reader's attributes to the wanted ones, put in
  // front of whatever goes out next. Attributes can only be ended all at
  // once, so ending one ends all, and those still wanted go on again.
  std::string attributeChange() {
    std::string bytes;
    if (readerBits_ & ~wantedBits_) {
      bytes.push_back(kEndAttributes);
      readerBits_ = 0;
    }
    if (wantedBits_ & ~readerBits_) {
      bytes += {kLeadAttributes, static_cast<char>(wantedBits_ & ~readerBits_)};
      readerBits_ = wantedBits_;
    }
    return bytes;
  }

  void toggleItalic(bool closing) {
    if (closing != italicOn_) return fail(closing ? "{/i} without {i}" : "{i} inside {i}");
    italicOn_ = !italicOn_;
    emitFollowCode(kFollowItalic);
  }

  void centre() {
    if (out_.centred) return;
    out_.centred = true;
    emitFollowCode(kFollowCentre);
  }

  void footnoteOpen() {
    if (state_.footnoteOpen) return fail("{footnote} inside the footnote opened on line " +
                                         std::to_string(state_.footnoteLine));
    state_ = {true, line_};
    emitFollowCode(kFollowFootnoteBegin);
  }

  void footnoteClose() {
    if (!state_.footnoteOpen) return fail("{/footnote} without {footnote}");
    state_ = {};
    emitFollowCode(kFollowFootnoteEnd);
  }

  // Characters beyond ASCII come from the three sets: a run of two or more
  // from the same set is selected once, a single one is a one-character
  // escape. Both end every attribute, so the wanted ones go on again before
  // the next text.
  void setCharacters() {
    const auto first = findSetCharacter(text_[pos_]);
    if (!first) return fail("no character set holds " + describe(text_[pos_]));
    std::string codes(1, static_cast<char>(first->code));
    ++pos_;
    while (pos_ < text_.size() && codes.size() < kMaxSetRun && isPrintable(first->code)) {
      const auto next = text_[pos_] > 125 ? findSetCharacter(text_[pos_]) : std::nullopt;
      if (!next || next->set != first->set || !isPrintable(next->code)) break;
      codes.push_back(static_cast<char>(next->code));
      ++pos_;
    }
    const char set = static_cast<char>(first->set);
    std::string bytes;
    if (codes.size() > 1) {
      bytes = std::string{kLeadAttributes, set} + codes + kEndAttributes;
    } else if (first->set == fmt::kSelectMultinational) {
      bytes = std::string{kLeadMultinational, 0, set} + codes;
    } else {
      bytes = std::string{kLeadOneCharacter, set} + codes;
    }
    emit(bytes);
    readerBits_ = 0;
  }

  static std::string describe(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
  }

  void finish() {
    out_.commandsOnly = sawCommand_ && !sawOther_;
    out_.closesSubdocuments = out_.commandsOnly && onlyClosingCommands_;
    if (out_.commandsOnly) return;
    wantedBits_ = 0;
    if (italicOn_) emitFollowCode(kFollowItalic);
    emitFollowCode(kFollowStop);
  }
};

}  // namespace

std::string encodeParagraph(std::u32string_view text, int line, SubdocumentState &state, Paragraph &out) {
  out = {};
  return Encoder(text, line, state, out).run();
}

std::vector<std::string> packRecords(const std::vector<Piece> &pieces, std::size_t maxBody) {
  std::vector<std::string> records;
  std::vector<const Piece *> current;
  std::size_t size = 0;
  auto flush = [&](std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i < count; ++i) body += current[i]->bytes;
    records.push_back(std::move(body));
    current.erase(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(count));
    size = 0;
    for (const Piece *p : current) size += p->bytes.size();
  };
  for (const Piece &piece : pieces) {
    if (size + piece.bytes.size() > maxBody) {
      std::size_t cut = current.size();
      for (std::size_t i = current.size(); i-- > 0;) {
        if (current[i]->isSpace) {
          cut = i + 1;
          break;
        }
      }
      if (!current.empty()) flush(cut);
      if (!current.empty() && size + piece.bytes.size() > maxBody) flush(current.size());
    }
    current.push_back(&piece);
    size += piece.bytes.size();
  }
  if (!current.empty()) flush(current.size());
  return records;
}

}  // namespace m11doc
