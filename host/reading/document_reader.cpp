#include "document_reader.h"

#include <algorithm>
#include <limits>

#include "m11_format.h"
#include "stream_driver.h"

namespace m11view {
namespace {

TabStopFormat tabStopFormat(const TabStop &stop) {
  TabStopFormat t;
  t.kind = tabKindFor(stop.type);
  t.position = static_cast<int32_t>(
      std::min<uint32_t>(stop.position, std::numeric_limits<int32_t>::max()));
  t.leader = cp437Unicode(static_cast<uint8_t>(stop.leader));
  t.decimalChar = stop.decimalChar != 0 ? cp437Unicode(static_cast<uint8_t>(stop.decimalChar)) : 0;
  return t;
}

}  // namespace

bool readDocument(const FilterEntryPoints &filter, HostBlockFile &file, const DocumentInfo &info,
                  DocumentHandler &handler, std::string &error, DocumentEnd *end) {
  DocumentInfo known = info;
  known.hasHeader = readAhead(file, m11_format::kHeaderSize) >= m11_format::kHeaderSize;
  DocumentReader reader(handler, known);
  if (!driveStream(filter, file, reader, error)) return false;
  DocumentEnd documentEnd{file.size, findCutOff(file, info.looksLikeDocument, reader.endWatch())};
  if (end != nullptr) *end = documentEnd;
  reader.finish(documentEnd.bytesRead, std::move(documentEnd.cutOff));
  return true;
}

// ---- Runs -------------------------------------------------------------------

void DocumentReader::flushRun() {
  if (runUsed_ > 0) {
    const std::string_view run(run_, runUsed_);
    if (runKind_ == RunKind::Text) {
      handler_.text(run, attributes_);
    } else {
      handler_.command(run, runClass_, attributes_);
    }
  }
  runUsed_ = 0;
  runKind_ = RunKind::None;
  textRunEnd_ = 0;
}

void DocumentReader::startRun(RunKind kind, int32_t charClass) {
  flushRun();
  enterParagraph();
  endWatch_.content();
  runKind_ = kind;
  runClass_ = charClass;
  // Room for a whole character of up to 3 bytes below kMaxRunBytes.
  textRunEnd_ = kind == RunKind::Text ? kMaxRunBytes - 2 : 0;
}

void DocumentReader::emitCharStartingRun(int32_t ch) {
  startRun(RunKind::Text, kLiteralClass);
  store(ch);
}

void DocumentReader::beginDocumentOnce() {
  if (documentBegun_) return;
  documentBegun_ = true;
  handler_.beginDocument(info_);
}

void DocumentReader::enterParagraph() {
  beginDocumentOnce();
  if (!paragraphOpen_) {
    paragraphOpen_ = true;
    formatChanged_ = false;
    handler_.beginParagraph(format_);
  } else if (formatChanged_) {
    formatChanged_ = false;
    handler_.changeFormat(format_);
  }
}

void DocumentReader::emitCharClass(int32_t ch, int32_t cls) {
  if (charClassFor(cls) == CharClass::Literal) {
    emitChar(ch);
    return;
  }
  if (runKind_ != RunKind::Command || runClass_ != cls || runUsed_ > kMaxRunBytes - 3) {
    startRun(RunKind::Command, cls);
  }
  store(ch);
}

void DocumentReader::emitSpecial(int32_t code, int32_t) {
  endWatch_.content();
  flushRun();
  enterParagraph();
  handler_.special(specialFor(code), code, attributes_);
}

void DocumentReader::setAttribute(int32_t code, int32_t on) {
  const uint16_t bit = attributeBit(code);
  const auto next = static_cast<uint16_t>(on != 0 ? attributes_ | bit : attributes_ & ~bit);
  if (next == attributes_) return;
  flushRun();
  attributes_ = next;
}

// ---- Format -----------------------------------------------------------------

// A layout value that changes ends the run: the text before the change
// keeps the format it was written with.
template <typename Field, typename Value>
void DocumentReader::setFormat(Field &field, const Value &value) {
  if (field == value) return;
  flushRun();
  field = value;
  formatChanged_ = true;
}

void DocumentReader::setAlignment(int32_t code) { setFormat(format_.alignment, alignmentFor(code)); }

void DocumentReader::setIndents(int32_t first, int32_t right, int32_t left) {
  setFormat(format_.indentFirst, first);
  setFormat(format_.indentRight, right);
  setFormat(format_.indentLeft, left);
}

// The first SetMargins of the document is the call-start announcement of
// its first read, whose left margin is the header's margin base.
void DocumentReader::setMargins(int32_t left, int32_t right) {
  if (!marginBaseKnown_) {
    marginBaseKnown_ = true;
    info_.marginBase = left;
  }
  setFormat(format_.marginLeft, left);
  setFormat(format_.marginRight, right);
}

void DocumentReader::setLineSpacing(int32_t, int32_t value, int32_t, int32_t) {
  setFormat(format_.lineSpacing, value);
}

void DocumentReader::beginTabList() { newTabStops_.clear(); }

void DocumentReader::addTabStop(const TabStop &stop) { newTabStops_.push_back(tabStopFormat(stop)); }

void DocumentReader::endTabList() { setFormat(format_.tabStops, newTabStops_); }

// ---- Subdocuments and breaks --------------------------------------------------

void DocumentReader::openSubdocument(int32_t kind, int32_t variant) {
  flushRun();
  enterParagraph();
  subdocOpen_ = true;
  subdocKind_ = kind;
  subdocVariant_ = variant;
  handler_.beginSubdocument(kind, variant);
}

void DocumentReader::closeSubdocument() {
  flushRun();
  enterParagraph();
  subdocOpen_ = false;
  handler_.endSubdocument();
}

// The filter announces an open subdocument again at the start of every
// read; only one announced by break 6, or a different one, begins anew.
void DocumentReader::beginSubdocument(int32_t kind, int32_t variant) {
  endWatch_.subdocumentBegun(kind);
  const bool repeated =
      subdocOpen_ && !subdocAnnounced_ && kind == subdocKind_ && variant == subdocVariant_;
  subdocAnnounced_ = false;
  if (repeated) return;
  if (subdocOpen_) closeSubdocument();
  openSubdocument(kind, variant);
}

int32_t DocumentReader::signalBreak(int32_t code, int32_t) {
  endWatch_.breakSignalled(code);
  if (code == VW_BREAK_SUBDOC_OPEN) subdocAnnounced_ = true;
  // A close with nothing open (a stray end code) changes nothing.
  if (code == VW_BREAK_SUBDOC_CLOSE && subdocOpen_) closeSubdocument();
  return viewerAnswer(code);
}

// A read is one paragraph, since m11view stops at every paragraph end. The
// read that reports the end of the document holds what follows the last
// paragraph end, usually nothing.
void DocumentReader::endOfRead(int32_t result) {
  flushRun();
  const bool ended = result == 0;
  if (ended) enterParagraph();
  if (paragraphOpen_) {
    paragraphOpen_ = false;
    handler_.endParagraph(ended);
  }
  attributes_ = 0;
}

void DocumentReader::finish(uint64_t bytesRead, std::optional<CutOff> cutOff) {
  flushRun();
  if (subdocOpen_) {
    // The filter closes a subdocument at the end of the document itself;
    // this only keeps the events balanced whatever it does.
    closeSubdocument();
    handler_.endParagraph(false);
    paragraphOpen_ = false;
  }
  beginDocumentOnce();
  handler_.endDocument(DocumentEnd{bytesRead, std::move(cutOff)});
}

}  // namespace m11view
