// Drives the filter over one document as a viewer does: open the stream,
// announce the section, then read until the filter reports the end, with
// every output routine registered and forwarded to a sink.
//
// A sink is any class with these members, called without a virtual call
// (the routines are generated for the sink's own type):
//   void emitChar(int32_t ch);
//   void emitCharClass(int32_t ch, int32_t cls);
//   void emitSpecial(int32_t code, int32_t one);
//   void setAttribute(int32_t code, int32_t on);
//   void setAlignment(int32_t code);
//   void setIndents(int32_t first, int32_t right, int32_t left);
//   void beginTabList();
//   void endTabList();
//   void addTabStop(const TabStop &stop);
//   void setMargins(int32_t left, int32_t right);
//   void beginSubdocument(int32_t kind, int32_t variant);
//   int32_t signalBreak(int32_t code, int32_t zero);
//   void setSectionKind(int32_t zero);
//   void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b);
// and, where it has them, these, which a sink without them is not called
// for:
//   void enterEntryPoint(const char *name);
//   void leaveEntryPoint(const char *name, int32_t result);
//   void endOfRead(int32_t result);        // 0: more to come, -1: the end
// The trace writer is such a sink; so is the document reader, which turns
// the calls into the events of every other writer.
#pragma once

#include <string>

#include "block_file.h"
#include "filter_library.h"
#include "output_routine_list.h"
#include "vs_m11.h"

namespace m11view {
namespace stream_detail {

template <typename Sink>
Sink &sinkOf(SoUser user1) {
  return *reinterpret_cast<Sink *>(user1);
}

// One routine per output routine ID, each of the exact C type of its ID.
template <typename Sink>
struct Routines {
  static void emitChar(int32_t ch, SoUser u1, SoUser) { sinkOf<Sink>(u1).emitChar(ch); }
  static void emitCharClass(int32_t ch, int32_t cls, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).emitCharClass(ch, cls);
  }
  static void emitSpecial(int32_t code, int32_t one, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).emitSpecial(code, one);
  }
  static void setAttribute(int32_t code, int32_t on, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).setAttribute(code, on);
  }
  static void setAlignment(int32_t code, SoUser u1, SoUser) { sinkOf<Sink>(u1).setAlignment(code); }
  static void setIndents(int32_t first, int32_t right, int32_t left, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).setIndents(first, right, left);
  }
  static void beginTabList(SoUser u1, SoUser) { sinkOf<Sink>(u1).beginTabList(); }
  static void endTabList(SoUser u1, SoUser) { sinkOf<Sink>(u1).endTabList(); }
  static void addTabStop(const TabStop *stop, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).addTabStop(*stop);
  }
  static void setMargins(int32_t left, int32_t right, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).setMargins(left, right);
  }
  static void beginSubdocument(int32_t kind, int32_t variant, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).beginSubdocument(kind, variant);
  }
  static int32_t signalBreak(int32_t code, int32_t zero, SoUser u1, SoUser) {
    return sinkOf<Sink>(u1).signalBreak(code, zero);
  }
  static void setSectionKind(int32_t zero, SoUser u1, SoUser) {
    sinkOf<Sink>(u1).setSectionKind(zero);
  }
  static void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b, SoUser u1,
                             SoUser) {
    sinkOf<Sink>(u1).setLineSpacing(mode, value, a, b);
  }
};

template <typename Sink>
void registerRoutines(const FilterEntryPoints &e, FilterProc *p) {
  for (const RoutineRegistration &r : routinesOf<Routines<Sink>>()) e.setSoRtn(r.id, r.rtn, p);
}

// Sinks that show the entry points' calls (the trace) are told of them.
template <typename Sink>
concept ShowsEntryPoints = requires(Sink &sink) {
  sink.enterEntryPoint("");
  sink.leaveEntryPoint("", int32_t{0});
};
template <typename Sink>
concept WatchesReads = requires(Sink &sink) { sink.endOfRead(int32_t{0}); };

template <typename Sink>
void enter(Sink &sink, const char *name) {
  if constexpr (ShowsEntryPoints<Sink>) sink.enterEntryPoint(name);
}
template <typename Sink>
int32_t leave(Sink &sink, const char *name, int32_t result) {
  if constexpr (ShowsEntryPoints<Sink>) sink.leaveEntryPoint(name, result);
  return result;
}

template <typename Sink>
void readToTheEnd(const FilterEntryPoints &e, CharFile *cf, FilterProc *p, Sink &sink) {
  StreamFileInfo info{};
  enter(sink, "VwStreamOpen");
  leave(sink, "VwStreamOpen", e.streamOpen(cf, 0, nullptr, &info, p));
  enter(sink, "VwStreamSection");
  leave(sink, "VwStreamSection", e.streamSection(nullptr, p));
  int32_t result = 0;
  do {
    enter(sink, "VwStreamRead");
    result = leave(sink, "VwStreamRead", e.streamRead(cf, p));
    if constexpr (WatchesReads<Sink>) sink.endOfRead(result);
  } while (result != -1);
}

}  // namespace stream_detail

// Decodes the document in `file` into `sink` with a FilterProc of its own.
// Returns false with `error` set when the filter could not be set up (out
// of memory); the document itself never fails.
// `e`: the entry points of a loaded library, or of one linked in (a fuzz
// target fills them with the functions themselves).
template <typename Sink>
bool driveStream(const FilterEntryPoints &e, HostBlockFile &file, Sink &sink,
                 std::string &error) {
  FilterProc *p = e.allocProc();
  if (p == nullptr) {
    error = "out of memory";
    return false;
  }
  CharFile *cf = nullptr;
  e.localUp(&file.base, &cf, p);
  if (cf == nullptr) {
    e.freeProc(p);
    error = "out of memory";
    return false;
  }
  stream_detail::registerRoutines<Sink>(e, p);
  e.setUser(reinterpret_cast<SoUser>(&sink), 0, p);
  stream_detail::readToTheEnd(e, cf, p, sink);
  BlockFile *returned = nullptr;
  e.localDown(cf, &returned, nullptr);
  e.freeProc(p);
  return true;
}

}  // namespace m11view
