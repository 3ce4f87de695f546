// A program a recording starts (ffmpeg): its input pipe, what it says on standard error, and
// waiting for it or ending it.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "recording_stop.h"

// Spawns a program with pipes on its standard streams, gathers what it writes without blocking,
// and reaps it. start() leaves this side's pipe ends in input_, outputs_ and errors_; collect()
// drains the two reading ends into output_ and said_ for finished() and lastWords(). finished()
// closes the input before it waits, so a program that reads to end of file can end. pid_ stays
// above 0 from a successful start until the program is reaped.
extern char **environ;

namespace {

// What a program says on standard error is kept up to this many bytes, the latest.
constexpr size_t kKeptWords = 4096;

}  // namespace

ChildProcess::~ChildProcess() {
  kill();
}

bool ChildProcess::start(const std::vector<std::string> &words, bool withInput, bool withOutput,
                         std::string *error) {
  std::vector<char *> argv;
  for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  int input[2] = {-1, -1}, errors[2] = {-1, -1}, outputs[2] = {-1, -1};
  if ((withInput && pipe(input) != 0) || (withOutput && pipe(outputs) != 0) || pipe(errors) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  // Its complaints never hold it up: when nobody reads them for a while, the rest are lost.
  fcntl(errors[1], F_SETFL, O_NONBLOCK);
  // The reading end must not block either: collect() reads until nothing is left, and would
  // otherwise hang on a quiet program.
  fcntl(errors[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (withInput) {
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[0]);
    // If the program kept this copy of the writing end, its own standard input would never reach
    // end of file.
    posix_spawn_file_actions_addclose(&actions, input[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (withOutput) {
    // It waits for us to read what it writes; we never wait for it to write.
    fcntl(outputs[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_adddup2(&actions, outputs[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, outputs[0]);
    posix_spawn_file_actions_addclose(&actions, outputs[1]);
  }
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errors[0]);
  posix_spawn_file_actions_addclose(&actions, errors[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, so these go back to their default action in the
  // program.
  for (int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  // posix_spawn does not search PATH, so words[0] must be a path. It returns the error number
  // itself, hence strerror(failed) below.
  int failed = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(errors[1]);
  // With this copy left open, writing to a program that has died would not fail with a broken
  // pipe.
  if (withInput) close(input[0]);
  if (withOutput) close(outputs[1]);
  if (failed) {
    // A failed spawn may leave any value here, and kill() acts on whatever is above 0.
    pid_ = -1;
    if (withInput) close(input[1]);
    if (withOutput) close(outputs[0]);
    close(errors[0]);
    *error = "cannot start " + words[0] + ": " + std::strerror(failed);
    return false;
  }
  errors_ = errors[0];
  // At -1, collect() skips the stream and poll() ignores its entry.
  outputs_ = withOutput ? outputs[0] : -1;
  if (withInput) input_ = fdopen(input[1], "wb");
  return true;
}

bool ChildProcess::closeInput() {
  if (!input_) return true;
  bool closed = std::fclose(input_) == 0;
  // The stream is gone after fclose even when that failed, so it must not be closed again.
  input_ = nullptr;
  return closed;
}

void ChildProcess::collect() {
  char chunk[4096];
  ssize_t got;
  while (outputs_ >= 0 && (got = read(outputs_, chunk, sizeof chunk)) > 0) {
    output_.append(chunk, size_t(got));
  }
  while (errors_ >= 0 && (got = read(errors_, chunk, sizeof chunk)) > 0) {
    said_.append(chunk, size_t(got));
    // With 4000 bytes held and 300 more read, the first 204 go and 4096 stay.
    if (said_.size() > kKeptWords) said_.erase(0, said_.size() - kKeptWords);
  }
}

bool ChildProcess::finished() {
  closeInput();
  if (pid_ <= 0) return false;
  int status = 0;
  for (;;) {
    // Draining on each pass keeps the program from blocking on a full output pipe, which would
    // keep it from ending.
    collect();
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    // pid_ keeps its value here, so kill() can still end and reap the program.
    if ((done < 0 && errno != EINTR) || RecordingStopSignal()) return false;
    // Woken by what it writes, or after a few milliseconds to see whether it has ended.
    pollfd ends[2] = {{outputs_, POLLIN, 0}, {errors_, POLLIN, 0}};
    poll(ends, 2, 5);
  }
  pid_ = -1;
  // Bytes written between the last drain and the exit are still in the pipes.
  collect();
  if (WIFSIGNALED(status)) ending_ = std::string("ended by ") + strsignal(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    ending_ = "ended with status " + std::to_string(WEXITSTATUS(status));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ChildProcess::kill() {
  if (input_) {
    std::fclose(input_);
    input_ = nullptr;
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Cleared so that a later call, such as the destructor's, cannot signal a pid the system has
    // since reused.
    pid_ = -1;
  }
  for (int *end : {&errors_, &outputs_}) {
    if (*end >= 0) close(*end);
    *end = -1;
  }
}

std::string ChildProcess::lastWords() {
  collect();
  size_t end = said_.find_last_not_of(" \r\n\t");
  if (end == std::string::npos) return ending_;
  // For "one\nbad file\n", end is 11 and the break before it is at 3, so the result is the 8
  // characters from 4, "bad file". A carriage return also counts as a line break.
  size_t start = said_.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return said_.substr(start, end - start + 1);
}
