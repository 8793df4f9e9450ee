#include "memory_budget.h"

#include <malloc.h>

// Under a sanitizer its own allocator takes the place of glibc's, which
// then has no arenas set up for malloc_trim to walk.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define M11_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define M11_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace m11view {

void MemoryBudget::acquire(uint64_t share) {
  std::unique_lock lock(mutex_);
  const uint64_t ticket = nextTicket_++;
  changed_.wait(lock, [&] { return ticket == serving_ && fits(share); });
  used_ += share;
  ++serving_;
  // The next in line may fit too.
  changed_.notify_all();
}

bool MemoryBudget::tryAcquire(uint64_t share) {
  std::lock_guard lock(mutex_);
  if (nextTicket_ != serving_ || !fits(share)) return false;
  ++nextTicket_;
  ++serving_;
  used_ += share;
  return true;
}

void MemoryBudget::release(uint64_t share) {
  {
    std::lock_guard lock(mutex_);
    used_ -= share;
  }
  changed_.notify_all();
}

uint64_t memoryShareOf(bool holdsDocument, uint64_t limit, bool regularFile, int64_t size) {
  if (!holdsDocument) return 0;
  if (!regularFile || size < 0) return limit;
  const auto bytes = static_cast<uint64_t>(size);
  return bytes <= limit ? bytes : 0;
}

void returnFreedMemory() {
#if defined(__GLIBC__) && !defined(M11_SANITIZER_ALLOCATOR)
  malloc_trim(0);
#endif
}

}  // namespace m11view
