/*
 * Runs one document through the filter and hands what the filter reports to a DocumentSink. The
 * filter knows only C routines, so the sink's address travels through it as user1 and the routines
 * turn it back into the sink. Registering the routines and setting user1 both come before the
 * first stream call, so that a routine called from there finds its sink. After that the filter is
 * read until it returns -1, and what was set up is taken down in reverse order.
 */
#include "stream_driver.h"

namespace m11view {
namespace {

// Undoes the cast made in decodeDocument, where user1 is set from a DocumentSink pointer. The two
// types must stay the same, since an integer carries no type to adjust the address by.
DocumentSink &sinkOf(SoUser user1) { return *reinterpret_cast<DocumentSink *>(user1); }

// One routine per output routine ID, each of the exact C type of its ID,
// forwarding to the sink that user1 carries.
void onEmitChar(int32_t ch, SoUser u1, SoUser) { sinkOf(u1).emitChar(ch); }
void onEmitCharClass(int32_t ch, int32_t cls, SoUser u1, SoUser) {
  sinkOf(u1).emitCharClass(ch, cls);
}
void onEmitSpecial(int32_t code, int32_t one, SoUser u1, SoUser) {
  sinkOf(u1).emitSpecial(code, one);
}
void onSetAttribute(int32_t code, int32_t on, SoUser u1, SoUser) {
  sinkOf(u1).setAttribute(code, on);
}
void onSetAlignment(int32_t code, SoUser u1, SoUser) { sinkOf(u1).setAlignment(code); }
void onSetIndents(int32_t first, int32_t right, int32_t left, SoUser u1, SoUser) {
  sinkOf(u1).setIndents(first, right, left);
}
void onBeginTabList(SoUser u1, SoUser) { sinkOf(u1).beginTabList(); }
void onEndTabList(SoUser u1, SoUser) { sinkOf(u1).endTabList(); }
void onAddTabStop(const TabStop *stop, SoUser u1, SoUser) { sinkOf(u1).addTabStop(*stop); }
void onSetMargins(int32_t left, int32_t right, SoUser u1, SoUser) {
  sinkOf(u1).setMargins(left, right);
}
void onBeginSubdocument(int32_t kind, int32_t variant, SoUser u1, SoUser) {
  sinkOf(u1).beginSubdocument(kind, variant);
}
// The one routine here with a result: the sink's answer goes back to the filter.
int32_t onSignalBreak(int32_t code, int32_t zero, SoUser u1, SoUser) {
  return sinkOf(u1).signalBreak(code, zero);
}
void onSetSectionKind(int32_t zero, SoUser u1, SoUser) { sinkOf(u1).setSectionKind(zero); }
void onSetLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b, SoUser u1, SoUser) {
  sinkOf(u1).setLineSpacing(mode, value, a, b);
}

// Each routine is converted to SoRtn from its own typedef, and the filter
// converts the slot back to that typedef before calling it.
template <typename Routine>
void registerRoutine(const FilterEntryPoints &e, FilterProc *p, int32_t id, Routine routine) {
  // The cast would accept a function of any signature. Callers therefore name the typedef
  // explicitly, and a routine that doesn't match it fails to compile before it gets here.
  e.setSoRtn(id, reinterpret_cast<SoRtn>(routine), p);
}

void registerRoutines(const FilterEntryPoints &e, FilterProc *p, const DocumentSink &sink) {
  const SoEmitChar direct = sink.directEmitChar();
  // A sink may supply its own character routine, which the filter then calls without passing
  // through onEmitChar. It receives the same user1, the address of the DocumentSink.
  registerRoutine<SoEmitChar>(e, p, VW_RTN_EMIT_CHAR, direct != nullptr ? direct : onEmitChar);
  registerRoutine<SoEmitCharClass>(e, p, VW_RTN_EMIT_CHAR_CLASS, onEmitCharClass);
  registerRoutine<SoEmitSpecial>(e, p, VW_RTN_EMIT_SPECIAL, onEmitSpecial);
  registerRoutine<SoSetAttribute>(e, p, VW_RTN_SET_ATTRIBUTE, onSetAttribute);
  registerRoutine<SoSetAlignment>(e, p, VW_RTN_SET_ALIGNMENT, onSetAlignment);
  registerRoutine<SoSetIndents>(e, p, VW_RTN_SET_INDENTS, onSetIndents);
  registerRoutine<SoBeginTabList>(e, p, VW_RTN_BEGIN_TAB_LIST, onBeginTabList);
  registerRoutine<SoEndTabList>(e, p, VW_RTN_END_TAB_LIST, onEndTabList);
  registerRoutine<SoAddTabStop>(e, p, VW_RTN_ADD_TAB_STOP, onAddTabStop);
  registerRoutine<SoSetMargins>(e, p, VW_RTN_SET_MARGINS, onSetMargins);
  registerRoutine<SoBeginSubdocument>(e, p, VW_RTN_BEGIN_SUBDOCUMENT, onBeginSubdocument);
  registerRoutine<SoSignalBreak>(e, p, VW_RTN_SIGNAL_BREAK, onSignalBreak);
  registerRoutine<SoSetSectionKind>(e, p, VW_RTN_SET_SECTION_KIND, onSetSectionKind);
  registerRoutine<SoSetLineSpacing>(e, p, VW_RTN_SET_LINE_SPACING, onSetLineSpacing);
}

void readToTheEnd(const FilterEntryPoints &e, CharFile *cf, FilterProc *p, DocumentSink &sink) {
  StreamFileInfo info{};
  sink.enterEntryPoint("VwStreamOpen");
  // The argument is evaluated before the call, so whatever the filter emits while opening reaches
  // the sink between enter and leave. The result is reported but does not stop the reading.
  sink.leaveEntryPoint("VwStreamOpen", e.streamOpen(cf, 0, nullptr, &info, p));
  sink.enterEntryPoint("VwStreamSection");
  sink.leaveEntryPoint("VwStreamSection", e.streamSection(nullptr, p));
  int32_t result = 0;
  do {
    sink.enterEntryPoint("VwStreamRead");
    result = e.streamRead(cf, p);
    sink.leaveEntryPoint("VwStreamRead", result);
    // The last result is passed on as well: reads returning 0, 0 and -1 give three calls, the
    // third with -1.
    sink.endOfRead(result);
  } while (result != -1);
}

}  // namespace

bool decodeDocument(const FilterLibrary &filter, HostBlockFile &file, DocumentSink &sink,
                    std::string &error) {
  const FilterEntryPoints &e = filter.entries();
  FilterProc *p = e.allocProc();
  if (p == nullptr) {
    error = "out of memory";
    return false;
  }
  CharFile *cf = nullptr;
  e.localUp(&file.base, &cf, p);
  // Failure shows only in the pointer, which is why it starts as null. The FilterProc already
  // exists here and has to be freed.
  if (cf == nullptr) {
    e.freeProc(p);
    error = "out of memory";
    return false;
  }
  registerRoutines(e, p, sink);
  e.setUser(reinterpret_cast<SoUser>(&sink), 0, p);
  // Reached only when the setup succeeded, so a sink sees either both beginDocument and
  // endDocument or, when false is returned, neither.
  sink.beginDocument();
  readToTheEnd(e, cf, p, sink);
  sink.endDocument();
  BlockFile *returned = nullptr;
  // The CharFile goes first, while the FilterProc it was set up with still exists.
  e.localDown(cf, &returned, nullptr);
  e.freeProc(p);
  return true;
}

}  // namespace m11view
