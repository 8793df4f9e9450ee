#include "conversion.h"

#include <cstring>

#include "block_file.h"
#include "error_text.h"
#include "formats.h"
#include "m11_header.h"
#include "output_buffer.h"
#include "stream_driver.h"

namespace m11view {

std::string diagnostic(const std::string &subject, const std::string &reason) {
  return "m11view: " + subject + ": " + reason + "\n";
}

ConversionResult convertToFd(const FilterLibrary &filter, const Options &options,
                             const std::string &input, const std::string &title, int fd,
                             const std::string &outputName) {
  ConversionResult result;
  HostBlockFile file;
  std::string error;
  if (!openBlockFile(input, file, error)) {
    result.ok = false;
    result.messages = diagnostic(input, error);
    return result;
  }
  if (file.size < kHeaderSize) {
    result.messages = diagnostic(input, "warning: only " + std::to_string(file.size) +
                                            " bytes, shorter than the " +
                                            std::to_string(kHeaderSize) + "-byte header");
  }
  OutputBuffer out(fd);
  const auto format = makeFormat(options, out, title);
  if (!decodeDocument(filter, file, *format, error)) {
    result.ok = false;
    result.messages += diagnostic(input, error);
  }
  if (file.readErrno != 0) {
    result.ok = false;
    result.messages += diagnostic(input, std::string("read error: ") + errorText(file.readErrno));
  }
  closeBlockFile(file);
  if (!out.flush()) {
    result.ok = false;
    result.messages += diagnostic(outputName, errorText(out.writeErrno()));
  }
  return result;
}

}  // namespace m11view
