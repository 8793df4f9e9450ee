/*
 * Gathers output in memory and writes it to a descriptor, holding on to the errno of a failed
 * write.
 */
#include "output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace m11view {

void OutputBuffer::appendNumber(int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, result.ptr);
}

bool OutputBuffer::flush() {
  size_t done = 0;
  while (done < text_.size() && writeErrno_ == 0) {
    const ssize_t n = write(fd_, text_.data() + done, text_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      writeErrno_ = errno;
      break;
    }
    // A write may take only part of the text; the next round sends the rest.
    done += static_cast<size_t>(n);
  }
  // Unwritten text is dropped after a failure too.
  text_.clear();
  return writeErrno_ == 0;
}

}  // namespace m11view
