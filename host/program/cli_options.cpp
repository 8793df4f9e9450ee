/*
 * Reads the command line into a CommandLine and holds the usage and help texts. parseOptions walks
 * the arguments once, keeping file names itself and handing options to parseOne, which finds the
 * option with matches, fetches its value through the ArgumentReader and checks it with a small
 * parser. Rules that involve two options wait until the whole line has been read, so the order of
 * options does not matter to them. A refusal returns false with the message in error, and the
 * CommandLine then keeps whatever was set before it.
 */
#include "cli_options.h"

#include <charconv>
#include <string_view>

#include "option_rules.h"

namespace m11view {
namespace {

// Both limits are also quoted in the messages of parseOne, so a change here reaches the refusal as
// well.
constexpr unsigned kMaxJobs = 1024;
// The filter addresses 4 GiB; no document can be larger.
constexpr uint64_t kMaxMegabytes = 4096;

bool parseFormat(std::string_view value, m11_output &output) {
  // A string_view need not end in a NUL, which a C function reading a string relies on, so the
  // value is copied first.
  return m11_output_named(std::string(value).c_str(), &output) == M11_OK;
}

bool parseJobs(std::string_view value, unsigned &jobs) {
  unsigned n = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
  // from_chars stops at the first character that does not fit, so the end pointer must be checked
  // too: "4x" parses as 4 but is refused. An empty value, "-1" and a number too large for unsigned
  // come back as errors in r.ec. jobs is changed only on success, so a refused value leaves the
  // earlier one.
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
  // The limit keeps the product far from overflow: 4096 gives 4294967296, which already needs more
  // than 32 bits, and 64 gives 67108864.
  bytes = n * 1024 * 1024;
  return true;
}

bool parsePageLength(std::string_view value, int &lines) {
  // Signed, so "-5" parses as a number and is left to isPageLength, which alone decides the range.
  int n = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
  if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !isPageLength(n)) {
    return false;
  }
  lines = n;
  return true;
}

// The names are compared exactly, so "A4" is refused; paper is left alone then.
bool parsePaper(std::string_view value, m11_paper &paper) {
  if (value == "letter") {
    paper = M11_PAPER_LETTER;
  } else if (value == "a4") {
    paper = M11_PAPER_A4;
  } else {
    return false;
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
    // An argument longer than the name carries its value: "--format=html" leaves "=html" and then
    // "html", "-j4" leaves "4". "--format=" yields an empty value and still returns true, so
    // callers that cannot use an empty one must test for it.
    if (arg.size() > name.size()) {
      out = arg.substr(name.size());
      if (name.substr(0, 2) == "--") out.remove_prefix(1);  // the '='
      return true;
    }
    // The next argument is taken whatever it looks like, so "-o -r" names the directory "-r". The
    // index stops on the value, and the advance in the loop of parseOptions then steps past it.
    if (index_ + 1 >= argc_) return false;
    ++index_;
    out = argv_[index_];
    return true;
  }

 private:
  int argc_;
  char **argv_;
  // Starts at 1 because argv[0] is the program's name.
  int index_ = 1;
};

bool matches(std::string_view arg, std::string_view name) {
  if (arg == name) return true;
  if (name.substr(0, 2) == "--") {
    // The '=' is required so that a longer word with the same beginning is not taken for the
    // option: "--formats" does not match "--format". The size test comes first and keeps
    // arg[name.size()] in range.
    return arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=';
  }
  return arg.size() > name.size() && arg.substr(0, name.size()) == name;  // -oDIR, -j4
}

// Handles the option at the reader's position and, where its value is a separate argument, leaves
// the reader on that value. Options without a value are compared whole, so "--strict=1" and a
// bundle such as "-qr" end up as unknown options. An option given twice overwrites its earlier
// value, except for --include and --exclude, which collect.
bool parseOne(ArgumentReader &args, CommandLine &o, std::string &error) {
  const std::string_view arg = args.current();
  std::string_view v;
  // Fetches the value into v, or sets the message when the command line ends first. The name must
  // be the spelling that was used, since value() cuts the argument at its length.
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
  } else if (arg == "--strict") {
    o.strict = true;
  } else if (arg == "-r" || arg == "--recursive") {
    o.recursive = true;
  } else if (arg == "-q" || arg == "--quiet") {
    o.quiet = true;
  } else if (matches(arg, "--include") || matches(arg, "--exclude")) {
    // Settled once here, because the name is needed for the value, the message and the choice of
    // list.
    const std::string_view name = matches(arg, "--include") ? "--include" : "--exclude";
    if (!need(name)) return false;
    if (v.empty()) {
      error = std::string(name) + " takes a pattern of file names, such as '*.doc'";
      return false;
    }
    (name == "--include" ? o.includes : o.excludes).emplace_back(v);
  } else if (matches(arg, "--report")) {
    if (!need("--report")) return false;
    if (v.empty() || v == "-") {
      error = "--report takes the name of a file to write (standard output carries the "
              "documents)";
      return false;
    }
    o.reportPath = std::string(v);
  } else if (matches(arg, "--format")) {
    if (!need("--format")) return false;
    if (!parseFormat(v, o.output)) {
      error = "unknown format '" + std::string(v) +
              "' (text, plain, html, trace, odt, fodt or json)";
      return false;
    }
  } else if (matches(arg, "--answers")) {
    if (!need("--answers")) return false;
    // Only the form of the answers is checked here. Whether the format takes them is left to
    // parseOptions, as --format may still follow.
    if (!isAnswers(v)) {
      error = answersRefusal();
      return false;
    }
    o.answers = std::string(v);
  } else if (matches(arg, "--filter")) {
    if (!need("--filter")) return false;
    o.filterPath = std::string(v);
  } else if (matches(arg, "--output") || matches(arg, "-o")) {
    // The two spellings differ in length, so value() has to be told which one it is cutting:
    // "--output=out" and "-oout" both give "out".
    if (!need(arg.substr(0, 2) == "--" ? "--output" : "-o")) return false;
    o.outputDir = std::string(v);
    // "out/" and "out" name the same directory; keep "/" itself.
    while (o.outputDir.size() > 1 && o.outputDir.back() == '/') o.outputDir.pop_back();
    // Only an empty value gets here empty, as the loop above stops at one character: "out//"
    // becomes "out" and "//" becomes "/".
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
  } else if (matches(arg, "--paper")) {
    if (!need("--paper")) return false;
    if (!parsePaper(v, o.paper)) {
      error = "unknown paper '" + std::string(v) + "' (letter or a4)";
      return false;
    }
  } else if (matches(arg, "--page-length")) {
    if (!need("--page-length")) return false;
    if (!parsePageLength(v, o.pageLength)) {
      error = pageLengthRefusal();
      return false;
    }
  } else if (matches(arg, "--date")) {
    if (!need("--date")) return false;
    // resolveDate is given error itself, so no message is made up here.
    if (!resolveDate(v, o.date, error)) return false;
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

// Asks the m11 interface about the chosen format, so that a rule such as the one on --answers can
// use takes_answers instead of a list of formats kept here.
m11_output_info outputInfoOf(const CommandLine &commandLine) {
  m11_output_info info;
  m11_output_info_init(&info);
  m11_describe_output(commandLine.output, &info);
  return info;
}

bool parseOptions(int argc, char **argv, CommandLine &o, std::string &error) {
  ArgumentReader args(argc, argv);
  bool optionsEnded = false;
  bool answersGiven = false;
  for (; args.more(); args.advance()) {
    const std::string_view arg = args.current();
    // A lone "-" is an input, not an option, and so is everything after "--": "-- -r" names a file
    // called "-r". The test for an empty argument must come before arg[0], which an empty view
    // does not have. File names and options may be mixed freely.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      o.files.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else {
      // Noted apart from o.answers, so that the check below depends on the option having been
      // given and not on its value.
      if (matches(arg, "--answers")) answersGiven = true;
      if (!parseOne(args, o, error)) return false;
    }
  }
  // Help and version need no input file, so the checks below are skipped. The loop has read the
  // whole line by now, which means that a bad option beside --help is still refused.
  if (o.help || o.version) return true;
  // Only the trace answers the filter's breaks.
  if (answersGiven && outputInfoOf(o).takes_answers == 0) {
    error = "--answers applies only to --format=trace";
    return false;
  }
  // Checked after the loop because -r may follow the patterns. With both kinds given, the message
  // names --include.
  if ((!o.includes.empty() || !o.excludes.empty()) && !o.recursive) {
    error = std::string(o.includes.empty() ? "--exclude" : "--include") +
            " chooses the files of directories walked with -r; add -r";
    return false;
  }
  if (o.files.empty()) {
    error = "no input file (use - for standard input)";
    return false;
  }
  return true;
}

// Ends without a newline, unlike helpText, so whoever prints it has to end the line.
const char *usageLine() {
  return "usage: m11view [--format=text|plain|html|trace|odt|fodt|json] [--answers=DIGITS]\n"
         "               [--show-codes] [--strict] [--paper=letter|a4] [--page-length=N]\n"
         "               [--date=DATE] [--max-odt-size=MB] [--filter=PATH] [-o DIR] [-j N]\n"
         "               [-r [--include=GLOB]... [--exclude=GLOB]...] [--report=FILE]\n"
         "               [--quiet] FILE...";
}

// The options, limits and defaults are written out by hand here, and the options again in
// usageLine, so a change to parseOne or to a default has to be carried into these texts. The
// adjacent literals form one string that lives as long as the program, and the caller must not
// free it.
const char *helpText() {
  return "Shows Mass 11 documents as a text page, plain text, HTML or a call trace, and\n"
         "converts them to OpenDocument text (ODT, or flat FODT) or JSON Lines.\n"
         "\n"
         "Options:\n"
         "  --format=FORMAT  text   the laid-out page, 10 characters per inch (default)\n"
         "                   plain  the text only, one line per paragraph, UTF-8\n"
         "                   html   one standalone HTML page of the printed pages\n"
         "                   trace  every call between m11view and the filter\n"
         "                   odt    an OpenDocument text to open and edit in an office\n"
         "                          suite (never written to a terminal)\n"
         "                   fodt   the same OpenDocument text as one flat XML file\n"
         "                   json   JSON Lines: the document, each paragraph, a summary\n"
         "  --answers=DIGITS trace: answers to successive SignalBreak calls, one digit\n"
         "                   each, 0 after the last (default: all 0)\n"
         "  --show-codes     text, html: show embedded commands and unknown codes\n"
         "  --strict         a file that does not look like a Mass 11 document is an\n"
         "                   error (nothing written) rather than a warning\n"
         "  --paper=PAPER    letter (default; 85 columns, 66 lines) or a4 (82, 70)\n"
         "  --page-length=N  text, html: lines per page (default: the paper's); 0 for\n"
         "                   one continuous page with subdocuments where they stand\n"
         "  --date=DATE      text, html: print date fields as DATE (YYYY-MM-DD, or today,\n"
         "                   which honours SOURCE_DATE_EPOCH); default: a marked [date]\n"
         "  --max-odt-size=MB odt, fodt: the largest document converted (default 64);\n"
         "                   a batch holds at most this much in memory at once\n"
         "  --filter=PATH    the filter library to load (also $M11VIEW_FILTER);\n"
         "                   default: ../lib/libvs_m11.so beside m11view\n"
         "  -o, --output=DIR write DIR/NAME.txt (text), NAME.plain.txt, .html, .trace,\n"
         "                   .jsonl, .odt or .fodt for each FILE instead of standard\n"
         "                   output; never overwrites an input\n"
         "  -j, --jobs=N     convert N files at a time with -o (default: all cores)\n"
         "  -r, --recursive  convert the files of directories given as FILE, and of\n"
         "                   their subdirectories (symbolic links to directories are\n"
         "                   not followed); with -o the tree is mirrored as\n"
         "                   DIR/BASENAME/... (DIR/BASENAME-2/... for a second tree\n"
         "                   of that name)\n"
         "  --include=GLOB   -r: also convert the files whose name matches GLOB, besides\n"
         "                   those ending in .m11 (any case); may be given again\n"
         "  --exclude=GLOB   -r: leave out the files whose name matches GLOB, even those\n"
         "                   ending in .m11 or matching --include; may be given again\n"
         "  --report=FILE    write one JSON line per input to FILE: its size, SHA-256,\n"
         "                   format verdict, output, status, warnings and error; with\n"
         "                   -r also a line for each file passed over, and why\n"
         "  -q, --quiet      no progress line and no summary on a terminal\n"
         "  --help, --version\n"
         "\n"
         "FILE - reads standard input (named \"stdin\" in DIR). Of several documents on\n"
         "standard output, each comes after a line ==> NAME <== (in JSON the document\n"
         "record names its file); HTML, ODT and FODT need -o DIR for several.\n"
         "Exit status: 0 all converted, 1 a file or the filter failed, 2 bad usage.\n";
}

}  // namespace m11view
