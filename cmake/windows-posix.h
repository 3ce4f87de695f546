// The POSIX names the programs' file checks use, with their Windows meanings, forced into every
// C++ file of the Windows build (cmake/windows.cmake). Windows has no FIFOs, sockets or links
// that stat tells apart, no opening without waiting and no close-on-exec flag.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#define O_NONBLOCK 0
#define O_NOCTTY 0
#define O_CLOEXEC O_NOINHERIT
#define S_ISLNK(mode) 0
#define S_ISSOCK(mode) 0
#define F_GETFL 0
#define F_SETFL 0

inline int fcntl(int, int, ...) {
  return 0;
}
inline int lstat(const char *path, struct stat *info) {
  return stat(path, info);
}
