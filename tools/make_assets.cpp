// make_assets OUTPUT_DIR: writes the datafiles, modules and meshes of both programs.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafiles.h"
#include "meshes.h"
#include "songs.h"

namespace {

bool WriteText(const std::string &path, const std::string &text) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets OUTPUT_DIR\n");
    return 2;
  }
  // No system driver: memory bitmaps, sprites, palettes and packfiles need none.
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "make_assets: cannot initialise Allegro\n");
    return 1;
  }
  // The datafile stores 16-bit pixels as 5-6-5 with red on top; draw them that way.
  _rgb_r_shift_16 = 11;
  _rgb_g_shift_16 = 5;
  _rgb_b_shift_16 = 0;

  const std::string dir = std::string(argv[1]) + "/";
  bool ok = true;
  for (const WavlorMeshFile &mesh : WavlorMeshFiles()) ok &= WriteText(dir + mesh.file, mesh.text);
  ok &= WriteXm(dir + "wavlor.xm", ComposeWavlorSong());
  ok &= WriteXm(dir + "wavlor2.xm", ComposeWavlor2Song());
  ok &= WriteDatafile(dir + "wavlor.dat", BuildWavlorDatafile());
  ok &= WriteDatafile(dir + "wavlor2.dat", BuildWavlor2Datafile());
  if (!ok) {
    std::fprintf(stderr, "make_assets: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
