// The document reader: drives a FilterProc through the C interface and
// turns the filter's output calls into the events of document_handler.h.
//
// What it undoes of the filter's protocol, once, for every writer:
// - Every VwStreamRead starts by announcing the paragraph defaults, the
//   open subdocument and the last ruler again. The defaults and the ruler
//   simply set the format of the next paragraph; the repeated subdocument
//   is recognised (same kind and variant, no break 6 before it) and
//   dropped.
// - Every read starts with no attribute on, without a SetAttribute call.
// - The answers to SignalBreak are a viewer's: stop at every paragraph end
//   (one paragraph per read), announce a subdocument where it opens.
// - Characters arrive one call each in code page 437; they leave in runs
//   of UTF-8.
#pragma once

#include <cstring>
#include <string>

#include "block_file.h"
#include "codes.h"
#include "cp437.h"
#include "cut_off.h"
#include "document_handler.h"
#include "filter_library.h"

namespace m11view {

// Reads the document in `file` with the filter into `handler`. Returns
// false with `error` set when the filter could not be set up (out of
// memory); the document itself never fails.
// `info` names the document and gives the format check's verdict; the
// reader adds the margin base and whether there is a header. `end`, when
// given, gets what endDocument got: whether the document was cut off.
// The entry points are a loaded filter's (FilterLibrary::entries()) or, for
// a host that links the library instead of loading it, its own.
bool readDocument(const FilterEntryPoints &filter, HostBlockFile &file, const DocumentInfo &info,
                  DocumentHandler &handler, std::string &error, DocumentEnd *end = nullptr);

// The sink that readDocument registers with the filter (see
// stream_driver.h); its members are the output routines.
class DocumentReader {
 public:
  DocumentReader(DocumentHandler &handler, DocumentInfo info)
      : handler_(handler), info_(std::move(info)) {}

  void endOfRead(int32_t result);
  // After the last read: the events that close the document.
  void finish(uint64_t bytesRead, std::optional<CutOff> cutOff = std::nullopt);
  // How the calls ended, for finding whether the document was cut off.
  const DocumentEndWatch &endWatch() const { return endWatch_; }

  // The hot path of every writer: one table lookup and one 4-byte store (the
  // encoding's length byte lands past the character and is overwritten by
  // the next one; the run buffer has room for it). Against a copy of the
  // character's own length, the plain view runs 25% fewer instructions on
  // prose, 13% on escapes, 17% on commands (8 MB documents, callgrind).
  // Gathering the codes as they come and converting each run at its end
  // measured worse on documents of short runs and is not done. Starting a
  // run is out of line and reached by a tail call, so the common case
  // needs no frame.
  void emitChar(int32_t ch) {
    if (runUsed_ >= textRunEnd_) [[unlikely]] {
      return emitCharStartingRun(ch);
    }
    store(ch);
  }
  void emitCharClass(int32_t ch, int32_t cls);
  void emitSpecial(int32_t code, int32_t one);
  void setAttribute(int32_t code, int32_t on);
  void setAlignment(int32_t code);
  void setIndents(int32_t first, int32_t right, int32_t left);
  void beginTabList();
  void endTabList();
  void addTabStop(const TabStop &stop);
  void setMargins(int32_t left, int32_t right);
  void beginSubdocument(int32_t kind, int32_t variant);
  int32_t signalBreak(int32_t code, int32_t zero);
  void setSectionKind(int32_t) {}
  void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b);

 private:
  enum class RunKind : uint8_t { None, Text, Command };
  static constexpr int32_t kLiteralClass = VW_CLASS_LITERAL;

  void store(int32_t ch) {
    const Utf8Char &u = cp437Utf8(static_cast<uint8_t>(ch));
    std::memcpy(run_ + runUsed_, &u, sizeof u);
    runUsed_ += u.length;
  }
  [[gnu::noinline]] void emitCharStartingRun(int32_t ch);
  void startRun(RunKind kind, int32_t charClass);
  void flushRun();
  void beginDocumentOnce();
  // Before anything that goes into a paragraph: opens the paragraph, or
  // passes on a format change made since the last text.
  void enterParagraph();
  void openSubdocument(int32_t kind, int32_t variant);
  void closeSubdocument();
  template <typename Field, typename Value>
  void setFormat(Field &field, const Value &value);

  DocumentHandler &handler_;
  DocumentInfo info_;
  bool documentBegun_ = false, marginBaseKnown_ = false;

  ParagraphFormat format_;
  std::vector<TabStopFormat> newTabStops_;
  bool formatChanged_ = false;  // since the handler was last given the format
  uint16_t attributes_ = 0;
  bool paragraphOpen_ = false;

  DocumentEndWatch endWatch_;
  bool subdocOpen_ = false, subdocAnnounced_ = false;
  int32_t subdocKind_ = 0, subdocVariant_ = 0;

  // The run being gathered: text, or the text of one command class.
  RunKind runKind_ = RunKind::None;
  int32_t runClass_ = kLiteralClass;
  size_t runUsed_ = 0;
  // Where a text run must stop taking characters; 0 while no text run is
  // being gathered, so that one comparison guards the hot path.
  size_t textRunEnd_ = 0;
  char run_[kMaxRunBytes + sizeof(Utf8Char)];
};

}  // namespace m11view
