// One paragraph of writer source, turned into the bytes of text records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace m11doc {

// Bytes that must stay together in one record (an escape sequence, an
// embedded command, a character); spaces are pieces of their own so that a
// long paragraph can be cut between words.
struct Piece {
  std::string bytes;
  bool isSpace = false;
};

struct Paragraph {
  std::vector<Piece> pieces;  // the paragraph end included
  bool centred = false;       // must stay in one record: centring ends with it
  bool commandsOnly = false;  // nothing but embedded commands: no paragraph end
  bool closesSubdocuments = false;  // commands only, and each one ends a subdocument
};

// What outlives one paragraph: a footnote may run over several.
struct SubdocumentState {
  bool footnoteOpen = false;
  int footnoteLine = 0;
};

// Encodes the inline markup of one paragraph's text. Returns an error
// message, or an empty string when `out` holds the paragraph.
std::string encodeParagraph(std::u32string_view text, int line, SubdocumentState &state, Paragraph &out);

// Packs pieces into record bodies of at most `maxBody` bytes, cutting after
// the last space that fits where a cut is needed.
std::vector<std::string> packRecords(const std::vector<Piece> &pieces, std::size_t maxBody);

}  // namespace m11doc
