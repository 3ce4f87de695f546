// Runs a built program in a folder of its choosing and captures what it prints.
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// In a forked child: standard output and error to `output`, the folder and environment
// set, then the program; never returns.
[[noreturn]] void ExecProgram(const std::string &program, const std::string &argv0,
                              const std::vector<std::string> &arguments, const std::string &folder,
                              const std::map<std::string, std::string> &environment, int output) {
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  int devNull = open("/dev/null", O_RDONLY);
  dup2(devNull, STDIN_FILENO);
  if (chdir(folder.c_str()) != 0) _exit(127);
  for (const auto &[name, value] : environment) {
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(argv0.c_str()));
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

int StatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramRun RunProgram(const std::string &program, const std::string &argv0,
                      const std::vector<std::string> &arguments, const std::string &folder,
                      const std::map<std::string, std::string> &environment, int timeoutSeconds) {
  ProgramRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    ExecProgram(program, argv0, arguments, folder, environment, pipeEnds[1]);
  }
  close(pipeEnds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char chunk[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      break;
    }
    pollfd watched{pipeEnds[0], POLLIN, 0};
    if (poll(&watched, 1, int(left.count())) <= 0) continue;
    ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    run.output.append(chunk, size_t(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = StatusOf(status);
  return run;
}

pid_t StartProgram(const std::string &program, const std::string &argv0,
                   const std::vector<std::string> &arguments, const std::string &folder,
                   const std::map<std::string, std::string> &environment,
                   const std::string &outputPath) {
  int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output < 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    ExecProgram(program, argv0, arguments, folder, environment, output);
  }
  close(output);
  return child;
}

int WaitProgram(pid_t pid, int timeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(20000);
  }
  return StatusOf(status);
}
