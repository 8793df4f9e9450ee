// A paragraph too long to hold is laid out in pieces, each cut at a space
// once it holds 64K characters, so that memory stays bounded: the cut
// lands at the same place however the text arrives, and only the line
// before each cut misses its justification. Driven by document events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "m11_format.h"
#include "output_buffer.h"
#include "text_writer.h"
#include "utf8.h"

namespace m11view {
namespace {

constexpr auto kColumn = static_cast<int32_t>(m11_format::kTwipsPerColumn);
constexpr int kRightColumn = 60;

// The continuous text page of one justified paragraph whose text comes in
// runs of about `runBytes` bytes, whole characters each as the reader
// gives them (the whole text at once for 0).
std::string justifiedPage(const std::string &text, size_t runBytes) {
  // Megabytes of page: written out as it goes, so into a file read back.
  FILE *const file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  OutputBuffer out(fileno(file));
  PageSettings settings;
  settings.pageLength = 0;
  TextWriter page(out, settings);
  page.beginDocument(DocumentInfo{});
  ParagraphFormat format;
  format.marginRight = kRightColumn * kColumn;
  format.alignment = Alignment::Justify;
  page.beginParagraph(format);
  for (size_t at = 0; at < text.size();) {
    size_t end = runBytes == 0 ? text.size() : std::min(at + runBytes, text.size());
    while (end < text.size() && isContinuation(static_cast<unsigned char>(text[end]))) ++end;
    page.text(std::string_view(text).substr(at, end - at), 0);
    at = end;
  }
  page.endParagraph(true);
  page.endDocument({});
  EXPECT_TRUE(out.flush());
  std::string written;
  std::rewind(file);
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) written.append(buffer, n);
  std::fclose(file);
  return written;
}

std::vector<std::string> linesOf(const std::string &page) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < page.size();) {
    size_t end = page.find('\n', at);
    if (end == std::string::npos) end = page.size();
    lines.push_back(page.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(GiantParagraph, IsCutAtTheSamePlacesHoweverItsTextArrives) {
  // 200,000 bytes, about 186,000 characters (one in 13 takes two bytes):
  // two cuts.
  std::string text;
  while (text.size() < 200000) text += "abc d\xC3\xA9" "f ghij ";
  const std::string whole = justifiedPage(text, 0);
  for (const size_t run : {1u, 7u, 997u, 65536u}) {
    EXPECT_TRUE(justifiedPage(text, run) == whole) << "runs of " << run << " bytes";
  }
  // Justified lines reach the right margin; the line before each cut and
  // the paragraph's last line do not.
  int shortLines = 0;
  for (const std::string &line : linesOf(whole)) {
    size_t width = 0;
    for (const char c : line) width += !isContinuation(static_cast<unsigned char>(c));
    if (width > 0 && width < static_cast<size_t>(kRightColumn)) ++shortLines;
  }
  EXPECT_EQ(shortLines, 3);
}

}  // namespace
}  // namespace m11view
