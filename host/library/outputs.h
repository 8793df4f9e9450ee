// Where the library writes a conversion: the caller's write callback, one
// call per JSON record, or a file at a path, made whole or not at all.
#pragma once

#include <string>
#include <string_view>

#include "m11convert.h"
#include "output_buffer.h"

namespace m11convert {

// The errno that a failing callback's result stands for.
int errnoOfCallback(int result);

// An OutputSink that passes the bytes to an m11_write_fn.
class CallbackSink {
 public:
  CallbackSink(m11_write_fn write, void *user) : write_(write), user_(user) {}
  m11view::OutputSink sink() { return {&CallbackSink::take, this}; }

 private:
  static int take(void *self, std::string_view bytes);
  m11_write_fn write_;
  void *user_;
};

// An OutputSink that cuts JSON Lines into their records, one m11_record_fn
// call each. A JSON text holds no raw newline (strings escape it), so each
// newline ends a record.
class RecordSink {
 public:
  RecordSink(m11_record_fn record, void *user) : record_(record), user_(user) {}
  m11view::OutputSink sink() { return {&RecordSink::take, this}; }
  // What stands after the last newline, as a last record; 0 or an errno.
  int finish();

 private:
  static int take(void *self, std::string_view bytes);
  int deliver();
  m11_record_fn record_;
  void *user_;
  std::string line_;  // the record being gathered
};

// 0666 less the process's umask, read without changing it (umask() would
// change it for every thread for a moment); 0600 where it cannot be read.
unsigned newFileMode();

}  // namespace m11convert
