// The BlockFile that m11view hands to the filter: an ordinary file read
// with pread, or bytes held in memory (standard input, pipes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vs_m11.h"

namespace m11view {

// BlockFile must stay the first member so that the filter's BlockFile
// pointer is also a pointer to this record.
struct HostBlockFile {
  BlockFile base;
  int fd = -1;                  // a regular file read with pread, or -1
  std::vector<uint8_t> memory;  // the whole input when fd is -1
  uint64_t size = 0;
  uint64_t position = 0;
  int readErrno = 0;            // first read error, for the message
};

// Opens `path` ("-" for standard input). Regular files are read in place;
// anything else is read fully into memory, since the filter seeks. On
// failure returns false with `error` set to the reason (strerror text).
bool openBlockFile(const std::string &path, HostBlockFile &file, std::string &error);

void closeBlockFile(HostBlockFile &file);

}  // namespace m11view
