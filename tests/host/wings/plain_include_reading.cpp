// Builds: the plain writer stands on the reading wing, which it links.
#include "document_handler.h"
