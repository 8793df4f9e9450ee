/* Converts a Mass 11 document with the conversion library, to standard
 * output or to a file, and tells what it counted.
 *   cc -std=c11 convert_example.c $(pkg-config --cflags --libs m11convert) -o convert_example
 *   ./convert_example letter.m11 plain              (the text, to standard output)
 *   ./convert_example letter.m11 odt letter.odt     (an OpenDocument text) */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <m11convert.h>

static const char *const kOutputs[] = {"text", "plain", "html", "trace", "odt", "json", "fodt"};

/* The output that m11view's --format calls `name`; -1 for none. */
static int outputNamed(const char *name) {
  for (int i = 0; i < (int)(sizeof kOutputs / sizeof kOutputs[0]); ++i) {
    if (strcmp(name, kOutputs[i]) == 0) return i; /* M11_OUTPUT_TEXT is 0, and so on */
  }
  return -1;
}

/* Every warning and error of a call, as m11view shows them. */
static void printMessages(const char *input, const m11_result *result) {
  for (size_t i = 0; i < result->message_count; ++i) {
    const m11_message *m = &result->messages[i];
    fprintf(stderr, "%s: %s%s\n", input, M11_IS_WARNING(m->code) ? "warning: " : "", m->text);
  }
}

int main(int argc, char **argv) {
  const int output = argc >= 3 ? outputNamed(argv[2]) : -1;
  if ((argc != 3 && argc != 4) || output < 0) {
    fprintf(stderr, "usage: convert_example FILE text|plain|html|trace|odt|json|fodt [OUTPUT]\n");
    return 2;
  }
  m11_result result;
  m11_result_init(&result);
  m11_document *document = NULL;
  m11_code code = m11_open_path(argv[1], NULL, &document, &result);
  if (code == M11_OK) {
    m11_result_release(&result); /* the next call fills it again */
    m11_options options;
    m11_options_init(&options);
    options.output = (m11_output)output;
    options.count = 1;
    code = argc == 4 ? m11_convert_to_path(document, &options, argv[3], &result)
                     : m11_convert_to_fd(document, &options, 1, &result);
  }
  printMessages(argv[1], &result);
  if (result.counted) {
    fprintf(stderr, "%s: %" PRIu64 " bytes, %" PRIu64 " paragraphs, %" PRIu64 " words\n", argv[1],
            result.bytes_read, result.paragraphs, result.words);
  }
  m11_result_release(&result);
  m11_close(document);
  return code == M11_OK ? 0 : 1;
}
