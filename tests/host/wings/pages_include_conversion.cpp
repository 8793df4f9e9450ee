// Must not build: the pages are below the conversion, so the conversion's
// headers are not on their include path (tests/host/CMakeLists.txt).
#include "conversion.h"
