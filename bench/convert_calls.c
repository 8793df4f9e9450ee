/* m11convert_calls FILE FORMAT N: N conversions of FILE through the
 * conversion library, each a whole call as a program makes it (open,
 * convert to /dev/null, close). Timed from outside against N = 0, it gives
 * the cost of one call without the process start (doc/performance.md). */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <m11convert.h>

int main(int argc, char **argv) {
  static const char *const kOutputs[] = {"text", "plain", "html", "trace", "odt", "json"};
  int output = -1;
  for (int i = 0; argc == 4 && i < 6; ++i) {
    if (strcmp(argv[2], kOutputs[i]) == 0) output = i;
  }
  if (output < 0) {
    fprintf(stderr, "usage: m11convert_calls FILE text|plain|html|trace|odt|json N\n");
    return 2;
  }
  const long calls = strtol(argv[3], NULL, 10);
  const int sink = open("/dev/null", O_WRONLY);
  m11_options options;
  m11_options_init(&options);
  options.output = (m11_output)output;
  for (long i = 0; i < calls; ++i) {
    m11_document *document = NULL;
    m11_code code = m11_open_path(argv[1], NULL, &document, NULL);
    if (code == M11_OK) code = m11_convert_to_fd(document, &options, sink, NULL);
    m11_close(document);
    if (code != M11_OK) {
      fprintf(stderr, "m11convert_calls: %s\n", m11_code_description(code));
      return 1;
    }
  }
  close(sink);
  return 0;
}
