/* m11convert.h as a C99 program sees it: it must compile without warnings,
 * and its init functions must be usable. */
#include <m11convert.h>

int m11convert_c99_header_check(void);
int m11convert_c99_header_check(void) {
  m11_options options;
  m11_open_options open_options;
  m11_result result;
  m11_options_init(&options);
  m11_open_options_init(&open_options);
  m11_result_init(&result);
  return options.page_length + (int)open_options.struct_size + result.looks_like_document;
}
