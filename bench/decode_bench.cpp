// Decoding speed against the floor of the byte loop.
//
// For each kind of document and each size, two benchmarks over the same
// bytes held in memory:
//   decode/KIND/SIZE  VwStreamRead over the document, with a host whose
//                     routines only count;
//   floor/KIND/SIZE   every byte of the same document through the CharFile's
//                     get-byte step, with one indirect EmitChar-typed call
//                     per byte and nothing else.
// After the runs a table gives, per kind and size, the medians of both in
// bytes per second and the decoder's time as a multiple of the floor's.
//
// Own flags (the rest are Google Benchmark's):
//   --sizes=1,16,256   document sizes in MB
//   --tsv=FILE         also write the table as tab-separated lines
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_host.h"
#include "document_kinds.h"

namespace {

using m11bench::Counts;
using m11gen::Kind;

constexpr uint64_t kSeed = 11;
constexpr uint64_t kMB = 1 << 20;

// The document of the benchmarks now running. Decoder and floor of one kind
// and size run back to back, so one document is held at a time (the largest
// is 256 MB) and each is generated once.
const std::vector<uint8_t> &document(Kind kind, int megabytes) {
  static Kind heldKind = Kind::prose;
  static int heldSize = 0;
  static std::vector<uint8_t> held;
  if (heldSize != megabytes || heldKind != kind) {
    std::vector<uint8_t>().swap(held);
    held = m11gen::generateInMemory(kind, megabytes * kMB, kSeed);
    heldKind = kind;
    heldSize = megabytes;
  }
  return held;
}

void finish(benchmark::State &state, const std::vector<uint8_t> &doc, const Counts &counts) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["calls/byte"] = static_cast<double>(counts.total()) / static_cast<double>(doc.size());
}

void decodeBenchmark(benchmark::State &state, Kind kind, int megabytes) {
  const auto &doc = document(kind, megabytes);
  Counts counts;
  for (auto _ : state) {
    counts = Counts{};
    m11bench::decodeAll(doc, counts);
    if (counts.ends != 1) state.SkipWithError("the document was not decoded to its end");
  }
  finish(state, doc, counts);
}

void floorBenchmark(benchmark::State &state, Kind kind, int megabytes) {
  const auto &doc = document(kind, megabytes);
  Counts counts;
  for (auto _ : state) {
    counts = Counts{};
    m11bench::readFloor(doc, counts);
    if (counts.chars != doc.size()) state.SkipWithError("the floor missed bytes");
  }
  finish(state, doc, counts);
}

// Keeps the median of every benchmark while the console shows all runs.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double seconds = 0;
    double bytesPerSecond = 0;
  };
  std::map<std::string, Median> medians;  // by benchmark name, "decode/prose/1"

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto bps = run.counters.find("bytes_per_second");
      medians[run.run_name.function_name] = {
          run.GetAdjustedRealTime() / 1e3,
          bps != run.counters.end() ? bps->second.value : 0.0};
    }
  }
};

std::vector<int> parseSizes(const std::string &list) {
  std::vector<int> sizes;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) sizes.push_back(std::atoi(item.c_str()));
  return sizes;
}

// Takes our own flags out of argv before Google Benchmark sees it.
std::string takeFlag(int &argc, char **argv, const char *prefix, const char *fallback) {
  const std::size_t n = std::strlen(prefix);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, n) != 0) continue;
    std::string value = argv[i] + n;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value;
  }
  return fallback;
}

std::string nameOf(const char *what, Kind kind, int megabytes) {
  return std::string(what) + "/" + std::string(m11gen::nameOf(kind)) + "/" + std::to_string(megabytes);
}

void registerAll(const std::vector<int> &sizes) {
  for (const int megabytes : sizes) {
    for (const std::string_view name : m11gen::kKindNames) {
      const Kind kind = *m11gen::kindFromName(name);
      for (auto [what, fn] : {std::pair{"decode", &decodeBenchmark}, std::pair{"floor", &floorBenchmark}}) {
        benchmark::RegisterBenchmark(nameOf(what, kind, megabytes).c_str(), fn, kind, megabytes)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
      }
    }
  }
}

void printTable(const MedianCollector &collector, const std::vector<int> &sizes,
                const std::string &tsvPath) {
  std::FILE *tsv = tsvPath.empty() ? nullptr : std::fopen(tsvPath.c_str(), "w");
  std::printf("\n%-9s %7s %14s %14s %12s\n", "kind", "size", "decoder MB/s", "floor MB/s",
              "time/floor");
  for (const int megabytes : sizes) {
    for (const std::string_view name : m11gen::kKindNames) {
      const Kind kind = *m11gen::kindFromName(name);
      const auto d = collector.medians.find(nameOf("decode", kind, megabytes));
      const auto f = collector.medians.find(nameOf("floor", kind, megabytes));
      if (d == collector.medians.end() || f == collector.medians.end()) continue;
      const double ratio = d->second.seconds / f->second.seconds;
      std::printf("%-9s %4d MB %14.1f %14.1f %12.2f\n", std::string(name).c_str(), megabytes,
                  d->second.bytesPerSecond / 1e6, f->second.bytesPerSecond / 1e6, ratio);
      if (tsv != nullptr) {
        std::fprintf(tsv, "%s\t%d\t%.1f\t%.1f\t%.2f\t%.3g\n", std::string(name).c_str(), megabytes,
                     d->second.bytesPerSecond / 1e6, f->second.bytesPerSecond / 1e6, ratio,
                     1e9 / d->second.bytesPerSecond);
      }
    }
  }
  if (tsv != nullptr) std::fclose(tsv);
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<int> sizes = parseSizes(takeFlag(argc, argv, "--sizes=", "1,16,256"));
  const std::string tsvPath = takeFlag(argc, argv, "--tsv=", "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll(sizes);
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  printTable(collector, sizes, tsvPath);
  return 0;
}
