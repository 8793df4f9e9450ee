// --format=trace: one line per entry point call, result and output routine
// call, in the fixed trace format that golden files and developers rely on.
#pragma once

#include <string>

#include "document_sink.h"
#include "output_buffer.h"

namespace m11view {

class TraceFormat final : public DocumentSink {
 public:
  // `answers`: one digit per SignalBreak, in order; 0 after the last.
  TraceFormat(OutputBuffer &out, std::string answers) : out_(out), answers_(std::move(answers)) {}

  void enterEntryPoint(const char *name) override;
  void leaveEntryPoint(const char *name, int32_t result) override;

  void emitChar(int32_t ch) override;
  void emitCharClass(int32_t ch, int32_t cls) override;
  void emitSpecial(int32_t code, int32_t one) override;
  void setAttribute(int32_t code, int32_t on) override;
  void setAlignment(int32_t code) override;
  void setIndents(int32_t first, int32_t right, int32_t left) override;
  void beginTabList() override;
  void endTabList() override;
  void addTabStop(const TabStop &stop) override;
  void setMargins(int32_t left, int32_t right) override;
  void beginSubdocument(int32_t kind, int32_t variant) override;
  int32_t signalBreak(int32_t code, int32_t zero) override;
  void setSectionKind(int32_t zero) override;
  void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b) override;

 private:
  void line(const char *name, std::initializer_list<int32_t> args);
  int32_t nextAnswer();

  OutputBuffer &out_;
  std::string answers_;
  size_t answersUsed_ = 0;
};

}  // namespace m11view
