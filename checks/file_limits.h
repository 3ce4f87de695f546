// How large each kind of file the programs read may be, and reading one in bounded steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The generated module is 2.2 MB and each datafile 1.6 MB; these limits leave room for richer
// ones while a file no show could use (a link to /dev/zero, a disk image) is refused at once.
constexpr size_t kModuleSizeLimit = size_t(8) << 20;
constexpr size_t kDatafileSizeLimit = size_t(8) << 20;

// Empty when `path` is a regular file of at most `limit` bytes, or cannot be looked at (whoever
// reads it then says why); otherwise what is wrong, in one line ("is a FIFO, not a file").
std::string FileLimitProblem(const char *path, size_t limit);

// Reads a regular file of at most `limit` bytes in steps, never taking more than limit + 1 bytes,
// and never waiting on a FIFO or a device. Empty with the bytes, or what is wrong, in one line.
std::string ReadLimitedFile(const char *path, size_t limit, std::vector<uint8_t> *bytes);
