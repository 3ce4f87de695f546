// Size limits of the files the programs read, and reading one in bounded steps.
#include "file_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string KindProblem(const struct stat &status) {
  if (S_ISREG(status.st_mode)) return "";
  const char *kind = S_ISDIR(status.st_mode)    ? "a folder"
                     : S_ISFIFO(status.st_mode) ? "a FIFO"
                     : S_ISCHR(status.st_mode)  ? "a character device"
                     : S_ISBLK(status.st_mode)  ? "a block device"
                     : S_ISSOCK(status.st_mode) ? "a socket"
                                                : "not a regular file";
  return std::string("is ") + kind + ", not a file";
}

std::string Megabytes(size_t limit) {
  return std::to_string(limit >> 20) + " MB";
}

std::string SizeProblem(const struct stat &status, size_t limit) {
  if (uint64_t(status.st_size) <= limit) return "";
  return "is " + std::to_string(status.st_size) + " bytes, more than the " + Megabytes(limit) +
         " it may take";
}

}  // namespace

std::string FileLimitProblem(const char *path, size_t limit) {
  struct stat status;
  if (stat(path, &status) != 0) return "";
  std::string problem = KindProblem(status);
  return problem.empty() ? SizeProblem(status, limit) : problem;
}

std::string ReadLimitedFile(const char *path, size_t limit, std::vector<uint8_t> *bytes) {
  bytes->clear();
  // Opening without waiting: a FIFO with no writer would otherwise hold the program for ever.
  int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return std::string("cannot be read: ") + std::strerror(errno);
  struct stat status;
  std::string problem;
  if (fstat(file, &status) != 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (problem = KindProblem(status); problem.empty()) {
    problem = SizeProblem(status, limit);
  }
  // The size said may change while the file is read (a file still being written): at most
  // limit + 1 bytes are taken, enough to tell that it is too large.
  uint8_t chunk[65536];
  while (problem.empty()) {
    size_t room = limit + 1 - bytes->size();
    ssize_t got = read(file, chunk, room < sizeof chunk ? room : sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) problem = std::string("cannot be read: ") + std::strerror(errno);
    if (got <= 0) break;
    bytes->insert(bytes->end(), chunk, chunk + got);
    if (bytes->size() > limit)
      problem = "grew past the " + Megabytes(limit) + " it may take while it was read";
  }
  close(file);
  if (!problem.empty()) bytes->clear();
  return problem;
}
