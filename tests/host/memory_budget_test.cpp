// The memory budget that a batch of ODT conversions shares: who may start
// while others hold their shares. Waiting itself is seen through
// tryAcquire, so that no test depends on timing.
#include <gtest/gtest.h>

#include <thread>

#include "memory_budget.h"

namespace {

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

}  // namespace
