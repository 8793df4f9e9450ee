// The directories a batch writes into: DIR, and below it the mirror of
// every directory that -r walks.
#pragma once

#include <string>

namespace m11view {

// Creates `dir` and its missing parents. The path is the user's own, so
// links in it are followed. False with `error` set to the reason.
bool makeOutputDirectory(const std::string &dir, std::string &error);

// Creates `dir`/`relative` ("archive/a") one directory at a time. What
// exists already must be a directory itself, not a symbolic link, so that
// no output is written outside `dir` through a link that was there. False
// with `failed` naming the directory that could not be made and `error`
// the reason.
bool makeMirrorDirectory(const std::string &dir, const std::string &relative, std::string &failed,
                         std::string &error);

// The message that stops a batch at a directory it cannot write in.
std::string cannotWriteHere(const std::string &reason);

}  // namespace m11view
