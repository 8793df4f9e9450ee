// A budget of bytes that conversions running at once share: each takes
// its share before it starts and gives it back when it ends, waiting while
// the budget cannot hold it. One conversion alone always runs, whatever
// its share, so that a share larger than the budget cannot wait forever.
// Conversions are let in in the order they ask, so that a large one is not
// passed by smaller ones without end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace m11view {

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes) : limit_(bytes) {}

  // Blocks until `share` fits beside what the others hold (or nobody holds
  // anything), then takes it.
  void acquire(uint64_t share);
  // Takes `share` only when that needs no waiting.
  bool tryAcquire(uint64_t share);
  void release(uint64_t share);

 private:
  // A lone share larger than the budget leaves `used_` above the limit.
  bool fits(uint64_t share) const {
    return used_ == 0 || (used_ <= limit_ && share <= limit_ - used_);
  }

  const uint64_t limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t used_ = 0;
  uint64_t nextTicket_ = 0;  // the turn that the next caller gets
  uint64_t serving_ = 0;     // the turn whose caller may take its share
};

// The share of a batch's memory budget (of `limit`, the largest document
// converted) that the conversion of an input of `size` bytes holds while it
// runs, for an output that holds the whole document in memory
// (`holdsDocument`), many times its size. A document over the limit is
// refused unread and needs none; the size of a pipe is unknown, and it
// takes the whole budget. 0 for the other outputs.
uint64_t memoryShareOf(bool holdsDocument, uint64_t limit, bool regularFile, int64_t size);

// Gives the memory that the process has freed back to the system. The
// allocator keeps what a thread frees for that thread's next allocations;
// a conversion calls this before it gives its share back, so that the
// memory of the conversions that come after it is within the budget
// rather than beside what each thread has kept.
void returnFreedMemory();

// Holds a share of a budget for as long as it lives; no budget, no share.
class BudgetShare {
 public:
  BudgetShare(MemoryBudget *budget, uint64_t share) : budget_(budget), share_(share) {
    if (budget_ != nullptr) budget_->acquire(share_);
  }
  ~BudgetShare() {
    if (budget_ != nullptr) budget_->release(share_);
  }
  BudgetShare(const BudgetShare &) = delete;
  BudgetShare &operator=(const BudgetShare &) = delete;

 private:
  MemoryBudget *budget_;
  uint64_t share_;
};

}  // namespace m11view
