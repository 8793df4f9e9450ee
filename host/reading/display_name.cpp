#include "display_name.h"

#include "json_text.h"

namespace m11view {

// The JSON writer already repairs strings the way Unicode recommends (one
// U+FFFD per maximal ill-formed subpart); a name shown anywhere else is
// repaired the same way, so that it reads alike in a message and in JSON.
std::string displayName(std::string_view name) { return repairUtf8(name); }

std::string diagnostic(const std::string &subject, const std::string &reason) {
  return "m11view: " + displayName(subject) + ": " + reason + "\n";
}

}  // namespace m11view
