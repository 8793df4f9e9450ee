// Writes the seed corpora of the fuzz targets: generated documents (and
// any sample files named on the command line) for the document target,
// each followed by a 16-byte control block, and operation scripts for the
// CharFile target.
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

Bytes bytesOf(const std::string &s) { return Bytes(s.begin(), s.end()); }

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

// FuzzedDataProvider takes the file from the front and the operations'
// numbers from the back; random tails give the fuzzer varied scripts to
// start from, in front of files of a few sizes.
void writeCharFileSeeds(const fs::path &dir) {
  fs::create_directories(dir);
  std::mt19937 rng(11);
  const std::size_t fileSizes[] = {0, 100, 2047, 2049};
  int n = 0;
  for (std::size_t fileSize : fileSizes) {
    for (int variant = 0; variant < 2; ++variant) {
      Bytes seed(fileSize);
      for (auto &b : seed) b = static_cast<uint8_t>(rng());
      const Bytes name = bytesOf("dir/sub\\related.m11");
      seed.insert(seed.end(), name.begin(), name.end());
      for (int i = 0; i < 200; ++i) seed.push_back(static_cast<uint8_t>(rng()));
      // The first number taken is the file's length, from the last two
      // bytes, the very last one the high byte.
      seed.push_back(static_cast<uint8_t>(fileSize & 0xFF));
      seed.push_back(static_cast<uint8_t>(fileSize >> 8));
      char file[32];
      std::snprintf(file, sizeof file, "script-%02d", n++);
      write(dir / file, seed);
    }
  }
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
