/* The smallest useful host of the Mass 11 filter: prints a document's text,
 * one line per paragraph, characters outside ASCII as '?'.
 *   cc example_host.c $(pkg-config --cflags --libs vs_m11) -o example_host
 *   ./example_host letter.m11 */
#include <stdio.h>
#include <vs_m11.h>

/* The filter reads the document through a BlockFile of the host's own. */
typedef struct {
  BlockFile base; /* first, so that the filter's pointer is also ours */
  FILE *file;
} StdioFile;

static FILE *fileOf(BlockFile *bf) { return ((StdioFile *)bf)->file; }
static int32_t fileClose(BlockFile *bf) { return fclose(fileOf(bf)) == 0 ? 0 : -1; }
static int32_t fileRead(BlockFile *bf, void *dest, uint32_t size, uint32_t *count) {
  *count = (uint32_t)fread(dest, 1, size, fileOf(bf));
  return ferror(fileOf(bf)) ? -1 : 0;
}
static int32_t fileSeek(BlockFile *bf, int32_t origin, int32_t offset) {
  int whence = origin == VW_SEEK_END ? SEEK_END : origin == VW_SEEK_CUR ? SEEK_CUR : SEEK_SET;
  return fseek(fileOf(bf), offset, whence) == 0 ? 0 : -1;
}
static int32_t fileTell(BlockFile *bf, uint32_t *pos) {
  long at = ftell(fileOf(bf));
  *pos = (uint32_t)at;
  return at < 0 ? -1 : 0;
}
static int32_t fileOpen(BlockFile **out, int32_t code, const void *name, int32_t one) {
  (void)out, (void)code, (void)name, (void)one;
  return -1; /* Mass 11 documents refer to no other files */
}

/* Two output routines are enough for text; the others stay unregistered. */
static void emitChar(int32_t ch, SoUser user1, SoUser user2) {
  (void)user1, (void)user2;
  putchar(ch >= 32 && ch < 127 ? ch : '?');
}
static int32_t signalBreak(int32_t code, int32_t zero, SoUser user1, SoUser user2) {
  (void)zero, (void)user1, (void)user2;
  if (code == VW_BREAK_STOP) putchar('\n'); /* a paragraph ends */
  return 0; /* 0: read on to the end of the document in one call */
}

int main(int argc, char **argv) {
  StdioFile file = {{{fileClose, fileRead, NULL, fileSeek, fileTell, NULL, fileOpen}}, NULL};
  FilterProc *proc = VwAllocProc();
  CharFile *cf = NULL;
  StreamFileInfo info;
  BlockFile *back = NULL;
  if (argc != 2 || !(file.file = fopen(argv[1], "rb"))) {
    fprintf(stderr, "usage: example_host FILE\n");
    return 2;
  }
  if (!proc) return 1;
  VwLocalUp(&file.base, &cf, proc); /* wraps the file; every routine is a no-op now */
  if (!cf) return 1;
  VwSetSoRtn(VW_RTN_EMIT_CHAR, (SoRtn)emitChar, proc);
  VwSetSoRtn(VW_RTN_SIGNAL_BREAK, (SoRtn)signalBreak, proc);
  VwStreamOpen(cf, 0, NULL, &info, proc);
  VwStreamSection(NULL, proc);
  while (VwStreamRead(cf, proc) != -1) {
  }
  VwLocalDown(cf, &back, NULL); /* hands the file back, unclosed */
  VwFreeProc(proc);
  fclose(file.file);
  return 0;
}
