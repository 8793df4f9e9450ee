// Temporary files that m11view writes its outputs and its report into
// before renaming them to their names, and that no interruption leaves
// behind: SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every one that exists,
// then end m11view with the signal, as if it had not been caught, so that
// a shell or a build tool sees the signal in the status.
//
// A signal handler may only make async-signal-safe calls, so the names
// live in a fixed table of fixed buffers that the handler walks and
// unlinks; nothing in it allocates, locks or frees.
#pragma once

#include <cstddef>
#include <string>

namespace m11view {

// How many temporary files can exist at once: one per conversion thread
// (at most 1024) and the report.
inline constexpr size_t kMaxTemporaryFiles = 1040;

// Installs the handler for the signals above, except those that m11view
// was started with ignored (nohup, a background job without job control):
// they stay ignored. Call once, before any temporary file is made.
void removeTemporaryFilesOnSignals();

// The handler ends a progress line with a newline before m11view dies, so
// that the shell's prompt starts on a line of its own.
void setProgressLineOnScreen(bool onScreen);

// One temporary file, created in a directory and either renamed to its
// final name or removed; removed when it goes out of scope uncommitted.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile &) = delete;
  TemporaryFile &operator=(const TemporaryFile &) = delete;

  // Creates ".m11view-XXXXXX" in `directory` with mode `mode`. False with
  // `error` set to the errno when it cannot be made (EMFILE when every slot
  // of the table is taken).
  bool create(const std::string &directory, unsigned mode, int &error);
  int fd() const { return fd_; }

  // Closes the descriptor; false with `error` set when the close reports
  // a failed write.
  bool close(int &error);
  // Closes and renames the file to `finalPath`; false with `error` set.
  bool commit(const std::string &finalPath, int &error);
  // Closes and removes the file.
  void discard();

 private:
  void release();

  int fd_ = -1;
  int slot_ = -1;  // its entry in the table, which holds its path
};

}  // namespace m11view
