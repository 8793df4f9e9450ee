#include "temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace m11view {
namespace {

// A slot is free, holds a name being made (mkostemp is choosing it), or
// holds the name of a file that exists.
enum SlotState : int { kFree, kCreating, kHeld };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};

// Lock-free atomics are the only shared state a handler may touch.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Made at compile time, all zero, so that its pages stay untouched (and
// take no memory) until a slot is used: a table built when the program
// starts would write every one of its megabytes.
constinit Slot gSlots[kMaxTemporaryFiles];
// Set by the handler: no temporary file is made after it has looked.
std::atomic<bool> gEnding{false};
std::atomic<bool> gProgressLineOnScreen{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void removeEveryTemporaryFile() {
  gEnding.store(true);
  for (Slot &slot : gSlots) {
    // A creator runs in another thread with these signals blocked, and
    // has its file a system call later; it makes no other after seeing
    // gEnding. (The creator stores its state before reading gEnding, the
    // handler the other way round, so one of them sees the other.)
    int state = slot.state.load();
    while (state == kCreating) state = slot.state.load();
    if (state == kHeld) unlink(slot.path);
  }
}

void onSignal(int signal) {
  removeEveryTemporaryFile();
  if (gProgressLineOnScreen.load()) {
    const char newline = '\n';
    if (write(STDERR_FILENO, &newline, 1) < 0) {
      // Nothing to be done about a terminal that has gone.
    }
  }
  // The signal is blocked while its handler runs: raised again with its
  // default action, it ends m11view as soon as the handler returns.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

// Blocks the signals in this thread while a temporary file is made, so
// that the handler never waits for a creation that its own thread was
// interrupted in.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked &) = delete;
  SignalsBlocked &operator=(const SignalsBlocked &) = delete;

 private:
  sigset_t previous_;
};

int reserveSlot() {
  for (size_t i = 0; i < kMaxTemporaryFiles; ++i) {
    int expected = kFree;
    if (gSlots[i].state.compare_exchange_strong(expected, kCreating)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void removeTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int s : kSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

void setProgressLineOnScreen(bool onScreen) { gProgressLineOnScreen.store(onScreen); }

TemporaryFile::~TemporaryFile() {
  if (slot_ >= 0) discard();
}

bool TemporaryFile::create(const std::string &directory, unsigned mode, int &error) {
  const std::string pattern = directory + "/.m11view-XXXXXX";
  if (pattern.size() >= PATH_MAX) {
    error = ENAMETOOLONG;
    return false;
  }
  const SignalsBlocked blocked;
  const int slot = reserveSlot();
  if (slot < 0) {
    error = EMFILE;
    return false;
  }
  Slot &s = gSlots[slot];
  if (gEnding.load()) {
    s.state.store(kFree);
    error = EINTR;
    return false;
  }
  std::memcpy(s.path, pattern.c_str(), pattern.size() + 1);
  const int fd = mkostemp(s.path, O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    s.state.store(kFree);
    return false;
  }
  s.state.store(kHeld);
  fchmod(fd, static_cast<mode_t>(mode));
  fd_ = fd;
  slot_ = slot;
  return true;
}

bool TemporaryFile::close(int &error) {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error = errno;
    return false;
  }
  return true;
}

bool TemporaryFile::commit(const std::string &finalPath, int &error) {
  if (!close(error)) return false;
  if (rename(gSlots[slot_].path, finalPath.c_str()) != 0) {
    error = errno;
    return false;
  }
  release();
  return true;
}

void TemporaryFile::discard() {
  int ignored = 0;
  close(ignored);
  if (slot_ >= 0) unlink(gSlots[slot_].path);
  release();
}

void TemporaryFile::release() {
  if (slot_ >= 0) gSlots[slot_].state.store(kFree);
  slot_ = -1;
}

}  // namespace m11view
