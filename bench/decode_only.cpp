// m11decode FILE: reads FILE through libvs_m11.so exactly as m11view does
// (the library loaded with dlopen from beside the binary, the same
// BlockFile, the same stream driver and the same answers to the filter),
// with output routines that do nothing. Its time is what m11view cannot
// avoid; what m11view takes beyond it is the host's share (the document
// reader, the view and the writing of the output).
#include <cstdio>
#include <string>

#include "block_file.h"
#include "codes.h"
#include "filter_library.h"
#include "stream_driver.h"

namespace {

struct NullSink {
  void emitChar(int32_t) {}
  void emitCharClass(int32_t, int32_t) {}
  void emitSpecial(int32_t, int32_t) {}
  void setAttribute(int32_t, int32_t) {}
  void setAlignment(int32_t) {}
  void setIndents(int32_t, int32_t, int32_t) {}
  void beginTabList() {}
  void endTabList() {}
  void addTabStop(const TabStop &) {}
  void setMargins(int32_t, int32_t) {}
  void beginSubdocument(int32_t, int32_t) {}
  int32_t signalBreak(int32_t code, int32_t) { return m11view::viewerAnswer(code); }
  void setSectionKind(int32_t) {}
  void setLineSpacing(int32_t, int32_t, int32_t, int32_t) {}
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: m11decode FILE\n", stderr);
    return 2;
  }
  std::string error;
  m11view::FilterLibrary filter;
  if (!filter.open(m11view::defaultFilterPath(), error)) {
    std::fprintf(stderr, "m11decode: %s\n", error.c_str());
    return 1;
  }
  m11view::HostBlockFile file;
  if (!m11view::openBlockFile(argv[1], file, error)) {
    std::fprintf(stderr, "m11decode: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  NullSink sink;
  const bool read = m11view::driveStream(filter.entries(), file, sink, error);
  m11view::closeBlockFile(file);
  if (!read) {
    std::fprintf(stderr, "m11decode: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
