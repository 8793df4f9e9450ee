/*
 * vs_m11.h - the interface between the Mass 11 document filter (libvs_m11.so)
 * and the viewer host that loads it.
 *
 * This one header is all a host needs. It is plain C (C99 or later, usable
 * from C++) and declares every exported entry point, the records shared with
 * the host, and the numbers a host passes or receives.
 *
 * How a host drives the filter
 *
 *   1. Optionally ask VwGetInfo for sizes and the identity; fill an EntryTable
 *      with VwGetRtns (or find each entry point with dlsym by name).
 *   2. p = VwAllocProc();  VwLocalUp(myBlockFile, &cf, p);
 *      VwLocalUp resets every output routine slot to SODummy, so register
 *      routines only after it: VwSetSoRtn(VW_RTN_EMIT_CHAR, (SoRtn)fn, p) ...
 *      and VwSetUser(user1, user2, p).
 *   3. VwStreamOpen(cf, 0, NULL, &info, p);  VwStreamSection(NULL, p);
 *   4. Call VwStreamRead(cf, p) until it returns -1. It returns 0 when the
 *      host answered 1 to SignalBreak 1 (a stop after a text record) or to
 *      SignalBreak 7 at the end of the document, and more is to come.
 *      Between calls the host may save VwStreamTell + VwGetData and later
 *      resume with VwStreamSeek + VwSetData; the output is the same again.
 *   5. VwLocalDown(cf, &bf, NULL);  VwFreeProc(p);  then close its own file.
 *
 * Ownership: the host owns its BlockFile, its output routines and the
 * records it passes in. The filter owns the CharFile (from VwLocalUp or
 * VwCharBlockOpen) and the FilterProc (from VwAllocProc); only the matching
 * release functions free them. The filter never closes the host's BlockFile
 * except through VwBlockClose and VwCharBlockClose.
 *
 * Threads: the filter has none and takes no locks. Each FilterProc and
 * CharFile serves one stream on one thread at a time; distinct streams share
 * only read-only static data and may run side by side on different threads.
 */
#ifndef VS_M11_H
#define VS_M11_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VS_M11_BUILDING) && defined(__GNUC__)
#define VW_API __attribute__((visibility("default")))
#else
#define VW_API
#endif

#if defined(__cplusplus)
#define VW_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define VW_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
/* Before C11: an array type whose size is negative when cond is false. */
#define VW_STATIC_ASSERT_NAME2(line) vw_static_assert_##line
#define VW_STATIC_ASSERT_NAME(line) VW_STATIC_ASSERT_NAME2(line)
#define VW_STATIC_ASSERT(cond, msg) typedef char VW_STATIC_ASSERT_NAME(__LINE__)[(cond) ? 1 : -1]
#endif

/* ------------------------------------------------------------------------
 * Types shared with the host
 * ------------------------------------------------------------------------ */

/* User words: pointer-sized, so a host can pass its own context. The filter
 * passes them, unchanged, as the last two arguments of every output call. */
typedef uintptr_t SoUser;

/* A slot of the output routine table. Register a routine cast to SoRtn; the
 * filter casts it back to the type of its routine ID (see below) before it
 * calls it. */
typedef void (*SoRtn)(void);

/* A slot of the EntryTable. Cast back to the entry point's own type (the
 * VwFn... typedefs below) before calling. */
typedef void (*VwEntry)(void);

typedef struct BlockFile BlockFile;   /* the host's file object */
typedef struct CharFile CharFile;     /* the filter's buffered reader; opaque */
typedef struct FilterProc FilterProc; /* per-stream state; opaque apart from
                                         its 260-byte save area */

/* The operations of a BlockFile. Every operation returns 0 for success and
 * anything else for failure; all but `open` get the BlockFile first.
 *   read:  read up to `size` bytes into dest, store the number read (0 at end
 *          of file, never more than size) through count.
 *   seek:  origin 0 = from the start, 2 = from the end (others as the host
 *          likes). Offsets from the start are file offsets of 32 bits; a host
 *          that supports files of 2 GiB or more takes them as unsigned.
 *   tell:  store the current position through pos.
 *   open:  open a related file: code 1 with a file name (const char *), code
 *          9 with a RelatedFileSpec; store the new BlockFile through out.
 *          The last argument is always 1.
 *   close: the result is ignored.
 * Slots 2 and 5 are never called. */
typedef struct BlockFileOps {
  int32_t (*close)(BlockFile *bf);                                              /* slot 0 */
  int32_t (*read)(BlockFile *bf, void *dest, uint32_t size, uint32_t *count);   /* slot 1 */
  void *reserved2;                                                              /* slot 2 */
  int32_t (*seek)(BlockFile *bf, int32_t origin, int32_t offset);               /* slot 3 */
  int32_t (*tell)(BlockFile *bf, uint32_t *pos);                                /* slot 4 */
  void *reserved5;                                                              /* slot 5 */
  int32_t (*open)(BlockFile **out, int32_t code, const void *nameOrSpec, int32_t one); /* slot 6 */
} BlockFileOps;

/* A host's BlockFile begins with its operations; its own data may follow
 * (embed BlockFile as the first member of the host's record). */
struct BlockFile {
  BlockFileOps ops;
};

/* Open codes passed to BlockFileOps.open. */
enum { VW_OPEN_BY_NAME = 1, VW_OPEN_RELATED = 9 };

/* Seek origins. */
enum { VW_SEEK_SET = 0, VW_SEEK_CUR = 1, VW_SEEK_END = 2 };

/* The argument of an open with code 9: the file already open and the base
 * name (the text after the last '\\', '/' or ':') of the name asked for. It
 * lives only for the duration of the open call. */
typedef struct RelatedFileSpec {
  BlockFile *baseFile;
  char name[256];
} RelatedFileSpec;

/* Filled by VwStreamOpen: exactly these 12 bytes are written. */
typedef struct StreamFileInfo {
  uint16_t formatCode;    /* 120 */
  uint16_t formatSubcode; /* 1 */
  char formatName[8];     /* "Mass 11" */
} StreamFileInfo;

/* One tab stop of a ruler, passed by address to AddTabStop. The record
 * lives inside the FilterProc and stays unchanged until the next ruler is
 * applied. */
typedef struct TabStop {
  uint16_t type;        /* a VW_TAB_* */
  uint16_t decimalChar; /* VW_TAB_DECIMAL: the character to align on; else 0 */
  uint16_t leader;      /* fill character: ' ', '-', '.' or '_' */
  uint16_t reserved;    /* always 0 */
  uint32_t position;    /* twips from the left edge of the ruler */
} TabStop;

/* The filter's identity record (M11OverlayId). formatName starts at the odd
 * offset 3, right after the one-byte formatCode. */
typedef struct OverlayId {
  uint16_t filterId;   /* 1031 */
  uint8_t formatCode;  /* 120 */
  char formatName[41]; /* "Mass 11", NUL-padded */
} OverlayId;

VW_STATIC_ASSERT(sizeof(TabStop) == 12, "TabStop is 12 bytes");
VW_STATIC_ASSERT(offsetof(TabStop, position) == 8, "TabStop.position at 8");
VW_STATIC_ASSERT(sizeof(OverlayId) == 44, "identity record is 44 bytes");
VW_STATIC_ASSERT(offsetof(OverlayId, formatCode) == 2, "formatCode at 2");
VW_STATIC_ASSERT(offsetof(OverlayId, formatName) == 3, "formatName at 3");
VW_STATIC_ASSERT(sizeof(StreamFileInfo) == 12, "StreamFileInfo is 12 bytes");
VW_STATIC_ASSERT(offsetof(StreamFileInfo, formatName) == 4, "formatName at 4");
VW_STATIC_ASSERT(offsetof(BlockFileOps, open) == 6 * sizeof(void *), "open is slot 6");
VW_STATIC_ASSERT(offsetof(RelatedFileSpec, name) == sizeof(void *), "name follows baseFile");

/* ------------------------------------------------------------------------
 * Sizes and identity
 * ------------------------------------------------------------------------ */

#define VW_SAVE_AREA_SIZE 260      /* bytes copied by VwGetData / VwSetData */
#define VW_FILTER_ID 1031          /* filterId of M11OverlayId */
#define VW_FORMAT_CODE 120         /* formatCode of the stream */
#define VW_ENTRY_TABLE_SLOTS 19    /* a host's EntryTable has this many slots */
#define VW_ROUTINE_COUNT 65        /* output routine IDs 1 to 65 */

/* ------------------------------------------------------------------------
 * EntryTable (VwGetRtns)
 * ------------------------------------------------------------------------ */

/* Slots of the EntryTable. VwGetRtns always writes slots 0 to 17 (15 and 16
 * with null) and writes slot 18 only for an interface version of 19 or more;
 * otherwise slot 18 is left as the host had it. */
enum {
  VW_ENTRY_STREAM_OPEN = 0,
  VW_ENTRY_STREAM_SECTION = 1,
  VW_ENTRY_STREAM_READ = 2,
  VW_ENTRY_STREAM_TELL = 3,
  VW_ENTRY_STREAM_SEEK = 4,
  VW_ENTRY_GET_INFO = 5,
  VW_ENTRY_GET_DATA = 6,
  VW_ENTRY_SET_DATA = 7,
  VW_ENTRY_LOCAL_UP = 8,
  VW_ENTRY_LOCAL_DOWN = 9,
  VW_ENTRY_ALLOC_PROC = 10,
  VW_ENTRY_FREE_PROC = 11,
  VW_ENTRY_SET_USER = 12,
  VW_ENTRY_SET_SO_RTN = 13,
  VW_ENTRY_STREAM_CLOSE = 14,
  VW_ENTRY_NULL15 = 15,
  VW_ENTRY_NULL16 = 16,
  VW_ENTRY_STREAM_READ_RECORD = 17,
  VW_ENTRY_DO_SPECIAL = 18
};

/* The interface version from which slot 18 (VwDoSpecial) is filled. */
#define VW_INTERFACE_VERSION_DO_SPECIAL 19

/* ------------------------------------------------------------------------
 * Information requests (VwGetInfo)
 * ------------------------------------------------------------------------ */

/* The request number goes in the low 16 bits of the second argument.
 * Unknown numbers return 0 and write nothing; known ones return 1.
 * Room the host provides: 2 bytes for the 16-bit answers, 4 for request 12,
 * 2 per identity record for request 7, 12 bytes for 8 and 9 bytes for 9. */
enum {
  VW_INFO_SAVE_AREA_SIZE = 1,   /* uint16_t: 260 */
  VW_INFO_FILTER_DATA_SIZE = 2, /* uint16_t: size of the filter data as built
                                   (1856 with 32-bit pointers) */
  VW_INFO_STATIC_DATA_SIZE = 3, /* uint16_t: 806 */
  VW_INFO_CONST_4 = 4,          /* uint16_t: 400 */
  VW_INFO_CONST_5 = 5,          /* uint16_t: 440 */
  VW_INFO_CONST_6 = 6,          /* uint16_t: 1 */
  VW_INFO_FILTER_IDS = 7,       /* uint16_t per identity record: 1031 */
  VW_INFO_BUILD_DATE = 8,       /* char[12]: "Oct 12 1995" */
  VW_INFO_BUILD_TIME = 9,       /* char[9]: "16:55:44" */
  VW_INFO_CONST_10 = 10,        /* uint16_t: 0 */
  VW_INFO_CONST_11 = 11,        /* uint16_t: 0 */
  VW_INFO_MAGIC = 12            /* uint32_t: 0x12345678 */
};

/* ------------------------------------------------------------------------
 * Output routines
 * ------------------------------------------------------------------------ */

/* Routine IDs for VwSetSoRtn. IDs 1 to 65 may be registered; only these are
 * ever called. Every routine receives its own arguments, then user1, user2. */
enum {
  VW_RTN_EMIT_CHAR = 1,          /* SoEmitChar: ch 1..255 (code page 437) */
  VW_RTN_EMIT_CHAR_CLASS = 2,    /* SoEmitCharClass: ch 0..255, a VW_CLASS_* */
  VW_RTN_EMIT_SPECIAL = 3,       /* SoEmitSpecial: a VW_SPECIAL_*; then 1 */
  VW_RTN_SET_ATTRIBUTE = 4,      /* SoSetAttribute: a VW_ATTR_*; on 1/0 */
  VW_RTN_SET_ALIGNMENT = 6,      /* SoSetAlignment: a VW_ALIGN_* */
  VW_RTN_SET_INDENTS = 7,        /* SoSetIndents: first, right, left (twips) */
  VW_RTN_BEGIN_TAB_LIST = 8,     /* SoBeginTabList */
  VW_RTN_END_TAB_LIST = 9,       /* SoEndTabList */
  VW_RTN_ADD_TAB_STOP = 10,      /* SoAddTabStop */
  VW_RTN_SET_MARGINS = 11,       /* SoSetMargins: left, right (twips) */
  VW_RTN_BEGIN_SUBDOCUMENT = 12, /* SoBeginSubdocument: a VW_SUBDOC_*, a VW_NUMBER_* */
  VW_RTN_SIGNAL_BREAK = 13,      /* SoSignalBreak: a VW_BREAK_*; then 0 */
  VW_RTN_SET_SECTION_KIND = 26,  /* SoSetSectionKind: 0 */
  VW_RTN_SET_LINE_SPACING = 46   /* SoSetLineSpacing: 2, value, 0, 0 */
};

/* Break codes passed to SignalBreak. Only an answer of exactly 1 counts. */
enum {
  VW_BREAK_STOP = 1,           /* a text record asked to stop: 1 = return now */
  VW_BREAK_END = 2,            /* end of document; the answer is not read */
  VW_BREAK_SUBDOC_OPEN = 6,    /* 1 = announce the subdocument at the next call */
  VW_BREAK_SUBDOC_CLOSE = 7    /* 1 at the end of the document = return 0 first */
};

/* Paragraph alignments passed to SetAlignment. A centred line lasts until
 * the next text record; the alignment before it then comes back. */
enum {
  VW_ALIGN_LEFT = 1,    /* ragged right: the start of every read */
  VW_ALIGN_CENTRE = 3,  /* this line centred */
  VW_ALIGN_JUSTIFY = 4  /* justified, from a ruler's 'J' */
};

/* Subdocument kinds passed to BeginSubdocument, and the number each one
 * carries (its variant, the second argument). */
enum {
  VW_SUBDOC_HEADER = 1,   /* from the command <BH=n> to <EH=n> */
  VW_SUBDOC_FOOTER = 2,   /* from <BF=n> to <EF=n> */
  VW_SUBDOC_FOOTNOTE = 3, /* from an escape's follow code 'F' to its 'E' */
  VW_SUBDOC_COMMENT = 4   /* from <BC=1> to <EC=n> */
};
enum {
  VW_NUMBER_NONE = 0, /* no number: footnotes and comments (a header or
                         footer whose command names neither 1 nor 2 keeps
                         the number it had) */
  VW_NUMBER_2 = 1,    /* the command's value names 2 ("<BH=2>") */
  VW_NUMBER_1 = 3     /* the command's value names 1 ("<BH=1>") */
};

/* Character classes passed to EmitCharClass with the character. */
enum {
  VW_CLASS_UNKNOWN_COMMAND = 1, /* text of an embedded command that names no
                                   keyword, brackets included */
  VW_CLASS_LITERAL = 2,         /* a document character given as a literal
                                   byte (the attribute byte 52) */
  VW_CLASS_COMMAND = 7          /* text of an embedded command that names a
                                   keyword, or a follow code without a meaning */
};

/* Special characters passed to EmitSpecial. */
enum {
  VW_SPECIAL_TAB = 1,                /* move to the next tab stop */
  VW_SPECIAL_PAGE_NUMBER = 3,        /* the number of the page it stands on */
  VW_SPECIAL_PAGE_BREAK = 4,         /* start a new page */
  VW_SPECIAL_NON_BREAKING_SPACE = 6, /* a space that never ends a line */
  VW_SPECIAL_SOFT_HYPHEN = 7,        /* where a word may be hyphenated */
  VW_SPECIAL_DATE = 9                /* the date of printing */
};

/* Character attributes passed to SetAttribute, each switched on (1) and off
 * (0). Italic is toggled on its own; the others go on by the bits of an
 * attribute byte and all go off together. */
enum {
  VW_ATTR_BOLD = 2,
  VW_ATTR_UNDERLINE = 4,
  VW_ATTR_ITALIC = 5,
  VW_ATTR_STRIKE_THROUGH = 10,
  VW_ATTR_GRAPHICS_FONT = 11 /* comes with the line-drawing characters */
};

/* Tab stop types (TabStop.type), one per ruler letter. */
enum {
  VW_TAB_LEFT = 1,    /* 'T' or 'W': the text starts at the stop */
  VW_TAB_RIGHT = 2,   /* '>': the text ends at the stop */
  VW_TAB_CENTRE = 3,  /* 'V': the text is centred on the stop */
  VW_TAB_DECIMAL = 4  /* 'D': the decimal character stands at the stop */
};

/* The C type of each routine. Values the filter keeps unsigned (margins,
 * indents, line spacing) arrive with the same bit pattern as int32_t. */
typedef void (*SoEmitChar)(int32_t ch, SoUser user1, SoUser user2);
typedef void (*SoEmitCharClass)(int32_t ch, int32_t cls, SoUser user1, SoUser user2);
typedef void (*SoEmitSpecial)(int32_t code, int32_t one, SoUser user1, SoUser user2);
typedef void (*SoSetAttribute)(int32_t code, int32_t on, SoUser user1, SoUser user2);
typedef void (*SoSetAlignment)(int32_t code, SoUser user1, SoUser user2);
/* first = posB, right = rightMargin - posRightIndent, left = posL */
typedef void (*SoSetIndents)(int32_t first, int32_t right, int32_t left, SoUser user1, SoUser user2);
typedef void (*SoBeginTabList)(SoUser user1, SoUser user2);
typedef void (*SoEndTabList)(SoUser user1, SoUser user2);
typedef void (*SoAddTabStop)(const TabStop *stop, SoUser user1, SoUser user2);
typedef void (*SoSetMargins)(int32_t left, int32_t right, SoUser user1, SoUser user2);
typedef void (*SoBeginSubdocument)(int32_t kind, int32_t variant, SoUser user1, SoUser user2);
typedef int32_t (*SoSignalBreak)(int32_t code, int32_t zero, SoUser user1, SoUser user2);
typedef void (*SoSetSectionKind)(int32_t zero, SoUser user1, SoUser user2);
typedef void (*SoSetLineSpacing)(int32_t mode, int32_t value, int32_t a, int32_t b, SoUser user1,
                                 SoUser user2);

/* The routine table inside the FilterProc holds IDs 1 to 13, 15, 16, 14 and
 * 17 to 65, in that order: the slot of ID 14 follows those of 15 and 16.
 * VW_ROUTINE_SLOT gives the slot index (0-based) of a routine ID 1..65. */
#define VW_ROUTINE_SLOT(id) ((id) == 14 ? 15 : ((id) == 15 || (id) == 16) ? (id) - 2 : (id) - 1)

/* ------------------------------------------------------------------------
 * Entry points
 * ------------------------------------------------------------------------ */

/* Fill the host's EntryTable (at least 18 slots; 19 when version >= 19).
 * Only the low 16 bits of version count, taken unsigned. */
VW_API void VwGetRtns(VwEntry *table, int32_t version);

/* Answer information request `request` (low 16 bits, unsigned) into answer.
 * Returns 1 for requests 1 to 12, 0 (writing nothing) for any other. */
VW_API int32_t VwGetInfo(void *answer, int32_t request, void *unused);

/* Start decoding the document in f from its beginning: clears the filter
 * data (not the routines or user words), fills *info, reads the margin base
 * from the header and positions f at the first record. Every file is
 * accepted. Returns 0. */
VW_API int32_t VwStreamOpen(CharFile *f, int32_t unused1, void *unused2, StreamFileInfo *info,
                            FilterProc *p);

/* Announce the document's one section: SetSectionKind(0). Returns 0. */
VW_API int32_t VwStreamSection(void *unused, FilterProc *p);

/* Decode onward from where f stands. Returns 0 when the host answered 1 to
 * SignalBreak 1 (a stop after a text record) or to SignalBreak 7 at the end
 * of the document, and more is to come; -1 once the end-of-document break
 * (SignalBreak 2) has gone out. An answer of 1 to SignalBreak 6 does not
 * stop the read: it only postpones BeginSubdocument to the next call.
 * Never allocates. */
VW_API int32_t VwStreamRead(CharFile *f, FilterProc *p);

/* Store the stream position (the offset of the next byte) in *pos. 0. */
VW_API int32_t VwStreamTell(CharFile *f, uint32_t *pos);

/* Move the stream to *pos, from the start. Returns 0 even when the seek
 * fails; a failed seek reads as the end of the data. */
VW_API int32_t VwStreamSeek(CharFile *f, const uint32_t *pos);

/* Copy the 260-byte save area out of / into the FilterProc. The block is
 * opaque to the host and not validated by the filter. */
VW_API void VwGetData(void *block, FilterProc *p);
VW_API void VwSetData(const void *block, FilterProc *p);

/* Wrap the host's BlockFile in a new CharFile (stored through out; null when
 * memory runs out) and reset every output routine slot of p to SODummy. */
VW_API void VwLocalUp(BlockFile *bf, CharFile **out, FilterProc *p);

/* Free the CharFile and store the BlockFile it wrapped, unclosed, in *out. */
VW_API void VwLocalDown(CharFile *f, BlockFile **out, void *unused);

/* Allocate a FilterProc (uninitialised; null when memory runs out); free it
 * (null is ignored). */
VW_API FilterProc *VwAllocProc(void);
VW_API void VwFreeProc(FilterProc *p);

/* Set the two user words passed to every output routine. */
VW_API void VwSetUser(SoUser user1, SoUser user2, FilterProc *p);

/* Register output routine `id` (low 16 bits, signed; 1 to 65, others are
 * ignored). A null routine registers SODummy. */
VW_API void VwSetSoRtn(int32_t id, SoRtn rtn, FilterProc *p);

/* Entry points that do nothing. */
VW_API void VwStreamClose(void *, void *);
VW_API void VwStreamReadRecord(void *, void *, void *);
VW_API void VwDoSpecial(void *, void *, void *, void *, void *, void *);
VW_API void VwGetSectionData(void *, void *);
VW_API void VwSetSectionData(void *, void *);

/* The do-nothing output routine. The filter never calls a slot that holds
 * it; a SignalBreak slot holding it counts as the answer 0. */
VW_API int32_t SODummy(void);

/* ------------------------------------------------------------------------
 * Byte reader over a BlockFile
 * ------------------------------------------------------------------------ */

/* Wrap bf in a new CharFile with a 2048-byte buffer (null when memory runs
 * out). Its first byte is the byte at offset 0 of bf, wherever bf stands. */
VW_API CharFile *VwBlockToChar(BlockFile *bf);

/* Free the CharFile and return its BlockFile, unclosed. */
VW_API BlockFile *VwCharToBlock(CharFile *f);

/* Refill the buffer of an exhausted CharFile and return its next byte
 * (0 to 255), or -1 when no byte can be had (end of file or failed read). */
VW_API int32_t vxfilbuf(CharFile *f);

/* Seek: origin (low 16 bits, signed) 1 = from the current position, 2 = from
 * the end, anything else = from the start. A target inside the buffer costs
 * no BlockFile call. Returns 0, or -1 when the BlockFile's seek (or, for
 * origin 2, its tell) fails. */
VW_API int32_t VwCharSeek(CharFile *f, int32_t offset, int32_t origin);

/* The file offset of the byte that the next read returns. */
VW_API uint32_t VwCharTell(CharFile *f);

/* ------------------------------------------------------------------------
 * Block file utilities
 * ------------------------------------------------------------------------ */

/* BlockFile read; *count receives the low 16 bits of the count read (also
 * on failure). 0, or -1 when read fails. */
VW_API int32_t VwBlockRead(BlockFile *bf, void *dest, uint16_t size, uint16_t *count);

/* BlockFile seek; note the argument order (offset before origin). 0 or -1. */
VW_API int32_t VwBlockSeek(BlockFile *bf, int32_t offset, uint16_t origin);

/* The BlockFile's position, or -1 when tell fails. */
VW_API int32_t VwBlockTell(BlockFile *bf);

/* Close the BlockFile through its own close. Always 0. */
VW_API int32_t VwBlockClose(BlockFile *bf);

/* The failure value of VwBlockOpen and VwCharBlockOpen: all bits set. */
#define VW_BLOCK_OPEN_FAILED ((BlockFile *)(intptr_t)-1)
#define VW_CHAR_BLOCK_OPEN_FAILED ((CharFile *)(intptr_t)-1)

/* Open a file related to bf through bf's own open: first by the full name
 * (code 1), then by its base name (code 9, a RelatedFileSpec). Returns the
 * new BlockFile, or VW_BLOCK_OPEN_FAILED when the name is empty, both tries
 * fail, or the base name is longer than 255 characters. */
VW_API BlockFile *VwBlockOpen(BlockFile *bf, const char *name, int32_t unused);

/* The same, wrapped in a new CharFile. On failure (also when memory for the
 * CharFile runs out, in which case the new BlockFile is closed again)
 * returns VW_CHAR_BLOCK_OPEN_FAILED. */
VW_API CharFile *VwCharBlockOpen(CharFile *f, const char *name, int16_t unused);

/* Free the CharFile and close its BlockFile. Always 0. */
VW_API int32_t VwCharBlockClose(CharFile *f);

/* A zero-filled block of size bytes from malloc (free it with free), or
 * null when memory runs out. */
VW_API void *SUAlloc(uint32_t size, int32_t unused);

/* The filter's identity: one record. */
VW_API extern const OverlayId M11OverlayId[1];

/* ------------------------------------------------------------------------
 * Entry point types, for hosts that call through the EntryTable or dlsym
 * ------------------------------------------------------------------------ */

typedef void (*VwFnGetRtns)(VwEntry *, int32_t);
typedef int32_t (*VwFnGetInfo)(void *, int32_t, void *);
typedef int32_t (*VwFnStreamOpen)(CharFile *, int32_t, void *, StreamFileInfo *, FilterProc *);
typedef int32_t (*VwFnStreamSection)(void *, FilterProc *);
typedef int32_t (*VwFnStreamRead)(CharFile *, FilterProc *);
typedef int32_t (*VwFnStreamTell)(CharFile *, uint32_t *);
typedef int32_t (*VwFnStreamSeek)(CharFile *, const uint32_t *);
typedef void (*VwFnGetData)(void *, FilterProc *);
typedef void (*VwFnSetData)(const void *, FilterProc *);
typedef void (*VwFnLocalUp)(BlockFile *, CharFile **, FilterProc *);
typedef void (*VwFnLocalDown)(CharFile *, BlockFile **, void *);
typedef FilterProc *(*VwFnAllocProc)(void);
typedef void (*VwFnFreeProc)(FilterProc *);
typedef void (*VwFnSetUser)(SoUser, SoUser, FilterProc *);
typedef void (*VwFnSetSoRtn)(int32_t, SoRtn, FilterProc *);
typedef void (*VwFnStreamClose)(void *, void *);
typedef void (*VwFnStreamReadRecord)(void *, void *, void *);
typedef void (*VwFnDoSpecial)(void *, void *, void *, void *, void *, void *);

#ifdef __cplusplus
}
#endif

#endif /* VS_M11_H */
