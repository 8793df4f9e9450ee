// The structs of the interface carry their size first, so that the
// interface can grow: a caller compiled against an older header passes a
// smaller struct. Only the fields that lie wholly within the caller's
// struct_size are read or written; the others keep their defaults.
#pragma once

#include <cstddef>
#include <cstring>

namespace m11convert {

template <typename Struct, typename Field>
size_t offsetOfField(Field Struct::*member) {
  const Struct probe{};
  return static_cast<size_t>(reinterpret_cast<const char *>(&(probe.*member)) -
                             reinterpret_cast<const char *>(&probe));
}

template <typename Struct, typename Field>
bool fieldFits(size_t structSize, Field Struct::*member) {
  return offsetOfField(member) + sizeof(Field) <= structSize;
}

// Copies `member` of the caller's struct into `into` when the caller's
// struct has it.
template <typename Struct, typename Field>
void takeField(const Struct *caller, Struct &into, Field Struct::*member) {
  if (!fieldFits(caller->struct_size, member)) return;
  std::memcpy(&(into.*member), reinterpret_cast<const char *>(caller) + offsetOfField(member),
              sizeof(Field));
}

// Copies `member` of `from` into the caller's struct when it has room for it.
template <typename Struct, typename Field>
void putField(const Struct &from, Struct *caller, Field Struct::*member) {
  if (!fieldFits(caller->struct_size, member)) return;
  std::memcpy(reinterpret_cast<char *>(caller) + offsetOfField(member), &(from.*member),
              sizeof(Field));
}

// Every struct has at least its struct_size.
template <typename Struct>
bool sizeIsValid(const Struct *caller) {
  return caller->struct_size >= sizeof(caller->struct_size);
}

}  // namespace m11convert
