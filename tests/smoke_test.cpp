// One whole document through the entry points, the way a host reads it.
#include <gtest/gtest.h>

#include "m11_document.h"
#include "memory_block_file.h"
#include "recording_host.h"

namespace {

using m11test::MemoryBlockFile;
using m11test::RecordingHost;

// The recorder is attached before the open, and the section call comes before the read, so its
// announcement heads the trace. With no answers queued the break gets 0, and one read runs to the
// end and returns -1.
TEST(Smoke, HelloDocumentProducesTheTraceOfItsRecords) {
  m11doc::Document doc("10");
  doc.ruler("..10L.....T").text("Hi");
  MemoryBlockFile file(doc.bytes());
  FilterProc *p = VwAllocProc();
  ASSERT_NE(p, nullptr);
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  ASSERT_NE(cf, nullptr);
  RecordingHost host;
  host.attach(p);
  StreamFileInfo info{};
  EXPECT_EQ(VwStreamOpen(cf, 0, nullptr, &info, p), 0);
  EXPECT_EQ(info.formatCode, 120);
  EXPECT_STREQ(info.formatName, "Mass 11");
  EXPECT_EQ(VwStreamSection(nullptr, p), 0);
  EXPECT_EQ(VwStreamRead(cf, p), -1);
  // The ruler's L is at index 4 and its T at index 10; at 144 twips a column that gives the indent
  // 576 and the tab stop 1440.
  const std::vector<std::string> expected = {
      "SetSectionKind 0",
      "SetAlignment 1", "SetMargins 1440 12240", "SetIndents 0 0 0",
      "SetIndents 0 0 576", "SetLineSpacing 2 240 0 0", "BeginTabList",
      "AddTabStop 1 0 32 1440", "EndTabList",
      "EmitChar 72", "EmitChar 105",
      "SignalBreak 2 0 -> 0"};
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(host.badUserWords, 0);
  BlockFile *back = nullptr;
  VwLocalDown(cf, &back, nullptr);
  EXPECT_EQ(back, file.bf());
  VwFreeProc(p);
}

}  // namespace
