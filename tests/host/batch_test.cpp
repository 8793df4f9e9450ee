// m11view over folders and pipes: several documents on standard output,
// walking directories with -r, the report, interruptions, directories that
// cannot be written, names that are not UTF-8, and what a terminal shows.
#include <gtest/gtest.h>
#include <pty.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "m11view_runner.h"

namespace {

namespace fs = std::filesystem;
using m11doc::Document;
using m11host::kEnd;
using m11host::letter;
using m11host::readFile;
using m11host::runM11view;
using m11host::ScratchDir;


// Plain text long enough to be judged: it is no document, and says so.
std::string notADocument() {
  // Each pass adds 45 bytes, so the loop ends after 67 lines with 3015 bytes. The text depends on
  // nothing else, so the tests that use it as their junk input get the same bytes.
  std::string text;
  while (text.size() < 3000) text += "Plain text, as in a README, line after line.\n";
  return text;
}

bool contains(const std::string &haystack, const std::string &needle) {
  return haystack.find(needle) != std::string::npos;
}

std::string run(const std::string &command) {
  // popen hands over only the command's standard output; its standard error goes wherever the
  // test's own goes. The loop reads in blocks of 4096 bytes until fread returns 0, and the block
  // length is passed to append, so zero bytes in the output are kept.
  FILE *p = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  pclose(p);
  return out;
}

// The tool prints the digest as 64 hexadecimal digits, followed by the file name, which substr
// cuts off. The path stands between single quotes for the shell, so it must not contain one
// itself.
std::string sha256sum(const std::string &path) { return run("sha256sum '" + path + "'").substr(0, 64); }

// Every file below `dir`, relative to it, in order.
std::vector<std::string> filesBelow(const fs::path &dir) {
  std::vector<std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(dir)) {
    // Directories are left out, so an empty one does not show in the result. A test that wants a
    // directory to be empty checks that with fs::is_empty.
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), dir).string());
  }
  // The iterator promises no order. Sorting lets callers compare the whole list with a fixed one.
  std::sort(files.begin(), files.end());
  return files;
}

// The ==> NAME <== lines of an output, in order.
std::vector<std::string> nameLines(const std::string &out) {
  std::vector<std::string> names;
  for (size_t at = out.find("==> "); at != std::string::npos; at = out.find("==> ", at + 1)) {
    // The name starts 4 characters after the arrow and ends before the closing mark. For "==> a
    // <==" at 0 the mark is found at 5, so the length is 5 - 0 - 4 = 1 and the name is "a".
    names.push_back(out.substr(at + 4, out.find(" <==", at) - at - 4));
  }
  return names;
}

// Runs `argv` (a program looked up in PATH) with standard input from
// /dev/null and the signals that m11view catches at their defaults, so
// that a test run from a background shell still sees them work.
struct Process {
  // The raw status as waitpid stores it, to be taken apart with the W... macros; it is not the
  // exit code.
  int waitStatus = 0;
  std::string out;
  std::string err;
  // Gives -1 when the program did not exit by itself, for example when a signal ended it. That
  // cannot be mistaken for an exit code, which lies between 0 and 255. A value of 127 can come
  // from execute, when the program could not be started.
  int exitStatus() const { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
};

// A signal that is ignored stays ignored across execvp, so this has to run in the child after the
// fork and before execute. Calling it in the parent would change how the test program itself
// reacts.
void resetSignals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
}

void execute(const std::vector<std::string> &argv) {
  // execvp wants pointers to writable characters and a null pointer at the end. The copies own the
  // characters and must stay in place while args points into them. The list needs at least the
  // program name, since args[0] is what gets started.
  std::vector<std::string> copies(argv);
  std::vector<char *> args;
  for (auto &a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only if execvp failed. _exit ends the child without flushing the output buffers copied
  // from the test program or running its exit handlers; returning instead would let a second copy
  // of the tests carry on.
  _exit(127);
}

Process runProcess(const std::vector<std::string> &argv) {
  ScratchDir io;
  // The output goes to files and not through pipes, so the child can write any amount while the
  // parent merely waits; nobody has to drain a pipe to keep it from blocking.
  const std::string outPath = io / "out", errPath = io / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    // The three files are opened before the new program starts. When the command switches to
    // another user, it still writes through the descriptors it inherited, though that user could
    // not open files of mode 0600 itself.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    resetSignals();
    execute(argv);
  }
  Process p;
  // The files are read only after the child has ended, when its output is complete. They lie in
  // the scratch directory io, so their contents are copied into the result before io goes out of
  // scope.
  waitpid(pid, &p.waitStatus, 0);
  p.out = readFile(outPath);
  p.err = readFile(errPath);
  return p;
}

std::vector<std::string> m11view(std::initializer_list<std::string> args) {
  std::vector<std::string> argv = {M11VIEW_BINARY};
  argv.insert(argv.end(), args);
  return argv;
}

rapidjson::Document parseJson(const std::string &line) {
  rapidjson::Document d;
  d.Parse(line.c_str());
  // EXPECT is used because the ASSERT macros work only in functions that return void. A bad line
  // is therefore reported with its text, and the caller still receives the document.
  EXPECT_FALSE(d.HasParseError()) << line;
  return d;
}

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    // A final newline adds no empty line, but empty lines in between are kept: "a\n" gives one
    // line, "a\n\nb" gives three. Without a final newline, end is npos; substr then takes the rest
    // and the loop ends.
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// ---- several documents on standard output ----------------------------------

TEST(StandardOutput, ANameLineComesBeforeEachOfSeveralDocuments) {
  ScratchDir dir;
  const std::string a = dir.file("a.m11", letter("alpha"));
  const std::string b = dir.file("b.m11", letter("beta"));
  const std::string missing = dir / "missing.m11";
  for (const char *format : {"--format=text", "--format=plain", "--format=trace"}) {
    // Each document is first shown alone, and these outputs are the yardstick for the combined
    // run. The test thus checks only what is added between documents and does not depend on how a
    // format lays out a letter.
    const std::string aloneA = runM11view({format, a}).out;
    const std::string aloneB = runM11view({format, b}).out;
    EXPECT_FALSE(contains(aloneA, "==>")) << "a single document has no name line";
    // A file that shows nothing has no name line, and no blank line.
    const auto r = runM11view({format, a, missing, "-"}, letter("beta"));
    // One input that cannot be opened makes the status 1, but the documents before and after it
    // are still shown.
    EXPECT_EQ(r.status, 1);
    // The blank line belongs to the second name line, not to the end of the first document. The
    // second document comes from standard input here and from a file in aloneB, so the equality
    // also shows that these formats do not put the file's name into the text.
    EXPECT_EQ(r.out, "==> " + a + " <==\n" + aloneA + "\n==> standard input <==\n" + aloneB) << format;
    EXPECT_EQ(r.err, "m11view: " + missing + ": No such file or directory\n");
  }
  // JSON Lines follow one another; each document record names its file.
  const std::string jsonA = runM11view({"--format=json", a}).out;
  const std::string jsonB = runM11view({"--format=json", b}).out;
  const auto json = runM11view({"--format=json", a, b});
  EXPECT_EQ(json.status, 0);
  // Plain concatenation: no name lines and no blank lines, since either would break a reader that
  // takes one JSON value per line.
  EXPECT_EQ(json.out, jsonA + jsonB);
  EXPECT_EQ(std::string(parseJson(linesOf(jsonB)[0])["file"].GetString()), "b.m11");
}

TEST(StandardOutput, HtmlAndOdtTakeSeveralDocumentsOnlyIntoADirectory) {
  ScratchDir dir;
  const std::string a = dir.file("a.m11", letter("alpha"));
  const std::string b = dir.file("b.m11", letter("beta"));
  fs::create_directories(dir / "two/sub");
  dir.file("two/x.m11", letter("x"));
  dir.file("two/sub/y.m11", letter("y"));
  fs::create_directories(dir / "one");
  dir.file("one/only.m11", letter("only"));
  // The third case names a single argument, but the walk finds two documents in it. What counts is
  // the number of documents found, not the number of arguments.
  const std::vector<std::vector<std::string>> refused = {
      {"--format=html", a, b}, {"--format=odt", a, b}, {"--format=html", "-r", dir / "two"}};
  for (const auto &args : refused) {
    const auto r = runM11view(args);
    // Status 2 stands for wrong usage and comes with the usage text, unlike status 1, which the
    // other tests expect when an input or output fails.
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("m11view: ", 0), 0u) << r.err;
    EXPECT_TRUE(contains(r.err, "use -o DIR to convert several\nusage: m11view ")) << r.err;
  }
  // A walk that finds one document is one document.
  const auto one = runM11view({"--format=html", "-r", dir / "one"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(contains(one.out, "<title>only.m11</title>")) << one.out;
}

// ---- walking directories ---------------------------------------------------

TEST(Recursive, MirrorsEachDirectoryUnderItsBaseName) {
  ScratchDir dir;
  const std::string tree = dir / "archive";
  fs::create_directories(tree + "/a/deep/er");
  fs::create_directories(dir / "elsewhere");
  dir.file("archive/top.m11", letter("top"));
  const std::string b = dir.file("archive/a/b.m11", letter("bee"));
  dir.file("archive/a/deep/er/C.M11", letter("sea"));
  dir.file("archive/a/notes.txt", letter("not by its name"));
  const std::string junk = dir.file("archive/a/junk.m11", notADocument());
  dir.file("elsewhere/x.m11", letter("x"));
  fs::create_directory_symlink(dir / "elsewhere", tree + "/linked");   // not followed
  fs::create_symlink(dir / "elsewhere/x.m11", tree + "/file-link.m11");  // converted
  // DIR lies inside the tree: what is in it from an earlier run is no input.
  fs::create_directories(tree + "/out");
  dir.file("archive/out/earlier.m11", letter("earlier"));

  // The trailing slash on the tree must not change the name of the mirror: the results still go
  // below "archive".
  const auto r = runM11view({"-r", "-o", tree + "/out", tree + "/"});
  // A document that only draws a warning does not make the run fail. The single line expected on
  // standard error also shows that notes.txt, the linked directory and the earlier output are
  // passed over without a message.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("m11view: " + junk + ": does not look like a Mass 11 document (", 0), 0u) << r.err;
  // The extension is replaced whatever its case, so C.M11 becomes C.txt. The last entry is the
  // file put there beforehand: it must remain, and must have no converted counterpart under
  // out/archive/out.
  const std::vector<std::string> expected = {
      "archive/a/b.txt",        "archive/a/deep/er/C.txt", "archive/a/junk.txt",
      "archive/file-link.txt",  "archive/top.txt",        "earlier.m11"};
  EXPECT_EQ(filesBelow(tree + "/out"), expected);
  EXPECT_EQ(readFile(tree + "/out/archive/a/b.txt"), runM11view({b}).out);
  EXPECT_TRUE(contains(readFile(tree + "/out/archive/file-link.txt"), "x one"));
}

TEST(Recursive, FilesComeInTheOrderOfTheirPathsAndIncludeChoosesThem) {
  ScratchDir dir;
  const std::string t = dir / "t";
  fs::create_directories(t + "/a");
  for (const char *name : {"z.m11", "a/y.m11", "B.M11", "n.doc", "n.wp", "a.m11.bak"}) {
    dir.file(std::string("t/") + name, letter(name));
  }
  const auto byName = runM11view({"--format=plain", "-r", t});
  EXPECT_EQ(byName.status, 0) << byName.err;
  EXPECT_EQ(nameLines(byName.out), (std::vector<std::string>{t + "/B.M11", t + "/a/y.m11", t + "/z.m11"}));
  const auto chosen = runM11view({"--format=plain", "-r", "--include=*.doc", "--include", "*.wp", t});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  // --include adds to the names ending in .m11; --exclude takes away from both.
  EXPECT_EQ(nameLines(chosen.out), (std::vector<std::string>{t + "/B.M11", t + "/a/y.m11", t + "/n.doc",
                                                             t + "/n.wp", t + "/z.m11"}));
  const auto less = runM11view({"--format=plain", "-r", "--include=*.doc", "--exclude=B*", "--exclude", "n.*", t});
  EXPECT_EQ(less.status, 0) << less.err;
  EXPECT_EQ(nameLines(less.out), (std::vector<std::string>{t + "/a/y.m11", t + "/z.m11"}));

  for (const char *option : {"--include=*.doc", "--exclude=*.doc"}) {
    const auto noR = runM11view({option, t});
    EXPECT_EQ(noR.status, 2) << option;
    EXPECT_TRUE(contains(noR.err, " chooses the files of directories walked with -r; add -r\nusage: m11view "))
        << noR.err;
  }
  fs::create_directories(dir / "empty");
  const auto empty = runM11view({"-r", dir / "empty"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.err, "m11view: " + (dir / "empty") + ": no file ending in .m11 in it\n");
  // A tree whose documents --exclude all takes away holds some all the same.
  const auto allLeftOut = runM11view({"-r", "--exclude=*.m11", "--exclude=*.M11", t});
  EXPECT_EQ(allLeftOut.status, 0);
  EXPECT_EQ(allLeftOut.err,
            "m11view: " + t + ": no file ending in .m11 in it, or only ones that --exclude leaves out\n");
}

TEST(Recursive, NeverWritesThroughALinkFoundInTheOutputDirectory) {
  ScratchDir dir;
  fs::create_directories(dir / "archive");
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "elsewhere");
  dir.file("archive/a.m11", letter("a"));
  dir.file("archive/b.m11", letter("b"));
  // The link stands exactly where the mirror of "archive" would be made. If it were followed, both
  // results would land in "elsewhere", outside the output directory.
  fs::create_directory_symlink(dir / "elsewhere", dir / "out/archive");
  const auto r = runM11view({"-r", "-o", dir / "out", dir / "archive"});
  EXPECT_EQ(r.status, 1);
  // The whole of standard error is compared, so the message must come once for the directory and
  // not once for each of the two documents below it.
  EXPECT_EQ(r.err, "m11view: " + (dir / "out/archive") +
                       ": cannot write here: a symbolic link, not followed out of the output "
                       "directory\n");
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// Trees of one base name, and "box/.", each get a directory of their own
// in DIR; one whose own name is free keeps it.
TEST(Recursive, TreesOfOneNameAreMirroredUnderDistinctNames) {
  ScratchDir dir;
  for (const char *tree : {"a/archive", "b/archive", "c/archive-2", "box"}) {
    fs::create_directories(dir / tree);
    dir.file(std::string(tree) + "/x.m11", letter(tree));
  }
  const std::string out = dir / "out";
  const auto r = runM11view({"--format=plain", "-r", "-o", out, dir / "a/archive", dir / "b/archive",
                             dir / "c/archive-2", dir / "box/."});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "m11view: " + (dir / "b/archive") + ": mirrored as " + out +
                       "/archive-3, since an earlier tree has its name\n");
  EXPECT_EQ(filesBelow(out), (std::vector<std::string>{"archive-2/x.plain.txt", "archive-3/x.plain.txt",
                                                       "archive/x.plain.txt", "box/x.plain.txt"}));
  EXPECT_EQ(readFile(out + "/archive-3/x.plain.txt"), "b/archive one\nb/archive two\n");
  EXPECT_EQ(readFile(out + "/archive-2/x.plain.txt"), "c/archive-2 one\nc/archive-2 two\n");
}

// ---- the report ------------------------------------------------------------

// With -r the report is a record of every file of the tree, in the order
// of paths: those converted, and those passed over with the reason.
TEST(Report, AccountsForEveryFileOfATree) {
  ScratchDir dir;
  const std::string box = dir / "box";
  fs::create_directories(box + "/sub");
  fs::create_directories(dir / "elsewhere");
  dir.file("box/letter.m11", letter("letter"));
  dir.file("box/sub/table.M11", letter("table"));
  dir.file("box/readme.txt", "read me\n");
  dir.file("box/fake.pdf", notADocument());
  dir.file("box/old.m11.bak", letter("old"));
  dir.file("box/skip.m11", letter("skip"));
  ASSERT_EQ(mkfifo((box + "/pipe.m11").c_str(), 0600), 0);
  fs::create_directory_symlink(dir / "elsewhere", box + "/linked");
  const std::string report = dir / "r.jsonl";
  const auto r = runM11view({"-r", "--strict", "--exclude=skip.*", "--report=" + report, "-o", dir / "out",
                             box + "/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  struct Line {
    std::string path, status, skipReason;
    std::optional<uint64_t> size;
  };
  const std::string notM11 = "its name does not end in .m11";
  const std::vector<Line> expected = {
      {box + "/fake.pdf", "skipped", notM11, notADocument().size()},
      {box + "/letter.m11", "converted", "", letter("letter").size()},
      {box + "/linked", "skipped", "a symbolic link to a directory, not followed", std::nullopt},
      {box + "/old.m11.bak", "skipped", notM11, letter("old").size()},
      {box + "/pipe.m11", "skipped", "a FIFO, not read", std::nullopt},
      {box + "/readme.txt", "skipped", notM11, 8},
      {box + "/skip.m11", "skipped", "its name matches --exclude=skip.*", letter("skip").size()},
      {box + "/sub/table.M11", "converted", "", letter("table").size()},
  };
  const std::vector<std::string> lines = linesOf(readFile(report));
  ASSERT_EQ(lines.size(), expected.size()) << readFile(report);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto line = parseJson(lines[i]);
    const Line &e = expected[i];
    EXPECT_EQ(std::string(line["path"].GetString()), e.path) << lines[i];
    EXPECT_EQ(std::string(line["status"].GetString()), e.status) << lines[i];
    if (e.skipReason.empty()) {
      EXPECT_TRUE(line["skip_reason"].IsNull()) << lines[i];
    } else {
      EXPECT_EQ(std::string(line["skip_reason"].GetString()), e.skipReason) << lines[i];
      EXPECT_TRUE(line["output"].IsNull() && line["sha256"].IsNull()) << lines[i];
    }
    if (e.size) {
      EXPECT_EQ(line["size"].GetUint64(), *e.size) << lines[i];
    } else {
      EXPECT_TRUE(line["size"].IsNull()) << lines[i];
    }
  }
}

// Standard output that is full, or closed, is said once and ends the
// batch; the report says which files it did not come to.
TEST(StandardOutput, ThatIsFullOrClosedIsSaidOnceAndEndsTheBatch) {
  ScratchDir dir;
  const std::string a = dir.file("a.m11", letter("a"));
  const std::string b = dir.file("b.m11", letter("b"));
  const std::string report = dir / "r.jsonl";
  const std::string args = " --format=plain --report='" + report + "' '" + a + "' '" + b + "' 2>&1";
  struct Case {
    const char *redirection, *reason;
  };
  for (const Case &c : {Case{">/dev/full", "No space left on device"}, Case{">&-", "Bad file descriptor"}}) {
    const std::string command = "'" M11VIEW_BINARY "'" + args + " " + c.redirection;
    FILE *p = popen(command.c_str(), "r");
    std::string err;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) err.append(buffer, n);
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 1) << c.redirection;
    EXPECT_EQ(err, std::string("m11view: standard output: ") + c.reason + "\n");
    // Nothing but the report's lines is in the report, also when standard
    // output was closed and a file opened could have taken its place.
    const std::vector<std::string> lines = linesOf(readFile(report));
    ASSERT_EQ(lines.size(), 2u) << readFile(report);
    EXPECT_EQ(std::string(parseJson(lines[0])["error"].GetString()), std::string("standard output: ") + c.reason);
    EXPECT_EQ(std::string(parseJson(lines[1])["error"].GetString()),
              std::string("not converted: the batch stopped at standard output: ") + c.reason);
  }
}

TEST(Report, OneLinePerInputWithItsDigestVerdictAndOutcome) {
  ScratchDir dir;
  const std::string good = dir.file("good.m11", letter("good"));
  const std::string junk = dir.file("junk.m11", notADocument());
  const std::string missing = dir / "missing.m11";
  const std::string piped = letter("piped");
  const std::string pipedCopy = dir.file("piped.copy", piped);
  const std::string out = dir / "out", report = dir / "r.jsonl";
  const auto r = runM11view({"-o", out, "--report=" + report, good, junk, missing, "-"}, piped);
  EXPECT_EQ(r.status, 1);

  const std::vector<std::string> lines = linesOf(readFile(report));
  ASSERT_EQ(lines.size(), 4u);
  const std::set<std::string> keys = {"path",   "path_bytes", "size",        "sha256",   "looks_like_mass11",
                                      "format_warning", "output", "status", "skip_reason", "warnings", "error"};
  std::vector<rapidjson::Document> records;
  for (const std::string &line : lines) {
    records.push_back(parseJson(line));
    std::set<std::string> seen;
    for (const auto &m : records.back().GetObject()) seen.insert(m.name.GetString());
    EXPECT_EQ(seen, keys) << line;
  }
  const auto str = [](const rapidjson::Value &v) { return std::string(v.GetString()); };

  const auto &g = records[0];
  EXPECT_EQ(str(g["path"]), good);
  EXPECT_EQ(g["size"].GetUint64(), fs::file_size(good));
  EXPECT_EQ(str(g["sha256"]), sha256sum(good));
  EXPECT_TRUE(g["looks_like_mass11"].GetBool());
  EXPECT_TRUE(g["format_warning"].IsNull());
  EXPECT_EQ(str(g["output"]), out + "/good.txt");
  EXPECT_EQ(str(g["status"]), "converted");
  EXPECT_TRUE(g["warnings"].GetArray().Empty());
  EXPECT_TRUE(g["error"].IsNull());
  EXPECT_TRUE(g["path_bytes"].IsNull()) << "a UTF-8 name is its bytes";
  EXPECT_TRUE(g["skip_reason"].IsNull());

  const auto &j = records[1];
  EXPECT_EQ(str(j["sha256"]), sha256sum(junk));
  EXPECT_FALSE(j["looks_like_mass11"].GetBool());
  EXPECT_FALSE(str(j["format_warning"]).empty());
  EXPECT_EQ(str(j["status"]), "warned");
  ASSERT_EQ(j["warnings"].GetArray().Size(), 1u);
  EXPECT_EQ(str(j["warnings"][0]).rfind("does not look like a Mass 11 document (", 0), 0u);
  EXPECT_EQ(str(j["output"]), out + "/junk.txt");

  const auto &m = records[2];
  EXPECT_EQ(str(m["status"]), "failed");
  EXPECT_EQ(str(m["error"]), "No such file or directory");
  for (const char *key : {"size", "sha256", "looks_like_mass11", "output"}) EXPECT_TRUE(m[key].IsNull()) << key;

  const auto &s = records[3];
  EXPECT_EQ(str(s["path"]), "-");
  EXPECT_EQ(s["size"].GetUint64(), piped.size());
  EXPECT_EQ(str(s["sha256"]), sha256sum(pipedCopy));
  EXPECT_EQ(str(s["output"]), out + "/stdin.txt");

  // Nothing but the report is left beside it (its temporary file is gone).
  EXPECT_EQ(filesBelow(dir.path()),
            (std::vector<std::string>{"good.m11", "junk.m11", "out/good.txt", "out/junk.txt",
                                      "out/stdin.txt", "piped.copy", "r.jsonl"}));
}

TEST(Report, ThroughAPipeTheDigestIsOfWhatWasRead) {
  ScratchDir dir;
  const std::string report = dir / "r.jsonl";
  // The adjacent string literals are joined when compiling, so M11VIEW_BINARY has to be a string
  // literal itself. The shell returns the status of the last command in the pipe, here m11view.
  const std::string command = "printf '' | '" M11VIEW_BINARY "' --format=plain --report='" + report + "' - 2>/dev/null";
  ASSERT_EQ(system(command.c_str()), 0);
  const auto line = parseJson(linesOf(readFile(report)).at(0));
  EXPECT_EQ(std::string(line["sha256"].GetString()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");  // no bytes
  EXPECT_EQ(line["size"].GetUint64(), 0u);
  EXPECT_EQ(std::string(line["output"].GetString()), "-");
  EXPECT_EQ(std::string(line["status"].GetString()), "warned");  // shorter than a header
}

// An input read only in part has no digest: that of its first bytes is not
// its own. A file past the 4 GiB that are read keeps its size (ODT refuses
// it before decoding, so nothing but the digest would read it); a pipe
// past what memory holds without a temporary folder is cut where it ends.
TEST(Report, AnInputReadOnlyInPartHasNoDigest) {
  ScratchDir dir;
  const std::string huge = dir.file("huge.m11", letter("huge"));
  const uint64_t hugeSize = (uint64_t{5} << 30) + 7;
  fs::resize_file(huge, hugeSize);  // sparse: nothing of it is written
  struct Case {
    const char *what;
    std::string command;
    std::optional<uint64_t> size;  // the size the report gives, when it is known
  };
  const std::string report = dir / "r.jsonl";
  const std::string m11view = "'" M11VIEW_BINARY "' --report='" + report + "' ";
  const std::vector<Case> cases = {
      {"a file over 4 GiB", m11view + "--format=odt -o '" + (dir / "out") + "' '" + huge + "'", hugeSize},
      {"a pipe over what memory holds",
       "head -c 70000000 /dev/zero | TMPDIR=/nonexistent " + m11view + "--format=plain - >/dev/null",
       std::nullopt},
      // Refused unread past the limit: the rest of the pipe never came.
      {"a pipe too large for ODT",
       "head -c 1500000 /dev/zero | " + m11view + "--format=odt --max-odt-size=1 - >/dev/null",
       std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(system((c.command + " 2>/dev/null").c_str()), 0);
    const auto line = parseJson(linesOf(readFile(report)).at(0));
    EXPECT_EQ(std::string(line["status"].GetString()), "failed");
    EXPECT_TRUE(line["sha256"].IsNull());
    if (c.size) {
      EXPECT_EQ(line["size"].GetUint64(), *c.size);
    }
  }
}

// Standard input that cannot be read (it was closed) fails as a read
// error, with --strict too, and gets no verdict on the nothing that came.
TEST(Report, AnInputThatCannotBeReadGetsNoVerdict) {
  ScratchDir dir;
  const std::string report = dir / "r.jsonl";
  for (const char *strict : {"", "--strict "}) {
    SCOPED_TRACE(strict);
    const std::string command = "'" M11VIEW_BINARY "' " + std::string(strict) + "--format=plain --report='" +
                                report + "' - <&- 2>&1 >/dev/null";
    FILE *p = popen(command.c_str(), "r");
    std::string err;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) err.append(buffer, n);
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 1);
    EXPECT_EQ(err, "m11view: -: read error: Bad file descriptor\n");
    const auto line = parseJson(linesOf(readFile(report)).at(0));
    EXPECT_EQ(std::string(line["status"].GetString()), "failed");
    EXPECT_TRUE(line["looks_like_mass11"].IsNull());
    EXPECT_TRUE(line["format_warning"].IsNull());
    EXPECT_EQ(std::string(line["error"].GetString()), "read error: Bad file descriptor");
  }
}

TEST(Report, IsNeverWrittenOverAnInputOrAnOutput) {
  ScratchDir dir;
  const std::string a = dir.file("a.m11", letter("a"));
  // The report names the only input. The run must refuse before it converts anything: standard
  // output stays empty and the input keeps its bytes.
  const auto overInput = runM11view({"--format=plain", "--report=" + a, a});
  EXPECT_EQ(overInput.status, 1);
  EXPECT_EQ(overInput.err, "m11view: " + a + ": not written: it is one of the inputs\n");
  EXPECT_EQ(overInput.out, "") << "nothing is converted";
  EXPECT_EQ(readFile(a), letter("a"));
  fs::create_directory(dir / "out");
  // Here a.txt does not exist yet; it is the name the conversion of a.m11 would get. The output
  // names must therefore be compared with the report's before the first file is written, and the
  // directory stays empty.
  const auto overOutput = runM11view({"-o", dir / "out", "--report=" + (dir / "out/a.txt"), a});
  EXPECT_EQ(overOutput.status, 1);
  EXPECT_EQ(overOutput.err, "m11view: " + (dir / "out/a.txt") + ": not written: it is the output of " + a + "\n");
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// The report goes where its name leads, and what stands at the name stays
// what it is: a symbolic link keeps leading to the file it names, which
// gets the lines; a FIFO (or a device) is written where it stands, not
// replaced by a file.
TEST(Report, ThroughALinkOrIntoAFifoLeavesTheNameAsItWas) {
  ScratchDir dir;
  const std::string a = dir.file("a.m11", letter("a"));
  const std::string target = dir.file("target.jsonl", "old\n");
  fs::create_symlink("target.jsonl", dir / "link");
  const auto viaLink = runM11view({"--format=plain", "--report=" + (dir / "link"), a});
  EXPECT_EQ(viaLink.status, 0) << viaLink.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(parseJson(linesOf(readFile(target)).at(0))["status"].GetString(), std::string("converted"));

  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string got = dir / "got";
  // The reader gives up in time should the FIFO ever be replaced.
  const std::string command = "timeout 20 cat '" + fifo + "' > '" + got + "' & '" M11VIEW_BINARY
                              "' --format=plain --report='" + fifo + "' '" + a +
                              "' >/dev/null; status=$?; wait; exit $status";
  EXPECT_EQ(system(command.c_str()), 0);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(parseJson(linesOf(readFile(got)).at(0))["path"].GetString(), a);
}

// ---- interruptions ---------------------------------------------------------

// The input is a FIFO that never ends: m11view has made its temporary
// output and its temporary report, and waits for the document.
TEST(Signals, LeaveNoTemporaryFileBehind) {
  for (int sig : {SIGTERM, SIGINT}) {
    ScratchDir dir;
    const std::string fifo = dir / "endless.m11";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir / "out", reports = dir / "reports";
    fs::create_directory(reports);
    const pid_t pid = fork();
    if (pid == 0) {
      resetSignals();
      execute(m11view({"-o", out, "--report=" + reports + "/r.jsonl", fifo}));
    }
    // Opening the FIFO returns once m11view has opened it, after it made
    // its temporary files.
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // Exactly one file is expected in each directory before the signal is sent. Without this check
    // the test could pass merely because there had been nothing to remove.
    EXPECT_EQ(filesBelow(out).size(), 1u) << "the temporary output is there";
    EXPECT_EQ(filesBelow(reports).size(), 1u) << "the temporary report is there";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    // The writing end stays open until m11view is gone. Closing it earlier would give the reader
    // an end of file, and the run could then finish normally instead of being interrupted.
    close(writer);
    // m11view must be ended by the signal itself, not exit with a code of its own, so that whoever
    // started it can see the interruption. The output directory may stay, but it must be empty.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << " " << status;
    EXPECT_TRUE(fs::is_empty(out)) << strsignal(sig);
    EXPECT_TRUE(fs::is_empty(reports)) << strsignal(sig);
  }
}

// ---- directories that cannot be written ------------------------------------

// Root writes anyway: m11view then runs as nobody.
std::vector<std::string> unprivileged(std::vector<std::string> argv) {
  // Mode 0555 does not keep root from writing, so the test would fail under root without the
  // change of user. For other users the command is returned as it is.
  if (geteuid() != 0) return argv;
  argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return argv;
}

bool canRunUnprivileged() { return geteuid() != 0 || system("command -v setpriv >/dev/null") == 0; }
const char *const kNeedsSetpriv = "setpriv (util-linux) is needed to run m11view as another user than root";

// A copy of m11view, the conversion library it is built on and the filter
// in `dir` that the other user can reach, wherever the build lies (a
// private temporary directory, say).
std::string reachableCopy(const ScratchDir &dir) {
  fs::permissions(dir.path(), fs::perms(0755));
  const fs::path build = fs::path(M11VIEW_BINARY).parent_path().parent_path();
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "lib");
  fs::copy_file(M11VIEW_BINARY, dir / "bin/m11view");
  fs::copy_file(build / "lib/libvs_m11.so", dir / "lib/libvs_m11.so");
  fs::copy_file(build / "lib/libm11convert.so.1", dir / "lib/libm11convert.so.1");
  for (const char *sub :
       {"bin", "lib", "bin/m11view", "lib/libvs_m11.so", "lib/libm11convert.so.1"}) {
    fs::permissions(dir / sub, fs::perms(0755));
  }
  return dir / "bin/m11view";
}

TEST(Directory, ThatCannotBeWrittenIsSaidOnceAndStopsTheBatch) {
  if (!canRunUnprivileged()) GTEST_SKIP() << kNeedsSetpriv;
  ScratchDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  fs::create_directories(dir / "tree");
  fs::permissions(dir / "tree", fs::perms(0755));
  std::vector<std::string> inputs;
  for (int i = 0; i < 4; ++i) inputs.push_back(dir.file("tree/d" + std::to_string(i) + ".m11", letter("d")));
  for (const auto &f : inputs) fs::permissions(f, fs::perms(0644));
  // DIR itself, and the mirror of a tree inside a DIR that may be written.
  fs::create_directories(dir / "locked");
  fs::create_directories(dir / "open/tree");
  fs::permissions(dir / "locked", fs::perms(0555));
  fs::permissions(dir / "open", fs::perms(0777));
  fs::permissions(dir / "open/tree", fs::perms(0555));
  struct Case {
    std::vector<std::string> args;
    std::string unwritable;
  };
  const std::vector<Case> cases = {
      {{"-o", dir / "locked", inputs[0], inputs[1], inputs[2], inputs[3]}, dir / "locked"},
      {{"-r", "-o", dir / "open", dir / "tree"}, dir / "open/tree"},
  };
  const std::string program = reachableCopy(dir);
  for (const Case &c : cases) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Process p = runProcess(unprivileged(argv));
    EXPECT_EQ(p.exitStatus(), 1) << p.err;
    EXPECT_EQ(p.err, "m11view: " + c.unwritable + ": cannot write here: Permission denied\n");
    EXPECT_TRUE(fs::is_empty(c.unwritable));
  }
}

// A file that may not be read has its size in the report all the same.
TEST(Report, GivesTheSizeOfAFileThatCannotBeRead) {
  if (!canRunUnprivileged()) GTEST_SKIP() << kNeedsSetpriv;
  ScratchDir dir;
  const std::string program = reachableCopy(dir);
  fs::create_directories(dir / "work");
  fs::permissions(dir / "work", fs::perms(0777));
  const std::string locked = dir.file("work/locked.m11", letter("locked"));
  fs::permissions(locked, fs::perms::none);
  const std::string report = dir / "work/r.jsonl";
  const Process p = runProcess(unprivileged({program, "--format=plain", "--report=" + report, locked}));
  EXPECT_EQ(p.exitStatus(), 1) << p.err;
  EXPECT_EQ(p.err, "m11view: " + locked + ": Permission denied\n");
  const auto line = parseJson(linesOf(readFile(report)).at(0));
  EXPECT_EQ(std::string(line["status"].GetString()), "failed");
  EXPECT_EQ(line["size"].GetUint64(), letter("locked").size());
  EXPECT_TRUE(line["sha256"].IsNull());
}

// ---- names that are not UTF-8 ----------------------------------------------

TEST(Names, ThatAreNotUtf8KeepTheirBytesAndShowTheReplacementCharacter) {
  ScratchDir dir;
  const std::string latin1 = "caf\xE9", shown = "caf\xEF\xBF\xBD";  // é in Latin-1; U+FFFD
  const std::string path = dir.file(latin1 + ".m11", notADocument());
  const std::string other = dir.file("other.m11", letter("other"));
  const std::string out = dir / "out";
  const auto r = runM11view({"--format=json", "-o", out, "--report=" + (dir / "r.jsonl"), path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("m11view: " + (dir / (shown + ".m11")) + ": does not look like", 0), 0u) << r.err;
  ASSERT_TRUE(fs::exists(out + "/" + latin1 + ".jsonl"));
  const auto document = parseJson(linesOf(readFile(out + "/" + latin1 + ".jsonl"))[0]);
  EXPECT_EQ(std::string(document["file"].GetString()), shown + ".m11");
  const auto report = parseJson(linesOf(readFile(dir / "r.jsonl"))[0]);
  EXPECT_EQ(std::string(report["path"].GetString()), dir / (shown + ".m11"));
  // The name's own bytes, to find the file by.
  const std::string bytesOfPath = dir.file("path-bytes", path);
  EXPECT_EQ(std::string(report["path_bytes"].GetString()), run("base64 -w0 '" + bytesOfPath + "'"));
  EXPECT_EQ(std::string(report["output"].GetString()), out + "/" + shown + ".jsonl");

  const auto html = runM11view({"--format=html", "-o", out, path});
  EXPECT_EQ(html.status, 0) << html.err;
  EXPECT_TRUE(contains(readFile(out + "/" + latin1 + ".html"), "<title>" + shown + ".m11</title>"));
  const auto plain = runM11view({"--format=plain", other, path});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(nameLines(plain.out), (std::vector<std::string>{other, dir / (shown + ".m11")}));
}

// ---- progress and the summary on a terminal ---------------------------------

// m11view with standard error on a pseudo-terminal and standard output in
// a file; what the terminal showed, with the terminal's \r\n made \n.
std::string onTerminal(const std::vector<std::string> &argv, const std::string &stdoutPath) {
  int terminal = -1;
  // forkpty connects all three standard streams of the child to the new terminal. Only standard
  // output is then moved to a file, so what is read here is standard error alone.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    resetSignals();
    execute(argv);
  }
  std::string shown;
  char buffer[4096];
  // Reading comes before waitpid, because a child that fills the terminal's buffer would block and
  // never end. Once the child has closed its side, read returns 0 or fails (with EIO on Linux),
  // and either ends the loop; an interrupted read is tried again.
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);) {
    if (n > 0) shown.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(terminal);
  for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n");
  return shown;
}

// The pieces between carriage returns and newlines: a message that the
// progress line garbled would not be one of them.
std::vector<std::string> pieces(const std::string &shown) {
  std::vector<std::string> all;
  std::string piece;
  for (char c : shown) {
    if (c == '\r' || c == '\n') {
      all.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  // The text after the last separator is added even when it is empty. "\rab\nc" gives "", "ab" and
  // "c".
  all.push_back(piece);
  return all;
}

bool hasPiece(const std::vector<std::string> &all, const std::string &piece) {
  return std::find(all.begin(), all.end(), piece) != all.end();
}

TEST(Terminal, ShowsProgressAndASummaryUnlessQuietOrRedirected) {
  ScratchDir dir;
  const std::string a = dir.file("a.m11", letter("a"));
  const std::string b = dir.file("b.m11", letter("b"));
  const std::string junk = dir.file("junk.m11", notADocument());
  const std::string missing = dir / "missing.m11";
  const std::string warning = "m11view: " + junk + ": does not look like a Mass 11 document (";
  const std::string failure = "m11view: " + missing + ": No such file or directory";
  const std::string summary = "m11view: 2 converted, 1 with warnings, 1 failed\n";
  const std::string stdoutPath = dir / "stdout";

  for (const bool toDirectory : {true, false}) {
    std::vector<std::string> argv = {M11VIEW_BINARY, "-j", "2", a, junk, missing, b};
    // The option goes in right after the program name. In the second round it is absent and the
    // documents go to standard output, which is the file at stdoutPath, so they do not mix with
    // the messages.
    if (toDirectory) argv.insert(argv.begin() + 1, {"-o", dir / "out"});
    const std::string shown = onTerminal(argv, stdoutPath);
    EXPECT_TRUE(contains(shown, "\rm11view: [0/4] ")) << shown;
    EXPECT_TRUE(contains(shown, "m11view: [4/4] ")) << shown;
    // The progress line is blanked out before the summary, which ends it all.
    ASSERT_GE(shown.size(), summary.size());
    // a and b count as converted, junk as warned and missing as failed: 2 + 1 + 1 makes the 4 of
    // the progress line. A warned document is not counted among the converted ones.
    EXPECT_EQ(shown.substr(shown.size() - summary.size()), summary) << shown;
    const std::string beforeSummary = shown.substr(0, shown.size() - summary.size());
    // The carriage return puts the cursor back at the start of the blanked line, so the summary is
    // written there and not behind the blanks.
    EXPECT_EQ(beforeSummary.back(), '\r');
    const auto all = pieces(shown);
    EXPECT_TRUE(hasPiece(all, failure)) << shown;
    // The reason in brackets is not fixed here, so the warning is matched by its beginning,
    // whereas the failure above must be a whole piece.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string &p) { return p.rfind(warning, 0) == 0; }))
        << shown;
    // With two jobs, the missing file may be finished before junk, which comes first on the
    // command line. Messages must wait for their turn.
    EXPECT_LT(shown.find(warning), shown.find(failure)) << "messages keep the order of the files";
  }

  const std::string quiet = onTerminal({M11VIEW_BINARY, "--quiet", "-o", dir / "q", a, junk, missing, b}, stdoutPath);
  // onTerminal has already turned the terminal's own \r\n into \n, so a carriage return still
  // found here would come from a progress line. Quiet drops progress and summary, but the failure
  // is still told.
  EXPECT_FALSE(contains(quiet, "\r")) << quiet;
  EXPECT_FALSE(contains(quiet, "converted,")) << quiet;
  EXPECT_TRUE(contains(quiet, failure + "\n")) << quiet;

  const std::string single = onTerminal({M11VIEW_BINARY, "-o", dir / "s", a}, stdoutPath);
  EXPECT_EQ(single, "") << "one file is no batch";

  const auto redirected = runM11view({"-o", dir / "r", a, junk, missing, b});
  EXPECT_FALSE(contains(redirected.err, "\r")) << redirected.err;
  EXPECT_FALSE(contains(redirected.err, "converted,")) << redirected.err;
  // One line for junk and one for missing. Off a terminal the messages remain, while progress and
  // summary are left out without any option.
  EXPECT_EQ(linesOf(redirected.err).size(), 2u) << redirected.err;
}

TEST(Terminal, TheSummaryCountsTheFilesPassedOverAndSaysWhereATreeWent) {
  ScratchDir dir;
  for (const char *tree : {"a/archive", "b/archive"}) {
    fs::create_directories(dir / tree);
    dir.file(std::string(tree) + "/x.m11", letter(tree));
    dir.file(std::string(tree) + "/notes.txt", "notes\n");
  }
  const std::string out = dir / "out";
  const std::string shown = onTerminal({M11VIEW_BINARY, "-r", "-o", out, dir / "a/archive", dir / "b/archive"},
                                       dir / "stdout");
  const std::string summary =
      "m11view: 2 converted, 0 with warnings, 0 failed, 2 skipped; " + out + "/archive-2 holds " +
      (dir / "b/archive") + "\n";
  ASSERT_GE(shown.size(), summary.size()) << shown;
  EXPECT_EQ(shown.substr(shown.size() - summary.size()), summary) << shown;
}

}  // namespace
