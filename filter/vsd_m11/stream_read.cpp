// VwStreamRead: the call-start reset and the record loop.
#include "decoder.h"
#include "vs_m11/char_file.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

namespace fmt = m11_format;

constexpr uint16_t kMaxKeptBody = fmt::kMaxBodySize;  // room for the NUL
constexpr uint32_t kDefaultRightMargin = 10800;       // 7.5 inches

// Every call starts from the same paragraph state, announced to the host,
// plus what the save area carries: the open subdocument and the last ruler.
// So a call's output depends only on the position and the save area.
void callStart(FilterProc &p) {
  DecoderState &d = p.decoder;
  for (uint16_t &flag : d.attrOn) flag = 0;
  useCharSet(p, kNoCharSet);
  d.leftMargin = 0;
  d.posL = 0;
  d.posB = 0;
  d.rightMargin = kDefaultRightMargin;
  d.posRightIndent = kDefaultRightMargin;
  d.savedAlignment = VW_ALIGN_LEFT;
  d.alignment = VW_ALIGN_LEFT;

  if (d.subdocKind != 0) vs_m11::beginSubdocument(p, d.subdocKind, d.subdocVariant);
  vs_m11::setAlignment(p, VW_ALIGN_LEFT);
  announceMargins(p);
  vs_m11::setIndents(p, 0, 0, 0);
  if (d.rulerText[0] != 0) applyRuler(p);
}

// Reads a body of `declared` bytes into recordBuf. Bytes the file does not
// have are stored as 255 (the low 8 bits of -1). A body longer than the
// buffer is read to its end, so that the next record is framed right, but
// only its first 1023 bytes are kept. Returns the number kept.
uint16_t readBody(FilterProc &p, CharFile *f, uint16_t declared) {
  const uint16_t kept = declared < kMaxKeptBody ? declared : kMaxKeptBody;
  vs_m11::takeBytes(f, p.decoder.recordBuf, kept);
  vs_m11::takeBytes(f, nullptr, static_cast<uint32_t>(declared - kept));
  p.decoder.recordBuf[kept] = 0;
  return kept;
}

int32_t endOfDocument(FilterProc &p) {
  if (p.decoder.subdocKind != 0 && closeSubdocument(p) == 1) return 0;
  vs_m11::signalBreak(p, VW_BREAK_END);
  return -1;
}

// The record loop.
//
// From wherever the CharFile stands, records follow one another: an
// optional pad byte (only where the record would begin at an odd offset),
// the record length (16 bits, low byte first; it counts the type byte and
// the body), the type byte and the body. The end of the data is recognised
// only where a pad byte or the low length byte would be; inside a record
// every byte is taken as it comes (-1 included), so a truncated record is
// still decoded, and the next pass meets the end. A record length of 0 has
// no type byte and no body: the loop just goes on. Each pass consumes at
// least two bytes, so the loop ends with the data or at a stop the host
// accepts: after a text record whose escape sequences asked to stop, or at
// the end of the document with a subdocument open.
int32_t readRecords(FilterProc &p, CharFile *f) {
  using vs_m11::getByte;
  callStart(p);

  for (;;) {
    if ((VwCharTell(f) & 1u) != 0 && getByte(f) == -1) return endOfDocument(p);
    const int32_t low = getByte(f);
    if (low == -1) return endOfDocument(p);
    const int32_t high = getByte(f);
    const auto recordLength = static_cast<uint16_t>(low + 256 * high);
    if (recordLength == 0) continue;

    const int32_t type = getByte(f);
    const uint16_t bodyLength = readBody(p, f, static_cast<uint16_t>(recordLength - 1));

    if (type == fmt::kRulerRecordType) {
      rulerRecord(p);
      continue;
    }

    // A centred line lasts until the next text record.
    DecoderState &d = p.decoder;
    if (d.alignment == VW_ALIGN_CENTRE) {
      d.alignment = d.savedAlignment;
      vs_m11::setAlignment(p, d.alignment);
    }
    if (decodeTextRecord(p, bodyLength) == StopRequest::Stop &&
        vs_m11::signalBreak(p, VW_BREAK_STOP) == 1) {
      return 0;
    }
  }
}

}  // namespace
}  // namespace vsd_m11

extern "C" int32_t VwStreamRead(CharFile *f, FilterProc *p) { return vsd_m11::readRecords(*p, f); }
