/*
 * m11convert.h - the Mass 11 conversion library (libm11convert.so).
 *
 * Everything m11view makes of a Mass 11 document, for programs that are not
 * m11view: the text pages, HTML, plain text, the trace of the filter's
 * calls, JSON Lines and OpenDocument text (a package, or one flat XML
 * file), byte for byte as m11view makes them, and the format check's
 * verdict. The library reads the document
 * with the filter libvs_m11.so, which it loads at run time (see
 * m11_open_options.filter_path).
 *
 * This one header is all a program needs. It is plain C (C99 or later,
 * usable from C++). Build with
 *   cc prog.c $(pkg-config --cflags --libs m11convert)
 * or, in CMake, find_package(m11convert) and the target m11convert::m11convert.
 *
 * The way through the interface
 *
 *   m11_document *doc;
 *   m11_result result;
 *   m11_result_init(&result);
 *   if (m11_open_path("letter.m11", NULL, &doc, &result) == M11_OK) {
 *     m11_options options;
 *     m11_options_init(&options);
 *     options.output = M11_OUTPUT_PLAIN;
 *     m11_result_release(&result);
 *     m11_convert_to_fd(doc, &options, 1, &result);   (standard output)
 *     m11_close(doc);
 *   }
 *   ... result.status, result.messages ...
 *   m11_result_release(&result);
 *
 * Growing structs. m11_open_options, m11_options and m11_result begin with
 * struct_size, which the caller sets to sizeof the struct it was compiled
 * with (the init functions below do it). A later version of the library
 * adds fields only at the end: it reads and writes only the fields that lie
 * wholly within the caller's struct_size, and a field beyond it keeps its
 * default (or, in a result, is not written). A struct_size smaller than the
 * size_t of struct_size itself is refused with M11_ERROR_ARGUMENT.
 *
 * Errors. No call aborts, throws or ends the process. Each returns an
 * m11_code: M11_OK, or the first error that the call met. When the caller
 * passes an m11_result, it also gets every warning and error as a code with
 * its message. A message is the text that m11view
 * prints after "m11view: FILE: " (and after "warning: "), without that
 * prefix: "No such file or directory", "does not look like a Mass 11
 * document (REASON)". A message about the output rather than the input
 * begins with the output's name: "out/letter.odt: No space left on device".
 *
 * Threads. The library has no global mutable state of its own; what it uses
 * that has some is guarded. Calls on different documents may run at the
 * same time on different threads; one document is used by one thread at a
 * time (a call on it must return before the next begins).
 *
 * Memory. Every pointer the caller passes is only read during the call,
 * except the bytes of m11_open_memory, which the document reads until it is
 * closed. What the library hands out (a document, the messages of a
 * result) is released by m11_close and m11_result_release only.
 */
#ifndef M11CONVERT_H
#define M11CONVERT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(M11CONVERT_BUILDING) && defined(__GNUC__)
#define M11_API __attribute__((visibility("default")))
#else
#define M11_API
#endif

/* ------------------------------------------------------------------------
 * Versions
 * ------------------------------------------------------------------------ */

/* The interface this header describes. It goes up by one whenever a
 * function, a field or a value is added, or a value named earlier is first
 * made (2: M11_OUTPUT_FODT; 3: the fields and functions marked "since 3",
 * which a batch host such as m11view needs); nothing is ever taken away or changed in
 * meaning while the SONAME stays libm11convert.so.1. */
#define M11_INTERFACE_VERSION 3

/* The library's version, "MAJOR.MINOR.PATCH": a static string. */
M11_API const char *m11_version(void);

/* The interface version of the library that is loaded, which may be newer
 * than the M11_INTERFACE_VERSION the caller was compiled with. */
M11_API int m11_interface_version(void);

/* ------------------------------------------------------------------------
 * Codes
 * ------------------------------------------------------------------------ */

/* What a call returns, and the code of each message of a result. Errors are
 * below 100; warnings (the conversion went on, the output was made) are 100
 * and above: M11_IS_WARNING(code). */
typedef enum m11_code {
  M11_OK = 0,
  /* A NULL where a value is needed, a struct_size too small, an output or
   * paper that this version does not know, a negative file descriptor. */
  M11_ERROR_ARGUMENT = 1,
  /* Memory ran out; such an error may come without a message. */
  M11_ERROR_NO_MEMORY = 2,
  /* The filter library could not be loaded, or is not the Mass 11 filter. */
  M11_ERROR_FILTER = 3,
  /* The input could not be opened: it does not exist, it is a directory,
   * it may not be read. */
  M11_ERROR_OPEN = 4,
  /* Reading the input failed part of the way, or a stream could not be
   * kept while it was read; the output holds what was read before. */
  M11_ERROR_READ = 5,
  /* With strict set, the input does not look like a Mass 11 document;
   * nothing was written. */
  M11_ERROR_NOT_A_DOCUMENT = 6,
  /* ODT: the document is larger than max_odt_size; nothing was written. */
  M11_ERROR_TOO_LARGE = 7,
  /* The output could not be written: the write callback or the record
   * callback returned failure, a write to the descriptor failed, the file
   * at the path could not be made or renamed into place. */
  M11_ERROR_WRITE = 8,
  /* The filter could not be set up for the document, or the output could
   * not be made of it (an ODT package that could not be built). */
  M11_ERROR_CONVERSION = 9,
  /* An output that this header names but this version does not make. */
  M11_ERROR_UNSUPPORTED = 10,
  /* A fault inside the library; please report it. */
  M11_ERROR_INTERNAL = 11,
  /* Any other error: the message tells it. */
  M11_ERROR_OTHER = 12,

  /* The input does not look like a Mass 11 document; it was converted all
   * the same, as a damaged document is. */
  M11_WARNING_NOT_A_DOCUMENT = 100,
  /* The input is shorter than the 500-byte header of a document. */
  M11_WARNING_SHORT_FILE = 101,
  /* The input goes on past the 4 GiB that a document can address; the rest
   * was not read. */
  M11_WARNING_TRUNCATED = 102,
  /* The document is cut off: its last record declares more bytes than the
   * input holds, or it ends inside a paragraph or a subdocument. What is
   * there was converted. */
  M11_WARNING_CUT_OFF = 103,
  /* Any other warning. */
  M11_WARNING_OTHER = 199
} m11_code;

#define M11_IS_WARNING(code) ((int)(code) >= 100)

/* A fixed English description of a code ("the input could not be opened"),
 * a static string; "unknown code" for a value this version does not know. */
M11_API const char *m11_code_description(m11_code code);

/* ------------------------------------------------------------------------
 * Results
 * ------------------------------------------------------------------------ */

/* One warning or error of a call. */
typedef struct m11_message {
  m11_code code;
  const char *text; /* UTF-8, NUL-terminated; see "Errors" above */
} m11_message;

/* What a call tells of its work. Every call that takes one fills every
 * field within struct_size, on success and on failure (after
 * M11_ERROR_NO_MEMORY only status and the message fields and counts); a
 * call given NULL fills none. The messages belong to the result: release them with
 * m11_result_release before the result is filled again, or they leak. */
typedef struct m11_result {
  size_t struct_size;
  m11_code status;           /* what the call returned */
  /* The warnings, then the errors, each in the order they arose; NULL
   * when there are none. */
  const m11_message *messages;
  size_t message_count;
  size_t warning_count;      /* messages with M11_IS_WARNING(code) */
  size_t error_count;        /* the others */
  /* The format check's verdict: 1 the input looks like a Mass 11 document,
   * 0 it does not, -1 the input was not read far enough to tell. */
  int looks_like_document;
  /* Bytes of the input read, the header included: of a regular file
   * (read in place), its size up to the 4 GiB a document can address; of a
   * stream, the bytes that arrived. */
  uint64_t bytes_read;
  /* With m11_options.count set, and for every output but the trace, the
   * counts of the JSON Lines summary record, counted the same way
   * (doc/json-lines.md); all 0 otherwise. */
  int counted;               /* 1 when the counts below were gathered */
  uint64_t paragraphs;
  uint64_t words;
  uint64_t characters;
  uint64_t non_ascii_characters;
  uint64_t graphics_characters;
  uint64_t page_breaks;
  uint64_t headers;
  uint64_t footers;
  uint64_t footnotes;
  uint64_t comments;
  /* Since 3. The input's size: a regular file's size from the file system
   * (even past the 4 GiB that are read), of anything else the bytes that
   * arrived. 0 when the input could not be opened. */
  uint64_t input_size;
  /* Since 3. 1 once the document went to the output: it was opened and
   * not refused (by strict, or as too large for ODT); 0 otherwise. */
  int document_written;
  /* Since 3. With m11_options.digest set: the input's SHA-256 in lowercase
   * hexadecimal, read back once it was converted; "" when it was not asked
   * for, or when only part of the input was read (past 4 GiB, a read
   * error, a stream that could not be kept or that was refused as too
   * large before its end, a file that shrank), since a digest of part of
   * it is not its digest. */
  char sha256[65];
  /* Since 3. Every message as m11view prints it on standard error, one
   * line each ending in a newline, in the order they arose (warnings and
   * errors mixed): "m11view: FILE: REASON", or "m11view: REASON" for a
   * message about no input (an argument, the filter) or one about the
   * output, which begins with the output's name. NULL when there are none.
   * Released with the messages. */
  const char *diagnostics;
} m11_result;

/* Sets struct_size and empties every other field. */
static inline void m11_result_init(m11_result *result) {
  memset(result, 0, sizeof *result);
  result->struct_size = sizeof *result;
  result->looks_like_document = -1;
}

/* Frees the messages of `result` and sets messages (and diagnostics) to
 * NULL and message_count to 0; the other fields stay. NULL is allowed. */
M11_API void m11_result_release(m11_result *result);

/* ------------------------------------------------------------------------
 * Documents
 * ------------------------------------------------------------------------ */

/* An open input; opaque. */
typedef struct m11_document m11_document;

/* How a document is opened. */
typedef struct m11_open_options {
  size_t struct_size;
  /* The filter library to load: a path (a name without a '/' is taken in
   * the current directory). NULL or "": the file named by the environment
   * variable M11VIEW_FILTER, else libvs_m11.so in the directory of
   * libm11convert.so itself, else libvs_m11.so.1 through the dynamic
   * loader's search path. A library that is not the Mass 11 filter is
   * refused (M11_ERROR_FILTER). */
  const char *filter_path;
} m11_open_options;

static inline void m11_open_options_init(m11_open_options *options) {
  memset(options, 0, sizeof *options);
  options->struct_size = sizeof *options;
}

/* Each open loads the filter, opens the input, reads its first 64 KB (of a
 * pipe: as they arrive) and runs the format check. On success *document is
 * the new document, to be closed with m11_close; on failure it is NULL.
 * `options` may be NULL (the defaults); `result` may be NULL. An input that
 * does not look like a document opens (see m11_looks_like_document).
 *
 * m11_open_path: `path` is read in place. Errors: M11_ERROR_OPEN (missing,
 * a directory, no permission), M11_ERROR_FILTER, M11_ERROR_NO_MEMORY. */
M11_API m11_code m11_open_path(const char *path, const m11_open_options *options,
                               m11_document **document, m11_result *result);

/* m11_open_fd: the caller keeps `fd` and closes it after m11_close. A
 * regular file is read in place from its start, whatever the descriptor's
 * offset (which stays as it is); anything else (a pipe, a socket, a
 * terminal) is read from where it stands, as it arrives, and kept in an
 * unlinked temporary file so that memory stays bounded. */
M11_API m11_code m11_open_fd(int fd, const m11_open_options *options, m11_document **document,
                             m11_result *result);

/* m11_open_memory: the `size` bytes at `data` (size 0 with any data is an
 * empty input), not copied: they must stay unchanged until m11_close. */
M11_API m11_code m11_open_memory(const void *data, size_t size, const m11_open_options *options,
                                 m11_document **document, m11_result *result);

/* Closes the document and frees everything it holds. NULL is allowed. The
 * filter library stays loaded once it has been loaded, so that the next
 * open finds it ready. */
M11_API void m11_close(m11_document *document);

/* The format check's verdict: 1 when the input looks like a Mass 11
 * document, 0 when it does not, -1 for a NULL document. When `reason` is not
 * NULL it gets why not ("" when it does), a string that lives as long as
 * the document. */
M11_API int m11_looks_like_document(const m11_document *document, const char **reason);

/* ------------------------------------------------------------------------
 * Converting
 * ------------------------------------------------------------------------ */

/* The outputs, as m11view's --format names them. */
typedef enum m11_output {
  M11_OUTPUT_TEXT = 0,  /* the printed pages as text (m11view's default) */
  M11_OUTPUT_PLAIN = 1, /* UTF-8, one line per paragraph */
  M11_OUTPUT_HTML = 2,  /* one standalone HTML page */
  M11_OUTPUT_TRACE = 3, /* every call between host and filter, one a line */
  M11_OUTPUT_ODT = 4,   /* an OpenDocument text package (binary) */
  M11_OUTPUT_JSON = 5,  /* JSON Lines */
  /* Flat OpenDocument text (one XML file, office:document, UTF-8): the
   * same styles, metadata and content as the package. Made since
   * interface version 2; version 1 returned M11_ERROR_UNSUPPORTED. */
  M11_OUTPUT_FODT = 6
} m11_output;

typedef enum m11_paper {
  M11_PAPER_LETTER = 0, /* 85 columns, 66 lines */
  M11_PAPER_A4 = 1      /* 82 columns, 70 lines */
} m11_paper;

/* page_length: the paper's number of lines. */
#define M11_PAGE_LENGTH_OF_PAPER (-1)
/* max_odt_size: 0 stands for this, m11view's default of 64 MiB. */
#define M11_DEFAULT_MAX_ODT_SIZE ((uint64_t)64 * 1024 * 1024)

/* How a document is converted: m11view's options. Strings are UTF-8 or any
 * bytes, NUL-terminated; NULL is the same as "". */
typedef struct m11_options {
  size_t struct_size;
  m11_output output;      /* --format */
  m11_paper paper;        /* --paper (text, HTML, ODT) */
  /* --page-length: lines per page; 0 one continuous page;
   * M11_PAGE_LENGTH_OF_PAPER (the default) the paper's. Text and HTML. */
  int page_length;
  int show_codes;         /* --show-codes: nonzero shows embedded commands (text, HTML) */
  /* --strict: nonzero makes an input that does not look like a document an
   * error (M11_ERROR_NOT_A_DOCUMENT) instead of a warning. */
  int strict;
  const char *date;       /* --date: the date field's text; "" a marked field */
  /* --answers: digits, the trace's answers to the breaks; read for the
   * trace only. */
  const char *answers;
  /* The document's name where an output shows one (the HTML title, the
   * ODT's title, the JSON document record's "file"). NULL: for
   * m11_open_path the file's base name, as m11view shows it, else "". */
  const char *title;
  /* --max-odt-size, in bytes: a larger document is refused for ODT and
   * flat ODT (M11_ERROR_TOO_LARGE), since either is made in memory. 0: the
   * default, M11_DEFAULT_MAX_ODT_SIZE. */
  uint64_t max_odt_size;
  /* Nonzero: gather the counts of m11_result (a little more work per
   * character of text). */
  int count;
  /* Since 3. Bytes written to the output just before the document, once it
   * is known that the document will be written (not when it is refused): a
   * batch's line naming each of several documents on one output. NULL or
   * "": none. */
  const char *heading;
  /* Since 3. What messages about the output call it ("standard output").
   * NULL or "": "file descriptor N", the path, "the write callback". */
  const char *output_name;
  /* Since 3. Nonzero: m11_result.sha256 gets the input's SHA-256. */
  int digest;
} m11_options;

static inline void m11_options_init(m11_options *options) {
  memset(options, 0, sizeof *options);
  options->struct_size = sizeof *options;
  options->page_length = M11_PAGE_LENGTH_OF_PAPER;
}

/* Since 3. Checks `options` as a conversion would, without a document:
 * M11_OK, or M11_ERROR_ARGUMENT with the reason as the result's message,
 * worded as m11view words its refusal of the same command-line option
 * ("--page-length takes a number of lines from 0 (one continuous page) to
 * 10000"), so that a host can refuse its options before a batch starts.
 * A date of "today" stands for the day of the call in UTC (of
 * SOURCE_DATE_EPOCH when that is set). */
M11_API m11_code m11_check_options(const m11_options *options, m11_result *result);

/* Since 3. What an output is, for a host that writes many documents. */
typedef struct m11_output_info {
  size_t struct_size;
  const char *name;      /* as m11view's --format names it: "odt" */
  const char *extension; /* of its files in a directory: "odt", "plain.txt" */
  /* What one file of it is when it holds exactly one document ("an ODT
   * package"): two documents in a row would be neither. NULL where
   * documents may follow one another on one output. */
  const char *one_document_file;
  /* Each document's first record names its file (JSON Lines), so several
   * documents on one output need no heading between them. */
  int names_its_documents;
  int binary;            /* not meant for a terminal */
  /* The whole document is held in memory while it is converted, many
   * times its size (ODT, flat ODT): max_odt_size bounds it. */
  int holds_document;
  /* Its files stamp entries with the local time (the zip package), so a
   * host that wants the same bytes for the same document everywhere runs
   * in UTC (TZ=UTC) or sets SOURCE_DATE_EPOCH. */
  int stamps_local_time;
  /* It reads m11_options.answers (the trace); no other output does. */
  int takes_answers;
} m11_output_info;

static inline void m11_output_info_init(m11_output_info *info) {
  memset(info, 0, sizeof *info);
  info->struct_size = sizeof *info;
}

/* Since 3. Fills `info` (as far as its struct_size goes) for `output`;
 * M11_ERROR_ARGUMENT for an output this version does not know or a NULL
 * `info`. The strings are static. */
M11_API m11_code m11_describe_output(m11_output output, m11_output_info *info);

/* Since 3. The output that `name` names ("html"), as --format takes it:
 * M11_OK with *output set, M11_ERROR_ARGUMENT for a name of none. */
M11_API m11_code m11_output_named(const char *name, m11_output *output);

/* Takes `size` bytes of output (never 0 of them). Returns 0 when it took
 * them all; anything else fails the conversion with M11_ERROR_WRITE, and
 * a positive value is taken as an errno value for the message (others as
 * EIO). No more bytes are passed after a failure. */
typedef int (*m11_write_fn)(void *user, const void *bytes, size_t size);

/* Each conversion reads the document from its start, so a document may be
 * converted several times, into several outputs (a pipe read once is read
 * again from its temporary file). `options` NULL: the defaults (text).
 * `result` may be NULL. The ODT package and the flat ODT are written in
 * one piece at the end; their time stamps come from SOURCE_DATE_EPOCH
 * when it is set, as in m11view.
 *
 * Errors, as m11_code: M11_ERROR_ARGUMENT, M11_ERROR_NOT_A_DOCUMENT,
 * M11_ERROR_TOO_LARGE, M11_ERROR_READ, M11_ERROR_WRITE,
 * M11_ERROR_CONVERSION, M11_ERROR_UNSUPPORTED, M11_ERROR_NO_MEMORY. After a
 * failure the output may hold part of the document, except with
 * m11_convert_to_path, which then leaves nothing. */

/* To a callback: `write` gets the output in pieces of 64 KB or a little
 * more (an ODT package in one piece), with `user` as its first argument. */
M11_API m11_code m11_convert_to_callback(m11_document *document, const m11_options *options,
                                         m11_write_fn write, void *user, m11_result *result);

/* To a file descriptor that the caller keeps open: written where it
 * stands, going on after interrupted and short writes. A write to a pipe
 * or socket whose reader has gone raises SIGPIPE, as any write does; a
 * host that would rather have M11_ERROR_WRITE ignores that signal. */
M11_API m11_code m11_convert_to_fd(m11_document *document, const m11_options *options, int fd,
                                   m11_result *result);

/* To a file: the output is written to a temporary file in the directory of
 * `path` and renamed to `path` once complete, so that no reader sees part
 * of it and a failed conversion leaves nothing behind (an existing file at
 * `path` stays as it was). The new file's permissions are 0666 less the
 * process's umask. */
M11_API m11_code m11_convert_to_path(m11_document *document, const m11_options *options,
                                     const char *path, m11_result *result);

/* Takes one JSON Lines record: `json` is one UTF-8 JSON text of `size`
 * bytes, without the newline (json[size] is a NUL), valid during the call.
 * Returns 0 to go on; anything else fails the conversion as m11_write_fn
 * does. */
typedef int (*m11_record_fn)(void *user, const char *json, size_t size);

/* The JSON Lines output, one record per call of `record`: the document
 * record, one per paragraph (or part of a long paragraph), the summary
 * (doc/json-lines.md). options->output is not read. */
M11_API m11_code m11_json_records(m11_document *document, const m11_options *options,
                                  m11_record_fn record, void *user, m11_result *result);

#ifdef __cplusplus
}
#endif

#endif /* M11CONVERT_H */
