// Output collected in memory and written to a file descriptor in large
// pieces, so that no character costs a system call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace m11view {

// Writes all of `bytes` to `fd`, going on after interruptions and short
// writes; false with `error` set to the errno (ENOSPC for a write that
// wrote nothing) when it cannot.
bool writeAll(int fd, std::string_view bytes, int &error);

// Where the output goes when it is not a file descriptor: `write` takes
// all of `bytes` and returns 0, or returns the errno of its failure.
struct OutputSink {
  int (*write)(void *context, std::string_view bytes) = nullptr;
  void *context = nullptr;
};

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) { text_.reserve(kFlushSize * 2); }
  explicit OutputBuffer(OutputSink sink) : fd_(-1), sink_(sink) { text_.reserve(kFlushSize * 2); }
  ~OutputBuffer() { flush(); }
  OutputBuffer(const OutputBuffer &) = delete;
  OutputBuffer &operator=(const OutputBuffer &) = delete;

  // The text still to be written; formats append to it directly.
  std::string &text() { return text_; }

  void append(std::string_view s) { text_.append(s); }
  void append(char c) { text_.push_back(c); }
  void appendNumber(int32_t value);

  // Writes out once enough has gathered; call at convenient boundaries.
  void flushIfFull() {
    if (text_.size() >= kFlushSize) flush();
  }
  // Writes everything; false once any write has failed (errno kept).
  bool flush();
  int writeErrno() const { return writeErrno_; }

 private:
  static constexpr size_t kFlushSize = 64 * 1024;
  int fd_;
  OutputSink sink_;
  std::string text_;
  int writeErrno_ = 0;
};

}  // namespace m11view
