/*
 * A small host written in C11 (compiled with -std=c11 -pedantic -Werror):
 * it includes vs_m11.h as any C host would, links libvs_m11.so, and runs a
 * tiny document through the entry points, mostly by way of the EntryTable.
 * Every output call becomes one line of the trace format m11view prints; the
 * lines are compared with the expected ones. Exit status 0 when all match,
 * 1 on any mismatch (each is printed to stderr).
 */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "vs_m11.h"

/* ------------------------------------------------------------------------
 * A BlockFile over bytes in memory.
 * ------------------------------------------------------------------------ */

typedef struct MemFile {
  BlockFile base; /* first, so that the filter's BlockFile * is ours */
  const unsigned char *data;
  uint32_t size;
  /* May lie beyond size after a seek; mem_read then treats it as the end of the data. */
  uint32_t pos;
  /* Counted so that main can check that the filter leaves closing to the host: it expects 0 at the
     end. */
  int closes;
} MemFile;

static int32_t mem_close(BlockFile *bf) {
  ((MemFile *)bf)->closes++;
  return 0;
}

/* Running out of data is not an error: the status stays 0 and the count tells how much came. With
   532 bytes and pos 528, a request for 100 gives 4, and the next one 0. */
static int32_t mem_read(BlockFile *bf, void *dest, uint32_t size, uint32_t *count) {
  MemFile *m = (MemFile *)bf;
  /* Compared before subtracting, because size - pos is unsigned and would wrap to a huge count
     once pos is past the end. */
  uint32_t n = m->pos < m->size ? m->size - m->pos : 0;
  if (n > size) n = size;
  /* Skipped for n == 0, so that no pointer is formed from a pos that lies beyond the data. */
  if (n > 0) memcpy(dest, m->data + m->pos, n);
  m->pos += n;
  *count = n;
  return 0;
}

static int32_t mem_seek(BlockFile *bf, int32_t origin, int32_t offset) {
  MemFile *m = (MemFile *)bf;
  /* Any origin other than the end and the current position counts from the start. A negative
     offset works through unsigned wrap-around: size 532 with offset -4 gives 528. */
  if (origin == VW_SEEK_END) {
    m->pos = m->size + (uint32_t)offset;
  } else if (origin == VW_SEEK_CUR) {
    m->pos += (uint32_t)offset;
  } else {
    m->pos = (uint32_t)offset;
  }
  return 0;
}

static int32_t mem_tell(BlockFile *bf, uint32_t *pos) {
  *pos = ((MemFile *)bf)->pos;
  return 0;
}

static int32_t mem_open(BlockFile **out, int32_t code, const void *nameOrSpec, int32_t one) {
  (void)out;
  (void)code;
  (void)nameOrSpec;
  (void)one;
  return 1; /* no related files here */
}

/* ------------------------------------------------------------------------
 * The recording host.
 * ------------------------------------------------------------------------ */

#define MAX_LINES 128
/* Holds the longest line the callbacks can make: "SetLineSpacing" (14) and four values of at most
   12 characters each, space and sign included, are 62, plus the ending null. */
#define LINE_SIZE 64

typedef struct Host {
  char lines[MAX_LINES][LINE_SIZE];
  int count;
  /* Calls that did not bring back both words given to setUser; main expects 0. */
  int badUserWords;
  const int32_t *answers; /* to successive SignalBreak calls, ending with -1 */
} Host;

static Host host;

/* The words are the host's address and its complement, so they differ in every bit and a call that
   swaps them or passes one twice is noticed. */
static SoUser word1(void) { return (SoUser)&host; }
static SoUser word2(void) { return ~(SoUser)&host; }

/* Every callback ends here, so the user words are checked on each output call, whatever the line
   says. */
static void add(SoUser u1, SoUser u2, const char *line) {
  if (u1 != word1() || u2 != word2()) host.badUserWords++;
  /* Lines past MAX_LINES are still counted, so the total compared in check_lines shows them. A run
     that passes records 20 + 12 + 12 = 44. */
  if (host.count < MAX_LINES) {
    size_t n = strlen(line);
    if (n > LINE_SIZE - 1) n = LINE_SIZE - 1;
    memcpy(host.lines[host.count], line, n);
    host.lines[host.count][n] = '\0';
  }
  host.count++;
}

/* This and the callbacks below are registered through a cast to SoRtn, so the compiler does not
   check their parameters there. Each must keep exactly the signature the filter calls it with, or
   the call is undefined. */
static void emit_char(int32_t ch, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "EmitChar %" PRId32, ch);
  add(u1, u2, b);
}
static void emit_char_class(int32_t ch, int32_t cls, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "EmitCharClass %" PRId32 " %" PRId32, ch, cls);
  add(u1, u2, b);
}
static void emit_special(int32_t code, int32_t one, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "EmitSpecial %" PRId32 " %" PRId32, code, one);
  add(u1, u2, b);
}
static void set_attribute(int32_t code, int32_t on, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "SetAttribute %" PRId32 " %" PRId32, code, on);
  add(u1, u2, b);
}
static void set_alignment(int32_t code, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "SetAlignment %" PRId32, code);
  add(u1, u2, b);
}
/* The order is first, right, left, so "SetIndents 0 0 576" is a left indent. */
static void set_indents(int32_t first, int32_t right, int32_t left, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "SetIndents %" PRId32 " %" PRId32 " %" PRId32, first, right, left);
  add(u1, u2, b);
}
static void begin_tab_list(SoUser u1, SoUser u2) { add(u1, u2, "BeginTabList"); }
static void end_tab_list(SoUser u1, SoUser u2) { add(u1, u2, "EndTabList"); }
static void add_tab_stop(const TabStop *t, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  /* The casts make each argument match its conversion whatever the width of the field, as printf
     arguments are not converted to the type the format names. */
  snprintf(b, sizeof b, "AddTabStop %u %u %u %" PRId32, (unsigned)t->type, (unsigned)t->decimalChar,
           (unsigned)t->leader, (int32_t)t->position);
  add(u1, u2, b);
}
static void set_margins(int32_t left, int32_t right, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "SetMargins %" PRId32 " %" PRId32, left, right);
  add(u1, u2, b);
}
static void begin_subdocument(int32_t kind, int32_t variant, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "BeginSubdocument %" PRId32 " %" PRId32, kind, variant);
  add(u1, u2, b);
}
static int32_t signal_break(int32_t code, int32_t zero, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  int32_t answer = 0;
  /* The pointer stays on the closing -1, so every break after the list is used up gets 0, go on.
     With {0, 1, -1}, break 6 gets 0, break 1 gets 1, and the later breaks 7 and 2 get 0. */
  if (host.answers != NULL && *host.answers != -1) answer = *host.answers++;
  snprintf(b, sizeof b, "SignalBreak %" PRId32 " %" PRId32 " -> %" PRId32, code, zero, answer);
  add(u1, u2, b);
  return answer;
}
static void set_section_kind(int32_t zero, SoUser u1, SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "SetSectionKind %" PRId32, zero);
  add(u1, u2, b);
}
static void set_line_spacing(int32_t mode, int32_t value, int32_t a, int32_t c, SoUser u1,
                             SoUser u2) {
  char b[LINE_SIZE];
  snprintf(b, sizeof b, "SetLineSpacing %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32, mode, value,
           a, c);
  add(u1, u2, b);
}

/* ------------------------------------------------------------------------
 * Checks.
 * ------------------------------------------------------------------------ */

static int failures = 0;

/* A failed check is counted and the run goes on, so code that cannot continue needs its own
   return. The do/while makes the macro a single statement that takes a semicolon. */
#define CHECK(cond)                                                     \
  do {                                                                  \
    if (!(cond)) {                                                      \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                       \
    }                                                                   \
  } while (0)

/* Compares the lines recorded since `from` with `expected` (NULL-ended). */
static void check_lines(const char *what, int from, const char *const *expected) {
  int i = 0;
  for (; expected[i] != NULL; ++i) {
    /* A line that was not recorded is compared as "(nothing)", so output that stops early is
       reported line by line. */
    const char *got = from + i < host.count ? host.lines[from + i] : "(nothing)";
    if (strcmp(got, expected[i]) != 0) {
      fprintf(stderr, "%s, line %d: expected \"%s\", got \"%s\"\n", what, i, expected[i], got);
      failures++;
    }
  }
  /* Here i is the number of expected lines; this also catches extra output after the last of them,
     which the loop does not look at. */
  if (host.count - from != i) {
    fprintf(stderr, "%s: expected %d lines, got %d\n", what, i, host.count - from);
    failures++;
  }
}

/* ------------------------------------------------------------------------
 * The document: a 500-byte header with margin base "10", then
 *   500  ruler  "..10L.....T"
 *   514  text   "Hi<BH=1>" and an escape that asks to stop (129, 4, 'A')
 *   528  text   "!"
 * ------------------------------------------------------------------------ */

static unsigned char doc[600];
/* The place where record() writes next and, once build_document is done, the length of the file. */
static uint32_t docSize;

/* Writes a two-byte length, low byte first, then the type and the body. The length counts the type
   byte as well: the ruler's 11 characters give 12, and the record takes 2 + 12 = 14 bytes, from
   500 to 514. */
static void record(unsigned char type, const char *body, uint32_t length) {
  uint32_t len = length + 1;
  /* Records start at even offsets. The bodies used here have odd lengths, so each record ends even
     and no padding is added; an even-sized body would shift the next record by one and change the
     offsets main expects. */
  if (docSize % 2 != 0) doc[docSize++] = 0;
  doc[docSize++] = (unsigned char)(len & 0xFF);
  doc[docSize++] = (unsigned char)(len >> 8);
  doc[docSize++] = type;
  memcpy(doc + docSize, body, length);
  docSize += length;
}

static void build_document(void) {
  /* The literal is split before "A" because a hex escape takes in all hex digits that follow, and
     'A' is one. The sizeof below counts the ending null, hence the - 1. */
  static const char stopText[] = "Hi<BH=1>\x81\x04" "A";
  memset(doc, 0, sizeof doc);
  /* The margin base "10" gives the left margin 10 * 144 = 1440 and the right one 1440 + 10800 =
     12240 in the expected lines. */
  doc[115] = '1';
  doc[116] = '0';
  docSize = 500;
  record(5, "..10L.....T", 11);
  record(0, stopText, (uint32_t)(sizeof stopText - 1));
  record(0, "!", 1);
}

/* The second SetIndents comes from the ruler: L stands at column 4, counted from 0, so the left
   indent is 4 * 144 = 576, and T at column 10 gives the tab stop at 1440. The stop escape itself
   yields only the last break, and "!" is left for the next read. */
static const char *const kOpenAndFirstRead[] = {
    "SetSectionKind 0",
    "SetAlignment 1", "SetMargins 1440 12240", "SetIndents 0 0 0",
    "SetIndents 0 0 576", "SetLineSpacing 2 240 0 0",
    "BeginTabList", "AddTabStop 1 0 32 1440", "EndTabList",
    "EmitChar 72", "EmitChar 105",
    "SignalBreak 6 0 -> 0", "BeginSubdocument 1 3",
    "EmitCharClass 60 7", "EmitCharClass 66 7", "EmitCharClass 72 7",
    "EmitCharClass 61 7", "EmitCharClass 49 7", "EmitCharClass 62 7",
    "SignalBreak 1 0 -> 1",
    NULL};

/* The call after the stop: the subdocument and the ruler come back first. */
static const char *const kSecondRead[] = {
    "BeginSubdocument 1 3",
    "SetAlignment 1", "SetMargins 1440 12240", "SetIndents 0 0 0",
    "SetIndents 0 0 576", "SetLineSpacing 2 240 0 0",
    "BeginTabList", "AddTabStop 1 0 32 1440", "EndTabList",
    "EmitChar 33",
    "SignalBreak 7 0 -> 0", "SignalBreak 2 0 -> 0",
    NULL};

int main(void) {
  static const int32_t answers[] = {0, 1, -1}; /* break 6: go on; break 1: stop */
  VwEntry table[VW_ENTRY_TABLE_SLOTS];
  VwFnStreamOpen streamOpen;
  VwFnStreamSection streamSection;
  VwFnStreamRead streamRead;
  VwFnStreamTell streamTell;
  VwFnStreamSeek streamSeek;
  VwFnGetData getData;
  VwFnSetData setData;
  VwFnLocalUp localUp;
  VwFnLocalDown localDown;
  VwFnAllocProc allocProc;
  VwFnFreeProc freeProc;
  VwFnSetUser setUser;
  VwFnSetSoRtn setSoRtn;
  VwFnGetInfo getInfo;
  MemFile file;
  FilterProc *p;
  CharFile *cf = NULL;
  BlockFile *back = NULL;
  StreamFileInfo info;
  unsigned char saved[VW_SAVE_AREA_SIZE];
  uint32_t pos = 0;
  uint16_t size = 0;
  int mark;

  /* Before any FilterProc: the table and an information request. */
  memset(table, 0, sizeof table);
  /* The table is cleared first, so a slot that VwGetRtns leaves alone reads as NULL. */
  VwGetRtns(table, VW_INTERFACE_VERSION_DO_SPECIAL);
  CHECK(table[VW_ENTRY_NULL15] == NULL && table[VW_ENTRY_NULL16] == NULL);
  CHECK(table[VW_ENTRY_DO_SPECIAL] == (VwEntry)VwDoSpecial);
  getInfo = (VwFnGetInfo)table[VW_ENTRY_GET_INFO];
  /* Asked with a NULL FilterProc, before one exists. It also checks that the library and the
     header this host was compiled with agree on the size of the save area. */
  CHECK(getInfo(&size, VW_INFO_SAVE_AREA_SIZE, NULL) == 1 && size == VW_SAVE_AREA_SIZE);
  CHECK(M11OverlayId[0].filterId == VW_FILTER_ID && strcmp(M11OverlayId[0].formatName, "Mass 11") == 0);

  /* The table holds pointers of one general function type; each must be cast back to its own type
     before it is called. */
  streamOpen = (VwFnStreamOpen)table[VW_ENTRY_STREAM_OPEN];
  streamSection = (VwFnStreamSection)table[VW_ENTRY_STREAM_SECTION];
  streamRead = (VwFnStreamRead)table[VW_ENTRY_STREAM_READ];
  streamTell = (VwFnStreamTell)table[VW_ENTRY_STREAM_TELL];
  streamSeek = (VwFnStreamSeek)table[VW_ENTRY_STREAM_SEEK];
  getData = (VwFnGetData)table[VW_ENTRY_GET_DATA];
  setData = (VwFnSetData)table[VW_ENTRY_SET_DATA];
  localUp = (VwFnLocalUp)table[VW_ENTRY_LOCAL_UP];
  localDown = (VwFnLocalDown)table[VW_ENTRY_LOCAL_DOWN];
  allocProc = (VwFnAllocProc)table[VW_ENTRY_ALLOC_PROC];
  freeProc = (VwFnFreeProc)table[VW_ENTRY_FREE_PROC];
  setUser = (VwFnSetUser)table[VW_ENTRY_SET_USER];
  setSoRtn = (VwFnSetSoRtn)table[VW_ENTRY_SET_SO_RTN];

  build_document();
  memset(&file, 0, sizeof file);
  file.base.ops.close = mem_close;
  file.base.ops.read = mem_read;
  file.base.ops.seek = mem_seek;
  file.base.ops.tell = mem_tell;
  file.base.ops.open = mem_open;
  /* The file only points at doc, so build_document must have run by now for docSize to be final. */
  file.data = doc;
  file.size = docSize;

  p = allocProc();
  CHECK(p != NULL);
  if (p == NULL) return 1;
  localUp(&file.base, &cf, p);
  CHECK(cf != NULL);
  if (cf == NULL) return 1;
  /* The routines, the user words and the answers are set before the stream is opened, as
     streamSection already makes an output call, SetSectionKind. */
  setSoRtn(VW_RTN_EMIT_CHAR, (SoRtn)emit_char, p);
  setSoRtn(VW_RTN_EMIT_CHAR_CLASS, (SoRtn)emit_char_class, p);
  setSoRtn(VW_RTN_EMIT_SPECIAL, (SoRtn)emit_special, p);
  setSoRtn(VW_RTN_SET_ATTRIBUTE, (SoRtn)set_attribute, p);
  setSoRtn(VW_RTN_SET_ALIGNMENT, (SoRtn)set_alignment, p);
  setSoRtn(VW_RTN_SET_INDENTS, (SoRtn)set_indents, p);
  setSoRtn(VW_RTN_BEGIN_TAB_LIST, (SoRtn)begin_tab_list, p);
  setSoRtn(VW_RTN_END_TAB_LIST, (SoRtn)end_tab_list, p);
  setSoRtn(VW_RTN_ADD_TAB_STOP, (SoRtn)add_tab_stop, p);
  setSoRtn(VW_RTN_SET_MARGINS, (SoRtn)set_margins, p);
  setSoRtn(VW_RTN_BEGIN_SUBDOCUMENT, (SoRtn)begin_subdocument, p);
  setSoRtn(VW_RTN_SIGNAL_BREAK, (SoRtn)signal_break, p);
  setSoRtn(VW_RTN_SET_SECTION_KIND, (SoRtn)set_section_kind, p);
  setSoRtn(VW_RTN_SET_LINE_SPACING, (SoRtn)set_line_spacing, p);
  setUser(word1(), word2(), p);
  host.answers = answers;

  /* Filled with 0xFF, not zeros, so that a field streamOpen fails to set does not pass for a valid
     one. */
  memset(&info, 0xFF, sizeof info);
  CHECK(streamOpen(cf, 0, NULL, &info, p) == 0);
  CHECK(info.formatCode == VW_FORMAT_CODE && info.formatSubcode == 1);
  CHECK(strcmp(info.formatName, "Mass 11") == 0);
  /* Opening leaves the stream just after the 500-byte header, at the first record. */
  CHECK(streamTell(cf, &pos) == 0 && pos == 500);
  CHECK(streamSection(NULL, p) == 0);

  /* 0 means the read stopped because a break was answered 1; -1, expected below, means the
     document has ended. */
  CHECK(streamRead(cf, p) == 0);
  check_lines("open and first read", 0, kOpenAndFirstRead);
  /* The stop falls at the end of the second record, so the stream stands at 528, where "!" begins.
     This pos is kept for the seek further down. */
  CHECK(streamTell(cf, &pos) == 0 && pos == 528);
  /* Must be taken before the next read moves on: the saved state and pos describe the same point,
     where the header subdocument is still open. */
  getData(saved, p);

  mark = host.count;
  CHECK(streamRead(cf, p) == -1);
  check_lines("second read", mark, kSecondRead);

  /* Back to the saved point: the same output again. */
  mark = host.count;
  /* Position and state have to go back together: the seek finds the "!" record again, and setData
     brings back what the call start announces, the open subdocument and the ruler. The answers are
     used up, so each break gets 0 as before and the same expected lines hold. */
  CHECK(streamSeek(cf, &pos) == 0);
  setData(saved, p);
  CHECK(streamRead(cf, p) == -1);
  check_lines("second read again", mark, kSecondRead);

  VwStreamClose(cf, p); /* does nothing */
  /* Gives back the BlockFile that localUp was handed, the same pointer and still open, which the
     two checks below confirm. */
  localDown(cf, &back, NULL);
  CHECK(back == &file.base);
  CHECK(file.closes == 0);
  freeProc(p);
  /* Checked last, so that it covers the output calls of all three reads. */
  CHECK(host.badUserWords == 0);

  if (failures != 0) {
    fprintf(stderr, "c11_host: %d mismatches\n", failures);
    return 1;
  }
  printf("c11_host: all checks passed\n");
  return 0;
}
