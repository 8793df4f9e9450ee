// Must not build: one writer does not reach into another's wing.
#include "page_builder.h"
