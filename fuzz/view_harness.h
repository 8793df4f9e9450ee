// What the view targets share: the document reader driven in-process over
// the library linked into the target, the input and the output kept in
// memory files (the host's block file and output buffer work on file
// descriptors), the control bytes that choose the page and the options,
// and a handler that passes one decoding on to several writers at once.
//
// An input is the document's bytes followed by kViewControlSize control
// bytes; a shorter input is all document, with zero control:
//
//   byte 0, bits 0-1  page length: 0 one continuous page, 1 a short page
//                     (bits 2-4: 1 to 8 lines), 2 66 lines, 3 the paper's
//   byte 0, bit 5     --show-codes
//   byte 0, bit 6     A4 paper instead of letter
//   byte 1            which views of the target run (its own bits; none
//                     set: all of them)
//
// The answers to the filter are the reader's own (a viewer's), as in
// m11view.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "block_file.h"
#include "document_handler.h"
#include "document_reader.h"
#include "filter_library.h"
#include "output_buffer.h"
#include "page_builder.h"
#include "paper.h"
#include "vs_m11.h"

namespace m11fuzz {

// A failed check ends the run the way a sanitizer does, so that libFuzzer
// keeps the input.
[[noreturn]] inline void checkFailed(const char *what, const std::string &detail = {}) {
  std::fprintf(stderr, "check failed: %s%s%s\n", what, detail.empty() ? "" : ": ",
               detail.c_str());
  std::abort();
}

inline void mustHold(bool condition, const char *what, const std::string &detail = {}) {
  if (!condition) checkFailed(what, detail);
}

// The entry points of the library linked into the target, as m11view
// takes them from a loaded one.
inline const m11view::FilterEntryPoints &linkedFilter() {
  static const m11view::FilterEntryPoints entries{
      VwStreamOpen, VwStreamSection, VwStreamRead, VwLocalUp, VwLocalDown,
      VwAllocProc,  VwFreeProc,      VwSetUser,    VwSetSoRtn};
  return entries;
}

// A file in memory, reused from run to run.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("m11fuzz", 0)) { mustHold(fd_ >= 0, "memfd_create"); }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;

  int fd() const { return fd_; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  void empty() {
    mustHold(ftruncate(fd_, 0) == 0, "ftruncate");
    mustHold(lseek(fd_, 0, SEEK_SET) == 0, "lseek");
  }
  void fill(const uint8_t *data, size_t size) {
    empty();
    mustHold(size == 0 || pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size), "pwrite");
  }
  std::string contents() const {
    std::string bytes;
    const off_t size = lseek(fd_, 0, SEEK_END);
    mustHold(size >= 0, "lseek");
    bytes.resize(static_cast<size_t>(size));
    mustHold(size == 0 || pread(fd_, bytes.data(), bytes.size(), 0) == size, "pread");
    return bytes;
  }

 private:
  int fd_;
};

inline constexpr size_t kViewControlSize = 2;

struct ViewControl {
  int pageLength = 0;
  bool showCodes = false;
  m11view::Paper paper = m11view::kLetter;
  uint8_t views = 0;

  bool runs(uint8_t view) const { return views == 0 || (views & view) != 0; }

  m11view::PageSettings pageSettings() const {
    m11view::PageSettings s;
    s.showCodes = showCodes;
    s.paper = paper;
    s.pageLength = pageLength;
    return s;
  }
};

// The document and the control of one input.
struct ViewInput {
  const uint8_t *document;
  size_t documentSize;
  ViewControl control;
};

inline ViewInput splitInput(const uint8_t *data, size_t size) {
  ViewInput in{data, size, {}};
  if (size <= kViewControlSize) return in;
  in.documentSize = size - kViewControlSize;
  const uint8_t page = data[in.documentSize];
  in.control.paper = (page & 0x40) != 0 ? m11view::kA4 : m11view::kLetter;
  switch (page & 3) {
    case 0: in.control.pageLength = 0; break;
    case 1: in.control.pageLength = 1 + ((page >> 2) & 7); break;
    case 2: in.control.pageLength = 66; break;
    default: in.control.pageLength = in.control.paper.lines; break;
  }
  in.control.showCodes = (page & 0x20) != 0;
  in.control.views = data[in.documentSize + 1];
  return in;
}

// Passes every event on to each of its handlers, in order.
class TeeHandler final : public m11view::DocumentHandler {
 public:
  void add(m11view::DocumentHandler &h) { handlers_.push_back(&h); }

  void beginDocument(const m11view::DocumentInfo &info) override {
    for (auto *h : handlers_) h->beginDocument(info);
  }
  void endDocument(const m11view::DocumentEnd &end) override {
    for (auto *h : handlers_) h->endDocument(end);
  }
  void beginParagraph(const m11view::ParagraphFormat &f) override {
    for (auto *h : handlers_) h->beginParagraph(f);
  }
  void changeFormat(const m11view::ParagraphFormat &f) override {
    for (auto *h : handlers_) h->changeFormat(f);
  }
  void endParagraph(bool ended) override {
    for (auto *h : handlers_) h->endParagraph(ended);
  }
  void text(std::string_view utf8, uint16_t a) override {
    for (auto *h : handlers_) h->text(utf8, a);
  }
  void special(m11view::Special kind, int32_t code, uint16_t a) override {
    for (auto *h : handlers_) h->special(kind, code, a);
  }
  void command(std::string_view utf8, int32_t cls, uint16_t a) override {
    for (auto *h : handlers_) h->command(utf8, cls, a);
  }
  void beginSubdocument(int32_t kind, int32_t variant) override {
    for (auto *h : handlers_) h->beginSubdocument(kind, variant);
  }
  void endSubdocument() override {
    for (auto *h : handlers_) h->endSubdocument();
  }

 private:
  std::vector<m11view::DocumentHandler *> handlers_;
};

// Decodes the document of `in` into `handler` through the reader, as
// m11view does for a file.
inline void readInto(const ViewInput &in, m11view::DocumentHandler &handler) {
  static MemoryFile input;
  input.fill(in.document, in.documentSize);
  m11view::HostBlockFile file;
  std::string error;
  mustHold(m11view::openBlockFile(input.path(), file, error), "open the input", error);
  m11view::DocumentInfo info;
  info.title = "fuzz<&>\"input\".m11";  // markup in the title, which views show
  mustHold(m11view::readDocument(linkedFilter(), file, info, handler, error), "readDocument",
           error);
  mustHold(file.readErrno == 0, "read error on a memory file");
  m11view::closeBlockFile(file);
}

// An output buffer whose text ends in a memory file.
class CapturedOutput {
 public:
  m11view::OutputBuffer &buffer() { return buffer_; }
  // Everything written, after the view's endDocument.
  std::string take() {
    mustHold(buffer_.flush(), "output write");
    std::string all = file_.contents();
    file_.empty();
    return all;
  }

 private:
  MemoryFile file_;
  m11view::OutputBuffer buffer_{file_.fd()};
};

// The number of code points of valid UTF-8 `s`; fails on broken UTF-8.
inline size_t codePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) {
    const auto b = static_cast<uint8_t>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    mustHold(len != 0 && i + len <= s.size(), "valid UTF-8", std::string(s.substr(i, 8)));
    for (size_t k = 1; k < len; ++k) {
      mustHold((static_cast<uint8_t>(s[i + k]) & 0xC0) == 0x80, "valid UTF-8");
    }
    i += len;
  }
  return n;
}

}  // namespace m11fuzz
