#include "batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "conversion.h"
#include "error_text.h"
#include "memory_budget.h"
#include "odt_limits.h"
#include "output_names.h"

namespace m11view {
namespace {

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator<(const FileId &o) const {
    return device != o.device ? device < o.device : inode < o.inode;
  }
};

// One input of a batch and where its output goes; `problem` is set when
// the input cannot be converted at all.
struct BatchJob {
  std::string input;
  std::string outputPath;
  std::string problem;
  uint64_t memoryShare = 0;  // of the ODT memory budget
  ConversionResult result;
};

void printMessages(const std::string &messages) {
  if (!messages.empty()) std::fputs(messages.c_str(), stderr);
}

int convertToStandardOutput(const FilterLibrary &filter, const Options &options) {
  if (const std::string refusal = odtStandardOutputRefusal(options, STDOUT_FILENO);
      !refusal.empty()) {
    printMessages(diagnostic("standard output", refusal));
    return 1;
  }
  int status = 0;
  for (const std::string &input : options.files) {
    const ConversionResult r =
        convertToFd(filter, options, input, titleFor(input), STDOUT_FILENO, "standard output");
    printMessages(r.messages);
    if (!r.ok) status = 1;
  }
  return status;
}

// Creates the directory and its missing parents.
bool makeDirectories(const std::string &dir, std::string &error) {
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    const std::string prefix = dir.substr(0, pos);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      error = errorText(errno);
      return false;
    }
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = errorText(ENOTDIR);
    return false;
  }
  return true;
}

// Works out every output path before anything is written, so that two
// inputs with the same base name are caught instead of overwriting each
// other, and records every input's identity for the never-overwrite check.
std::vector<BatchJob> planJobs(const Options &options, std::vector<FileId> &inputIds) {
  std::vector<BatchJob> jobs;
  std::map<std::string, std::string> claimed;  // output path -> first input
  for (const std::string &input : options.files) {
    BatchJob job;
    job.input = input;
    struct stat st {};
    std::string name, error;
    if (input != "-" && stat(input.c_str(), &st) != 0) {
      job.problem = errorText(errno);
    } else if (input != "-" && S_ISDIR(st.st_mode)) {
      job.problem = errorText(EISDIR);
    } else if (!outputNameFor(input, outputExtension(options.format), name, error)) {
      job.problem = error;
    } else {
      // Standard input may be redirected from a file in DIR: its identity
      // counts like any other input's.
      const bool known = input != "-" || fstat(STDIN_FILENO, &st) == 0;
      if (known) inputIds.push_back({st.st_dev, st.st_ino});
      // ODT: what the conversion holds of the batch's memory budget.
      job.memoryShare = odtMemoryShare(options, known && S_ISREG(st.st_mode), st.st_size);
      job.outputPath = options.outputDir + "/" + name;
      const auto [it, fresh] = claimed.emplace(job.outputPath, input);
      if (!fresh) job.problem = "not converted: " + job.outputPath + " is the output of " + it->second;
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

bool isAnInput(const std::string &path, const std::vector<FileId> &inputIds) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  for (const FileId &id : inputIds) {
    if (id.device == st.st_dev && id.inode == st.st_ino) return true;
  }
  return false;
}

// The output is written to a temporary file in the directory and renamed
// over the final name, so a reader never sees half a file and a symbolic
// link at the final name is replaced, not followed out of the directory.
void runJob(const FilterLibrary &filter, const Options &options, const std::vector<FileId> &ids,
            mode_t fileMode, MemoryBudget *budget, BatchJob &job) {
  if (!job.problem.empty()) {
    job.result = {false, diagnostic(job.input, job.problem)};
    return;
  }
  if (isAnInput(job.outputPath, ids)) {
    job.result = {false, diagnostic(job.input, "not converted: " + job.outputPath +
                                                   " is one of the inputs")};
    return;
  }
  std::string temp = options.outputDir + "/.m11view-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    job.result = {false, diagnostic(options.outputDir, errorText(errno))};
    return;
  }
  fchmod(fd, fileMode);
  const BudgetShare share(budget, job.memoryShare);
  job.result = convertToFd(filter, options, job.input, titleFor(job.input), fd, job.outputPath);
  if (close(fd) != 0 && job.result.ok) {
    job.result.ok = false;
    job.result.messages += diagnostic(job.outputPath, errorText(errno));
  }
  if (job.result.ok && rename(temp.c_str(), job.outputPath.c_str()) != 0) {
    job.result.ok = false;
    job.result.messages += diagnostic(job.outputPath, errorText(errno));
  }
  if (!job.result.ok) unlink(temp.c_str());
}

unsigned threadCount(const Options &options, size_t jobCount) {
  unsigned n = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  if (n == 0) n = 1;
  if (n > jobCount) n = static_cast<unsigned>(jobCount);
  return n;
}

int convertIntoDirectory(const FilterLibrary &filter, const Options &options) {
  std::string error;
  if (!makeDirectories(options.outputDir, error)) {
    printMessages(diagnostic(options.outputDir, error));
    return 1;
  }
  std::vector<FileId> inputIds;
  std::vector<BatchJob> jobs = planJobs(options, inputIds);
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t fileMode = 0666 & ~mask;

  MemoryBudget odtBudget(options.maxOdtBytes);
  MemoryBudget *budget = options.format == Format::Odt ? &odtBudget : nullptr;
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      runJob(filter, options, inputIds, fileMode, budget, jobs[i]);
    }
  };
  std::vector<std::thread> threads;
  const unsigned n = threadCount(options, jobs.size());
  for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
  worker();
  for (auto &t : threads) t.join();

  // Messages in the order of the command line, whatever order the threads
  // finished in.
  int status = 0;
  for (const BatchJob &job : jobs) {
    printMessages(job.result.messages);
    if (!job.result.ok) status = 1;
  }
  return status;
}

}  // namespace

int convertAll(const FilterLibrary &filter, const Options &options) {
  return options.outputDir.empty() ? convertToStandardOutput(filter, options)
                                   : convertIntoDirectory(filter, options);
}

}  // namespace m11view
