/*
 * Turns each ConversionResult into one JSON line and holds the lines in memory until the batch
 * ends. The status and error fields are derived by the helpers here, the rest copied from the
 * result. BatchReport needs a successful open before commit, since open creates the temporary file
 * and stores the name that commit renames it to.
 */
#include "batch_report.h"

#include "display_name.h"
#include "error_text.h"
#include "json_line_writer.h"
#include "output_buffer.h"
#include "output_names.h"

namespace m11view {
namespace {

const char *statusName(InputStatus status) {
  switch (status) {
    case InputStatus::Converted: return "converted";
    case InputStatus::Warned: return "warned";
    // Leaves for the return after the switch, which also gives a value outside the enumeration a
    // string.
    case InputStatus::Failed: break;
  }
  return "failed";
}

// The key is written even without a value, so every record has the same keys.
void optionalString(JsonLineWriter &w, const char *key, const std::optional<std::string> &value) {
  w.key(key);
  if (value) {
    w.string(*value);
  } else {
    w.null();
  }
}

// Errors "a" and "b" become "a; b"; none gives null in the report.
std::optional<std::string> errorOf(const ConversionResult &result) {
  if (result.errors.empty()) return std::nullopt;
  std::string joined;
  for (const std::string &e : result.errors) joined += (joined.empty() ? "" : "; ") + e;
  return joined;
}

}  // namespace

// Failure outranks warnings: a failed result that also has warnings is Failed.
InputStatus statusOf(const ConversionResult &result) {
  if (!result.ok) return InputStatus::Failed;
  return result.warnings.empty() ? InputStatus::Converted : InputStatus::Warned;
}

std::string reportLine(const std::string &input, const std::optional<std::string> &output,
                       const ConversionResult &result) {
  std::string line;
  JsonLineWriter w(line);
  w.beginRecord();
  w.member("path", displayName(input));
  w.key("size");
  // Keeps an empty input, size 0, distinct from one that was never opened, null.
  if (result.opened) {
    w.count(result.size);
  } else {
    w.null();
  }
  optionalString(w, "sha256", result.sha256);
  w.key("looks_like_mass11");
  if (result.verdict) {
    w.boolean(result.verdict->looksLikeDocument);
  } else {
    w.null();
  }
  optionalString(w, "format_warning",
                 result.verdict && !result.verdict->looksLikeDocument
                     ? std::optional<std::string>(result.verdict->reason)
                     : std::nullopt);
  optionalString(w, "output", output ? std::optional<std::string>(displayName(*output)) : std::nullopt);
  w.member("status", statusName(statusOf(result)));
  w.key("warnings");
  w.beginArray();
  for (const std::string &warning : result.warnings) w.string(warning);
  w.endArray();
  optionalString(w, "error", errorOf(result));
  w.endRecord();
  return line;
}

bool BatchReport::open(const std::string &path, unsigned mode, std::string &error) {
  path_ = path;
  int failure = 0;
  if (!file_.create(directoryOf(path), mode, failure)) {
    error = "cannot write the report: " + errorText(failure);
    return false;
  }
  return true;
}

bool BatchReport::commit(std::string &error) {
  int failure = 0;
  // The rename is tried only once all the text is written, so a failed write never replaces an
  // earlier report.
  if (!writeAll(file_.fd(), text_, failure) || !file_.commit(path_, failure)) {
    error = errorText(failure);
    file_.discard();
    return false;
  }
  return true;
}

}  // namespace m11view
