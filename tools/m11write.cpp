// m11write: turns a writer source (doc/m11write-source.md) into a Mass 11
// document.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "m11_source.h"

namespace {

// Reads the whole source into memory, has writeDocument convert it, and opens the output only once
// that has succeeded, so an error in the source leaves an earlier output file as it was. Messages
// about failures go to standard error, which keeps them out of a document sent to standard output.
// The exit status is 0 on success, 1 when reading, converting or writing fails, and 2 for a bad
// command line.
constexpr const char *kUsage = "usage: m11write [-o OUTPUT] SOURCE\n";
constexpr const char *kHelp =
    "Writes the Mass 11 document described by SOURCE ('-' for standard input).\n"
    "\n"
    "  -o OUTPUT   the file to write ('-' for standard output); by default SOURCE\n"
    "              with its extension replaced by .m11 (standard output for '-')\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Source lines: '# comment', '.margin N', '.ruler TEXT', an empty line (an empty\n"
    "paragraph) or a paragraph; a line ending in '\\' goes on in the next one.\n"
    "Inline: {b} {u} {i} {s} {g} and their {/...}, {center}, {tab} or a tab, {page},\n"
    "{pagenum} {date} {nbsp} {shy}, {footnote}...{/footnote}, {f:X}, <NAME=VALUE>\n"
    "commands, \\xHH raw bytes, \\\\ \\{ \\} \\< \\# \\. for those characters; letters\n"
    "and signs beyond ASCII come from the document's character sets.\n";

struct Options {
  std::string source;
  std::string output;
};

int usageError(const std::string &message) {
  std::cerr << "m11write: " << message << "\n" << kUsage;
  return 2;
}

// An empty file counts as read: inserting an empty buffer sets the fail bit on `buffer`, not the
// bad bit on `in`, so the result is true with empty text.
bool readAll(const std::string &path, std::string &text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// Only the last extension changes: "notes.v2.txt" gives "notes.v2.m11", and "notes" gives
// "notes.m11". A source already named .m11 maps to itself, which main then refuses through
// sameFile.
std::string defaultOutput(const std::string &source) {
  if (source == "-") return "-";
  return std::filesystem::path(source).replace_extension(".m11").string();
}

// Finds the same file behind different spellings or links. An output that does not exist yet makes
// equivalent report through `ec` and return false instead of throwing.
bool sameFile(const std::string &a, const std::string &b) {
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

// Writes beside the target first, so that a failed write leaves no half
// document behind.
bool writeAll(const std::string &path, const std::string &bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(std::cout.flush());
  }
  const std::string temporary = path + ".m11write-tmp";
  {
    // The enclosing block closes the stream before the rename below, since some systems refuse to
    // rename an open file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::remove(temporary.c_str());
  return !ec;
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << kHelp;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "m11write " << VS_M11_VERSION << "\n";
      return 0;
    }
    // Takes the next argument whatever it looks like, so "-o -" selects standard output; a
    // repeated -o replaces the earlier one.
    if (arg == "-o") {
      if (++i == argc) return usageError("-o needs a file name");
      options.output = argv[i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option " + arg);
    } else if (!options.source.empty()) {
      return usageError("only one SOURCE can be given");
    } else {
      options.source = arg;
    }
  }
  if (options.source.empty()) return usageError("no SOURCE given");
  if (options.output.empty()) options.output = defaultOutput(options.source);
  // Must come before any writing, as the rename in writeAll would replace the source.
  if (options.source != "-" && sameFile(options.source, options.output)) {
    std::cerr << "m11write: " << options.output << ": would overwrite the source\n";
    return 1;
  }
  std::string text;
  if (!readAll(options.source, text)) {
    std::cerr << "m11write: " << options.source << ": cannot read it\n";
    return 1;
  }
  const m11doc::SourceResult result = m11doc::writeDocument(text);
  if (!result.error.empty()) {
    std::cerr << "m11write: " << options.source << ": " << result.error << "\n";
    return 1;
  }
  if (!writeAll(options.output, result.document)) {
    std::cerr << "m11write: " << options.output << ": cannot write it\n";
    return 1;
  }
  return 0;
}
