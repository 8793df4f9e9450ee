#include "m11_source.h"

#include <cctype>
#include <vector>

#include "m11_document.h"
#include "m11_paragraph.h"

namespace m11doc {
namespace {

using m11_format::kMaxRulerText;

struct SourceLine {
  int number;  // where it begins in the source, from 1
  std::string text;
};

std::string_view trimRight(std::string_view s, std::string_view chars) {
  const std::size_t end = s.find_last_not_of(chars);
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

std::string_view trimLeft(std::string_view s) {
  const std::size_t start = s.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

// A line that ends with an odd number of backslashes goes on in the next.
bool continues(std::string_view line) {
  std::size_t backslashes = 0;
  while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Splits the source into lines, joining continued ones with one space.
// Trailing spaces and carriage returns are dropped; tabs are kept.
std::vector<SourceLine> logicalLines(std::string_view source) {
  std::vector<SourceLine> lines;
  bool joining = false;
  int number = 0;
  while (!source.empty()) {
    const std::size_t newline = source.find('\n');
    std::string_view raw = source.substr(0, newline);
    source = newline == std::string_view::npos ? std::string_view{} : source.substr(newline + 1);
    ++number;
    raw = trimRight(raw, " \r");
    const bool goesOn = continues(raw);
    if (goesOn) raw = trimRight(raw.substr(0, raw.size() - 1), " ");
    if (joining) {
      lines.back().text += ' ';
      lines.back().text += trimLeft(raw);
    } else {
      lines.push_back({number, std::string(raw)});
    }
    joining = goesOn;
  }
  return lines;
}

// UTF-8 to code points; false for a malformed sequence.
bool decodeUtf8(std::string_view in, std::u32string &out) {
  for (std::size_t i = 0; i < in.size();) {
    const auto lead = static_cast<unsigned char>(in[i++]);
    int extra = 0;
    char32_t c = lead;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07;
    } else if (lead >= 0x80) {
      return false;
    }
    for (; extra > 0; --extra) {
      if (i >= in.size() || (static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) return false;
      c = (c << 6) | (static_cast<unsigned char>(in[i++]) & 0x3F);
    }
    out.push_back(c);
  }
  return true;
}

class SourceWriter {
 public:
  SourceResult run(std::string_view source) {
    for (const SourceLine &line : logicalLines(source)) {
      line_ = line.number;
      handleLine(line.text);
      if (!error_.empty()) return failure();
    }
    writePending();
    if (!error_.empty()) return failure();
    if (subdocuments_.footnoteOpen) {
      return {{}, "line " + std::to_string(subdocuments_.footnoteLine) + ": {footnote} is never closed"};
    }
    return {document_.str(), {}};
  }

 private:
  Document document_;
  SubdocumentState subdocuments_;
  Paragraph pending_;  // the last paragraph, held until the next line
  bool hasPending_ = false;
  int pendingLine_ = 0;
  bool marginSet_ = false;
  int line_ = 0;
  std::string error_;

  void handleLine(std::string_view text) {
    if (!text.empty() && text[0] == '#') return;
    if (text.size() >= 2 && text[0] == '.' && std::isalpha(static_cast<unsigned char>(text[1]))) {
      return directive(text);
    }
    paragraph(text);
  }

  SourceResult failure() const { return {{}, "line " + std::to_string(line_) + ": " + error_}; }

  void directive(std::string_view text) {
    const std::size_t space = text.find(' ');
    const std::string_view name = text.substr(1, space == std::string_view::npos ? text.npos : space - 1);
    const std::string_view argument = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    if (name == "margin") return margin(argument);
    if (name == "ruler") {
      writePending();
      return ruler(argument);
    }
    error_ = "unknown directive ." + std::string(name) + " (write \\. for a paragraph that begins with a period)";
  }

  // The margin base: 0 to 99 columns of a tenth of an inch, as two digits
  // or one digit and a space in the header.
  void margin(std::string_view argument) {
    if (marginSet_) {
      error_ = ".margin given twice";
      return;
    }
    const bool digits = !argument.empty() && argument.size() <= 2 &&
                        argument.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits) {
      error_ = ".margin needs a number from 0 to 99";
      return;
    }
    marginSet_ = true;
    document_.setMarginDigits(argument.size() == 1 ? std::string(argument) + " " : std::string(argument));
  }

  // The ruler text stands as written: two characters, the line-spacing
  // digits, then one character per column.
  void ruler(std::string_view text) {
    if (text.size() < 4 || !std::isdigit(static_cast<unsigned char>(text[2])) ||
        !std::isdigit(static_cast<unsigned char>(text[3]))) {
      error_ = ".ruler needs two characters, two line-spacing digits and the columns, as in ..10L....T";
      return;
    }
    if (text.size() > kMaxRulerText) {
      error_ = ".ruler text is longer than " + std::to_string(kMaxRulerText) + " characters";
      return;
    }
    for (char c : text) {
      if (c < 32 || c > 126) {
        error_ = ".ruler text must be plain ASCII";
        return;
      }
    }
    document_.ruler(text);
  }

  void paragraph(std::string_view text) {
    std::u32string decoded;
    if (!decodeUtf8(text, decoded)) {
      error_ = "the line is not valid UTF-8";
      return;
    }
    Paragraph paragraph;
    error_ = encodeParagraph(decoded, line_, subdocuments_, paragraph);
    if (!error_.empty()) return;
    if (paragraph.closesSubdocuments && hasPending_) return joinPending(paragraph);
    writePending();
    if (paragraph.commandsOnly) return writeRecords(paragraph, line_);
    pending_ = std::move(paragraph);
    hasPending_ = true;
    pendingLine_ = line_;
  }

  // Commands that end a subdocument go in front of the end of the paragraph
  // before them, so that a reader sees the subdocument end with its text.
  void joinPending(const Paragraph &commands) {
    auto &pieces = pending_.pieces;
    pieces.insert(pieces.end() - 1, commands.pieces.begin(), commands.pieces.end());
  }

  void writePending() {
    if (!hasPending_) return;
    hasPending_ = false;
    writeRecords(pending_, pendingLine_);
  }

  void writeRecords(const Paragraph &paragraph, int line) {
    const std::vector<std::string> records = packRecords(paragraph.pieces, kMaxBodySize);
    if (paragraph.centred && records.size() > 1 && error_.empty()) {
      line_ = line;
      error_ = "a centred paragraph must fit in one record of " + std::to_string(kMaxBodySize) + " bytes";
      return;
    }
    for (const std::string &body : records) document_.text(body);
  }
};

}  // namespace

SourceResult writeDocument(std::string_view source) { return SourceWriter().run(source); }

}  // namespace m11doc
