// Decoding allocates nothing: memory comes only from VwAllocProc and
// VwBlockToChar (and SUAlloc, when a host asks). This program counts every
// malloc, calloc and realloc made while a counter is armed, and arms it only
// around the library's calls. Host and file here allocate nothing.
//
// In a plain build the counting malloc family below replaces the C
// library's for the whole process, the filter's shared library included.
// Under AddressSanitizer, which owns malloc itself, the sanitizer's
// allocation hooks count instead.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

#include "lean_host.h"
#include "random_document.h"
#include "under_sanitizer.h"

namespace {

std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

void countAllocation() {
  if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
void countRelease() {
  if (armed.load(std::memory_order_relaxed)) releases.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#ifdef M11_UNDER_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, std::size_t), void (*freeHook)(const volatile void *));

namespace {
void mallocHook(const volatile void *, std::size_t) { countAllocation(); }
void freeHook(const volatile void *) { countRelease(); }
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(&mallocHook, &freeHook) != 0;
}  // namespace
#else
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);

void *malloc(std::size_t size) {
  countAllocation();
  return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) {
  countAllocation();
  return __libc_calloc(count, size);
}
void *realloc(void *block, std::size_t size) {
  countAllocation();
  return __libc_realloc(block, size);
}
void free(void *block) {
  if (block != nullptr) countRelease();
  __libc_free(block);
}
}  // extern "C"
namespace {
const bool hooksInstalled = true;
}  // namespace
#endif

namespace {

using m11hard::LeanHost;
using m11hard::PlainFile;

// Counts what `work` allocates and frees.
struct Counted {
  long allocations;
  long releases;
};
template <typename Work>
Counted counting(Work work) {
  allocations = 0;
  releases = 0;
  armed = true;
  work();
  armed = false;
  return {allocations.load(), releases.load()};
}

// Decodes bytes to the end with the counter armed around every stream
// call, saving and restoring the position and save area after each call
// that returned 0. Returns the allocations and releases counted.
long allocationsWhileDecoding(const std::vector<uint8_t> &bytes, const int32_t *answers,
                              std::size_t answerCount, bool registerRoutines) {
  PlainFile file(bytes);
  LeanHost host;
  host.setAnswers(answers, answerCount);
  FilterProc *p = VwAllocProc();
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  if (registerRoutines) host.attach(p);
  std::array<uint8_t, VW_SAVE_AREA_SIZE> saved{};
  StreamFileInfo info;
  const Counted counted = counting([&] {
    VwStreamOpen(cf, 0, nullptr, &info, p);
    VwStreamSection(nullptr, p);
    for (long reads = 0; reads < 1000000; ++reads) {
      if (VwStreamRead(cf, p) == -1) break;
      uint32_t position = 0;
      VwStreamTell(cf, &position);
      VwGetData(saved.data(), p);
      VwStreamSeek(cf, &position);
      VwSetData(saved.data(), p);
    }
  });
  BlockFile *back = nullptr;
  VwLocalDown(cf, &back, nullptr);
  VwFreeProc(p);
  return counted.allocations + counted.releases;
}

// Without this the other tests could pass with a counter that sees nothing.
TEST(Allocation, TheCounterSeesTheFiltersOwnAllocations) {
  ASSERT_TRUE(hooksInstalled);
  std::vector<uint8_t> none;
  PlainFile file(none);
  FilterProc *p = nullptr;
  EXPECT_EQ(counting([&] { p = VwAllocProc(); }).allocations, 1);
  CharFile *cf = nullptr;
  EXPECT_EQ(counting([&] { cf = VwBlockToChar(file.bf()); }).allocations, 1);
  EXPECT_EQ(counting([&] { VwCharToBlock(cf); }).releases, 1);
  EXPECT_EQ(counting([&] { VwFreeProc(p); }).releases, 1);
  void *block = nullptr;
  EXPECT_EQ(counting([&] { block = SUAlloc(64, 0); }).allocations, 1);
  free(block);
}

TEST(Allocation, DecodingAllocatesNothingWhateverTheDocument) {
  static constexpr int32_t kNeverStop[] = {0};
  static constexpr int32_t kAlwaysStop[] = {1};
  static constexpr int32_t kMixed[] = {1, 0, 2, 1, 1, 0};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("document seed " + std::to_string(seed));
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    EXPECT_EQ(allocationsWhileDecoding(bytes, kNeverStop, 1, true), 0);
    EXPECT_EQ(allocationsWhileDecoding(bytes, kAlwaysStop, 1, true), 0);
    EXPECT_EQ(allocationsWhileDecoding(bytes, kMixed, 6, seed % 2 == 0), 0);
  }
}

// Size changes nothing: a document of several megabytes, every record a
// text record with stops, rulers and commands, and one whose last record
// claims 64 KB that are not there.
TEST(Allocation, LargeAndTruncatedDocumentsAllocateNothing) {
  static constexpr int32_t kAlwaysStop[] = {1};
  m11doc::Document big("12");
  const std::string line = "text <BH=1> more " + m11doc::bytes({133, 4, 'A', 129, 64, 'a'}) +
                           std::string(900, 'x');
  for (int i = 0; i < 4000; ++i) {
    if (i % 50 == 0) big.ruler("..15L.B.-T.D,.<R");
    big.text(line);
  }
  EXPECT_GT(big.size(), 3'000'000u);
  EXPECT_EQ(allocationsWhileDecoding(big.bytes(), kAlwaysStop, 1, true), 0);

  m11doc::Document cut("10");
  cut.text("abc").raw(m11doc::bytes({0xFF}));  // low length byte only: 65279 body bytes missing
  EXPECT_EQ(allocationsWhileDecoding(cut.bytes(), kAlwaysStop, 1, true), 0);
}

}  // namespace
