// Runs a built program in a folder of its choosing and captures what it prints.
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

ProgramRun RunProgram(const std::string &program, const std::string &argv0,
                      const std::vector<std::string> &arguments, const std::string &folder,
                      const std::map<std::string, std::string> &environment, int timeoutSeconds) {
  ProgramRun run;
  // Everything the child needs is made before the fork: between fork and exec a child of a
  // process with other threads may only make calls that take no locks (no malloc, no setenv).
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
  std::vector<std::string> entries;
  for (const auto &[name, value] : variables) entries.push_back(name + "=" + value);
  std::vector<char *> envp;
  for (std::string &entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(argv0.c_str()));
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  // Close-on-exec: a program started from another thread at the same time must not hold this
  // pipe open (the child's standard output and error are copies, which stay open).
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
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
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
