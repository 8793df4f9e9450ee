/*
 * Turns argv into an Options record and supplies the usage, help and file extension strings.
 * parseOptions walks the arguments once through an ArgumentReader, collecting input files itself
 * and passing each option to parseOne. That function recognises the option with matches, fetches
 * its value through the reader and checks it before storing it. The reader's index is the shared
 * state: fetching a detached value moves it on, so the loop never sees that value as an argument.
 * Rules that involve several options are checked after the walk, when their order no longer
 * matters.
 */
#include "cli_options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace m11view {
namespace {

// Inclusive limit; the -j error message quotes it.
constexpr unsigned kMaxJobs = 1024;
// The filter addresses 4 GiB; no document can be larger.
constexpr uint64_t kMaxMegabytes = 4096;

// Names must match exactly, case included, and `format` stays untouched on failure. A new format
// also has to be added to the error text in parseOne, the usage line, the help and
// outputExtension.
bool parseFormat(std::string_view value, Format &format) {
  if (value == "text") format = Format::Text;
  else if (value == "plain") format = Format::Plain;
  else if (value == "html") format = Format::Html;
  else if (value == "trace") format = Format::Trace;
  else if (value == "odt") format = Format::Odt;
  else if (value == "json") format = Format::Json;
  else return false;
  return true;
}

// from_chars accepts no leading space or plus sign and reports overflow through `ec`. It stops at
// the first non-digit, so "4x" parses as 4 but leaves `ptr` short of the end and is refused. Zero
// is refused because a `jobs` of 0 stands for the number of cores.
bool parseJobs(std::string_view value, unsigned &jobs) {
  unsigned n = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
  if (r.ec != std::errc() || r.ptr != value.data() + value.size() || n == 0 || n > kMaxJobs) {
    return false;
  }
  jobs = n;
  return true;
}

// A size in whole megabytes (MiB), at least 1.
bool parseMegabytes(std::string_view value, uint64_t &bytes) {
  uint64_t n = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
  if (r.ec != std::errc() || r.ptr != value.data() + value.size() || n == 0 ||
      n > kMaxMegabytes) {
    return false;
  }
  // Cannot overflow, since n was bounded first: 4096 gives 4294967296 bytes, which needs more than
  // 32 bits but fits easily in 64.
  bytes = n * 1024 * 1024;
  return true;
}

// True for an empty string, so "--answers=" is accepted and leaves the answers empty.
bool allDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Walks argv. An option's value is attached to it ("--format=html", "-j4")
// or is the next argument ("--format html", "-j 4").
class ArgumentReader {
 public:
  ArgumentReader(int argc, char **argv) : argc_(argc), argv_(argv) {}
  bool more() const { return index_ < argc_; }
  std::string_view current() const { return argv_[index_]; }
  void advance() { ++index_; }
  // The value of option `name`: attached ("--name=value", "-oDIR") or the
  // next argument. `matches` has checked that the argument is this option.
  bool value(std::string_view name, std::string_view &out) {
    const std::string_view arg = current();
    if (arg.size() > name.size()) {
      // What follows the name: "-j4" leaves "4", while "--format=html" leaves "=html", whose first
      // character is dropped next. A short option keeps its '=', so "-j=4" yields "=4", which
      // parseJobs refuses.
      out = arg.substr(name.size());
      if (name.substr(0, 2) == "--") out.remove_prefix(1);  // the '='
      return true;
    }
    // The next argument is taken whatever it looks like: "-o -j" names a directory "-j".
    if (index_ + 1 >= argc_) return false;
    ++index_;
    out = argv_[index_];
    return true;
  }

 private:
  int argc_;
  char **argv_;
  // Starts past argv[0], the program name.
  int index_ = 1;
};

// A long name must be the whole argument or be followed by '=', so "--formats" does not match
// "--format". A short name matches as a bare prefix: "-output" is "-o" with the value "utput".
bool matches(std::string_view arg, std::string_view name) {
  if (arg == name) return true;
  if (name.substr(0, 2) == "--") {
    return arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=';
  }
  return arg.size() > name.size() && arg.substr(0, name.size()) == name;  // -oDIR, -j4
}

// Handles the current argument and, if detached, its value. `v` only views argv, so values kept in
// Options are copied into strings. A repeated option overwrites the earlier value.
bool parseOne(ArgumentReader &args, Options &o, std::string &error) {
  const std::string_view arg = args.current();
  std::string_view v;
  auto need = [&](std::string_view name) {
    if (!args.value(name, v)) {
      error = "option " + std::string(name) + " needs a value";
      return false;
    }
    return true;
  };
  if (arg == "--help" || arg == "-h") {
    o.help = true;
  } else if (arg == "--version") {
    o.version = true;
  } else if (arg == "--show-codes") {
    o.showCodes = true;
  } else if (matches(arg, "--format")) {
    if (!need("--format")) return false;
    if (!parseFormat(v, o.format)) {
      error = "unknown format '" + std::string(v) + "' (text, plain, html, trace, odt or json)";
      return false;
    }
  } else if (matches(arg, "--answers")) {
    if (!need("--answers")) return false;
    if (!allDigits(v)) {
      error = "--answers takes digits only, one per SignalBreak";
      return false;
    }
    o.answers = std::string(v);
  } else if (matches(arg, "--filter")) {
    if (!need("--filter")) return false;
    o.filterPath = std::string(v);
  } else if (matches(arg, "--output") || matches(arg, "-o")) {
    // The name must be the spelling actually used, because value() cuts the argument at that
    // name's length.
    if (!need(arg.substr(0, 2) == "--" ? "--output" : "-o")) return false;
    o.outputDir = std::string(v);
    // "out/" and "out" name the same directory; keep "/" itself.
    while (o.outputDir.size() > 1 && o.outputDir.back() == '/') o.outputDir.pop_back();
    // convertAll takes an empty directory name to mean standard output, so "--output=" must fail
    // here rather than silently select that.
    if (o.outputDir.empty()) {
      error = "the output directory name is empty";
      return false;
    }
  } else if (matches(arg, "--jobs") || matches(arg, "-j")) {
    if (!need(arg.substr(0, 2) == "--" ? "--jobs" : "-j")) return false;
    if (!parseJobs(v, o.jobs)) {
      error = "-j takes a number of threads from 1 to " + std::to_string(kMaxJobs);
      return false;
    }
  } else if (matches(arg, "--max-odt-size")) {
    if (!need("--max-odt-size")) return false;
    if (!parseMegabytes(v, o.maxOdtBytes)) {
      error = "--max-odt-size takes a whole number of megabytes from 1 to " +
              std::to_string(kMaxMegabytes);
      return false;
    }
  } else {
    error = "unknown option '" + std::string(arg) + "'";
    return false;
  }
  return true;
}

}  // namespace

bool parseOptions(int argc, char **argv, Options &o, std::string &error) {
  ArgumentReader args(argc, argv);
  bool optionsEnded = false;
  bool answersGiven = false;
  for (; args.more(); args.advance()) {
    const std::string_view arg = args.current();
    // A lone "-" and an empty argument count as files. After "--" everything does, even "-x" or a
    // second "--".
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      o.files.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else {
      // Remembered separately because an empty `answers` cannot tell "--answers=" from no option
      // at all.
      if (matches(arg, "--answers")) answersGiven = true;
      if (!parseOne(args, o, error)) return false;
    }
  }
  // Help and version need no input file, but a bad option anywhere on the line has already failed
  // above.
  if (o.help || o.version) return true;
  if (answersGiven && o.format != Format::Trace) {
    error = "--answers applies only to --format=trace";
    return false;
  }
  if (o.files.empty()) {
    error = "no input file (use - for standard input)";
    return false;
  }
  return true;
}

const char *usageLine() {
  return "usage: m11view [--format=text|plain|html|trace|odt|json] [--answers=DIGITS]\n"
         "               [--show-codes] [--max-odt-size=MB] [--filter=PATH] [-o DIR] [-j N]\n"
         "               FILE...";
}

const char *helpText() {
  return "Shows Mass 11 documents as a text page, plain text, HTML or a call trace, and\n"
         "converts them to OpenDocument text (ODT) or JSON Lines.\n"
         "\n"
         "Options:\n"
         "  --format=FORMAT  text   the laid-out page, 10 characters per inch (default)\n"
         "                   plain  the text only, one line per paragraph, UTF-8\n"
         "                   html   one standalone HTML page\n"
         "                   trace  every call between m11view and the filter\n"
         "                   odt    an OpenDocument text to open and edit in an office\n"
         "                          suite (never written to a terminal)\n"
         "                   json   JSON Lines: the document, each paragraph, a summary\n"
         "  --answers=DIGITS trace: answers to successive SignalBreak calls, one digit\n"
         "                   each, 0 after the last (default: all 0)\n"
         "  --show-codes     text, html: show embedded commands and unknown codes\n"
         "  --max-odt-size=MB odt: the largest document converted (default 64); a batch\n"
         "                   holds at most this much in memory at once\n"
         "  --filter=PATH    the filter library to load (also $M11VIEW_FILTER);\n"
         "                   default: ../lib/libvs_m11.so beside m11view\n"
         "  -o, --output=DIR write DIR/NAME.txt (.html, .trace, .odt, .jsonl) for each\n"
         "                   FILE instead of standard output; never overwrites an input\n"
         "  -j, --jobs=N     convert N files at a time with -o (default: all cores)\n"
         "  --help, --version\n"
         "\n"
         "FILE - reads standard input (named \"stdin\" in DIR).\n"
         "Exit status: 0 all converted, 1 a file or the filter failed, 2 bad usage.\n";
}

// Text and plain share "txt", the default case, so converting one input both ways into the same
// directory gives the same output name.
const char *outputExtension(Format format) {
  switch (format) {
    case Format::Html: return "html";
    case Format::Trace: return "trace";
    case Format::Odt: return "odt";
    case Format::Json: return "jsonl";
    default: return "txt";
  }
}

}  // namespace m11view
