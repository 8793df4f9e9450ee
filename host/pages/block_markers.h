// The lines that stand where a subdocument (a header, a footnote) opens
// and closes on a page, which the text page and HTML both write.
#pragma once

#include <cstdint>
#include <string>

namespace m11view {

// The text of a subdocument's opening and closing marker lines, e.g.
// "[Header 1]" and "[End of header 1]".
std::string blockLabel(int32_t kind, int32_t variant);
std::string blockBeginMarker(int32_t kind, int32_t variant);
std::string blockEndMarker(int32_t kind, int32_t variant);

}  // namespace m11view
