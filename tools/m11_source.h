// The writer's source format: a readable text that becomes a Mass 11
// document. doc/m11write-source.md describes it.
#pragma once

#include <string>
#include <string_view>

namespace m11doc {

struct SourceResult {
  std::string document;  // the bytes of the .m11 file when `error` is empty
  std::string error;     // "line N: what is wrong"
};

SourceResult writeDocument(std::string_view source);

}  // namespace m11doc
