// Writes the seed corpora of the fuzz targets: generated documents (and
// any sample files named on the command line) for the document target,
// each followed by a 16-byte control block, and scripts of operations for
// the CharFile target.
//
//   m11_fuzz_seeds OUTDIR [SAMPLE.m11 ...]
//
// Writes OUTDIR/document/* and OUTDIR/char_file/*. The output depends only
// on the inputs, so the committed corpus can be made again at will.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "m11_document.h"
#include "random_document.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void write(const fs::path &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The control block the document target reads from the end of its input.
struct Control {
  uint64_t answers;
  uint16_t leaveOut;
  uint8_t flags, chunk, excursions;
  std::array<uint8_t, 3> picks;

  Bytes bytes() const {
    Bytes b(16);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(answers >> (8 * i));
    b[8] = static_cast<uint8_t>(leaveOut);
    b[9] = static_cast<uint8_t>(leaveOut >> 8);
    b[10] = flags;
    b[11] = chunk;
    b[12] = excursions;
    for (int i = 0; i < 3; ++i) b[13 + i] = picks[i];
    return b;
  }
};

// A few ways to drive a document: never stop, always stop and go back,
// short reads with a moving file, a hostile save area, routines missing.
const Control kControls[] = {
    {0, 0, 0, 0, 0, {0, 0, 0}},
    {0x5555555555555555ull, 0, 0, 0, 0xFF, {1, 2, 3}},
    {0x9249249249249249ull, 0, 1 | 2 | 4, 6, 0x0F, {5, 0, 9}},
    {0x5555555555555555ull, 0, 8 | 16, 0, 0x03, {0, 1, 2}},
    {0x1111111111111111ull, 0x0801, 0, 0, 0x55, {7, 3, 1}},
};

Bytes withControl(Bytes document, const Control &control) {
  const Bytes tail = control.bytes();
  document.insert(document.end(), tail.begin(), tail.end());
  return document;
}

// Documents that reach each part of the decoder on purpose.
std::vector<Bytes> handMadeDocuments() {
  using m11doc::bytes;
  using m11doc::Document;
  std::vector<Bytes> docs;
  docs.push_back(Document("10").ruler("..15L.B.-T.D,.<R").text("x<BH=1>y").bytes());
  docs.push_back(Document("5 ")
                     .text(bytes({133, 48, 'q', 'l', 'k', 131, 129, 64, 'a', 137, 0, 128, 'i'}))
                     .text(bytes({133, 4, 'C', 'c', 'e', 'n', 't', 'r', 'e', 133, 4, 'A'}))
                     .text("next")
                     .bytes());
  docs.push_back(Document("12")
                     .text(bytes({133, 4, 'F', 'h', 133, 4, 'E', 133, 255, ' ', ' ', 'x', 'y'}))
                     .text("<BF=2>foot<EF=1><BC=1>note<EC=1><Font=3><Note=1>")
                     .ruler("..17" + std::string(60, 'T') + "J..R")
                     .ruler("..")
                     .text(bytes({141, 9, 64, '<', 129, 52, 200}))
                     .bytes());
  docs.push_back(Document("0 ").text("cut").record(0, std::string(1100, 'z')).raw("\x07").bytes());
  docs.push_back(Document("10").text("<BH=1>open at the end").bytes());
  return docs;
}

void writeDocumentSeeds(const fs::path &dir, const std::vector<fs::path> &samples) {
  fs::create_directories(dir);
  int n = 0;
  // One way of driving per document, taken in turn, keeps the corpus small;
  // the fuzzer soon mixes them.
  auto emit = [&](const Bytes &document, const std::string &what) {
    const Control &control = kControls[n % std::size(kControls)];
    char name[64];
    std::snprintf(name, sizeof name, "%s-%02d", what.c_str(), n++);
    write(dir / name, withControl(document, control));
  };
  for (const Bytes &doc : handMadeDocuments()) emit(doc, "made");
  m11hard::RandomDocument::Options small;
  small.maxRecords = 10;
  for (uint32_t seed = 1; seed <= 6; ++seed) emit(m11hard::RandomDocument(seed).make(small), "gen");
  for (const fs::path &sample : samples) {
    std::ifstream in(sample, std::ios::binary);
    emit(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
         sample.stem().string());
  }
}

// The CharFile target reads its input through FuzzedDataProvider: the
// file's bytes and every string or byte run from the front, every number
// from the back, last byte first. A Script writes both ends so that the
// target performs exactly the operations listed, one method per operation
// of char_file_fuzzer.cpp (same numbers, same ranges).
class Script {
 public:
  explicit Script(Bytes file) : size_(file.size()) {
    number(file.size(), 6000);
    front_ = std::move(file);
  }
  Script &read(int n) { return op(0).number(n - 1, 2999); }
  Script &seek(int originIndex, int32_t offset) {
    return op(2).number(originIndex, 6).signed32(offset).flag(false);
  }
  Script &seekInFile(int originIndex, uint32_t at) {
    return op(2).number(originIndex, 6).signed32(0).flag(true).number(at, size_ + 10);
  }
  Script &move(uint32_t to) { return op(3).number(to, UINT32_MAX); }
  Script &failReads(unsigned n) { return op(4).number(n, 3); }
  Script &failSeeks(unsigned n) { return op(5).number(n, 2); }
  Script &failTells(unsigned n) { return op(6).number(n, 3); }
  Script &grow(const Bytes &more) {
    op(7).number(more.size(), 3000);
    front_.insert(front_.end(), more.begin(), more.end());
    size_ += more.size();
    return *this;
  }
  Script &chunk(uint32_t bytes) { return op(8).number(bytes - 1, 4095); }
  Script &refill() { return op(9); }
  Script &blockRead(uint16_t size) { return op(10).number(0, 2).number(size, 0xFFFF); }
  Script &blockSeek(int32_t offset, uint16_t origin) {
    return op(10).number(1, 2).signed32(offset).number(origin, 0xFFFF);
  }
  Script &blockTell() { return op(10).number(2, 2); }
  Script &openBlock(const std::string &name, unsigned failures) {
    return op(11).text(name).number(failures, 2).flag(true);
  }
  Script &openChar(const std::string &name, unsigned failures) {
    return op(11).text(name).number(failures, 2).flag(false);
  }
  Script &zeroFilled(uint32_t size) { return op(12).number(size, 4096); }
  Script &frame(int32_t request, int32_t version) { return op(13).signed32(request).signed32(version); }
  Script &overstate(bool on) { return op(14).flag(on); }

  Bytes bytes() const {
    Bytes all = front_;
    all.insert(all.end(), back_.rbegin(), back_.rend());
    return all;
  }

 private:
  Bytes front_;
  Bytes back_;  // numbers in the order they are taken
  std::size_t size_;

  Script &op(int n) { return number(static_cast<uint64_t>(n), 14); }
  // A number in [0, range] takes as many bytes as range needs, most
  // significant first.
  Script &number(uint64_t value, uint64_t range) {
    int n = 0;
    while (n < 8 && (range >> (8 * n)) > 0) ++n;
    for (int i = n - 1; i >= 0; --i) back_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  Script &signed32(int32_t v) { return number(static_cast<uint32_t>(v) ^ 0x80000000u, UINT32_MAX); }
  Script &flag(bool on) { return number(on ? 1 : 0, 0xFF); }
  // A string ends at a backslash followed by anything but a backslash.
  Script &text(const std::string &s) {
    for (char c : s) {
      front_.push_back(static_cast<uint8_t>(c));
      if (c == '\\') front_.push_back('\\');
    }
    front_.push_back('\\');
    front_.push_back('x');
    return *this;
  }
};

Bytes randomBytes(std::mt19937 &rng, std::size_t n) {
  Bytes b(n);
  for (auto &byte : b) byte = static_cast<uint8_t>(rng());
  return b;
}

// Origins by their index in the target's list: 0, 1, 2, 5, -1, 0x10000, 0x10001.
enum Origin { kSet = 0, kCurrent = 1, kEnd = 2, kFive = 3, kMinusOne = 4, kHighSet = 5, kHighCurrent = 6 };

void writeCharFileSeeds(const fs::path &dir) {
  fs::create_directories(dir);
  std::mt19937 rng(11);
  auto save = [&](const char *name, const Script &script) { write(dir / name, script.bytes()); };

  save("reads", Script(randomBytes(rng, 5000))
                    .read(100).read(2500)
                    .seekInFile(kSet, 10).read(50)
                    .seekInFile(kSet, 4990).read(20)
                    .seekInFile(kEnd, 1000).read(10)
                    .seek(kFive, 2047).read(3)
                    .seek(kHighSet, 2048).read(3)
                    .seek(kHighCurrent, -3).read(2)
                    .seek(kMinusOne, 4000).seek(kCurrent, -1).read(4)
                    .chunk(7).read(3000));
  save("failures", Script(randomBytes(rng, 3000))
                       .failReads(1).read(5)
                       .failTells(2).read(2100)
                       .move(12345).read(100)
                       .failReads(3).read(10)
                       .failSeeks(1).seekInFile(kSet, 2500).read(5)
                       .failSeeks(2).seekInFile(kEnd, 100).read(5));
  save("moving", Script(randomBytes(rng, 2100))
                     .move(0xFFFFFFF0u).read(10)
                     .move(5).refill().read(2)
                     .grow(randomBytes(rng, 500))
                     .seekInFile(kSet, 2099).read(600)
                     .grow(randomBytes(rng, 100)).read(5)
                     .overstate(true).read(10).overstate(false));
  save("utilities", Script(randomBytes(rng, 1000))
                        .blockRead(100).blockRead(0).blockRead(65535)
                        .blockSeek(-10, 2).blockTell().blockSeek(5, 0)
                        .failTells(1).blockTell()
                        .failReads(1).blockRead(10)
                        .failSeeks(1).blockSeek(0, 0));
  save("related", Script(randomBytes(rng, 600))
                      .openBlock("dir/sub/name.m11", 0).openBlock("dir/sub/name.m11", 1)
                      .openBlock("a:b/c\\d", 2).openBlock("", 0)
                      .openBlock("dir/" + std::string(300, 'n'), 1)
                      .openChar("x/y", 0).openChar("x/y", 1).openChar("q", 2)
                      .zeroFilled(0).zeroFilled(16).zeroFilled(4096));
  Script frame(randomBytes(rng, 10));
  for (int32_t request : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0x10001, -1}) {
    frame.frame(request, request % 2 == 0 ? 18 : 19);
  }
  save("frame", frame.frame(1, 0x10013).frame(2, -1));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [SAMPLE.m11 ...]\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  std::vector<fs::path> samples(argv + 2, argv + argc);
  writeDocumentSeeds(out / "document", samples);
  writeCharFileSeeds(out / "char_file");
  return 0;
}
