// Runs the built m11view binary as a user would, with files in a scratch
// directory, and captures its exit status, standard output and errors.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "m11_document.h"

namespace m11host {

struct RunResult {
  int status = -1;  // exit status, or -1 when m11view did not exit normally
  std::string out;
  std::string err;
};

inline std::string readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "m11view-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path &path() const { return path_; }
  std::string file(const std::string &name, const std::string &bytes) const {
    writeFile(path_ / name, bytes);
    return (path_ / name).string();
  }
  std::string operator/(const std::string &name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs m11view with `args`, `input` on standard input (or the file
// `stdinPath` when one is given), and `env` added to the environment (an
// empty value removes the variable). Standard output is captured, or goes
// to `stdoutPath` when one is given.
inline RunResult runM11view(const std::vector<std::string> &args, const std::string &input = {},
                            const std::map<std::string, std::string> &env = {},
                            const std::string &stdoutPath = {},
                            const std::string &stdinPath = {}) {
  ScratchDir io;
  const std::string inPath = io.file("stdin", input);
  const std::string outPath = stdoutPath.empty() ? io / "stdout" : stdoutPath;
  const std::string errPath = io / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open((stdinPath.empty() ? inPath : stdinPath).c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | (stdoutPath.empty() ? O_TRUNC : 0), 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto &[name, value] : env) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char *> argv;
    std::string program = M11VIEW_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (auto &a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  RunResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (stdoutPath.empty()) r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

// The escape sequence of a follow code: lead byte 133, attribute byte 4
// (bit 4: a follow code follows), then the code.
inline std::string follow(char code) { return m11doc::bytes({133, 4, static_cast<unsigned char>(code)}); }
// The end of a paragraph: follow code 'A' asks the viewer to stop.
inline const std::string kEnd = follow('A');
inline const std::string kTab = follow('T');

// A document of two paragraphs, "WORD one" and "WORD two".
inline std::string letter(const std::string &word) {
  return m11doc::Document().text(word + " one" + kEnd).text(word + " two" + kEnd).str();
}

// A test name made of the sentence that explains a case.
inline std::string caseName(const char *why) {
  std::string name;
  for (const char *c = why; *c != '\0'; ++c) {
    const bool alnum = std::isalnum(static_cast<unsigned char>(*c)) != 0;
    if (alnum) name.push_back(*c);
    else if (!name.empty() && name.back() != '_') name.push_back('_');
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

}  // namespace m11host
