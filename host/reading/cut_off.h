// Whether a document was cut off: a copy that failed part way, a bad tape
// block. The file format has no length of its own and no end marker, so
// the end shows only in what the host can see: the records' framing runs
// past the end of the file (the last record declares more bytes than are
// there), or the calls of the last read hold text after the last paragraph
// end, or a subdocument is still open when the document ends (the filter
// closes it there itself). A whole document ends with a paragraph end and
// with its last record complete. A document cut exactly after a paragraph
// end cannot be told from a whole one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "block_file.h"
#include "document_handler.h"

namespace m11view {

// Watches the filter's calls for how the document ends. A sink feeds it
// the raw calls: content() for text, command text and special characters,
// subdocumentBegun() for every BeginSubdocument, breakSignalled() for every
// SignalBreak.
class DocumentEndWatch {
 public:
  void content() {
    paragraphOpen_ = true;
    closedAtEnd_ = 0;
  }
  void subdocumentBegun(int32_t kind) { openKind_ = kind; }
  void breakSignalled(int32_t code);

  // After the end of the document: what was cut, or nothing when the last
  // paragraph has its end and no subdocument was left open.
  std::optional<std::string> cutReason() const;

 private:
  bool paragraphOpen_ = false;  // text since the last paragraph end
  int32_t openKind_ = 0;        // the subdocument open, 0 for none
  // The subdocument that a close just before the end of the document
  // closed: the filter's own close, at the end of the data.
  int32_t closedAtEnd_ = 0;
};

// Where the record framing of `file`, walked as a reader walks it from the
// end of the header, runs past the end of the data: the last record
// declares more bytes than there are, or the file ends inside a record's
// length. Nothing when the last record is complete, or when the bytes
// cannot be read back (a stream that could not be kept).
std::optional<CutOff> cutOffInFraming(HostBlockFile &file);

// Whether the document in `file`, decoded to its end with `watch` fed, was
// cut off: the framing's reason, then what the end cut ("the last record
// declares 812 bytes, 301 are there; the document ends inside a footnote"),
// either alone where the other has nothing to say. Nothing
// for a file that does not look like a document (its framing means
// nothing), and where the input was read only in part by m11view itself
// (a read error, a stream that could not be kept, the 4 GiB limit), which
// has messages of its own.
std::optional<CutOff> findCutOff(HostBlockFile &file, bool looksLikeDocument,
                                 const DocumentEndWatch &watch);

// The message: "cut off at byte N (REASON)".
std::string cutOffMessage(const CutOff &cutOff);

}  // namespace m11view
