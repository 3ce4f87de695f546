// The one rule for a file a user names for a program to write.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

NameHolds WhatNameHolds(const std::string &path, bool followLinks) {
  struct stat info;
  if ((followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) {
    if (errno != ENOENT) return NameHolds::unknown;
    // A link whose target is missing: the name is taken, by something that leads nowhere.
    if (followLinks && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return NameHolds::linkToNothing;
    }
    return NameHolds::nothing;
  }
  if (S_ISREG(info.st_mode)) return NameHolds::file;
  if (S_ISDIR(info.st_mode)) return NameHolds::folder;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return NameHolds::device;
  if (S_ISFIFO(info.st_mode)) return NameHolds::fifo;
  if (S_ISSOCK(info.st_mode)) return NameHolds::socket;
  if (S_ISLNK(info.st_mode)) return NameHolds::link;
  return NameHolds::unknown;
}

const char *NameHoldsText(NameHolds holds) {
  switch (holds) {
    case NameHolds::nothing:
      return "nothing";
    case NameHolds::file:
      return "a file";
    case NameHolds::folder:
      return "a folder";
    case NameHolds::device:
      return "a device";
    case NameHolds::fifo:
      return "a FIFO";
    case NameHolds::socket:
      return "a socket";
    case NameHolds::link:
      return "a link";
    case NameHolds::linkToNothing:
      return "a link that leads nowhere";
    case NameHolds::unknown:
      break;
  }
  return "something that cannot be looked at";
}

std::string OutputRefusal(const std::string &path) {
  NameHolds holds = WhatNameHolds(path, true);
  if ((!path.empty() && path.back() == '/') || holds == NameHolds::folder) {
    return "is a folder; name a file inside it";
  }
  if (holds == NameHolds::nothing || holds == NameHolds::file || holds == NameHolds::unknown) {
    return "";
  }
  return std::string("is ") + NameHoldsText(holds) + ", not a file";
}

FILE *OpenOutputFile(const std::string &path, std::string *refusal) {
  *refusal = OutputRefusal(path);
  if (!refusal->empty()) return nullptr;
  // Without waiting, so that a FIFO put there since the look cannot hold the program up; what
  // was opened is looked at again before anything is written to it.
  int descriptor =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    *refusal = "is not a file";
    return nullptr;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  FILE *file = fdopen(descriptor, "w");
  if (!file) {
    int error = errno;
    close(descriptor);
    errno = error;
  }
  return file;
}
