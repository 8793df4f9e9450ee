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
  int looksLikeDocument = -1;
  uint64_t bytesRead = 0;
  bool counted = false;
  m11view::TextStatistics counts;

  void error(m11_code code, std::string text) { errors.push_back({code, std::move(text)}); }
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
