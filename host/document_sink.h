// What an output format receives while a document is decoded: the calls of
// the filter's output routines, plus the entry points that m11view calls,
// so that a format can see where each read begins and ends.
#pragma once

#include <cstdint>

#include "vs_m11.h"

namespace m11view {

class DocumentSink {
 public:
  virtual ~DocumentSink() = default;

  // Before the stream is opened and after the last read.
  virtual void beginDocument() {}
  virtual void endDocument() {}

  // The entry points, around every call that m11view makes.
  virtual void enterEntryPoint(const char * /*name*/) {}
  virtual void leaveEntryPoint(const char * /*name*/, int32_t /*result*/) {}
  // After each VwStreamRead: the end of a paragraph (result 0) or of the
  // document (result -1).
  virtual void endOfRead(int32_t /*result*/) {}

  // A sink whose characters are most of its work may hand out its own
  // EmitChar routine, which receives the sink itself as user1 and avoids
  // the indirection of emitChar.
  virtual SoEmitChar directEmitChar() const { return nullptr; }

  // The output routines, with the filter's arguments before the user words.
  virtual void emitChar(int32_t ch) = 0;
  virtual void emitCharClass(int32_t ch, int32_t cls) = 0;
  virtual void emitSpecial(int32_t code, int32_t one) = 0;
  virtual void setAttribute(int32_t code, int32_t on) = 0;
  virtual void setAlignment(int32_t code) = 0;
  virtual void setIndents(int32_t first, int32_t right, int32_t left) = 0;
  virtual void beginTabList() = 0;
  virtual void endTabList() = 0;
  virtual void addTabStop(const TabStop &stop) = 0;
  virtual void setMargins(int32_t left, int32_t right) = 0;
  virtual void beginSubdocument(int32_t kind, int32_t variant) = 0;
  virtual int32_t signalBreak(int32_t code, int32_t zero) = 0;
  virtual void setSectionKind(int32_t zero) = 0;
  virtual void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b) = 0;
};

}  // namespace m11view
