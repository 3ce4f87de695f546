// A program a recording starts (ffmpeg): its input pipe, what it says on standard error, and
// waiting for it or ending it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

class ChildProcess {
 public:
  ~ChildProcess();
  // Starts the program with the given words, in a process group of its own so that Ctrl+C
  // reaches only the recorder, which ends it. With `withInput` its standard input is a pipe
  // (input()); otherwise /dev/null. With `withOutput` what it writes on standard output is
  // kept (output()); otherwise it goes where the recorder's goes. False and a reason when
  // it cannot start.
  bool start(const std::vector<std::string> &words, bool withInput, bool withOutput,
             std::string *error);
  FILE *input() const { return input_; }
  // Closes the input pipe; false when what was buffered could not be written.
  bool closeInput();
  // Waits for the program to end; true when it ended with status 0. A stop asked for
  // (Ctrl+C, SIGTERM) gives up the wait and returns false.
  bool finished();
  // Ends the program at once (it leaves its files to the caller) and reaps it.
  void kill();
  bool running() const { return pid_ > 0; }
  // The last line it wrote on standard error, or how it ended when it said nothing.
  std::string lastWords();
  // What it wrote on standard output, once it has finished.
  const std::string &output() const { return output_; }

 private:
  void collect();

  pid_t pid_ = -1;
  FILE *input_ = nullptr;
  int errors_ = -1;   // the reading end of its standard error, never blocking
  int outputs_ = -1;  // the reading end of its standard output, never blocking for us
  std::string said_, output_;
  std::string ending_;
};
