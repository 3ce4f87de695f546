// Start-up helpers: the program choice, the shared globals, command-line words and file paths.
#include <cstdio>
#include <strings.h>

#include "file_limits.h"
#include "runtime.h"

BITMAP *buffer = nullptr;
DATAFILE *data = nullptr;
JGMOD *module = nullptr;
int displayMode = 0;
RLE_SPRITE *counter[10] = {};
PALETTE scenePalette;

namespace {
Program currentProgram = Program::wavlor;
}

void SelectProgram(Program program) {
  currentProgram = program;
  SetProgramName(program == Program::wavlor ? "wavlor" : "wavlor2");
  // Until the first whole second is measured, wavlor2's motion scale starts
  // from 100 frames per second.
  VBLfps.store(program == Program::wavlor2 ? 100 : 0, std::memory_order_relaxed);
}

Program CurrentProgram() {
  return currentProgram;
}

int DisplayModeFromArgs(int argc, const char *const argv[]) {
  static const char *const kWords[] = {"2x", "200", "240", "240b", "480", "480b"};
  int chosen = 0;
  if (argc > 1) {
    for (int i = 0; i < 6; ++i) {
      if (strcasecmp(argv[1], kWords[i]) == 0) chosen = i + 1;
    }
  }
  return chosen;
}

std::string FileBesideProgram(const char *argv0, const char *name) {
  std::string path = argv0;
  // get_filename points just past the last folder separator.
  path.resize(static_cast<size_t>(get_filename(argv0) - argv0));
  return path + name;
}

void PrintDot() {
  std::printf(".");
  std::fflush(stdout);
}

DATAFILE *LoadShowDatafile(const char *filename, const std::vector<ObjectRequirement> &layout,
                           std::string *problem) {
  // The check reads the whole file into memory: a FIFO would hold it and /dev/zero never end.
  *problem = FileLimitProblem(filename, kDatafileSizeLimit);
  if (!problem->empty()) return nullptr;
  return LoadCheckedDatafile(filename, layout, problem);
}
