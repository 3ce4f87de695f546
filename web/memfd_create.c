/* memfd_create for a C library that has none (emscripten's): it fails as a kernel without it
   would, and the datafile check then takes a compressed object for unreadable. The shows'
   datafiles hold no compressed objects. */
#include <errno.h>
#include <sys/mman.h>

int memfd_create(const char *name, unsigned flags) {
  (void)name;
  (void)flags;
  errno = ENOSYS;
  return -1;
}
