// An open input of the library: the filter it is read with, the file, and
// the format check's verdict, taken once when it is opened.
#pragma once

#include <string>

#include "block_file.h"
#include "filter_library.h"
#include "format_check.h"

struct m11_document {
  m11_document() = default;
  ~m11_document() { m11view::closeBlockFile(file); }
  m11_document(const m11_document &) = delete;
  m11_document &operator=(const m11_document &) = delete;

  m11view::FilterLibrary filter;
  m11view::HostBlockFile file;
  // What names the input in m11view's messages: the path, or "-".
  std::string input = "-";
  // The title of the outputs unless the options give one.
  std::string title;
  m11view::FormatVerdict verdict;
};
