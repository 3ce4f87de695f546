// Runs a built program in a folder of its choosing and captures what it prints.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status, or 128 + signal when it was killed
  std::string output;
};

// Runs `program` with argv[0] = argv0 and the given arguments in `folder`,
// with the environment changed by `environment` (an empty value removes a
// variable). A run that outlasts `timeoutSeconds` is killed. Several threads may run programs
// at once.
ProgramRun RunProgram(const std::string &program, const std::string &argv0,
                      const std::vector<std::string> &arguments, const std::string &folder,
                      const std::map<std::string, std::string> &environment,
                      int timeoutSeconds = 120);

// Starts `program` as RunProgram does, but in the background and in a process group of its
// own (as a shell starts a job), its standard output and error going to the file at
// `outputPath`; its process id, or -1.
pid_t StartProgram(const std::string &program, const std::string &argv0,
                   const std::vector<std::string> &arguments, const std::string &folder,
                   const std::map<std::string, std::string> &environment,
                   const std::string &outputPath);
// Waits for a started program: its status as in ProgramRun, or -1 when it outlasts
// `timeoutSeconds` (it is then killed).
int WaitProgram(pid_t pid, int timeoutSeconds);
