// m11view's command line: errors and exit statuses, batch conversion into a
// directory, standard input and the choice of filter library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "m11view_runner.h"

namespace {

namespace fs = std::filesystem;
using m11doc::Document;
using m11host::kEnd;
using m11host::letter;
using m11host::readFile;
using m11host::runM11view;
using m11host::ScratchDir;


// Exact, case-sensitive search. An empty needle is found in every haystack, so a check made with
// one could not fail.
bool contains(const std::string &haystack, const std::string &needle) {
  return haystack.find(needle) != std::string::npos;
}

// ---- errors and exit statuses ---------------------------------------------

TEST(Errors, BadInputsAreReportedAndTheOthersStillConverted) {
  ScratchDir dir;
  const std::string good = dir.file("good.m11", letter("good"));
  const std::string missing = dir / "missing.m11";
  fs::create_directory(dir / "folder");
  // The good file comes last, so its text on standard output shows that three failures in a row
  // did not end the run, and status 1 shows that a later success does not clear them. The "==>"
  // heading is expected although only one of the four inputs converts; runs given a single input
  // have none.
  const auto r = runM11view({"--format=plain", missing, dir / "folder", "", good});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "==> " + good + " <==\ngood one\ngood two\n");
  // The whole of standard error is compared, so the messages must come in argument order with
  // nothing between them. The empty argument is reported like any other name, which leaves nothing
  // between the two colons.
  EXPECT_EQ(r.err, "m11view: " + missing + ": No such file or directory\n" + "m11view: " +
                       (dir / "folder") + ": is a directory (use -r to convert the documents in it)\n" +
                       "m11view: : No such file or directory\n");
}

TEST(Errors, UnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file, so none is unreadable";
  ScratchDir dir;
  const std::string locked = dir.file("locked.m11", letter("x"));
  // Done after the file is written: mode 0 takes the read permission from the owner too, so
  // opening it then fails with EACCES.
  chmod(locked.c_str(), 0);
  const auto r = runM11view({locked});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "m11view: " + locked + ": Permission denied\n");
}

TEST(Errors, BadCommandLinesGiveTheUsageLineAndStatus2) {
  ScratchDir dir;
  const std::string doc = dir.file("d.m11", letter("x"));
  // Each row has one fault. "--format" and "-o" stand last so that no argument is left to be their
  // value. "1x" is paired with the trace format, so only the malformed number can be refused,
  // while "--answers=1" is well formed and fails for want of that format.
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate", doc},        {"--format=pdf", doc},      {"--format"},
      {"-j", "0", doc},             {"-j", "many", doc},        {"-o"},
      {"--answers=1x", "--format=trace", doc},
      {"--answers=1", doc},  // answers apply to the trace only
      {},                           // no file
  };
  for (const auto &args : bad) {
    const auto r = runM11view(args);
    std::string joined;
    for (const auto &a : args) joined += a + " ";
    EXPECT_EQ(r.status, 2) << joined;
    // rfind with position 0 can match only at the very start, so this is a prefix test. The
    // newline before "usage:" requires the usage to begin a line of its own, after the line that
    // names the fault.
    EXPECT_TRUE(r.err.rfind("m11view: ", 0) == 0 && contains(r.err, "\nusage: m11view ")) << r.err;
    EXPECT_EQ(r.out, "") << joined;
  }
}

TEST(Errors, AFailedWriteIsAFailure) {
  ScratchDir dir;
  // The fourth argument names the file that takes standard output. /dev/full opens normally and
  // fails writes with ENOSPC, so the error shows only if the program checks its writes, including
  // the last flush of a short output.
  const auto r = runM11view({dir.file("d.m11", letter("x"))}, {}, {}, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "m11view: standard output: No space left on device\n");
}

TEST(Errors, HelpAndVersion) {
  const auto help = runM11view({"--help"});
  EXPECT_EQ(help.status, 0);
  // Help that was asked for goes to standard output with status 0, whereas the usage line after a
  // bad command goes to standard error with status 2.
  EXPECT_EQ(help.out.rfind("usage: m11view ", 0), 0u);
  EXPECT_TRUE(contains(help.out, "--format=FORMAT"));
  const auto version = runM11view({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("m11view ", 0), 0u);
}

// ---- standard input ---------------------------------------------------------

TEST(Input, StandardInputReadsLikeAFile) {
  ScratchDir dir;
  const std::string bytes = letter("piped");
  const std::string path = dir.file("p.m11", bytes);
  for (const char *format : {"--format=trace", "--format=text", "--format=html"}) {
    const auto fromFile = runM11view({format, path});
    const auto fromStdin = runM11view({format, "-"}, bytes);
    EXPECT_EQ(fromStdin.status, 0);
    if (std::string(format) == "--format=html") {
      // Only the title, the document's name, differs.
      std::string expected = fromFile.out;
      // The 5 is the length of "p.m11", and only the first occurrence is replaced. If the name
      // were absent, find would return npos and replace would throw, so the test would fail and
      // not compare unchanged text.
      expected.replace(expected.find("p.m11"), 5, "stdin");
      EXPECT_EQ(fromStdin.out, expected);
    } else {
      EXPECT_EQ(fromStdin.out, fromFile.out) << format;
    }
  }
}

// A document larger than the pieces a pipe is read in, and than the
// format check reads ahead.
std::string largeDocument(const ScratchDir &dir) {
  Document big("10");
  // The fixed words give 24 characters a paragraph and the numbers 0 to 4999 have 18,890 digits,
  // so the text alone is 5000 * 24 + 18,890 = 138,890 bytes. The paragraph ends and the record
  // framing have to bring the file past the 150,000 bytes that the pipe test asserts.
  for (int i = 0; i < 5000; ++i) big.text("paragraph " + std::to_string(i) + " of a long one" + kEnd);
  return dir.file("big.m11", big.str());
}

// Through a real pipe, which cannot be read in place: the output is the
// same as for the file by name, also for documents larger than the pieces
// a pipe is read in.
std::string throughPipe(const std::string &format, const std::string &path) {
  // The path goes between single quotes, so it must contain none itself. The format is left
  // unquoted and has to be a single plain shell word.
  const std::string command = "cat '" + path + "' | '" M11VIEW_BINARY "' " + format + " -";
  FILE *p = popen(command.c_str(), "r");
  std::string out;
  char buffer[65536];
  // Reads to the end of the output before pclose, since a child blocked on a full pipe would never
  // exit. Appending by count keeps any zero bytes.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  // The status of a pipeline is that of its last command, here m11view; a failure of cat would
  // show only as different output.
  EXPECT_EQ(pclose(p), 0) << command;
  return out;
}

TEST(Input, APipeReadsLikeTheFileByName) {
  ScratchDir dir;
  std::vector<std::string> paths;
  for (const auto &entry : fs::directory_iterator(VS_M11_SAMPLES_DIR)) {
    if (entry.path().extension() == ".m11") paths.push_back(entry.path().string());
  }
  // Added after the loop because directory order is unspecified; the size check below relies on
  // the large document being last in the list.
  paths.push_back(largeDocument(dir));
  ASSERT_GT(fs::file_size(paths.back()), 150000u);
  for (const std::string &path : paths) {
    for (const char *format : {"--format=trace", "--format=text", "--format=plain", "--format=json"}) {
      std::string byName = runM11view({format, path}).out;
      if (std::string(format) == "--format=json") {
        const std::string name = fs::path(path).filename().string();
        // The search includes the quotes, so the name cannot match inside a longer string, and the
        // + 2 replaces them as well: for report.m11, 10 + 2 = 12 characters give way to "stdin"
        // with its quotes.
        byName.replace(byName.find("\"" + name + "\""), name.size() + 2, "\"stdin\"");
      }
      EXPECT_EQ(throughPipe(format, path), byName) << path << " " << format;
    }
  }
}

// A shell command's exit status, standard output and standard error.
m11host::RunResult runShell(const std::string &command) {
  // popen hands back one stream only, so standard error goes to a file in a scratch directory of
  // its own. The redirection is added at the end of the command, so in a bare pipeline it covers
  // the last program only: messages from cat are not in the result.
  ScratchDir io;
  FILE *p = popen((command + " 2>'" + (io / "err") + "'").c_str(), "r");
  m11host::RunResult r;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  // pclose waits for the shell to finish, so it must come before the error file is read. A shell
  // ended by a signal gives -1, which matches no expected exit status.
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = readFile(io / "err");
  return r;
}

// Where the temporary folder takes no file, or no more of it, a pipe is
// kept in memory: decoded as a file by name, up to the most memory holds;
// past that, or where memory takes no more either, the message names the
// folder and says what to do.
TEST(Input, APipeWithNoRoomInTheTemporaryFolderIsHeldInMemory) {
  ScratchDir dir;
  const std::string big = largeDocument(dir);
  const std::string byName = runM11view({"--format=plain", big}).out;
  // The assignment stands after the pipe sign, so TMPDIR changes for m11view alone.
  const auto missing = runShell("cat '" + big + "' | TMPDIR=/nonexistent '" M11VIEW_BINARY "' --format=plain -");
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.err, "");
  EXPECT_EQ(missing.out, byName);

  const auto tooLong =
      runShell("head -c 70000000 /dev/zero | TMPDIR=/nonexistent '" M11VIEW_BINARY "' --format=plain -");
  // 70,000,000 bytes are past the limit whichever way 64 MB is counted, as 64,000,000 or as 64 *
  // 1,048,576 = 67,108,864.
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_TRUE(contains(tooLong.err, "m11view: -: read only in part: no temporary file can be made in "
                                    "/nonexistent (No such file or directory), and no more than 64 MB "
                                    "is held in memory: set TMPDIR to a folder with room\n"))
      << tooLong.err;

  // A limit on the size of files holds for the spool in memory too.
  const auto limited = runShell("trap '' XFSZ; ulimit -f 64; cat '" + big + "' | TMPDIR='" +
                                dir.path().string() + "' '" M11VIEW_BINARY "' --format=plain -");
  // The shell's ulimit unit is 512 or 1024 bytes, so 64 blocks are 32 or 64 KiB, in both cases
  // less than the document. Ignoring XFSZ is inherited by m11view and makes the write past the
  // limit fail with "File too large"; otherwise the signal would kill the process before it could
  // report anything.
  EXPECT_EQ(limited.status, 1);
  EXPECT_TRUE(contains(limited.err, "m11view: -: read only in part: no room in the temporary folder " +
                                        dir.path().string() +
                                        " (File too large): set TMPDIR to a folder with room\n"))
      << limited.err;
  // "Illegal seek" is the system's text for ESPIPE, the error of seeking in a pipe. It must not
  // take the place of the real cause in any of the three messages.
  EXPECT_FALSE(contains(missing.err + tooLong.err + limited.err, "Illegal seek"));
}

// A full temporary folder: a small file system of its own, mounted in a
// mount namespace of the test's own where that is allowed.
TEST(Input, APipeWithAFullTemporaryFolderReadsLikeTheFileByName) {
  ScratchDir dir;
  const std::string big = largeDocument(dir);
  fs::create_directory(dir / "full");
  const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + (dir / "full") + "'";
  // A trial run of the mount alone. Its namespace ends with the shell, so nothing has to be
  // unmounted, and the real run below has to mount again.
  if (system(("unshare -m sh -c \"" + mount + "\" 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no small file system can be mounted here (unshare -m and mount need privileges)";
  }
  // Here the pipeline is inside the quoted sh -c command, so the redirection that runShell adds
  // covers mount, cat and m11view together. An empty error text therefore speaks for all three.
  // The 64 KiB file system is smaller than the document, which lies outside it and stays readable.
  const auto r = runShell("unshare -m sh -c \"" + mount + " && cat '" + big + "' | TMPDIR='" + (dir / "full") +
                          "' '" M11VIEW_BINARY "' --format=plain -\"");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, runM11view({"--format=plain", big}).out);
}

// Files that are not documents are said to be so, and still converted;
// with --strict they fail and nothing is written. Documents, damaged ones
// included, draw no word.
TEST(Input, AFileThatIsNoDocumentIsSaidToBeOne) {
  ScratchDir dir;
  std::string noise;
  uint32_t x = 12345;
  // A linear congruential generator: unsigned arithmetic wraps modulo 2^32, and the cast keeps
  // bits 16 to 23 of each new state. The fixed seed gives the same bytes on every run.
  for (int i = 0; i < 20000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 16));
  std::string text;
  while (text.size() < 3000) text += "Plain text, as in a README, line after line.\n";
  for (const auto &[name, bytes] : {std::pair{"noise.bin", noise}, std::pair{"notes.txt", text}}) {
    const std::string path = dir.file(name, bytes);
    const auto r = runM11view({"--format=plain", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.err, "m11view: " + path + ": does not look like a Mass 11 document (")) << r.err;
    const auto strict = runM11view({"--format=plain", "--strict", path});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, "");
    const auto batch = runM11view({"--strict", "-o", dir / "out", path});
    EXPECT_EQ(batch.status, 1);
    // is_empty throws for a path that does not exist, so the directory must have been made even
    // though its only input failed. Both passes of the loop share it.
    EXPECT_TRUE(fs::is_empty(dir / "out")) << "nothing is left in the directory";
  }
  Document damaged("\xff\xff");
  damaged.text("text" + kEnd).record(0, std::string(1100, 'z')).text("more" + kEnd);
  for (const std::string &path : {std::string(VS_M11_SAMPLES_DIR "/report.m11"),
                                  dir.file("damaged.m11", damaged.str())}) {
    const auto r = runM11view({"--strict", "--format=plain", path});
    EXPECT_EQ(r.status, 0) << path;
    EXPECT_EQ(r.err, "") << path;
  }
}

// ---- batch conversion ------------------------------------------------------

TEST(Batch, WritesOneOutputPerInputNamedAfterItsBaseName) {
  ScratchDir dir;
  fs::create_directory(dir / "in");
  const std::string a = dir.file("in/a.m11", letter("alpha"));
  // Only the last extension is dropped, so b.doc.m11 becomes b.doc plus the new extension, while
  // noext, having none, keeps its whole name.
  const std::string b = dir.file("in/b.doc.m11", letter("beta"));
  const std::string c = dir.file("in/noext", letter("gamma"));
  const std::map<std::string, std::string> extensions = {
      {"text", ".txt"}, {"plain", ".plain.txt"}, {"html", ".html"},
      {"trace", ".trace"}, {"json", ".jsonl"}, {"odt", ".odt"},
      {"fodt", ".fodt"}};
  for (const auto &[format, ext] : extensions) {
    const std::string out = dir / (std::string("out-") + format);
    // Both this run and the one it is compared with get the same SOURCE_DATE_EPOCH, so that a time
    // stamp in the output cannot make them differ.
    const auto r = runM11view({std::string("--format=") + format, "-o", out, a, b, c},
                              {}, {{"SOURCE_DATE_EPOCH", "1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto &[input, name] :
         std::vector<std::pair<std::string, std::string>>{{a, "a"}, {b, "b.doc"}, {c, "noext"}}) {
      // ODT is never written to a terminal, and a test's standard output
      // is a file: both give the same package.
      EXPECT_EQ(readFile(fs::path(out) / (name + ext)),
                runM11view({std::string("--format=") + format, input}, {}, {{"SOURCE_DATE_EPOCH", "1"}}).out)
          << format << " " << name;
    }
    // Exactly one file per input: a temporary file left behind would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3) << format;
  }
}

TEST(Batch, ParallelConversionGivesTheSameFiles) {
  ScratchDir dir;
  // The job count is given as a separate argument here and attached as "-j1" below, so both
  // spellings are exercised.
  std::vector<std::string> args = {"-j", "4", "-o", dir / "par"};
  std::vector<std::string> serial = {"-j1", "-o", dir / "ser"};
  for (int i = 0; i < 12; ++i) {
    const std::string f = dir.file("doc" + std::to_string(i) + ".m11", letter("n" + std::to_string(i)));
    args.push_back(f);
    serial.push_back(f);
  }
  ASSERT_EQ(runM11view(args).status, 0);
  ASSERT_EQ(runM11view(serial).status, 0);
  for (int i = 0; i < 12; ++i) {
    const std::string name = "doc" + std::to_string(i) + ".txt";
    EXPECT_EQ(readFile(dir / ("par/" + name)), readFile(dir / ("ser/" + name)));
    // Equal files could still both hold the wrong document, so the text is checked too. The " one"
    // after the number keeps n1 from matching in the file of n11.
    EXPECT_TRUE(contains(readFile(dir / ("par/" + name)), "n" + std::to_string(i) + " one"));
  }
}

TEST(Batch, NeverOverwritesAnInput) {
  ScratchDir dir;
  // An input whose output name is its own name, and a symbolic link at an
  // output name that points to another input.
  const std::string self = dir.file("self.txt", letter("self"));
  const std::string other = dir.file("other.m11", letter("other"));
  const std::string victim = dir.file("victim.m11", letter("victim"));
  // other.m11 would be written to other.txt, a name that is not among the inputs, so comparing
  // names would miss the clash; the link has to be followed. Writing through it would destroy
  // victim.m11, which is also the last input to be read.
  fs::create_symlink(victim, dir / "other.txt");
  const auto r = runM11view({"-o", dir.path().string(), self, other, victim});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "m11view: " + self + ": not converted: " + dir.path().string() +
                                  "/self.txt is one of the inputs\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err, "m11view: " + other + ": not converted: ")) << r.err;
  EXPECT_EQ(readFile(self), letter("self"));
  EXPECT_EQ(readFile(victim), letter("victim"));
  // The refusals concern only the inputs they name: victim.m11 is still converted in the same run.
  EXPECT_TRUE(contains(readFile(dir / "victim.txt"), "victim one"));
}

TEST(Batch, NeverOverwritesStandardInputRedirectedFromTheOutputName) {
  ScratchDir dir;
  const std::string piped = dir.file("stdin.txt", letter("piped"));
  // The fifth argument is the file that standard input is redirected from. The command line says
  // only "-", whose output name is stdin.txt, so the clash can be seen only from the open file
  // itself.
  const auto r = runM11view({"-o", dir.path().string(), "-"}, {}, {}, {}, piped);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "m11view: -: not converted: " + dir.path().string() +
                                  "/stdin.txt is one of the inputs\n"))
      << r.err;
  EXPECT_EQ(readFile(piped), letter("piped"));
}

TEST(Batch, TwoInputsWithOneBaseNameDoNotOverwriteEachOther) {
  ScratchDir dir;
  fs::create_directories(dir / "x");
  fs::create_directories(dir / "y");
  const std::string first = dir.file("x/same.m11", letter("first"));
  const std::string second = dir.file("y/same.m11", letter("second"));
  const auto r = runM11view({"-o", dir / "out", first, second});
  EXPECT_EQ(r.status, 1);
  // The first input keeps the name and the second is refused, with a message that names both the
  // output and the input that owns it.
  EXPECT_EQ(r.err, "m11view: " + second + ": not converted: " + (dir / "out") +
                       "/same.txt is the output of " + first + "\n");
  EXPECT_TRUE(contains(readFile(dir / "out/same.txt"), "first one"));
}

TEST(Batch, OutputsStayInsideTheDirectory) {
  ScratchDir dir;
  // "er" has to exist, because the system resolves "deep/er/../d.m11" by passing through it.
  fs::create_directories(dir / "deep/er");
  const std::string doc = dir.file("deep/d.m11", letter("deep"));
  const auto r = runM11view({"-o", dir / "out", dir / "deep/er/../d.m11", "-", ".."}, letter("in"));
  EXPECT_EQ(r.status, 1);  // ".." is a directory
  EXPECT_TRUE(contains(r.err, "m11view: ..: is a directory (use -r to convert the documents in it)\n")) << r.err;
  EXPECT_TRUE(contains(readFile(dir / "out/d.txt"), "deep one"));
  EXPECT_TRUE(contains(readFile(dir / "out/stdin.txt"), "in one"));
  // Two files for three arguments: d.txt takes only the last part of its path, "-" gives
  // stdin.txt, and ".." gives nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2);
  (void)doc;
}

TEST(Batch, ABadInputDoesNotStopTheOthers) {
  ScratchDir dir;
  const std::string good = dir.file("good.m11", letter("good"));
  const auto r = runM11view({"-o", dir / "out", dir / "missing.m11", good});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "m11view: " + (dir / "missing.m11") + ": No such file or directory\n");
  EXPECT_TRUE(contains(readFile(dir / "out/good.txt"), "good one"));
}

// ---- the filter library ----------------------------------------------------

TEST(Library, RefusesALibraryThatIsNotThisFilter) {
  ScratchDir dir;
  const std::string doc = dir.file("d.m11", letter("x"));
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string message;
  };
  // The library is chosen by "--filter=PATH", by "--filter PATH" and by the environment. Each
  // message is a fragment to look for, so the second may stop after the filter id.
  const std::vector<Case> cases = {
      {{"--filter=" FAKE_FILTER, doc}, {}, "is not the Mass 11 filter (filter id 999, expected 1031)"},
      {{doc}, {{"M11VIEW_FILTER", FAKE_FILTER}}, "is not the Mass 11 filter (filter id 999"},
      {{"--filter", NOT_A_FILTER, doc}, {}, "is not the Mass 11 filter: it has no entry point VwGetRtns"},
      {{"--filter=" FAKE_TABLE, doc}, {}, "is not the Mass 11 filter: entry table slot 0 is not VwStreamOpen"},
      {{"--filter=" + (dir / "none.so"), doc}, {}, "cannot load the filter library"},
  };
  for (const auto &c : cases) {
    const auto r = runM11view(c.args, {}, c.env);
    EXPECT_EQ(r.status, 1);
    // The library has to be refused before any output is written.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.rfind("m11view: ", 0) == 0 && contains(r.err, c.message)) << r.err;
  }
}

TEST(Library, FilterOptionOverridesTheEnvironment) {
  ScratchDir dir;
  const std::string doc = dir.file("d.m11", letter("x"));
  const auto viaDefault = runM11view({"--format=plain", doc}, {}, {{"M11VIEW_FILTER", ""}});
  EXPECT_EQ(viaDefault.status, 0) << viaDefault.err;
  EXPECT_EQ(viaDefault.out, "x one\nx two\n");
  // Two parent_path calls take off the program's name and then its folder, so ROOT/bin/m11view
  // leads to ROOT/lib/libvs_m11.so.
  const std::string real = fs::path(M11VIEW_BINARY).parent_path().parent_path() / "lib/libvs_m11.so";
  // The environment names the library that the test above shows being refused, so success here
  // proves that the option won.
  const auto r = runM11view({"--format=plain", "--filter=" + real, doc}, {}, {{"M11VIEW_FILTER", FAKE_FILTER}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "x one\nx two\n");
}

// A copy of m11view far from any library says every place it looked.
TEST(Library, AMissingLibraryNamesEveryPlaceSought) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "bin");
  fs::create_directories(dir.path() / "lib");
  const fs::path copy = dir.path() / "bin" / "m11view";
  // copy_file carries the permission bits over, so the copy can be run.
  fs::copy_file(M11VIEW_BINARY, copy);
  // The conversion library that m11view is built on, without the filter.
  fs::copy_file(fs::path(M11VIEW_BINARY).parent_path() / "../lib/libm11convert.so.1",
                dir.path() / "lib" / "libm11convert.so.1");
  // Both variables are removed because a value inherited from the test's own environment could
  // lead to a filter after all. "2>&1" puts the messages into the one stream that popen reads.
  const std::string command = "env -u M11VIEW_FILTER -u LD_LIBRARY_PATH '" + copy.string() + "' '" +
                              dir.file("d.m11", letter("x")) + "' 2>&1";
  FILE *p = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(pclose(p)), 1);
  // The path is expected as it is built from the program's folder, with "bin/.." left in it, so a
  // normalized path would not match.
  EXPECT_TRUE(contains(out, "looked for the filter in " + (dir.path() / "bin/../lib/libvs_m11.so").string()))
      << out;
  EXPECT_TRUE(contains(out, "libvs_m11.so.1 in the loader's search path")) << out;
  EXPECT_TRUE(contains(out, "--filter=PATH")) << out;
}

}  // namespace
