/* The public header also compiles as strict C99, where its size checks
 * fall back to array typedefs. */
#include "vs_m11.h"

int vs_m11_c99_header_compiles(void) { return VW_SAVE_AREA_SIZE; }
