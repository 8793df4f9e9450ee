// Generated documents decode to their end, framed as they were written,
// and each kind carries what it is meant to exercise.
#include <gtest/gtest.h>

#include "bench_host.h"
#include "document_kinds.h"

namespace {

using m11bench::Counts;
using m11gen::Kind;

// Over 1 MB, so records are written in more than one chunk.
constexpr uint64_t kSize = 3 << 20;

struct Decoded {
  std::vector<uint8_t> bytes;
  m11gen::Stats stats;
  Counts counts;
  uint32_t end = 0;
};

Decoded decode(Kind kind, uint64_t seed = 1) {
  Decoded d;
  d.bytes = m11gen::generateInMemory(kind, kSize, seed, &d.stats);
  d.end = m11bench::decodeAll(d.bytes, d.counts);
  return d;
}

TEST(Generator, EveryKindDecodesToItsEnd) {
  for (const auto name : m11gen::kKindNames) {
    SCOPED_TRACE(std::string(name));
    const Decoded d = decode(*m11gen::kindFromName(name));
    EXPECT_EQ(d.stats.bytes, d.bytes.size());
    EXPECT_GE(d.bytes.size(), kSize);
    EXPECT_LT(d.bytes.size(), kSize + 1100);  // ends with the record that reaches the size
    EXPECT_EQ(d.end, d.bytes.size());
    EXPECT_EQ(d.counts.ends, 1u);
  }
}

// Prose is printable text and paragraph ends only: one EmitChar per body
// byte but the three of each paragraph end, so a record framed wrongly
// anywhere (a pad byte missing between chunks) shows here.
TEST(Generator, ProseIsFramedAsWritten) {
  const Decoded d = decode(Kind::prose);
  EXPECT_EQ(d.counts.chars, d.stats.textBodyBytes - 3 * d.stats.paragraphs);
  EXPECT_EQ(d.counts.stops, d.stats.paragraphs);
  EXPECT_GT(d.stats.paragraphs, d.stats.textRecords / 4);
  EXPECT_EQ(d.counts.attributes + d.counts.classed + d.counts.specials, 0u);
  EXPECT_EQ(d.stats.rulerRecords, 1u);
}

TEST(Generator, EscapesTurnAttributesOnAndOff) {
  const Decoded d = decode(Kind::escapes);
  EXPECT_GT(d.counts.attributes, d.stats.textRecords);
  EXPECT_GT(d.counts.specials, 0u);
  EXPECT_GT(d.counts.classed, 0u);  // literal bytes
}

TEST(Generator, CommandsCarryRulersAndSubdocuments) {
  const Decoded d = decode(Kind::commands);
  EXPECT_GT(d.stats.rulerRecords, d.stats.textRecords / 4);
  EXPECT_GT(d.counts.classed, d.stats.textRecords);  // command text
  EXPECT_GT(d.counts.subdocuments, 0u);
  EXPECT_GT(d.counts.tabs, 3 * d.stats.rulerRecords);
}

// Office documents are mostly text, with some of everything else.
TEST(Generator, OfficeMixesProseWithMarkup) {
  const Decoded d = decode(Kind::office);
  EXPECT_GT(d.counts.chars, d.stats.textBodyBytes * 3 / 4);
  EXPECT_GT(d.counts.attributes, d.stats.textRecords);
  EXPECT_GT(d.counts.specials, d.stats.textRecords);  // tabs and soft hyphens
  EXPECT_GT(d.counts.classed, 0u);                    // layout commands
  EXPECT_GT(d.counts.subdocuments, d.stats.textRecords / 50);
  EXPECT_GT(d.stats.rulerRecords, d.stats.textRecords / 12);
  EXPECT_LT(d.stats.rulerRecords, d.stats.textRecords / 4);
  EXPECT_GT(d.counts.stops, d.stats.textRecords / 3);
}

TEST(Generator, SameSeedSameBytes) {
  const auto a = m11gen::generateInMemory(Kind::escapes, 100000, 7);
  EXPECT_EQ(a, m11gen::generateInMemory(Kind::escapes, 100000, 7));
  EXPECT_NE(a, m11gen::generateInMemory(Kind::escapes, 100000, 8));
}

}  // namespace
