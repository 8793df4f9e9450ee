// What a call of the library tells its caller: the messages with their
// codes, and the figures of the input, gathered as the call goes and
// handed out once, as an m11_result, at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion.h"
#include "json_statistics.h"
#include "m11convert.h"

namespace m11convert {

struct Report {
  struct Message {
    m11_code code;
    std::string text;
  };
  std::vector<Message> warnings;
  std::vector<Message> errors;
  // Every message as m11view shows it, in the order they arose.
  std::string diagnostics;
  // What names the input in the lines of diagnostics; empty before it is known.
  std::string subject;
  int looksLikeDocument = -1;
  uint64_t bytesRead = 0;
  uint64_t inputSize = 0;
  bool documentWritten = false;
  std::string sha256;
  bool counted = false;
  m11view::TextStatistics counts;

  // An error of the call; a message about the input is shown after its
  // name, one about the output begins with the output's name itself.
  void error(m11_code code, std::string text);
  // The first error's code, or M11_OK.
  m11_code status() const { return errors.empty() ? M11_OK : errors.front().code; }
  // Takes the warnings and errors of a conversion with their codes.
  void add(const m11view::ConversionResult &result);
};

// Fills `caller` (NULL: nothing) with `report`, as far as its struct_size
// goes; the messages are allocated for the caller, who releases them.
void fillResult(const Report &report, m11_result *caller);

// Fills no more than the status: for a call that ran out of memory, whose
// messages could not be made either.
void fillStatusOnly(m11_code status, m11_result *caller);

}  // namespace m11convert
