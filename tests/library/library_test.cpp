// The conversion library through its C interface, against m11view: every
// output of every sample byte for byte, the three ways in and the three
// ways out, the codes of its errors and warnings, the options checked and
// the outputs described as m11view takes and treats them, the digest,
// heading, diagnostics and sizes of a conversion, structs of older
// callers, and many conversions at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "m11_document.h"
#include "m11convert.h"
#include "m11view_runner.h"

namespace {

using m11host::readFile;
using m11host::runM11view;
using m11host::ScratchDir;

const std::vector<std::string> kSamples = {"commands", "letter", "report", "symbols", "table"};

std::string samplePath(const std::string &name) {
  return std::string(VS_M11_SAMPLES_DIR) + "/" + name + ".m11";
}

struct OutputKind {
  m11_output output;
  const char *format;  // m11view's --format
};
const OutputKind kOutputs[] = {{M11_OUTPUT_TEXT, "text"},   {M11_OUTPUT_PLAIN, "plain"},
                               {M11_OUTPUT_HTML, "html"},   {M11_OUTPUT_TRACE, "trace"},
                               {M11_OUTPUT_ODT, "odt"},     {M11_OUTPUT_JSON, "json"},
                               {M11_OUTPUT_FODT, "fodt"}};

// The ODT package's time stamps, fixed for the library and m11view alike.
const char *const kEpoch = "1767225600";

class LibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SOURCE_DATE_EPOCH", kEpoch, 1); }
};

// A result that releases its messages.
struct Result {
  m11_result r;
  Result() { m11_result_init(&r); }
  ~Result() { m11_result_release(&r); }
  Result(const Result &) = delete;
  Result &operator=(const Result &) = delete;
  operator m11_result *() { return &r; }
  // "CODE: text" of every message, one a line, for failure output.
  std::string messages() const {
    std::string all;
    for (size_t i = 0; i < r.message_count; ++i) {
      all += std::to_string(r.messages[i].code) + ": " + r.messages[i].text + "\n";
    }
    return all;
  }
};

// A document that closes itself.
struct Document {
  m11_document *d = nullptr;
  ~Document() { m11_close(d); }
};

int appendTo(void *user, const void *bytes, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), size);
  return 0;
}

m11_options optionsFor(m11_output output) {
  m11_options o;
  m11_options_init(&o);
  o.output = output;
  return o;
}

// The output of one conversion to a callback; `code` gets the status.
std::string convert(m11_document *d, const m11_options &options, m11_code *code = nullptr,
                    m11_result *result = nullptr) {
  std::string out;
  Result local;
  const m11_code c =
      m11_convert_to_callback(d, &options, appendTo, &out, result != nullptr ? result : &local.r);
  if (code != nullptr) *code = c;
  EXPECT_TRUE(code != nullptr || c == M11_OK) << local.messages();
  return out;
}

std::string convertPath(const std::string &path, const m11_options &options) {
  Document doc;
  Result result;
  EXPECT_EQ(m11_open_path(path.c_str(), nullptr, &doc.d, result), M11_OK) << result.messages();
  return doc.d != nullptr ? convert(doc.d, options) : std::string();
}

// ---- every output against m11view -----------------------------------------

TEST_F(LibraryTest, EveryOutputOfEverySampleIsM11viewsOutput) {
  for (const std::string &sample : kSamples) {
    for (const OutputKind &kind : kOutputs) {
      SCOPED_TRACE(sample + " " + kind.format);
      const auto view = runM11view({std::string("--format=") + kind.format, samplePath(sample)}, {},
                                   {{"SOURCE_DATE_EPOCH", kEpoch}});
      ASSERT_EQ(view.status, 0) << view.err;
      EXPECT_EQ(convertPath(samplePath(sample), optionsFor(kind.output)), view.out);
    }
  }
}

// m11view's options, each set in the struct and on m11view's command line.
struct OptionCase {
  const char *why;
  m11_output output;
  std::function<void(m11_options &)> set;
  std::vector<std::string> args;
};

TEST_F(LibraryTest, OptionsGiveM11viewsOutputWithTheSameOptions) {
  const OptionCase cases[] = {
      {"A4 paper", M11_OUTPUT_TEXT, [](m11_options &o) { o.paper = M11_PAPER_A4; },
       {"--format=text", "--paper=a4"}},
      {"one continuous page", M11_OUTPUT_HTML, [](m11_options &o) { o.page_length = 0; },
       {"--format=html", "--page-length=0"}},
      {"short pages", M11_OUTPUT_TEXT, [](m11_options &o) { o.page_length = 20; },
       {"--format=text", "--page-length=20"}},
      {"codes shown and a date", M11_OUTPUT_TEXT,
       [](m11_options &o) {
         o.show_codes = 1;
         o.date = "2026-12-24";
       },
       {"--format=text", "--show-codes", "--date=2026-12-24"}},
      {"answers to the trace", M11_OUTPUT_TRACE, [](m11_options &o) { o.answers = "10"; },
       {"--format=trace", "--answers=10"}},
      {"ODT on A4", M11_OUTPUT_ODT, [](m11_options &o) { o.paper = M11_PAPER_A4; },
       {"--format=odt", "--paper=a4"}},
  };
  for (const OptionCase &c : cases) {
    for (const std::string &sample : {std::string("commands"), std::string("report")}) {
      SCOPED_TRACE(std::string(c.why) + " " + sample);
      std::vector<std::string> args = c.args;
      args.push_back(samplePath(sample));
      const auto view = runM11view(args, {}, {{"SOURCE_DATE_EPOCH", kEpoch}});
      ASSERT_EQ(view.status, 0) << view.err;
      m11_options o = optionsFor(c.output);
      c.set(o);
      EXPECT_EQ(convertPath(samplePath(sample), o), view.out);
    }
  }
}

TEST_F(LibraryTest, TheTitleOptionNamesTheDocument) {
  m11_options o = optionsFor(M11_OUTPUT_HTML);
  o.title = "Annual <report>";
  const std::string html = convertPath(samplePath("report"), o);
  EXPECT_NE(html.find("<title>Annual &lt;report&gt;</title>"), std::string::npos);
}

// ---- the ways in and out ----------------------------------------------------

// Opens `bytes` each way a host can: the file at `path` by its path and by
// a descriptor standing at 100 (read from the start whatever the offset),
// a pipe and memory; `check` gets each
// document with the name of the way.
void forEachWayIn(const std::string &path, const std::string &bytes,
                  const std::function<void(const char *way, m11_document *)> &check) {
  Document byPath;
  ASSERT_EQ(m11_open_path(path.c_str(), nullptr, &byPath.d, nullptr), M11_OK);
  check("path", byPath.d);

  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);
  Document byFd;
  EXPECT_EQ(m11_open_fd(fd, nullptr, &byFd.d, nullptr), M11_OK);
  if (byFd.d != nullptr) check("descriptor", byFd.d);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 100) << "the descriptor's offset stays";
  m11_close(byFd.d);
  byFd.d = nullptr;
  close(fd);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
  });
  Document piped;
  // The open reads only the start; the rest arrives as the document is read.
  EXPECT_EQ(m11_open_fd(ends[0], nullptr, &piped.d, nullptr), M11_OK);
  if (piped.d != nullptr) check("pipe", piped.d);
  m11_close(piped.d);
  piped.d = nullptr;
  close(ends[0]);
  writer.join();

  Document memory;
  ASSERT_EQ(m11_open_memory(bytes.data(), bytes.size(), nullptr, &memory.d, nullptr), M11_OK);
  check("memory", memory.d);
}

// Opened by path, descriptor, pipe and memory, a sample gives the same
// output, also when converted a second time (a pipe then from its copy);
// the title is given, since only a path names the document.
TEST_F(LibraryTest, PathDescriptorPipeAndMemoryGiveTheSameOutput) {
  for (const std::string &sample : kSamples) {
    const std::string bytes = readFile(samplePath(sample));
    for (const m11_output output : {M11_OUTPUT_JSON, M11_OUTPUT_ODT, M11_OUTPUT_TRACE}) {
      SCOPED_TRACE(sample + " " + std::to_string(output));
      m11_options o = optionsFor(output);
      o.title = "doc";
      const std::string byPath = convertPath(samplePath(sample), o);
      forEachWayIn(samplePath(sample), bytes, [&](const char *way, m11_document *doc) {
        SCOPED_TRACE(way);
        EXPECT_EQ(convert(doc, o), byPath);
        EXPECT_EQ(convert(doc, o), byPath) << "converted a second time";
      });
    }
  }
}

TEST_F(LibraryTest, CallbackDescriptorAndPathReceiveTheSameBytes) {
  ScratchDir dir;
  Document doc;
  ASSERT_EQ(m11_open_path(samplePath("letter").c_str(), nullptr, &doc.d, nullptr), M11_OK);
  for (const OutputKind &kind : kOutputs) {
    SCOPED_TRACE(kind.format);
    const m11_options o = optionsFor(kind.output);
    const std::string expected = convert(doc.d, o);
    const std::string viaFd = dir / (std::string(kind.format) + ".fd");
    const int fd = open(viaFd.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(m11_convert_to_fd(doc.d, &o, fd, nullptr), M11_OK);
    close(fd);
    EXPECT_EQ(readFile(viaFd), expected);
    const std::string viaPath = dir / (std::string(kind.format) + ".out");
    ASSERT_EQ(m11_convert_to_path(doc.d, &o, viaPath.c_str(), nullptr), M11_OK);
    EXPECT_EQ(readFile(viaPath), expected);
  }
  // Only the outputs are there: no temporary file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
            static_cast<std::ptrdiff_t>(2 * std::size(kOutputs)));
}

TEST_F(LibraryTest, AFileAtAPathGetsThePermissionsOfTheUmask) {
  ScratchDir dir;
  const std::string path = dir / "letter.txt";
  const mode_t old = umask(027);
  Document doc;
  ASSERT_EQ(m11_open_path(samplePath("letter").c_str(), nullptr, &doc.d, nullptr), M11_OK);
  const m11_options o = optionsFor(M11_OUTPUT_TEXT);
  EXPECT_EQ(m11_convert_to_path(doc.d, &o, path.c_str(), nullptr), M11_OK);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// ---- JSON records and counts --------------------------------------------------

int collectRecord(void *user, const char *json, size_t size) {
  EXPECT_EQ(json[size], '\0');
  static_cast<std::vector<std::string> *>(user)->emplace_back(json, size);
  return 0;
}

uint64_t countIn(const rapidjson::Value &record, const char *key) {
  return record[key].GetUint64();
}

// The records are the lines of the JSON output, one call each; the counts
// of the result, for any output, are those of the summary record.
TEST_F(LibraryTest, JsonRecordsAreTheLinesAndTheCountsTheSummarys) {
  for (const std::string &sample : kSamples) {
    SCOPED_TRACE(sample);
    Document doc;
    ASSERT_EQ(m11_open_path(samplePath(sample).c_str(), nullptr, &doc.d, nullptr), M11_OK);
    const std::string lines = convert(doc.d, optionsFor(M11_OUTPUT_JSON));
    std::vector<std::string> records;
    Result recorded;
    ASSERT_EQ(m11_json_records(doc.d, nullptr, collectRecord, &records, recorded), M11_OK);
    std::string joined;
    for (const std::string &r : records) joined += r + "\n";
    EXPECT_EQ(joined, lines);
    ASSERT_GE(records.size(), 2u);

    rapidjson::Document summary;
    summary.Parse(records.back().c_str());
    ASSERT_TRUE(summary.IsObject());
    ASSERT_STREQ(summary["type"].GetString(), "summary");
    const auto &sub = summary["subdocuments"];
    for (const m11_output output : {M11_OUTPUT_PLAIN, M11_OUTPUT_TEXT, M11_OUTPUT_ODT}) {
      m11_options o = optionsFor(output);
      o.count = 1;
      Result result;
      m11_code code;
      convert(doc.d, o, &code, result);
      ASSERT_EQ(code, M11_OK);
      const m11_result &r = result.r;
      EXPECT_EQ(r.counted, 1);
      EXPECT_EQ(r.bytes_read, countIn(summary, "bytes_read"));
      EXPECT_EQ(r.paragraphs, countIn(summary, "paragraphs"));
      EXPECT_EQ(r.words, countIn(summary, "words"));
      EXPECT_EQ(r.characters, countIn(summary, "characters"));
      EXPECT_EQ(r.non_ascii_characters, countIn(summary, "non_ascii_characters"));
      EXPECT_EQ(r.graphics_characters, countIn(summary, "graphics_characters"));
      EXPECT_EQ(r.page_breaks, countIn(summary, "page_breaks"));
      EXPECT_EQ(r.headers, countIn(sub, "header"));
      EXPECT_EQ(r.footers, countIn(sub, "footer"));
      EXPECT_EQ(r.footnotes, countIn(sub, "footnote"));
      EXPECT_EQ(r.comments, countIn(sub, "comment"));
      EXPECT_EQ(r.looks_like_document, 1);
    }
  }
}

// ---- errors and warnings --------------------------------------------------------

// Each case: what is done, the code it must give, and the message.
struct ErrorCase {
  const char *why;
  std::function<m11_code(Result &)> run;
  m11_code code;
  std::string message;
};

int failWith(void *user, const void *, size_t) { return *static_cast<int *>(user); }
int failRecord(void *, const char *, size_t) { return ENOSPC; }

TEST_F(LibraryTest, EveryErrorHasItsCodeAndM11viewsMessage) {
  ScratchDir dir;
  const std::string foreign = dir.file("notes.txt", std::string(4000, 'x'));
  const std::string letter = samplePath("letter");
  const auto convertLetter = [&](Result &result, std::function<void(m11_options &)> set,
                                 std::function<m11_code(m11_document *, m11_options &)> how) {
    Document doc;
    const m11_code opened = m11_open_path(letter.c_str(), nullptr, &doc.d, result);
    if (opened != M11_OK) return opened;
    m11_result_release(result);
    m11_options o = optionsFor(M11_OUTPUT_PLAIN);
    set(o);
    return how(doc.d, o);
  };
  int ioFailure = -1;
  const ErrorCase cases[] = {
      {"a missing file", [&](Result &r) {
         Document d;
         return m11_open_path((dir / "missing.m11").c_str(), nullptr, &d.d, r);
       }, M11_ERROR_OPEN, "No such file or directory"},
      {"a directory", [&](Result &r) {
         Document d;
         return m11_open_path(dir.path().c_str(), nullptr, &d.d, r);
       }, M11_ERROR_OPEN, "Is a directory"},
      {"a filter that is not there", [&](Result &r) {
         Document d;
         m11_open_options o;
         m11_open_options_init(&o);
         o.filter_path = "/nonexistent/libvs_m11.so";
         return m11_open_path(letter.c_str(), &o, &d.d, r);
       }, M11_ERROR_FILTER, "cannot load the filter library: /nonexistent/libvs_m11.so: cannot "
                            "open shared object file: No such file or directory"},
      {"a library that is not the filter", [&](Result &r) {
         Document d;
         m11_open_options o;
         m11_open_options_init(&o);
         o.filter_path = FAKE_FILTER;
         return m11_open_path(letter.c_str(), &o, &d.d, r);
       }, M11_ERROR_FILTER, std::string(FAKE_FILTER) + " is not the Mass 11 filter (filter id 999, "
                            "expected 1031)"},
      {"strict with a foreign file", [&](Result &r) {
         Document d;
         m11_open_path(foreign.c_str(), nullptr, &d.d, nullptr);
         m11_options o = optionsFor(M11_OUTPUT_TEXT);
         o.strict = 1;
         return m11_convert_to_path(d.d, &o, (dir / "notes.out").c_str(), r);
       }, M11_ERROR_NOT_A_DOCUMENT, ""},
      {"ODT over the size limit", [&](Result &r) {
         return convertLetter(r, [](m11_options &o) {
           o.output = M11_OUTPUT_ODT;
           o.max_odt_size = 1000;
         }, [&](m11_document *d, m11_options &o) {
           return m11_convert_to_path(d, &o, (dir / "letter.odt").c_str(), r);
         });
       }, M11_ERROR_TOO_LARGE, ""},
      {"a write callback that fails with an errno", [&](Result &r) {
         return convertLetter(r, [](m11_options &) {}, [&](m11_document *d, m11_options &o) {
           int failure = ENOSPC;
           return m11_convert_to_callback(d, &o, failWith, &failure, r);
         });
       }, M11_ERROR_WRITE, "the write callback: No space left on device"},
      {"a write callback that fails without one", [&](Result &r) {
         return convertLetter(r, [](m11_options &) {}, [&](m11_document *d, m11_options &o) {
           return m11_convert_to_callback(d, &o, failWith, &ioFailure, r);
         });
       }, M11_ERROR_WRITE, "the write callback: Input/output error"},
      {"a record callback that fails", [&](Result &r) {
         return convertLetter(r, [](m11_options &) {}, [&](m11_document *d, m11_options &o) {
           return m11_json_records(d, &o, failRecord, nullptr, r);
         });
       }, M11_ERROR_WRITE, "the record callback: No space left on device"},
      {"a path in a directory that is not there", [&](Result &r) {
         return convertLetter(r, [](m11_options &) {}, [&](m11_document *d, m11_options &o) {
           return m11_convert_to_path(d, &o, (dir / "none/letter.txt").c_str(), r);
         });
       }, M11_ERROR_WRITE, dir / "none/letter.txt" + ": No such file or directory"},
      {"a page length out of range", [&](Result &r) {
         return convertLetter(r, [](m11_options &o) { o.page_length = 10001; },
                              [&](m11_document *d, m11_options &o) {
                                return m11_convert_to_callback(d, &o, appendTo, nullptr, r);
                              });
       }, M11_ERROR_ARGUMENT, "--page-length takes a number of lines from 0 (one continuous "
                              "page) to 10000"},
      {"a date that is no date", [&](Result &r) {
         return convertLetter(r, [](m11_options &o) { o.date = "soon"; },
                              [&](m11_document *d, m11_options &o) {
                                return m11_convert_to_callback(d, &o, appendTo, nullptr, r);
                              });
       }, M11_ERROR_ARGUMENT, "--date takes YYYY-MM-DD or today"},
      {"an output this version does not know", [&](Result &r) {
         return convertLetter(r, [](m11_options &o) { o.output = static_cast<m11_output>(7); },
                              [&](m11_document *d, m11_options &o) {
                                return m11_convert_to_callback(d, &o, appendTo, nullptr, r);
                              });
       }, M11_ERROR_ARGUMENT, "unknown output 7"},
      {"no document", [&](Result &r) {
         return m11_convert_to_callback(nullptr, nullptr, appendTo, nullptr, r);
       }, M11_ERROR_ARGUMENT, "no document"},
      {"no place for the document", [&](Result &r) {
         return m11_open_path(letter.c_str(), nullptr, nullptr, r);
       }, M11_ERROR_ARGUMENT, "no place for the document"},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.why);
    Result result;
    EXPECT_EQ(c.run(result), c.code);
    EXPECT_EQ(result.r.status, c.code);
    ASSERT_GE(result.r.error_count, 1u) << result.messages();
    ASSERT_EQ(result.r.message_count, result.r.error_count + result.r.warning_count);
    const m11_message &first = result.r.messages[result.r.warning_count];
    EXPECT_EQ(first.code, c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(first.text, c.message);
    }
  }
  // Refused conversions to a path leave nothing behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "notes.out"));
  EXPECT_FALSE(std::filesystem::exists(dir / "letter.odt"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The messages of the library are what m11view prints after its prefix.
TEST_F(LibraryTest, WarningsAndErrorsAreM11viewsSentences) {
  ScratchDir dir;
  struct Case {
    std::string path;
    bool strict;
    m11_code code;
  };
  const Case cases[] = {
      {dir.file("notes.txt", std::string(4000, 'x')), false, M11_WARNING_NOT_A_DOCUMENT},
      {dir.file("short.m11", "tiny"), false, M11_WARNING_SHORT_FILE},
      {dir.file("other.txt", std::string(4000, 'y')), true, M11_ERROR_NOT_A_DOCUMENT},
      // A document cut off is still one: converted, with --strict too.
      {dir.file("cut.m11", readFile(samplePath("report")).substr(0, 1000)), true,
       M11_WARNING_CUT_OFF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> args = {"--format=plain", c.path};
    if (c.strict) args.insert(args.begin(), "--strict");
    const auto view = runM11view(args);
    Document doc;
    ASSERT_EQ(m11_open_path(c.path.c_str(), nullptr, &doc.d, nullptr), M11_OK);
    const char *reason = nullptr;
    const bool cutOff = c.code == M11_WARNING_CUT_OFF;
    EXPECT_EQ(m11_looks_like_document(doc.d, &reason), cutOff ? 1 : 0);
    m11_options o = optionsFor(M11_OUTPUT_PLAIN);
    o.strict = c.strict ? 1 : 0;
    Result result;
    m11_code code;
    const std::string out = convert(doc.d, o, &code, result);
    EXPECT_EQ(out, view.out);
    EXPECT_EQ(code, M11_IS_WARNING(c.code) ? M11_OK : c.code);
    ASSERT_EQ(result.r.message_count, 1u);
    EXPECT_EQ(result.r.messages[0].code, c.code);
    EXPECT_EQ(result.r.looks_like_document, cutOff ? 1 : 0);
    const std::string line = "m11view: " + c.path + ": ";
    EXPECT_EQ(view.err, line + result.r.messages[0].text + "\n");
    if (!cutOff) {
      EXPECT_NE(view.err.find(reason), std::string::npos);
    }
  }
}

// ---- structs of other sizes ---------------------------------------------------------

// A caller built against an older header passes smaller structs: the
// fields it does not have keep their defaults, and a result has nothing
// written past its end.
TEST_F(LibraryTest, OlderSmallerStructsAreAccepted) {
  struct OlderOptions {
    size_t struct_size;
    m11_output output;
    m11_paper paper;
  };
  struct Padded {
    m11_options options;  // room, so that reading too far would not fault
  } padded;
  std::memset(&padded, 0xAB, sizeof padded);
  auto *older = reinterpret_cast<OlderOptions *>(&padded.options);
  older->struct_size = sizeof(OlderOptions);
  older->output = M11_OUTPUT_PLAIN;
  older->paper = M11_PAPER_LETTER;
  padded.options.date = "not a date";  // beyond the older struct: never read

  Document doc;
  ASSERT_EQ(m11_open_path(samplePath("letter").c_str(), nullptr, &doc.d, nullptr), M11_OK);
  m11_result result;
  std::memset(&result, 0xCD, sizeof result);
  result.struct_size = offsetof(m11_result, looks_like_document);
  std::string out;
  EXPECT_EQ(m11_convert_to_callback(doc.d, &padded.options, appendTo, &out, &result), M11_OK);
  EXPECT_EQ(out, convert(doc.d, optionsFor(M11_OUTPUT_PLAIN)));
  EXPECT_EQ(result.status, M11_OK);
  EXPECT_EQ(result.message_count, 0u);
  EXPECT_EQ(result.error_count, 0u);
  const auto *tail = reinterpret_cast<const unsigned char *>(&result.looks_like_document);
  for (size_t i = 0; i < sizeof result - offsetof(m11_result, looks_like_document); ++i) {
    ASSERT_EQ(tail[i], 0xCD) << "byte " << i << " past the struct was written";
  }
  m11_result_release(&result);

  m11_options tooSmall = optionsFor(M11_OUTPUT_TEXT);
  tooSmall.struct_size = 2;
  EXPECT_EQ(m11_convert_to_callback(doc.d, &tooSmall, appendTo, &out, nullptr), M11_ERROR_ARGUMENT);
}

TEST_F(LibraryTest, VersionsAreTheLibrarysAndTheHeaders) {
  EXPECT_STREQ(m11_version(), "1.2.0");
  EXPECT_EQ(m11_interface_version(), M11_INTERFACE_VERSION);
  EXPECT_STREQ(m11_code_description(M11_ERROR_OPEN), "the input could not be opened");
  EXPECT_STREQ(m11_code_description(static_cast<m11_code>(55)), "unknown code");
}

// ---- interface 3: the options checked, the outputs described -------------------------

// Puts any int in an enum field of the interface, as a C caller may (C++
// itself may not hold a value that names no enumerator in an enum).
template <typename Enum>
void putInt(Enum &field, int value) {
  static_assert(sizeof field == sizeof value);
  std::memcpy(&field, &value, sizeof field);
}

// The first line of `text`, with its newline.
std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n') + 1); }

std::string diagnosticsOf(const m11_result &r) {
  return r.diagnostics != nullptr ? r.diagnostics : "";
}

// Options as a host sets them, the same on m11view's command line where it
// has them, and the refusal of both ("" where both take them).
struct CheckCase {
  const char *why;
  std::function<void(m11_options &)> set;
  std::vector<std::string> args;
  std::string refusal;
};

TEST_F(LibraryTest, CheckOptionsTakesWhatM11viewTakesAndRefusesTheRestInItsWords) {
  const std::string pageLength =
      "--page-length takes a number of lines from 0 (one continuous page) to 10000";
  const std::string date = "--date takes YYYY-MM-DD or today";
  const CheckCase cases[] = {
      {"the defaults", [](m11_options &) {}, {}, ""},
      {"one continuous page", [](m11_options &o) { o.page_length = 0; }, {"--page-length=0"}, ""},
      {"the longest page", [](m11_options &o) { o.page_length = 10000; }, {"--page-length=10000"},
       ""},
      {"a leap day", [](m11_options &o) { o.date = "2024-02-29"; }, {"--date=2024-02-29"}, ""},
      {"today", [](m11_options &o) { o.date = "today"; }, {"--date=today"}, ""},
      {"a marked date field", [](m11_options &o) { o.date = ""; }, {}, ""},
      {"answers to the trace",
       [](m11_options &o) {
         o.output = M11_OUTPUT_TRACE;
         o.answers = "0123456789";
       },
       {"--format=trace", "--answers=0123456789"}, ""},
      {"answers where only the trace reads them",
       [](m11_options &o) { o.answers = "not read"; }, {}, ""},
      {"a page longer than the longest", [](m11_options &o) { o.page_length = 10001; },
       {"--page-length=10001"}, pageLength},
      {"a negative page length", [](m11_options &o) { o.page_length = -2; }, {"--page-length=-2"},
       pageLength},
      {"no leap day that year", [](m11_options &o) { o.date = "2026-02-29"; },
       {"--date=2026-02-29"}, date},
      {"a thirteenth month", [](m11_options &o) { o.date = "2026-13-01"; }, {"--date=2026-13-01"},
       date},
      {"a date in another form", [](m11_options &o) { o.date = "24.12.2026"; },
       {"--date=24.12.2026"}, date},
      {"answers that are not digits",
       [](m11_options &o) {
         o.output = M11_OUTPUT_TRACE;
         o.answers = "1x0";
       },
       {"--format=trace", "--answers=1x0"}, "--answers takes digits only, one per SignalBreak"},
      {"an unknown output", [](m11_options &o) { o.output = static_cast<m11_output>(7); }, {},
       "unknown output 7"},
      {"an output far out of range",
       [](m11_options &o) { putInt(o.output, -1); }, {},
       "unknown output -1"},
      {"an unknown paper", [](m11_options &o) { putInt(o.paper, 2); }, {},
       "unknown paper 2"},
      {"a struct_size smaller than itself", [](m11_options &o) { o.struct_size = 2; }, {},
       "the options' struct_size is smaller than the field itself"},
  };
  for (const CheckCase &c : cases) {
    SCOPED_TRACE(c.why);
    m11_options o = optionsFor(M11_OUTPUT_TEXT);
    c.set(o);
    Result result;
    const m11_code code = m11_check_options(&o, result);
    const m11_result &r = result.r;
    EXPECT_EQ(r.status, code);
    if (c.refusal.empty()) {
      EXPECT_EQ(code, M11_OK) << result.messages();
      EXPECT_EQ(r.message_count, 0u);
      EXPECT_EQ(r.diagnostics, nullptr);
    } else {
      EXPECT_EQ(code, M11_ERROR_ARGUMENT);
      ASSERT_EQ(r.message_count, 1u);
      EXPECT_EQ(r.error_count, 1u);
      EXPECT_EQ(r.messages[0].code, M11_ERROR_ARGUMENT);
      EXPECT_EQ(r.messages[0].text, c.refusal);
      EXPECT_EQ(diagnosticsOf(r), "m11view: " + c.refusal + "\n");
    }
    if (c.args.empty()) continue;
    std::vector<std::string> args = c.args;
    args.push_back(samplePath("letter"));
    const auto view = runM11view(args);
    if (c.refusal.empty()) {
      EXPECT_EQ(view.status, 0) << view.err;
    } else {
      EXPECT_NE(view.status, 0);
      EXPECT_EQ(firstLine(view.err), diagnosticsOf(r));
    }
  }
  Result defaults;
  EXPECT_EQ(m11_check_options(nullptr, defaults), M11_OK);
  EXPECT_EQ(defaults.r.message_count, 0u);
  EXPECT_EQ(m11_check_options(nullptr, nullptr), M11_OK);
}

// "today" is the day of SOURCE_DATE_EPOCH in UTC, in the check and in the
// conversion alike, and an epoch that is no number is refused as m11view
// refuses it.
TEST_F(LibraryTest, TodayIsTheDayOfSourceDateEpoch) {
  Document doc;
  ASSERT_EQ(m11_open_path(samplePath("commands").c_str(), nullptr, &doc.d, nullptr), M11_OK);
  m11_options o = optionsFor(M11_OUTPUT_TEXT);
  const auto withDate = [&](const char *date) {
    o.date = date;
    return convert(doc.d, o);
  };
  const std::string today = withDate("today");
  EXPECT_EQ(today, withDate("2026-01-01"));  // the day of kEpoch
  ASSERT_NE(today, withDate("2026-12-24")) << "the document shows no date";
  setenv("SOURCE_DATE_EPOCH", "1798761600", 1);
  EXPECT_EQ(withDate("today"), withDate("2027-01-01"));

  setenv("SOURCE_DATE_EPOCH", "soon", 1);
  o.date = "today";
  Result result;
  const m11_code code = m11_check_options(&o, result);
  const auto view = runM11view({"--date=today", samplePath("letter")});
  setenv("SOURCE_DATE_EPOCH", kEpoch, 1);
  EXPECT_EQ(code, M11_ERROR_ARGUMENT);
  ASSERT_EQ(result.r.message_count, 1u);
  EXPECT_STREQ(result.r.messages[0].text, "SOURCE_DATE_EPOCH is not a number of seconds");
  EXPECT_NE(view.status, 0);
  EXPECT_EQ(firstLine(view.err), diagnosticsOf(result.r));
}

// A pseudo-terminal for m11view's standard output; no name where the
// system gives none.
struct Terminal {
  int fd = posix_openpt(O_RDWR | O_NOCTTY);
  std::string name;
  Terminal() {
    if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0) {
      if (const char *n = ptsname(fd)) name = n;
    }
  }
  ~Terminal() {
    if (fd >= 0) close(fd);
  }
};

// The output of `doc` made with the local time of `zone` and stamped with
// 01:30 UTC on 29 March 2026, in the hour that the clocks of the zone with
// summer time below skip: a stamp made by way of the local time comes out
// an hour off there, and the same in every zone without such a gap.
std::string stampedInZone(m11_document *doc, m11_output output, const char *zone) {
  const char *old = std::getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", zone, 1);
  tzset();
  setenv("SOURCE_DATE_EPOCH", "1774747800", 1);
  const std::string out = convert(doc, optionsFor(output));
  setenv("SOURCE_DATE_EPOCH", kEpoch, 1);
  if (old != nullptr) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  return out;
}

// What m11_describe_output says of each output is what m11view, a host of
// the library, does with it: the file it writes in a directory, two
// documents on standard output (refused, or told apart by a line naming
// each), a terminal, --answers; and what the library itself does with the
// size limit and the local time.
TEST_F(LibraryTest, DescribeOutputSaysWhatM11viewDoesWithEachOutput) {
  ScratchDir dir;
  // Small enough for a terminal that nobody reads.
  const std::string one = dir.file("one.m11", m11host::letter("first"));
  const std::string two = dir.file("two.m11", m11host::letter("second"));
  Terminal terminal;
  if (terminal.name.empty()) std::printf("no pseudo-terminal: binary outputs not tried on one\n");
  for (const OutputKind &kind : kOutputs) {
    SCOPED_TRACE(kind.format);
    m11_output_info info;
    m11_output_info_init(&info);
    ASSERT_EQ(m11_describe_output(kind.output, &info), M11_OK);
    EXPECT_STREQ(info.name, kind.format);
    const std::string format = std::string("--format=") + kind.format;

    const std::string outDir = dir / kind.format;
    const auto toDir = runM11view({format, "-o", outDir, one});
    EXPECT_EQ(toDir.status, 0) << toDir.err;
    EXPECT_TRUE(std::filesystem::exists(outDir + "/one." + info.extension)) << info.extension;

    const auto both = runM11view({format, one, two});
    if (info.one_document_file != nullptr) {
      EXPECT_NE(both.status, 0);
      EXPECT_EQ(firstLine(both.err), "m11view: " + std::string(info.one_document_file) +
                                         " holds one document: use -o DIR to convert several\n");
    } else {
      EXPECT_EQ(both.status, 0) << both.err;
      const bool named = both.out.rfind("==> " + one + " <==\n", 0) == 0 &&
                         both.out.find("\n==> " + two + " <==\n") != std::string::npos;
      EXPECT_EQ(named, info.names_its_documents == 0) << both.out;
      EXPECT_EQ(both.out.find("==> ") == std::string::npos, info.names_its_documents != 0);
    }

    if (!terminal.name.empty()) {
      const auto onTerminal = runM11view({format, one}, {}, {}, terminal.name);
      EXPECT_EQ(onTerminal.status != 0, info.binary != 0) << onTerminal.err;
      EXPECT_EQ(onTerminal.err.find("is not written to a terminal") != std::string::npos,
                info.binary != 0);
    }

    const auto answered = runM11view({format, "--answers=1", one});
    EXPECT_EQ(answered.status == 0, info.takes_answers != 0) << answered.err;

    Document doc;
    ASSERT_EQ(m11_open_path(one.c_str(), nullptr, &doc.d, nullptr), M11_OK);
    m11_options limited = optionsFor(kind.output);
    limited.max_odt_size = 1;
    m11_code code = M11_OK;
    convert(doc.d, limited, &code);
    EXPECT_EQ(code == M11_ERROR_TOO_LARGE, info.holds_document != 0) << code;
    EXPECT_EQ(stampedInZone(doc.d, kind.output, "UTC0") !=
                  stampedInZone(doc.d, kind.output, "GMT0BST,M3.5.0/1,M10.5.0"),
              info.stamps_local_time != 0);
  }
}

TEST_F(LibraryTest, DescribeOutputRefusesWhatItDoesNotKnowAndFillsOnlyTheCallersFields) {
  // The first value after the last output (C++ can pass no value beyond
  // the enum's range; the check of the options' field above reads any int).
  m11_output_info unknown;
  m11_output_info_init(&unknown);
  EXPECT_EQ(m11_describe_output(static_cast<m11_output>(7), &unknown), M11_ERROR_ARGUMENT);
  EXPECT_EQ(unknown.name, nullptr);
  EXPECT_EQ(m11_describe_output(M11_OUTPUT_TEXT, nullptr), M11_ERROR_ARGUMENT);
  m11_output_info tooSmall;
  m11_output_info_init(&tooSmall);
  tooSmall.struct_size = 2;
  EXPECT_EQ(m11_describe_output(M11_OUTPUT_TEXT, &tooSmall), M11_ERROR_ARGUMENT);
  EXPECT_EQ(tooSmall.name, nullptr);

  m11_output_info older;
  std::memset(&older, 0xCD, sizeof older);
  older.struct_size = offsetof(m11_output_info, extension) + sizeof older.extension;
  ASSERT_EQ(m11_describe_output(M11_OUTPUT_ODT, &older), M11_OK);
  EXPECT_STREQ(older.name, "odt");
  EXPECT_STREQ(older.extension, "odt");
  const auto *tail = reinterpret_cast<const unsigned char *>(&older) + older.struct_size;
  for (size_t i = 0; i < sizeof older - older.struct_size; ++i) {
    ASSERT_EQ(tail[i], 0xCD) << "byte " << i << " past the struct was written";
  }
}

TEST_F(LibraryTest, OutputNamedTakesEveryFormatNameAndNoOther) {
  for (const OutputKind &kind : kOutputs) {
    SCOPED_TRACE(kind.format);
    m11_output output = kind.output == M11_OUTPUT_TEXT ? M11_OUTPUT_HTML : M11_OUTPUT_TEXT;
    EXPECT_EQ(m11_output_named(kind.format, &output), M11_OK);
    EXPECT_EQ(output, kind.output);
  }
  for (const char *name : {"", "HTML", "htm", "odt ", "jsonl", "txt", "plain.txt"}) {
    SCOPED_TRACE(name);
    m11_output output = M11_OUTPUT_HTML;
    EXPECT_EQ(m11_output_named(name, &output), M11_ERROR_ARGUMENT);
    EXPECT_EQ(output, M11_OUTPUT_HTML);
    const auto view = runM11view({std::string("--format=") + name, samplePath("letter")});
    EXPECT_NE(view.status, 0);
    EXPECT_EQ(view.err.rfind("m11view: unknown format '" + std::string(name) + "'", 0), 0u)
        << view.err;
  }
  m11_output output = M11_OUTPUT_TEXT;
  EXPECT_EQ(m11_output_named(nullptr, &output), M11_ERROR_ARGUMENT);
  EXPECT_EQ(m11_output_named("html", nullptr), M11_ERROR_ARGUMENT);
}

// ---- interface 3: what a conversion tells -----------------------------------------------

// The diagnostics are m11view's standard error for the same input and
// output, line for line in the order they arose; NULL where m11view prints
// nothing, and gone with the messages once released.
TEST_F(LibraryTest, DiagnosticsAreTheLinesM11viewPrints) {
  ScratchDir dir;
  const std::string letter = samplePath("letter");
  const std::string foreign = dir.file("notes.txt", std::string(4000, 'x'));
  const std::string cut = dir.file("cut.m11", readFile(samplePath("report")).substr(0, 1000));
  const std::string shortFile = dir.file("short.m11", "tiny");
  struct Case {
    const char *why;
    std::string path;
    bool strict;
    const char *output;  // standard output of both
    size_t lines;
  };
  const Case cases[] = {
      {"a whole document", letter, false, "/dev/null", 0},
      {"a document cut off", cut, false, "/dev/null", 1},
      {"a file shorter than a header", shortFile, false, "/dev/null", 1},
      {"a file that is no document", foreign, false, "/dev/null", 1},
      {"strict refusing it", foreign, true, "/dev/null", 1},
      {"a full output", letter, false, "/dev/full", 1},
      {"a warning, then a full output", foreign, false, "/dev/full", 2},
      {"a cut-off document on a full output", cut, false, "/dev/full", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = {"--format=plain", c.path};
    if (c.strict) args.insert(args.begin(), "--strict");
    const auto view = runM11view(args, {}, {}, c.output);
    ASSERT_EQ(static_cast<size_t>(std::count(view.err.begin(), view.err.end(), '\n')), c.lines)
        << view.err;

    Document doc;
    ASSERT_EQ(m11_open_path(c.path.c_str(), nullptr, &doc.d, nullptr), M11_OK);
    m11_options o = optionsFor(M11_OUTPUT_PLAIN);
    o.strict = c.strict ? 1 : 0;
    o.output_name = "standard output";
    const int fd = open(c.output, O_WRONLY);
    ASSERT_GE(fd, 0);
    Result result;
    m11_convert_to_fd(doc.d, &o, fd, result);
    close(fd);
    m11_result &r = result.r;
    EXPECT_EQ(r.message_count, c.lines);
    if (c.lines == 0) {
      EXPECT_EQ(r.diagnostics, nullptr);
    } else {
      EXPECT_EQ(diagnosticsOf(r), view.err);
    }
    m11_result_release(&r);
    EXPECT_EQ(r.diagnostics, nullptr);
    EXPECT_EQ(r.messages, nullptr);
    EXPECT_EQ(r.message_count, 0u);
  }

  const std::string missing = dir / "missing.m11";
  const auto view = runM11view({missing});
  Document doc;
  Result opened;
  EXPECT_EQ(m11_open_path(missing.c_str(), nullptr, &doc.d, opened), M11_ERROR_OPEN);
  EXPECT_EQ(diagnosticsOf(opened.r), view.err);
  EXPECT_EQ(view.err, "m11view: " + missing + ": No such file or directory\n");
}

// The lowercase hexadecimal SHA-256 of `bytes`, taken here, not by the library.
std::string sha256Of(const std::string &bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr), 1);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < size; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0xF]);
  }
  return hex;
}

// The result's sha256 after a conversion with `options`.
std::string digestOf(m11_document *doc, const m11_options &options) {
  Result result;
  convert(doc, options, nullptr, result);
  return result.r.sha256;
}

TEST_F(LibraryTest, TheDigestIsTheInputsSha256HoweverItIsOpened) {
  ScratchDir dir;
  // A file larger than what an open reads ahead, and larger than a pipe holds.
  const std::string large = dir.file("large.txt", std::string(300000, 'x') + "end");
  for (const std::string &path : {samplePath("letter"), samplePath("report"), large}) {
    const std::string bytes = readFile(path);
    const std::string expected = sha256Of(bytes);
    forEachWayIn(path, bytes, [&](const char *way, m11_document *doc) {
      SCOPED_TRACE(path + " by " + way);
      m11_options o = optionsFor(M11_OUTPUT_PLAIN);
      o.digest = 1;
      EXPECT_EQ(digestOf(doc, o), expected);
      std::vector<std::string> records;
      Result recorded;
      ASSERT_EQ(m11_json_records(doc, &o, collectRecord, &records, recorded), M11_OK);
      EXPECT_STREQ(recorded.r.sha256, expected.c_str()) << "the JSON records";
      o.output = M11_OUTPUT_ODT;
      EXPECT_EQ(digestOf(doc, o), expected);
      EXPECT_EQ(digestOf(doc, optionsFor(M11_OUTPUT_PLAIN)), "") << "not asked for";
    });
  }
  Document empty;
  ASSERT_EQ(m11_open_memory("", 0, nullptr, &empty.d, nullptr), M11_OK);
  m11_options o = optionsFor(M11_OUTPUT_PLAIN);
  o.digest = 1;
  EXPECT_EQ(digestOf(empty.d, o), sha256Of(""));
}

// A file that shrinks between the open and the conversion is read only in
// part: its digest would not be the file's, so there is none.
TEST_F(LibraryTest, AnInputReadOnlyInPartHasNoDigest) {
  ScratchDir dir;
  const std::string path = dir.file("shrinking.txt", std::string(300000, 'x'));
  Document doc;
  ASSERT_EQ(m11_open_path(path.c_str(), nullptr, &doc.d, nullptr), M11_OK);
  ASSERT_EQ(truncate(path.c_str(), 100000), 0);
  m11_options o = optionsFor(M11_OUTPUT_PLAIN);
  o.digest = 1;
  Result result;
  m11_code code = M11_OK;
  convert(doc.d, o, &code, result);
  EXPECT_EQ(code, M11_ERROR_READ);
  EXPECT_STREQ(result.r.sha256, "");
  EXPECT_NE(diagnosticsOf(result.r).find(": read only in part: "), std::string::npos)
      << diagnosticsOf(result.r);
}

// The heading goes out just before a document that is written, and not at
// all when the document is refused.
TEST_F(LibraryTest, TheHeadingGoesJustBeforeADocumentThatIsWritten) {
  ScratchDir dir;
  const std::string letter = samplePath("letter");
  const std::string foreign = dir.file("notes.txt", std::string(4000, 'x'));
  const std::string heading = "==> letter <==\n";
  struct Case {
    const char *why;
    std::string path;
    std::function<void(m11_options &)> set;
    m11_code code;
    bool written;
  };
  const Case cases[] = {
      {"a document", letter, [](m11_options &) {}, M11_OK, true},
      {"an ODT package", letter, [](m11_options &o) { o.output = M11_OUTPUT_ODT; }, M11_OK, true},
      {"a file that is no document, with a warning", foreign, [](m11_options &) {}, M11_OK, true},
      {"strict refusing a file that is no document", foreign, [](m11_options &o) { o.strict = 1; },
       M11_ERROR_NOT_A_DOCUMENT, false},
      {"a document too large for ODT", letter,
       [](m11_options &o) {
         o.output = M11_OUTPUT_FODT;
         o.max_odt_size = 1000;
       },
       M11_ERROR_TOO_LARGE, false},
      {"options refused", letter, [](m11_options &o) { o.page_length = 10001; },
       M11_ERROR_ARGUMENT, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Document doc;
    ASSERT_EQ(m11_open_path(c.path.c_str(), nullptr, &doc.d, nullptr), M11_OK);
    m11_options o = optionsFor(M11_OUTPUT_PLAIN);
    c.set(o);
    m11_code code = M11_OK;
    const std::string alone = convert(doc.d, o, &code);
    for (const char *none : {static_cast<const char *>(nullptr), ""}) {
      o.heading = none;
      EXPECT_EQ(convert(doc.d, o, &code), alone);
    }
    o.heading = heading.c_str();
    Result result;
    const std::string out = convert(doc.d, o, &code, result);
    EXPECT_EQ(code, c.code) << result.messages();
    EXPECT_EQ(result.r.document_written, c.written ? 1 : 0);
    EXPECT_EQ(out, c.written ? heading + alone : std::string());
    EXPECT_EQ(alone.empty(), !c.written);
  }
}

// A file at a path holds the document only once it is in place: when the
// rename fails (a directory that is not empty stands at the name), the
// document was converted but is nowhere, and the result says so.
TEST_F(LibraryTest, APathThatCouldNotBeWrittenHoldsNoDocument) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "taken/inside");
  Document doc;
  ASSERT_EQ(m11_open_path(samplePath("letter").c_str(), nullptr, &doc.d, nullptr), M11_OK);
  const m11_options o = optionsFor(M11_OUTPUT_PLAIN);
  Result result;
  EXPECT_EQ(m11_convert_to_path(doc.d, &o, (dir / "taken").c_str(), &result.r), M11_ERROR_WRITE);
  EXPECT_EQ(result.r.document_written, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken/inside"));
}

int failWithNoSpace(void *, const void *, size_t) { return ENOSPC; }

// The output's name in the message of a failed write: the caller's where
// it gives one, else the output's own.
TEST_F(LibraryTest, TheOutputNameNamesTheOutputInAWriteFailure) {
  // A pipe without a reader then fails the write with EPIPE instead of
  // ending the test.
  const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
  ScratchDir dir;
  const std::string missingDir = dir / "none/letter.txt";
  struct Case {
    const char *why;
    // Converts into the output; `ownName` gets what it is called by default.
    std::function<m11_code(m11_document *, const m11_options &, m11_result *, std::string &)> run;
    const char *reason;
  };
  const Case cases[] = {
      {"a pipe whose reader is closed",
       [](m11_document *d, const m11_options &o, m11_result *r, std::string &ownName) {
         int ends[2];
         if (pipe(ends) != 0) return M11_ERROR_OTHER;
         close(ends[0]);
         ownName = "file descriptor " + std::to_string(ends[1]);
         const m11_code code = m11_convert_to_fd(d, &o, ends[1], r);
         close(ends[1]);
         return code;
       },
       "Broken pipe"},
      {"a full device",
       [](m11_document *d, const m11_options &o, m11_result *r, std::string &ownName) {
         const int fd = open("/dev/full", O_WRONLY);
         ownName = "file descriptor " + std::to_string(fd);
         const m11_code code = m11_convert_to_fd(d, &o, fd, r);
         close(fd);
         return code;
       },
       "No space left on device"},
      {"a write callback that fails",
       [](m11_document *d, const m11_options &o, m11_result *r, std::string &ownName) {
         ownName = "the write callback";
         return m11_convert_to_callback(d, &o, failWithNoSpace, nullptr, r);
       },
       "No space left on device"},
      {"a record callback that fails",
       [](m11_document *d, const m11_options &o, m11_result *r, std::string &ownName) {
         ownName = "the record callback";
         return m11_json_records(d, &o, failRecord, nullptr, r);
       },
       "No space left on device"},
      {"a path in a directory that is not there",
       [&](m11_document *d, const m11_options &o, m11_result *r, std::string &ownName) {
         ownName = missingDir;
         return m11_convert_to_path(d, &o, missingDir.c_str(), r);
       },
       "No such file or directory"},
  };
  Document doc;
  ASSERT_EQ(m11_open_path(samplePath("letter").c_str(), nullptr, &doc.d, nullptr), M11_OK);
  for (const Case &c : cases) {
    for (const char *name : {static_cast<const char *>(nullptr), "", "the archive's copy"}) {
      SCOPED_TRACE(std::string(c.why) + " named " + (name != nullptr ? name : "NULL"));
      m11_options o = optionsFor(M11_OUTPUT_PLAIN);
      o.output_name = name;
      Result result;
      std::string ownName;
      EXPECT_EQ(c.run(doc.d, o, result, ownName), M11_ERROR_WRITE);
      const std::string expected =
          (name != nullptr && *name != '\0' ? std::string(name) : ownName) + ": " + c.reason;
      ASSERT_EQ(result.r.error_count, 1u) << result.messages();
      EXPECT_EQ(result.r.messages[result.r.warning_count].text, expected);
      EXPECT_EQ(diagnosticsOf(result.r), "m11view: " + expected + "\n");
    }
  }
  std::signal(SIGPIPE, oldHandler);
}

// The input's size: a regular file's from the file system, also past the
// 4 GiB that are read, and of a pipe the bytes that arrived.
TEST_F(LibraryTest, InputSizeIsTheFilesSizeOrWhatArrived) {
  ScratchDir dir;
  const std::string large = dir.file("large.txt", std::string(300000, 'x'));
  const std::string bytes = readFile(large);
  forEachWayIn(large, bytes, [&](const char *way, m11_document *doc) {
    SCOPED_TRACE(way);
    Result result;
    result.r.input_size = 1;
    convert(doc, optionsFor(M11_OUTPUT_PLAIN), nullptr, result);
    EXPECT_EQ(result.r.input_size, bytes.size());
    EXPECT_EQ(result.r.bytes_read, bytes.size());
  });

  const std::string sparse = dir.file("sparse.m11", readFile(samplePath("letter")));
  const uint64_t fiveGiB = uint64_t{5} << 30;
  if (truncate(sparse.c_str(), static_cast<off_t>(fiveGiB)) != 0) {
    GTEST_SKIP() << "no sparse file of 5 GiB here: " << std::strerror(errno);
  }
  Document doc;
  Result opened;
  ASSERT_EQ(m11_open_path(sparse.c_str(), nullptr, &doc.d, opened), M11_OK);
  EXPECT_EQ(opened.r.input_size, fiveGiB);

  Document none;
  Result missing;
  missing.r.input_size = 1;
  EXPECT_EQ(m11_open_path((dir / "missing").c_str(), nullptr, &none.d, missing), M11_ERROR_OPEN);
  EXPECT_EQ(missing.r.input_size, 0u);
}

// A caller compiled against interface 2 passes the structs of then: the
// options up to `count`, the result up to `comments`. None of the fields
// added since is read or written, and the old ones work as before.
TEST_F(LibraryTest, AnInterface2CallerGetsNoneOfTheNewFields) {
  constexpr size_t kOptions2 = offsetof(m11_options, count) + sizeof(int);
  constexpr size_t kResult2 = offsetof(m11_result, comments) + sizeof(uint64_t);
  // The fields of interface 3 are set where they lie in a struct of now:
  // were they read, the output would show it.
  m11_options o = optionsFor(M11_OUTPUT_PLAIN);
  o.count = 1;
  o.heading = "HEADING\n";
  o.output_name = "the new name";
  o.digest = 1;
  o.struct_size = kOptions2;
  const auto guarded = [](m11_result &r) {
    std::memset(&r, 0xCD, sizeof r);
    r.struct_size = kResult2;
  };
  const auto expectTailUntouched = [](const m11_result &r) {
    const auto *tail = reinterpret_cast<const unsigned char *>(&r) + kResult2;
    for (size_t i = 0; i < sizeof r - kResult2; ++i) {
      ASSERT_EQ(tail[i], 0xCD) << "byte " << i << " past the struct was written";
    }
  };

  Document doc;
  m11_result r;
  guarded(r);
  ASSERT_EQ(m11_open_path(samplePath("letter").c_str(), nullptr, &doc.d, &r), M11_OK);
  expectTailUntouched(r);
  m11_result_release(&r);

  m11_options now = optionsFor(M11_OUTPUT_PLAIN);
  now.count = 1;
  Result full;
  const std::string expected = convert(doc.d, now, nullptr, full);
  guarded(r);
  std::string out;
  EXPECT_EQ(m11_convert_to_callback(doc.d, &o, appendTo, &out, &r), M11_OK);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(r.status, M11_OK);
  EXPECT_EQ(r.messages, nullptr);
  EXPECT_EQ(r.message_count, 0u);
  EXPECT_EQ(r.counted, 1);
  EXPECT_EQ(r.words, full.r.words);
  EXPECT_EQ(r.comments, full.r.comments);
  EXPECT_EQ(r.bytes_read, full.r.bytes_read);
  expectTailUntouched(r);

  guarded(r);
  EXPECT_EQ(m11_convert_to_callback(doc.d, &o, failWithNoSpace, nullptr, &r), M11_ERROR_WRITE);
  ASSERT_EQ(r.message_count, 1u);
  EXPECT_STREQ(r.messages[0].text, "the write callback: No space left on device");
  expectTailUntouched(r);
  m11_result_release(&r);
  EXPECT_EQ(r.messages, nullptr);
  EXPECT_EQ(r.message_count, 0u);
  expectTailUntouched(r);

  o.page_length = 10001;
  guarded(r);
  EXPECT_EQ(m11_check_options(&o, &r), M11_ERROR_ARGUMENT);
  ASSERT_EQ(r.message_count, 1u);
  EXPECT_EQ(r.messages[0].code, M11_ERROR_ARGUMENT);
  expectTailUntouched(r);
  m11_result_release(&r);
}

// ---- threads ----------------------------------------------------------------------------

// Many conversions at once, each of its own document, give what one at a
// time gives.
TEST_F(LibraryTest, ConversionsOnManyThreadsAtOnceGiveTheSameOutputs) {
  std::vector<std::string> expected;
  for (const std::string &sample : kSamples) {
    for (const OutputKind &kind : kOutputs) {
      expected.push_back(convertPath(samplePath(sample), optionsFor(kind.output)));
    }
  }
  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        size_t i = 0;
        for (const std::string &sample : kSamples) {
          const std::string bytes = readFile(samplePath(sample));
          for (const OutputKind &kind : kOutputs) {
            m11_document *d = nullptr;
            std::string out;
            const m11_options o = optionsFor(kind.output);
            m11_code code = m11_open_memory(bytes.data(), bytes.size(), nullptr, &d, nullptr);
            // A path gives the title; memory is given it.
            const std::string title = sample + ".m11";
            m11_options titled = o;
            titled.title = title.c_str();
            if (code == M11_OK) code = m11_convert_to_callback(d, &titled, appendTo, &out, nullptr);
            m11_close(d);
            if (code != M11_OK || out != expected[i]) ++mismatches[static_cast<size_t>(t)];
            ++i;
          }
        }
      }
    });
  }
  for (auto &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
