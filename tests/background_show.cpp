// A built show started in the background from the folder of the built programs, for tests that
// act on it while it plays: its output kept, its end awaited or its process signalled.
#include "background_show.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Together with the process id, this count gives each show its own output file, even when test
// processes run side by side.
int runs = 0;

}  // namespace

BackgroundShow::BackgroundShow(const char *program, const std::vector<std::string> &arguments,
                               const std::map<std::string, std::string> &environment)
    : output_(::testing::TempDir() + "background-show-" + std::to_string(getpid()) + "-" +
              std::to_string(runs++) + ".txt") {
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(BUILT_DIR) != 0) _exit(127);
    unsetenv("WAVLOR_HEADLESS");
    for (const auto &[name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (!std::freopen(output_.c_str(), "w", stdout)) _exit(127);
    // Both streams share one open file and its offset, so their text interleaves instead of
    // overwriting.
    dup2(fileno(stdout), fileno(stderr));
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &argument : arguments) {
      argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(program, argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
}

BackgroundShow::~BackgroundShow() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::remove(output_.c_str());
}

int BackgroundShow::end(int seconds) {
  if (pid_ <= 0) return -1;
  for (int i = 0; i < seconds * 10; ++i) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the id may be reused: -1 keeps signal() and the destructor off it, and makes
      // a later end() return -1.
      pid_ = -1;
      // SIGTERM, 15, gives 128 + 15 + 1000 = 1143, clear of exit statuses, which stop at 255.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status) + 1000;
    }
    usleep(100000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

void BackgroundShow::signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

// Rereads the file on each call, so text the show has not yet flushed is absent.
std::string BackgroundShow::output() const {
  std::ifstream file(output_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
