// The conversion library through its C interface, against m11view: every
// output of every sample byte for byte, the three ways in and the three
// ways out, the codes of its errors and warnings, structs of older
// callers, and many conversions at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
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

// Opened by path, descriptor, pipe and memory, a sample gives the same
// output; the title is given, since only a path names the document.
TEST_F(LibraryTest, PathDescriptorPipeAndMemoryGiveTheSameOutput) {
  for (const std::string &sample : kSamples) {
    const std::string bytes = readFile(samplePath(sample));
    for (const m11_output output : {M11_OUTPUT_JSON, M11_OUTPUT_ODT, M11_OUTPUT_TRACE}) {
      SCOPED_TRACE(sample + " " + std::to_string(output));
      m11_options o = optionsFor(output);
      o.title = "doc";
      const std::string byPath = convertPath(samplePath(sample), o);

      Document file;
      const int fd = open(samplePath(sample).c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);  // read from the start whatever the offset
      ASSERT_EQ(m11_open_fd(fd, nullptr, &file.d, nullptr), M11_OK);
      EXPECT_EQ(convert(file.d, o), byPath);
      EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 100);

      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      std::thread writer([&] {
        EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(ends[1]);
      });
      Document piped;
      const m11_code opened = m11_open_fd(ends[0], nullptr, &piped.d, nullptr);
      writer.join();
      ASSERT_EQ(opened, M11_OK);
      EXPECT_EQ(convert(piped.d, o), byPath);
      EXPECT_EQ(convert(piped.d, o), byPath) << "a pipe converted a second time";

      Document memory;
      ASSERT_EQ(m11_open_memory(bytes.data(), bytes.size(), nullptr, &memory.d, nullptr), M11_OK);
      EXPECT_EQ(convert(memory.d, o), byPath);
      m11_close(file.d);
      file.d = nullptr;
      close(fd);
      m11_close(piped.d);
      piped.d = nullptr;
      close(ends[0]);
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
