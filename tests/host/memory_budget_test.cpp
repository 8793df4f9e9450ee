// The memory budget that a batch of ODT conversions shares: who may start
// while others hold their shares. Waiting itself is seen through
// tryAcquire, so that no test depends on timing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "memory_budget.h"

namespace {

using m11view::BudgetShare;
using m11view::MemoryBudget;

TEST(MemoryBudget, AdmitsSharesWhileTheyFitAndOneAloneWhateverItsSize) {
  MemoryBudget budget(100);
  EXPECT_TRUE(budget.tryAcquire(60));
  EXPECT_TRUE(budget.tryAcquire(40));
  EXPECT_FALSE(budget.tryAcquire(1)) << "the budget is spent";
  budget.release(60);
  EXPECT_FALSE(budget.tryAcquire(61));
  EXPECT_TRUE(budget.tryAcquire(60));
  budget.release(60);
  budget.release(40);
  EXPECT_TRUE(budget.tryAcquire(500)) << "alone, a share larger than the budget runs";
  EXPECT_FALSE(budget.tryAcquire(1)) << "and nothing beside it";
  budget.release(500);
  EXPECT_TRUE(budget.tryAcquire(1));
}

// A share that waits keeps its turn: smaller ones that would fit do not
// pass it.
TEST(MemoryBudget, LetsSharesInInTheOrderTheyAsk) {
  MemoryBudget budget(100);
  budget.acquire(70);
  std::thread large([&] {
    budget.acquire(50);  // waits for the 70 to go
    budget.release(50);
  });
  // Once the large one has asked, a small one that fits is refused. (The
  // bound only ends the test if the thread never asks.)
  bool refused = false;
  for (long tries = 0; tries < 100'000'000 && !refused; ++tries) {
    refused = !budget.tryAcquire(10);
    if (!refused) budget.release(10);
    std::this_thread::yield();
  }
  EXPECT_TRUE(refused);
  budget.release(70);
  large.join();
  EXPECT_TRUE(budget.tryAcquire(100));
}

// Many threads taking and giving back shares of every size at once, as a
// batch's conversions do: the shares held at any moment never add up to
// more than the budget, except a single one larger than it, held alone.
TEST(MemoryBudget, SharesHeldAtOnceNeverAddUpToMoreThanTheBudget) {
  constexpr uint64_t kLimit = 100;
  MemoryBudget budget(kLimit);
  std::atomic<uint64_t> held{0};
  std::atomic<int> holders{0};
  std::atomic<bool> overrun{false};
  std::atomic<int> atOnce{0};  // the most shares seen held together
  const auto worker = [&](uint64_t seed) {
    for (int i = 0; i < 2000; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      // 1 to 130: a few over the budget. (A share of nothing may stand
      // beside one over it, which still holds the whole.)
      const uint64_t share = 1 + (seed >> 33) % 130;
      const BudgetShare hold(&budget, share);
      const uint64_t sum = held += share;
      const int count = ++holders;
      if (sum > kLimit && count > 1) overrun = true;
      for (int seen = atOnce.load(); count > seen && !atOnce.compare_exchange_weak(seen, count);) {
      }
      std::this_thread::yield();
      --holders;
      held -= share;
    }
  };
  std::vector<std::thread> threads;
  for (uint64_t t = 1; t <= 8; ++t) threads.emplace_back(worker, t);
  for (auto &t : threads) t.join();
  EXPECT_FALSE(overrun.load());
  EXPECT_GT(atOnce.load(), 1) << "the shares that fit were held at the same time";
  EXPECT_TRUE(budget.tryAcquire(kLimit)) << "every share was given back";
}

}  // namespace
