// Fuzz target: the byte reader (CharFile) and the block file utilities over
// a BlockFile that fails, moves, grows or misreports on command. The input
// is a file's bytes, then a list of operations, each chosen and
// parametrised by the input.
//
// Checks beyond the sanitizers: while the host's file has never failed a
// seek nor overstated a read, every byte the reader returns is the file's
// byte at the position VwCharTell gave just before, the position then moves
// on by one, -1 comes only at the end of the file or from a failed read,
// and seeks land where they should. Related files and CharFiles opened
// here are all closed again, so LeakSanitizer sees any leak of the filter.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scripted_file.h"
#include "vs_m11/char_file.h"

namespace {

using m11fuzz::ScriptedFile;

// M11_FUZZ_TRACE=1 in the environment prints every operation, to see
// how a crashing input gets where it does.
const bool tracing = std::getenv("M11_FUZZ_TRACE") != nullptr;
#define TRACE(...) \
  do {                                     \
    if (tracing) std::fprintf(stderr, __VA_ARGS__); \
  } while (0)

void require(bool ok, const char *what, long a = 0, long b = 0) {
  if (ok) return;
  std::fprintf(stderr, "vs_m11 fuzz check failed: %s (%ld, %ld)\n", what, a, b);
  std::abort();
}

class Reader {
 public:
  Reader(FuzzedDataProvider &in, ScriptedFile &file) : in_(in), file_(file) {
    cf_ = VwBlockToChar(file.bf());
    require(cf_ != nullptr, "VwBlockToChar");
  }
  ~Reader() { require(VwCharToBlock(cf_) == file_.bf(), "VwCharToBlock hands back another file"); }
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  void step() {
    const int op = in_.ConsumeIntegralInRange<int>(0, 14);
    TRACE("op %d: tell %u, file at %u of %u\n", op, VwCharTell(cf_), file_.position, file_.size());
    switch (op) {
      case 0: case 1: readBytes(in_.ConsumeIntegralInRange<int>(1, 3000)); break;
      case 2: seek(); break;
      case 3: file_.position = in_.ConsumeIntegral<uint32_t>(); break;  // moved behind our back
      case 4: file_.failReads += in_.ConsumeIntegralInRange<unsigned>(0, 3); break;
      case 5: file_.failSeeks += in_.ConsumeIntegralInRange<unsigned>(0, 2); break;
      case 6: file_.failTells += in_.ConsumeIntegralInRange<unsigned>(0, 3); break;
      case 7: grow(); break;
      case 8: file_.chunk = in_.ConsumeIntegralInRange<uint32_t>(1, 4096); break;
      case 9: refillDirectly(); break;
      case 10: blockUtilities(); break;
      case 11: openRelated(); break;
      case 12: zeroFilled(); break;
      case 13: frame(); break;
      default: file_.overstates = in_.ConsumeBool(); break;
    }
  }

 private:
  FuzzedDataProvider &in_;
  ScriptedFile &file_;
  CharFile *cf_ = nullptr;

  // Exact answers can be asked for only while the host has kept its
  // promises: a failed seek makes the next read come from wherever the
  // file stood, and an overstated count leaves stale bytes in the buffer.
  bool trusted() const { return file_.seekFailures == 0 && file_.overstatements == 0; }
  // Where the reader stands after it has met the end of the data is not
  // promised; a seek to an absolute place tells it again.
  bool positionUnknown_ = false;

  void readBytes(int n) {
    for (int i = 0; i < n; ++i) {
      const uint32_t at = VwCharTell(cf_);
      const unsigned readFailuresBefore = file_.readFailures;
      const int32_t b = vs_m11::getByte(cf_);
      TRACE("  byte at %u: %d\n", at, b);
      require(b >= -1 && b <= 255, "get-byte out of range", b);
      if (b == -1) positionUnknown_ = true;
      if (!trusted() || positionUnknown_) {
        if (b == -1) return;
        continue;
      }
      if (b == -1) {
        require(at >= file_.size() || file_.readFailures != readFailuresBefore,
                "end of data inside the file", at, file_.size());
        return;
      }
      require(at < file_.size() && b == file_.data[at], "wrong byte", at, b);
      require(VwCharTell(cf_) == at + 1, "position after a byte", at, VwCharTell(cf_));
    }
  }

  void seek() {
    const int32_t origin = in_.PickValueInArray<int32_t>({0, 1, 2, 5, -1, 0x10000, 0x10001});
    int32_t offset = in_.ConsumeIntegral<int32_t>();
    if (in_.ConsumeBool()) offset = static_cast<int32_t>(in_.ConsumeIntegralInRange<uint32_t>(0, file_.size() + 10)) - (origin == 2 ? static_cast<int32_t>(file_.size()) : 0);
    const uint32_t before = VwCharTell(cf_);
    const unsigned seekFailuresBefore = file_.seekFailures;
    const unsigned tellFailuresBefore = file_.tellFailures;
    const int32_t result = VwCharSeek(cf_, offset, origin);
    TRACE("  seek %d %d -> %d, tell %u\n", offset, origin, result, VwCharTell(cf_));
    require(result == 0 || result == -1, "VwCharSeek result", result);
    const bool failed = file_.seekFailures != seekFailuresBefore || file_.tellFailures != tellFailuresBefore;
    require((result == -1) == failed, "VwCharSeek result without a failure", result);
    const int16_t low = static_cast<int16_t>(origin);
    if (low == VW_SEEK_END && failed) return;  // nothing moved
    if (low == VW_SEEK_CUR && positionUnknown_) return;
    positionUnknown_ = false;
    uint32_t target = static_cast<uint32_t>(offset);
    if (low == VW_SEEK_CUR) target = before + static_cast<uint32_t>(offset);
    if (low == VW_SEEK_END) target = file_.size() + static_cast<uint32_t>(offset);
    require(VwCharTell(cf_) == target, "position after a seek", target, VwCharTell(cf_));
  }

  void grow() {
    const std::vector<uint8_t> more = in_.ConsumeBytes<uint8_t>(in_.ConsumeIntegralInRange(0, 3000));
    file_.data.insert(file_.data.end(), more.begin(), more.end());
  }

  // A host may call the refill itself; it goes on after the buffer.
  void refillDirectly() {
    const int32_t b = vxfilbuf(cf_);
    require(b >= -1 && b <= 255, "vxfilbuf out of range", b);
    if (b == -1) {
      positionUnknown_ = true;
    } else if (trusted() && !positionUnknown_) {
      const uint32_t at = VwCharTell(cf_) - 1;
      require(at < file_.size() && b == file_.data[at], "wrong byte after a refill", at, b);
    }
  }

  void blockUtilities() {
    BlockFile *bf = file_.bf();
    switch (in_.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {
        const auto size = in_.ConsumeIntegral<uint16_t>();
        std::vector<uint8_t> dest(size);
        uint16_t count = 0xBEEF;
        const unsigned before = file_.readFailures;
        const int32_t result = VwBlockRead(bf, dest.data(), size, &count);
        require(result == (file_.readFailures != before ? -1 : 0), "VwBlockRead result", result);
        require(file_.overstates || result == -1 || count <= size, "VwBlockRead count", count, size);
        break;
      }
      case 1: {
        const int32_t offset = in_.ConsumeIntegral<int32_t>();
        const auto origin = in_.ConsumeIntegral<uint16_t>();
        const unsigned before = file_.seekFailures;
        const int32_t result = VwBlockSeek(bf, offset, origin);
        require(result == (file_.seekFailures != before ? -1 : 0), "VwBlockSeek result", result);
        break;
      }
      default: {
        const unsigned before = file_.tellFailures;
        const int32_t result = VwBlockTell(bf);
        if (file_.tellFailures != before) require(result == -1, "VwBlockTell on failure", result);
        else require(result == static_cast<int32_t>(file_.position), "VwBlockTell", result);
        break;
      }
    }
  }

  // Related files: through the block file open, or as a CharFile that is
  // read a little and closed again.
  void openRelated() {
    const std::string name = in_.ConsumeRandomLengthString(400);
    file_.failOpens = in_.ConsumeIntegralInRange<unsigned>(0, 2);
    ScriptedFile::current = &file_;
    const std::size_t before = file_.opened.size();
    if (in_.ConsumeBool()) {
      BlockFile *opened = VwBlockOpen(file_.bf(), name.c_str(), 0);
      if (opened == VW_BLOCK_OPEN_FAILED) {
        require(file_.opened.size() == before, "a failed open left a file open");
        return;
      }
      require(file_.opened.size() == before + 1 && opened == file_.opened.back()->bf(),
              "VwBlockOpen returns a file the host did not open");
      require(VwBlockClose(opened) == 0, "VwBlockClose result");
      require(file_.opened.back()->closes == 1, "VwBlockClose did not close");
      return;
    }
    CharFile *related = VwCharBlockOpen(cf_, name.c_str(), 0);
    if (related == VW_CHAR_BLOCK_OPEN_FAILED) {
      require(file_.opened.size() == before, "a failed open left a file open");
      return;
    }
    ScriptedFile &opened = *file_.opened.back();
    for (int i = 0; i < 8; ++i) {
      const int32_t b = vs_m11::getByte(related);
      require(b == (static_cast<std::size_t>(i) < opened.data.size() ? opened.data[i] : -1),
              "related file byte", i, b);
      if (b == -1) break;
    }
    require(VwCharBlockClose(related) == 0, "VwCharBlockClose result");
    require(opened.closes == 1, "VwCharBlockClose did not close");
  }

  // The host's first calls, with any request number and interface version:
  // neither may write beyond what the header gives room for.
  void frame() {
    unsigned char answer[64];
    std::memset(answer, 0xEE, sizeof answer);
    const auto request = in_.ConsumeIntegral<int32_t>();
    const int32_t known = VwGetInfo(answer, request, nullptr);
    const auto number = static_cast<uint16_t>(request);
    require(known == (number >= 1 && number <= 12 ? 1 : 0), "VwGetInfo result", request, known);
    for (std::size_t i = known ? 12 : 0; i < sizeof answer; ++i) {
      require(answer[i] == 0xEE, "VwGetInfo wrote past its answer", request, static_cast<long>(i));
    }
    VwEntry table[VW_ENTRY_TABLE_SLOTS + 1];
    const VwEntry untouched = reinterpret_cast<VwEntry>(&std::abort);
    for (VwEntry &slot : table) slot = untouched;
    const auto version = in_.ConsumeIntegral<int32_t>();
    VwGetRtns(table, version);
    require(table[VW_ENTRY_TABLE_SLOTS] == untouched, "VwGetRtns wrote past the table");
    require((table[VW_ENTRY_DO_SPECIAL] == untouched) ==
                (static_cast<uint16_t>(version) < VW_INTERFACE_VERSION_DO_SPECIAL),
            "VwGetRtns slot 18", version);
  }

  void zeroFilled() {
    const auto size = in_.ConsumeIntegralInRange<uint32_t>(0, 1 << 12);
    auto *block = static_cast<uint8_t *>(SUAlloc(size, 0));
    require(block != nullptr || size == 0, "SUAlloc");
    for (uint32_t i = 0; i < size; ++i) require(block[i] == 0, "SUAlloc not zero", i);
    std::free(block);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  ScriptedFile file(in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 6000)));
  {
    Reader reader(in, file);
    for (int steps = 0; steps < 200 && in.remaining_bytes() > 0; ++steps) reader.step();
  }
  ScriptedFile::current = nullptr;
  return 0;
}
