// The format check on whole files: every document, damaged or not, looks
// like one; text, programs and random bytes do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "format_check.h"
#include "m11_document.h"
#include "random_document.h"

namespace {

using Bytes = std::vector<uint8_t>;
using m11view::checkFormat;

// A file that can't be opened gives an empty vector rather than an error, since the stream's
// iterators then meet the end at once.
Bytes readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check gets at most the first kFormatCheckBytes of the file but its full size as well, so a
// longer file is judged from its head, with its real length known.
m11view::FormatVerdict verdictOf(const Bytes &b) {
  return checkFormat(b.data(), std::min<size_t>(b.size(), m11view::kFormatCheckBytes), b.size());
}

std::vector<Bytes> samples() {
  std::vector<Bytes> all;
  for (const auto &entry : std::filesystem::directory_iterator(VS_M11_SAMPLES_DIR)) {
    if (entry.path().extension() == ".m11") all.push_back(readFile(entry.path()));
  }
  return all;
}

TEST(FormatCheck, SamplesAndEveryDamagedCopyOfThemAreDocuments) {
  const auto all = samples();
  // Without this, a samples folder with no documents in it would let the loop below pass without
  // checking anything.
  ASSERT_GE(all.size(), 5u);
  for (const Bytes &sample : all) {
    EXPECT_TRUE(verdictOf(sample).looksLikeDocument) << verdictOf(sample).reason;
    // A broken margin field, as damaged files and other programs write it.
    for (const char *digits : {"\0\0", "\xff\xff", "  ", "99"}) {
      // The pairs are read by index, not as C strings, so the zero bytes of the first pair reach
      // the copy like the others.
      Bytes copy = sample;
      copy[115] = static_cast<uint8_t>(digits[0]);
      copy[116] = static_cast<uint8_t>(digits[1]);
      EXPECT_TRUE(verdictOf(copy).looksLikeDocument) << verdictOf(copy).reason;
    }
    // Cut off anywhere after the header.
    for (size_t size = 500; size < sample.size(); ++size) {
      const Bytes cut(sample.begin(), sample.begin() + static_cast<long>(size));
      ASSERT_TRUE(verdictOf(cut).looksLikeDocument) << size << ": " << verdictOf(cut).reason;
    }
    // Padded with zero bytes to the end of a 4 KB block.
    Bytes padded = sample;
    // Rounds up to the next block: 5000 bytes become 8192. A size already a multiple of 4096 gains
    // a whole block of zeros, so there is padding in every case.
    padded.resize((sample.size() / 4096 + 1) * 4096, 0);
    EXPECT_TRUE(verdictOf(padded).looksLikeDocument) << verdictOf(padded).reason;
  }
}

TEST(FormatCheck, GeneratedDocumentsAreDocumentsDamagedOrNot) {
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    m11hard::RandomDocument::Options options;
    options.maxRecords = 60;
    // Even seeds give damaged documents and odd seeds whole ones, 250 of each; the seed in the
    // failure message is enough to make the same document again.
    options.damaged = seed % 2 == 0;
    const Bytes doc = m11hard::RandomDocument(seed).make(options);
    ASSERT_TRUE(verdictOf(doc).looksLikeDocument) << "seed " << seed << ": " << verdictOf(doc).reason;
  }
  EXPECT_TRUE(verdictOf(m11doc::Document("10").bytes()).looksLikeDocument) << "an empty document";
}

TEST(FormatCheck, OtherFilesAreNot) {
  // A fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (size_t size : {600u, 5000u, 70000u, 300000u}) {
    for (int i = 0; i < 20; ++i) {
      Bytes noise(size);
      for (auto &b : noise) b = static_cast<uint8_t>(rng());
      const auto v = verdictOf(noise);
      EXPECT_FALSE(v.looksLikeDocument) << "random bytes, " << size;
      EXPECT_FALSE(v.reason.empty());
    }
  }
  std::string text;
  while (text.size() < 20000) text += "A README explains, line by line, what a program does.\n";
  EXPECT_FALSE(verdictOf(Bytes(text.begin(), text.end())).looksLikeDocument) << "text";
  EXPECT_FALSE(verdictOf(readFile("/proc/self/exe")).looksLikeDocument) << "a program";
  // One byte below the smallest size accepted above, so the two tests together pin the limit at
  // exactly 500.
  const auto shortFile = verdictOf(Bytes(499, ' '));
  EXPECT_FALSE(shortFile.looksLikeDocument);
  EXPECT_EQ(shortFile.reason, "the file is shorter than the 500-byte header");
}

// Records of possible lengths whose bodies are not text: a table of
// numbers framed by chance.
TEST(FormatCheck, RecordsThatHoldNoTextAreNoDocument) {
  m11doc::Document doc("10");
  // Each body is 200 bytes, half 0x01 and half 0xF0, in records that the document writer frames
  // properly. The reason is compared too, so that a refusal on other grounds does not pass.
  for (int i = 0; i < 20; ++i) doc.text(std::string(100, '\x01') + std::string(100, '\xf0'));
  const auto v = verdictOf(doc.bytes());
  EXPECT_FALSE(v.looksLikeDocument);
  EXPECT_NE(v.reason.find("no text"), std::string::npos) << v.reason;
}

}  // namespace
