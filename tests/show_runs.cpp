// The built programs run headless in scratch folders that hold them and their assets.
#include "show_runs.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Gives a test its own copy of the built programs and assets and runs a program there as a
// separate process. ShowFolder fills the empty folder that ScratchFolder makes, and RunShow hands
// that folder, the arguments and the environment to RunProgram.
const fs::path kBuilt = BUILT_DIR;

const char *const kAssets[9] = {"wavlor.dat", "wavlor2.dat", "wavlor.xm", "wavlor2.xm", "world.asc",
                                "cube.asc",   "patate.asc",  "bizar.asc", "bizar2.asc"};

fs::path ScratchFolder() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path folder = fs::path(::testing::TempDir()) /
                    ("wavlor-run-" + std::string(info->name()) + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

fs::path ShowFolder() {
  fs::path folder = ScratchFolder();
  // copy_file throws when the target already exists, so this relies on the folder being empty.
  for (const char *file : {"wavlor", "wavlor2"}) fs::copy_file(kBuilt / file, folder / file);
  for (const char *asset : kAssets) fs::copy_file(kBuilt / asset, folder / asset);
  return folder;
}

bool EndsWith(const std::string &text, const std::string &end) {
  // The length is checked first because the unsigned subtraction would wrap round for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// RunProgram removes a variable whose value is empty, so settings in the tester's shell do not
// reach the show.
const std::map<std::string, std::string> kHeadless = {
    {"WAVLOR_HEADLESS", "1"},     {"WAVLOR_KEYS", ""},        {"WAVLOR_FPS", ""},
    {"WAVLOR_REPORT", ""},        {"WAVLOR_START", ""},       {"WAVLOR_SCALE", ""},
    {"WAVLOR_RECORD", ""},        {"WAVLOR_RECORD_RATE", ""}, {"WAVLOR_RECORD_SIZE", ""},
    {"WAVLOR_RECORD_CODEC", ""},  {"WAVLOR_RECORD_END", ""},  {"WAVLOR_RECORD_QUALITY", ""},
    {"WAVLOR_RECORD_PRESET", ""}, {"WAVLOR_TIMES", ""}};

ProgramRun RunShow(const fs::path &folder, const std::string &program,
                   const std::vector<std::string> &arguments,
                   std::map<std::string, std::string> environment, int timeoutSeconds) {
  // The child enters the folder before it executes this path, so the folder must be absolute.
  return RunProgram((folder / program).string(), "./" + program, arguments, folder.string(),
                    environment, timeoutSeconds);
}
