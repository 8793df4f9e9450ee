// The trace's lines collected as strings, one for each call, for the test
// hosts that record the filter's calls: they write them with m11view's own
// trace line writer, so that what they record reads as --format=trace
// shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "trace_lines.h"

namespace m11test {

class TraceText {
 public:
  // The writer of the lines, each appended to `calls`.
  m11view::TraceLines<TraceText> into(std::vector<std::string> &calls) {
    calls_ = &calls;
    return m11view::TraceLines<TraceText>(*this);
  }

  void append(std::string_view s) { line_.append(s); }
  void append(char c) { line_.push_back(c); }
  void appendNumber(int32_t value) { line_ += std::to_string(value); }
  void endLine() {
    calls_->push_back(std::move(line_));
    line_.clear();
  }

 private:
  std::vector<std::string> *calls_ = nullptr;
  std::string line_;
};

}  // namespace m11test
