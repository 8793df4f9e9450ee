#include "batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "batch_report.h"
#include "display_name.h"
#include "document_conversion.h"
#include "error_text.h"
#include "file_id.h"
#include "input_tree.h"
#include "memory_budget.h"
#include "output_names.h"
#include "output_tree.h"
#include "progress.h"
#include "temporary_files.h"

namespace m11view {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// One input of a batch and where its output goes; `problem` is set when
// the input cannot be converted at all.
struct BatchJob {
  BatchInput input;
  std::string outputDir;   // DIR, or the mirror of the input's directory below it
  std::string outputPath;
  std::string problem;
  uint64_t memoryShare = 0;  // of the ODT memory budget
  DocumentResult result;
  bool written = false;  // the output is in place under its name
};

void printMessages(const std::string &messages) {
  if (!messages.empty()) std::fputs(messages.c_str(), stderr);
}

bool isTerminal(int fd) { return isatty(fd) != 0; }

// Progress and the summary are for a person watching a batch of several
// files; on standard output, a document on the same terminal would be
// written through by the progress line.
bool showsProgress(const CommandLine &options, size_t files, bool toStandardOutput) {
  return !options.quiet && files > 1 && isTerminal(STDERR_FILENO) &&
         !(toStandardOutput && isTerminal(STDOUT_FILENO));
}

// "archive-2 holds b/archive": where a tree went that could not have its
// own name in DIR.
std::string renamedTreesText(const std::string &outputDir, const std::vector<RenamedTree> &renamed) {
  std::string text;
  for (const RenamedTree &tree : renamed) {
    text += (text.empty() ? "" : ", ") + displayName(outputDir + "/" + tree.mirror) + " holds " +
            displayName(tree.root);
  }
  return text;
}

void printSummary(const CommandLine &options, const std::vector<BatchJob> &jobs,
                  const GatheredInputs &gathered) {
  if (options.quiet || jobs.size() <= 1 || !isTerminal(STDERR_FILENO)) return;
  size_t converted = 0, warned = 0, failed = 0;
  for (const BatchJob &job : jobs) {
    switch (statusOf(job.result)) {
      case InputStatus::Converted: ++converted; break;
      case InputStatus::Warned: ++warned; break;
      case InputStatus::Failed: ++failed; break;
    }
  }
  std::string line = "m11view: " + std::to_string(converted) + " converted, " +
                     std::to_string(warned) + " with warnings, " + std::to_string(failed) + " failed";
  if (!gathered.passedOver.empty()) {
    line += ", " + std::to_string(gathered.passedOver.size()) + " skipped";
  }
  if (!options.outputDir.empty() && !gathered.renamed.empty()) {
    line += "; " + renamedTreesText(options.outputDir, gathered.renamed);
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

int exitStatusOf(const std::vector<BatchJob> &jobs) {
  for (const BatchJob &job : jobs) {
    if (!job.result.ok) return kExitFailure;
  }
  return 0;
}

mode_t outputFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::vector<BatchJob> jobsFor(const std::vector<BatchInput> &inputs) {
  std::vector<BatchJob> jobs(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    jobs[i].input = inputs[i];
    jobs[i].problem = jobs[i].input.problem;
  }
  return jobs;
}

// ---- the report --------------------------------------------------------

// The report must not take the place of an input or of an output of the
// batch. Empty when it may be written.
std::string reportConflict(const std::string &report, const std::set<FileId> &inputIds,
                           const std::vector<BatchJob> &jobs) {
  struct stat st {};
  if (stat(report.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return errorText(EISDIR);
    if (inputIds.count(fileIdOf(st)) != 0) return "not written: it is one of the inputs";
  }
  const std::string base = baseNameOf(report);
  const std::optional<FileId> dir = fileIdOf(directoryOf(report));
  for (const BatchJob &job : jobs) {
    if (job.outputPath.empty() || baseNameOf(job.outputPath) != base) continue;
    if (dir && fileIdOf(job.outputDir) == dir) {
      return "not written: it is the output of " + displayName(job.input.path);
    }
  }
  return {};
}

// Opens the report before anything is converted, so that a report that
// cannot be written stops the batch before it starts.
bool openReport(const CommandLine &options, const std::set<FileId> &inputIds,
                const std::vector<BatchJob> &jobs, BatchReport &report) {
  if (options.reportPath.empty()) return true;
  std::string error = reportConflict(options.reportPath, inputIds, jobs);
  if (error.empty() && report.open(options.reportPath, outputFileMode(), error)) return true;
  printMessages(diagnostic(options.reportPath, error));
  return false;
}

// Writes the report of the batch; false (the batch failed) when it could
// not be written.
bool finishReport(const CommandLine &options, const std::vector<BatchJob> &jobs,
                  const std::vector<PassedOver> &passedOver, BatchReport &report) {
  if (options.reportPath.empty()) return true;
  auto skipped = passedOver.begin();
  const auto addPassedOver = [&](size_t before) {
    for (; skipped != passedOver.end() && skipped->before <= before; ++skipped) {
      report.add(passedOverLine(skipped->path, skipped->size, skipped->reason));
    }
  };
  for (size_t i = 0; i < jobs.size(); ++i) {
    addPassedOver(i);
    const BatchJob &job = jobs[i];
    std::optional<std::string> output;
    if (options.outputDir.empty()) {
      if (job.result.shown) output = "-";
    } else if (job.written) {
      output = job.outputPath;
    }
    report.add(reportLine(job.input.path, output, job.result));
  }
  addPassedOver(jobs.size());
  std::string error;
  if (report.commit(error)) return true;
  printMessages(diagnostic(options.reportPath, error));
  return false;
}

// ---- standard output -----------------------------------------------------

// An HTML page or an ODT package holds one document; two in a row on
// standard output would be neither.
std::string severalDocumentsRefusal(const m11_output_info &output, size_t inputs) {
  if (inputs <= 1 || output.one_document_file == nullptr) return {};
  return std::string(output.one_document_file) + " holds one document: use -o DIR to convert several";
}

// A binary output is not written to a terminal, which would show it as
// noise.
std::string terminalRefusal(const m11_output_info &output, int fd) {
  if (output.binary == 0 || !isTerminal(fd)) return {};
  const std::string what = output.one_document_file != nullptr ? output.one_document_file : "this output";
  return what + " is not written to a terminal: redirect standard output to a file, or use -o DIR";
}

// Several documents on standard output are told apart as head and tail do
// it: a line naming each one, and a blank line between them. JSON Lines
// need none: each document's first record names its file.
std::string nameLine(const m11_output_info &output, size_t files, bool first,
                     const std::string &input) {
  if (files <= 1 || output.names_its_documents != 0) return {};
  return std::string(first ? "" : "\n") + "==> " + shownInputName(input) + " <==\n";
}

// libzip writes a zip entry's MS-DOS time by way of the local time zone
// (mktime, then localtime_r): in the hour that a zone's clocks skip in
// spring it writes a time an hour off the one given, and the package
// depends on the zone. m11view shows no local time, so before the
// conversions start (and before any thread does) its zone is made UTC,
// where that round trip gives back what it was given.
void useUtcAsLocalTime() {
  setenv("TZ", "UTC0", 1);
  tzset();
}

// The result of a file that the batch did not come to: no message (the
// reason was shown once), a line in the report.
void markNotConverted(BatchJob &job, const std::string &reason) {
  job.result = {};
  job.result.ok = false;
  job.result.errors.push_back("not converted: the batch stopped at " + reason);
}

int convertToStandardOutput(const CommandLine &options, const m11_output_info &output,
                             const DocumentConverter &converter) {
  const GatheredInputs gathered = gatherInputs(options, std::nullopt);
  std::vector<BatchJob> jobs = jobsFor(gathered.inputs);
  printMessages(gathered.notices);
  if (const std::string refusal = severalDocumentsRefusal(output, jobs.size()); !refusal.empty()) {
    std::fprintf(stderr, "m11view: %s\n%s\n", refusal.c_str(), usageLine());
    return kExitUsage;
  }
  if (const std::string refusal = terminalRefusal(output, STDOUT_FILENO); !refusal.empty()) {
    printMessages(diagnostic("standard output", refusal));
    return kExitFailure;
  }
  std::set<FileId> inputIds;
  for (const BatchJob &job : jobs) {
    struct stat st {};
    const std::string &input = job.input.path;
    if (input == "-" ? fstat(STDIN_FILENO, &st) == 0 : stat(input.c_str(), &st) == 0) {
      inputIds.insert(fileIdOf(st));
    }
  }
  BatchReport report;
  if (!openReport(options, inputIds, jobs, report)) return kExitFailure;

  BatchConsole console(jobs.size(), showsProgress(options, jobs.size(), true));
  bool anyShown = false;
  // Standard output that is full or closed takes no further document:
  // the batch says so once and stops.
  std::string stoppedAt;
  for (size_t i = 0; i < jobs.size(); ++i) {
    BatchJob &job = jobs[i];
    const std::string &input = job.input.path;
    if (!stoppedAt.empty()) {
      markNotConverted(job, stoppedAt);
      continue;
    }
    console.started(shownInputName(input));
    if (!job.problem.empty()) {
      addError(job.result, input, input, job.problem);
    } else {
      job.result = converter.convert(input, STDOUT_FILENO, "standard output",
                                     nameLine(output, jobs.size(), !anyShown, input));
      anyShown = anyShown || job.result.shown;
      if (job.result.writeFailure) stoppedAt = *job.result.writeFailure;
    }
    console.finished(i, job.result.messages);
  }
  console.end();
  printSummary(options, jobs, gathered);
  const bool reported = finishReport(options, jobs, gathered.passedOver, report);
  return reported ? exitStatusOf(jobs) : kExitFailure;
}

// ---- an output directory -------------------------------------------------

// Works out every output path before anything is written, so that two
// inputs with the same output name are caught instead of overwriting each
// other, and records every input's identity for the never-overwrite check.
void planJobs(const CommandLine &options, const m11_output_info &output, std::vector<BatchJob> &jobs,
              std::set<FileId> &inputIds) {
  std::map<std::string, std::string> claimed;  // output path -> first input
  for (BatchJob &job : jobs) {
    if (!job.problem.empty()) continue;
    const std::string &input = job.input.path;
    job.outputDir = job.input.mirror.empty() ? options.outputDir
                                             : options.outputDir + "/" + job.input.mirror;
    struct stat st {};
    std::string name, error;
    if (input != "-" && stat(input.c_str(), &st) != 0) {
      job.problem = errorText(errno);
    } else if (input != "-" && S_ISDIR(st.st_mode)) {
      job.problem = kDirectoryWithoutR;
    } else if (!outputNameFor(input, output.extension, name, error)) {
      job.problem = error;
    } else {
      // Standard input may be redirected from a file in DIR: its identity
      // counts like any other input's.
      const bool known = input != "-" || fstat(STDIN_FILENO, &st) == 0;
      if (known) inputIds.insert(fileIdOf(st));
      // ODT: what the conversion holds of the batch's memory budget.
      job.memoryShare = memoryShareOf(output.holds_document != 0, options.maxOdtBytes,
                                      known && S_ISREG(st.st_mode), st.st_size);
      job.outputPath = job.outputDir + "/" + name;
      const auto [it, fresh] = claimed.emplace(job.outputPath, input);
      if (!fresh) {
        job.problem = "not converted: " + displayName(job.outputPath) + " is the output of " +
                      displayName(it->second);
      }
    }
  }
}

bool isAnInput(const std::string &path, const std::set<FileId> &inputIds) {
  const std::optional<FileId> id = fileIdOf(path);
  return id && inputIds.count(*id) != 0;
}

// What the conversions of a batch share while they run.
struct DirectoryBatch {
  DirectoryBatch(const DocumentConverter &d, const CommandLine &o, const std::set<FileId> &ids,
                 MemoryBudget *b, BatchConsole &c)
      : converter(d), options(o), inputIds(ids), fileMode(outputFileMode()), budget(b), console(c) {}

  const DocumentConverter &converter;
  const CommandLine &options;
  const std::set<FileId> &inputIds;
  const mode_t fileMode;
  MemoryBudget *budget;
  bool inParallel = false;  // more than one conversion may run at a time
  BatchConsole &console;
  // Once a directory cannot be written, the batch stops: every further
  // file would fail the same way.
  std::mutex stopMutex;
  std::atomic<bool> stopped{false};
  std::string stopReason;  // "DIR: cannot write here: reason"
};

// Stops the batch at directory `dir`, saying so once.
void stopAt(DirectoryBatch &batch, BatchJob &job, const std::string &dir, const std::string &reason) {
  {
    const std::lock_guard<std::mutex> lock(batch.stopMutex);
    if (!batch.stopped.load()) {
      batch.stopReason = displayName(dir) + ": " + cannotWriteHere(reason);
      batch.console.notice(diagnostic(dir, cannotWriteHere(reason)));
      batch.stopped.store(true);
    }
  }
  job.result = {};
  job.result.ok = false;
  job.result.errors.push_back(displayName(dir) + ": " + cannotWriteHere(reason));
}

std::string stopReasonOf(DirectoryBatch &batch) {
  const std::lock_guard<std::mutex> lock(batch.stopMutex);
  return batch.stopReason;
}

// Converts the job's input into `fd` while it holds its share of the
// memory budget (ODT). With other conversions running beside it, the
// conversion's memory goes back to the system before the share does; one
// thread alone reuses what it has freed.
DocumentResult convertWithinBudget(DirectoryBatch &batch, const BatchJob &job, int fd) {
  const BudgetShare share(batch.budget, job.memoryShare);
  DocumentResult result = batch.converter.convert(job.input.path, fd, job.outputPath);
  if (batch.budget != nullptr && batch.inParallel) returnFreedMemory();
  return result;
}

// The output is written to a temporary file in its directory and renamed
// over the final name, so a reader never sees half a file and a symbolic
// link at the final name is replaced, not followed out of the directory.
void runJob(DirectoryBatch &batch, BatchJob &job) {
  const std::string &input = job.input.path;
  if (!job.problem.empty()) {
    addError(job.result, input, input, job.problem);
    return;
  }
  if (batch.stopped.load()) {
    markNotConverted(job, stopReasonOf(batch));
    return;
  }
  std::string failedDir, error;
  if (!makeMirrorDirectory(batch.options.outputDir, job.input.mirror, failedDir, error)) {
    stopAt(batch, job, failedDir, error);
    return;
  }
  if (isAnInput(job.outputPath, batch.inputIds)) {
    addError(job.result, input, input,
             "not converted: " + displayName(job.outputPath) + " is one of the inputs");
    return;
  }
  TemporaryFile temp;
  int failure = 0;
  if (!temp.create(job.outputDir, batch.fileMode, failure)) {
    stopAt(batch, job, job.outputDir, errorText(failure));
    return;
  }
  job.result = convertWithinBudget(batch, job, temp.fd());
  // A failed conversion's file is removed when temp goes; a good one is
  // closed (a failed close is a failed write) and renamed.
  if (job.result.ok && !temp.commit(job.outputPath, failure)) {
    addError(job.result, input, job.outputPath, errorText(failure));
  }
  job.written = job.result.ok;
}

unsigned threadCount(const CommandLine &options, size_t jobCount) {
  unsigned n = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  // Each thread holds one temporary file at a time; the report holds one.
  n = std::min<unsigned>(n, kMaxTemporaryFiles - 1);
  if (n == 0) n = 1;
  if (n > jobCount) n = static_cast<unsigned>(jobCount);
  return n;
}

void runJobs(DirectoryBatch &batch, std::vector<BatchJob> &jobs) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      batch.console.started(shownInputName(jobs[i].input.path));
      runJob(batch, jobs[i]);
      batch.console.finished(i, jobs[i].result.messages);
    }
  };
  std::vector<std::thread> threads;
  const unsigned n = threadCount(batch.options, jobs.size());
  batch.inParallel = n > 1;
  for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
  worker();
  for (auto &t : threads) t.join();
}

int convertIntoDirectory(const CommandLine &options, const m11_output_info &output,
                         const DocumentConverter &converter) {
  const std::string &dir = options.outputDir;
  std::string error;
  if (!makeOutputDirectory(dir, error)) {
    printMessages(diagnostic(dir, error));
    return kExitFailure;
  }
  const GatheredInputs gathered = gatherInputs(options, fileIdOf(dir));
  std::vector<BatchJob> jobs = jobsFor(gathered.inputs);
  printMessages(gathered.notices);
  for (const RenamedTree &tree : gathered.renamed) {
    printMessages(diagnostic(tree.root, "mirrored as " + displayName(dir + "/" + tree.mirror) +
                                            ", since an earlier tree has its name"));
  }
  std::set<FileId> inputIds;
  planJobs(options, output, jobs, inputIds);
  BatchReport report;
  if (!openReport(options, inputIds, jobs, report)) return kExitFailure;

  MemoryBudget odtBudget(options.maxOdtBytes);
  BatchConsole console(jobs.size(), showsProgress(options, jobs.size(), false));
  DirectoryBatch batch(converter, options, inputIds, output.holds_document != 0 ? &odtBudget : nullptr,
                       console);
  runJobs(batch, jobs);
  console.end();
  printSummary(options, jobs, gathered);
  const bool reported = finishReport(options, jobs, gathered.passedOver, report);
  return reported ? exitStatusOf(jobs) : kExitFailure;
}

}  // namespace

int convertAll(const CommandLine &options, const std::string &filterPath) {
  removeTemporaryFilesOnSignals();
  const m11_output_info output = outputInfoOf(options);
  if (output.stamps_local_time != 0) useUtcAsLocalTime();
  const DocumentConverter converter(options, filterPath, !options.reportPath.empty());
  return options.outputDir.empty() ? convertToStandardOutput(options, output, converter)
                                   : convertIntoDirectory(options, output, converter);
}

}  // namespace m11view
