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

// A program's command line and environment, made before the fork: between fork and exec a
// child of a process with other threads may only make calls that take no locks (no malloc,
// no setenv).
struct Launch {
  std::vector<std::string> entries;
  std::vector<char *> envp, argv;

  Launch(const std::string &argv0, const std::vector<std::string> &arguments,
         const std::map<std::string, std::string> &environment) {
    std::map<std::string, std::string> variables;
    for (char **entry = environ; *entry; ++entry) {
      std::string text = *entry;
      size_t equals = text.find('=');
      if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto &[name, value] : environment) {
      if (value.empty()) {
        variables.erase(name);
      } else {
        variables[name] = value;
      }
    }
    for (const auto &[name, value] : variables) entries.push_back(name + "=" + value);
    for (std::string &entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    argv.push_back(const_cast<char *>(argv0.c_str()));
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
  }
};

// In a forked child: standard output and error to `output`, the folder set, then the
// program; never returns.
[[noreturn]] void ExecProgram(const std::string &program, Launch &launch, const std::string &folder,
                              int output) {
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  int devNull = open("/dev/null", O_RDONLY);
  dup2(devNull, STDIN_FILENO);
  if (chdir(folder.c_str()) != 0) _exit(127);
  execve(program.c_str(), launch.argv.data(), launch.envp.data());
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
  Launch launch(argv0, arguments, environment);
  int pipeEnds[2];
  // Close-on-exec: a program started from another thread at the same time must not hold this
  // pipe open (the child's standard output and error are copies, which stay open).
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  pid_t child = fork();
  if (child == 0) ExecProgram(program, launch, folder, pipeEnds[1]);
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
  Launch launch(argv0, arguments, environment);
  int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    ExecProgram(program, launch, folder, output);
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
