/*
 * Passes gathered text to the sink or descriptor and remembers the first error, after which
 * nothing more is written.
 */
#include "output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace m11view {

void OutputBuffer::appendNumber(int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, result.ptr);
}

bool writeAll(int fd, std::string_view bytes, int &error) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool OutputBuffer::flush() {
  if (writeErrno_ == 0 && !text_.empty() && sink_.write != nullptr) {
    writeErrno_ = sink_.write(sink_.context, text_);
  } else if (writeErrno_ == 0) {
    writeAll(fd_, text_, writeErrno_);
  }
  // Dropped even after a failure, so that the buffer does not keep growing.
  text_.clear();
  return writeErrno_ == 0;
}

}  // namespace m11view
