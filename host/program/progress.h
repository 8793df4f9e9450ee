// What a batch shows on standard error while it runs: the messages about
// its files, in the order of the files whatever order the conversions end
// in, and on a terminal a progress line (files done of all, the file being
// converted) rewritten in place, cleared before every message so that
// none is garbled by it, and cleared at the end.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace m11view {

class BatchConsole {
 public:
  // `showProgress`: standard error is a terminal that should show it.
  BatchConsole(size_t files, bool showProgress);
  ~BatchConsole() { end(); }
  BatchConsole(const BatchConsole &) = delete;
  BatchConsole &operator=(const BatchConsole &) = delete;

  // A file is being converted; `name` as it is to be shown.
  void started(const std::string &name);
  // File `index` is done; its messages go out once those of every file
  // before it have.
  void finished(size_t index, std::string messages);
  // A message about the batch itself, shown at once.
  void notice(const std::string &message);
  // Clears the progress line for good.
  void end();

 private:
  void releaseInOrder();
  void draw();
  void clear();
  void print(const std::string &text);

  std::mutex mutex_;
  const bool showProgress_;
  const size_t width_;  // columns of the terminal
  std::vector<std::optional<std::string>> waiting_;  // messages of files done, not yet shown
  size_t nextToShow_ = 0;
  size_t done_ = 0;
  std::string current_;
  size_t shownColumns_ = 0;  // of the progress line on the screen; 0: none
  bool ended_ = false;
};

// The progress line for `done` of `files` with `name` in progress, in at
// most `width` - 1 columns (a line as wide as the terminal wraps on some):
// "m11view: [3/10] archive/a/b.m11", the name cut at its start when it
// does not fit, and control characters shown as '?'.
std::string progressLine(size_t done, size_t files, const std::string &name, size_t width);

// Columns that valid UTF-8 text takes, one per character.
size_t columnsOf(const std::string &utf8);

}  // namespace m11view
