/* A small host built against the installed header and library: it reads a
 * document one paragraph at a time and prints its ASCII text, one line per
 * paragraph (other characters as '?'). Usage: install_host FILE */
#include <stdio.h>
#include <stdlib.h>

#include <vs_m11.h>

typedef struct {
  BlockFile base; /* first, as the filter sees it */
  FILE *file;
} StdioBlockFile;

static int32_t fileClose(BlockFile *bf) { return fclose(((StdioBlockFile *)bf)->file) == 0 ? 0 : -1; }

static int32_t fileRead(BlockFile *bf, void *dest, uint32_t size, uint32_t *count) {
  FILE *f = ((StdioBlockFile *)bf)->file;
  *count = (uint32_t)fread(dest, 1, size, f);
  return ferror(f) ? -1 : 0;
}

static int32_t fileSeek(BlockFile *bf, int32_t origin, int32_t offset) {
  const int whence = origin == VW_SEEK_END ? SEEK_END : origin == VW_SEEK_CUR ? SEEK_CUR : SEEK_SET;
  return fseek(((StdioBlockFile *)bf)->file, offset, whence) == 0 ? 0 : -1;
}

static int32_t fileTell(BlockFile *bf, uint32_t *pos) {
  const long at = ftell(((StdioBlockFile *)bf)->file);
  if (at < 0) return -1;
  *pos = (uint32_t)at;
  return 0;
}

static int32_t fileOpen(BlockFile **out, int32_t code, const void *nameOrSpec, int32_t one) {
  (void)out, (void)code, (void)nameOrSpec, (void)one;
  return -1; /* this host opens no related files */
}

static void emitChar(int32_t ch, SoUser user1, SoUser user2) {
  (void)user1, (void)user2;
  putchar(ch >= 32 && ch < 127 ? ch : '?');
}

static int32_t signalBreak(int32_t code, int32_t zero, SoUser user1, SoUser user2) {
  (void)zero, (void)user2;
  if (code != VW_BREAK_STOP) return 0;
  putchar('\n');
  ++*(int *)user1;
  return 1; /* one paragraph per read */
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: install_host FILE\n");
    return 2;
  }
  uint16_t filterId = 0;
  if (VwGetInfo(&filterId, VW_INFO_FILTER_IDS, NULL) != 1 || filterId != VW_FILTER_ID) {
    fprintf(stderr, "install_host: not the Mass 11 filter (id %u)\n", (unsigned)filterId);
    return 1;
  }
  StdioBlockFile bf = {{{fileClose, fileRead, NULL, fileSeek, fileTell, NULL, fileOpen}}, fopen(argv[1], "rb")};
  if (!bf.file) {
    perror(argv[1]);
    return 1;
  }
  FilterProc *proc = VwAllocProc();
  CharFile *cf = NULL;
  if (!proc) return 1;
  VwLocalUp(&bf.base, &cf, proc);
  if (!cf) return 1;
  int paragraphs = 0;
  VwSetSoRtn(VW_RTN_EMIT_CHAR, (SoRtn)emitChar, proc);
  VwSetSoRtn(VW_RTN_SIGNAL_BREAK, (SoRtn)signalBreak, proc);
  VwSetUser((SoUser)&paragraphs, 0, proc);
  StreamFileInfo info;
  VwStreamOpen(cf, 0, NULL, &info, proc);
  VwStreamSection(NULL, proc);
  while (VwStreamRead(cf, proc) != -1) {
  }
  BlockFile *back = NULL;
  VwLocalDown(cf, &back, NULL);
  VwFreeProc(proc);
  fclose(bf.file);
  printf("%s: %d paragraphs\n", info.formatName, paragraphs);
  return 0;
}
