/*
 * Keeps a batch's messages and its progress line apart on standard error. The console's public
 * methods take the mutex, and the private helpers rely on it being held. A finished file's
 * messages wait in that file's slot until the slots before it have been shown; printing clears the
 * line, and the caller then draws it again.
 */
#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "temporary_files.h"
#include "utf8.h"

namespace m11view {
namespace {

constexpr size_t kDefaultWidth = 80;
constexpr size_t kNarrowest = 20;

size_t terminalWidth() {
  winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < kNarrowest) return kDefaultWidth;
  return size.ws_col;
}

bool startsCharacter(char byte) { return !isContinuation(static_cast<unsigned char>(byte)); }

// A name may hold line breaks, escapes and other control characters: on a
// line rewritten in place they would move the cursor.
std::string printable(const std::string &utf8) {
  std::string out = utf8;
  // Bytes from 0x80 up pass unchanged, so multi-byte characters stay whole.
  for (char &c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}

// The last `columns` characters of `utf8`.
std::string lastColumns(const std::string &utf8, size_t columns) {
  size_t at = utf8.size();
  // Counts a character only on reaching its first byte, so the cut never falls inside one.
  for (size_t kept = 0; at > 0 && kept < columns;) {
    --at;
    if (startsCharacter(utf8[at])) ++kept;
  }
  return utf8.substr(at);
}

}  // namespace

size_t columnsOf(const std::string &utf8) {
  size_t columns = 0;
  for (char c : utf8) columns += startsCharacter(c) ? 1 : 0;
  return columns;
}

std::string progressLine(size_t done, size_t files, const std::string &name, size_t width) {
  const std::string head = "m11view: [" + std::to_string(done) + "/" + std::to_string(files) + "] ";
  // With width 80 and the 16 columns of "m11view: [3/10] ", room is 63; a longer name becomes
  // "..." and its last 60 characters. The comparison keeps the unsigned subtraction from wrapping.
  const size_t room = width > columnsOf(head) + 1 ? width - columnsOf(head) - 1 : 0;
  std::string shown = printable(name);
  if (columnsOf(shown) > room) {
    shown = room > 3 ? "..." + lastColumns(shown, room - 3) : std::string();
  }
  return head + shown;
}

BatchConsole::BatchConsole(size_t files, bool showProgress)
    : showProgress_(showProgress),
      width_(showProgress ? terminalWidth() : kDefaultWidth),
      waiting_(files) {}

void BatchConsole::started(const std::string &name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  current_ = name;
  draw();
}

void BatchConsole::finished(size_t index, std::string messages) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // An empty string fills the slot too, so a file without messages does not hold up those after
  // it.
  waiting_.at(index) = std::move(messages);
  ++done_;
  releaseInOrder();
  draw();
}

void BatchConsole::notice(const std::string &message) {
  const std::lock_guard<std::mutex> lock(mutex_);
  print(message);
  draw();
}

void BatchConsole::end() {
  const std::lock_guard<std::mutex> lock(mutex_);
  releaseInOrder();
  clear();
  // Later messages are still printed, but no line is drawn again. A second call, as from the
  // destructor, finds nothing to clear.
  ended_ = true;
}

void BatchConsole::releaseInOrder() {
  while (nextToShow_ < waiting_.size() && waiting_[nextToShow_].has_value()) {
    print(*waiting_[nextToShow_]);
    waiting_[nextToShow_].reset();
    ++nextToShow_;
  }
}

void BatchConsole::draw() {
  if (!showProgress_ || ended_) return;
  const std::string line = progressLine(done_, waiting_.size(), current_, width_);
  const size_t columns = columnsOf(line);
  // Spaces cover what is left of a longer line drawn before.
  const std::string text =
      "\r" + line + std::string(shownColumns_ > columns ? shownColumns_ - columns : 0, ' ');
  std::fputs(text.c_str(), stderr);
  // Keeps the widest extent since the last clear: after lines of 40 and 30 columns it stays 40, so
  // clear blanks them all.
  shownColumns_ = std::max(columns, shownColumns_);
  setProgressLineOnScreen(true);
}

void BatchConsole::clear() {
  if (shownColumns_ == 0) return;
  const std::string blank = "\r" + std::string(shownColumns_, ' ') + "\r";
  std::fputs(blank.c_str(), stderr);
  shownColumns_ = 0;
  setProgressLineOnScreen(false);
}

void BatchConsole::print(const std::string &text) {
  if (text.empty()) return;
  clear();
  std::fputs(text.c_str(), stderr);
}

}  // namespace m11view
