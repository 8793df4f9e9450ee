/*
 * Maps a format to its file extension, without the leading dot; Text falls to the default, "txt".
 */
#include "options.h"

namespace m11view {

const char *outputExtension(Format format) {
  switch (format) {
    case Format::Html: return "html";
    case Format::Trace: return "trace";
    case Format::Odt: return "odt";
    case Format::Plain: return "plain.txt";
    case Format::Json: return "jsonl";
    case Format::Fodt: return "fodt";
    default: return "txt";
  }
}

}  // namespace m11view
