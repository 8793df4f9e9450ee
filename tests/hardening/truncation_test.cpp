// A file cut short anywhere decodes without reading outside a buffer and
// ends with the end-of-document break: every sample cut at every byte
// offset, and a few generated documents the same way. Run under the
// sanitizers in CI, where any bad read ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lean_host.h"
#include "random_document.h"

namespace {

using m11hard::decodeAll;
using m11hard::LeanHost;
using m11hard::PlainFile;

std::vector<std::filesystem::path> samples() {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(VS_M11_SAMPLES_DIR, error)) {
    if (entry.path().extension() == ".m11") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<uint8_t> readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes bytes[0, cut) twice, never stopping and always stopping; both
// must end, with SignalBreak(2) the last output call.
void expectEveryCutEnds(const std::vector<uint8_t> &bytes) {
  static constexpr int32_t kNeverStop[] = {0};
  static constexpr int32_t kAlwaysStop[] = {1};
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    for (const int32_t *answer : {kNeverStop, kAlwaysStop}) {
      PlainFile file(bytes.data(), cut);
      LeanHost host;
      host.setAnswers(answer, 1);
      const long reads = decodeAll(file, host, static_cast<long>(cut) + 3);
      ASSERT_NE(reads, -1) << "cut at " << cut << ": no end";
      ASSERT_EQ(host.lastRoutine, VW_RTN_SIGNAL_BREAK) << "cut at " << cut;
      ASSERT_EQ(host.lastBreak, VW_BREAK_END) << "cut at " << cut;
      ASSERT_EQ(host.endBreaks, 1u) << "cut at " << cut;
    }
  }
}

TEST(Truncation, EveryCutOfEverySampleEndsWithTheEndBreak) {
  const std::vector<std::filesystem::path> files = samples();
  ASSERT_FALSE(files.empty()) << "no samples in " << VS_M11_SAMPLES_DIR;
  for (const auto &path : files) {
    SCOPED_TRACE(path.filename().string());
    expectEveryCutEnds(readFile(path));
  }
}

TEST(Truncation, EveryCutOfGeneratedDocumentsEndsWithTheEndBreak) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("document seed " + std::to_string(seed));
    m11hard::RandomDocument::Options options;
    options.maxRecords = 20;
    expectEveryCutEnds(m11hard::RandomDocument(seed).make(options));
  }
}

}  // namespace
