// The built programs run headless in scratch folders that hold them and their assets.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

// Where the build puts the programs and their assets.
extern const std::filesystem::path kBuilt;
extern const char *const kAssets[9];

// An empty folder of the running test's own.
std::filesystem::path ScratchFolder();
// The programs and every asset copied into one folder, as the build lays them out.
std::filesystem::path ShowFolder();
bool EndsWith(const std::string &text, const std::string &end);

// Headless, with every other setting cleared.
extern const std::map<std::string, std::string> kHeadless;

ProgramRun RunShow(const std::filesystem::path &folder, const std::string &program,
                   const std::vector<std::string> &arguments = {},
                   std::map<std::string, std::string> environment = kHeadless,
                   int timeoutSeconds = 120);
