// A built show started in the background from the folder of the built programs, for tests that
// act on it while it plays: its output kept, its end awaited or its process signalled.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class BackgroundShow {
 public:
  // Starts `program` (a path from the built programs' folder, such as "./wavlor2") with the
  // environment changed by `environment`; WAVLOR_HEADLESS is left out.
  BackgroundShow(const char *program, const std::vector<std::string> &arguments,
                 const std::map<std::string, std::string> &environment);
  // Kills the show if it is still running.
  ~BackgroundShow();
  BackgroundShow(const BackgroundShow &) = delete;
  BackgroundShow &operator=(const BackgroundShow &) = delete;

  // Its exit status after at most `seconds`, 1000 + 128 + the signal that killed it, or -1 when
  // it did not end in time (it is then killed).
  int end(int seconds);
  void signal(int number);
  pid_t pid() const { return pid_; }
  // What it printed on standard output and standard error so far.
  std::string output() const;

 private:
  std::string output_;
  pid_t pid_ = -1;
};
