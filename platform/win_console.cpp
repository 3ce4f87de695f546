// Windows: the programs are built without a console window of their own. Their text goes where
// it was sent (a file, a pipe), or to the console they were started from; started with a double
// click, into PROGRAM.log beside the program, and a run that ends with a failure says it in a
// message box, with the log's last lines, so that a missing file is not only written where
// nobody looks. Linked into each program (cmake/windows.cmake), before main runs.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string logPath;

bool StandardHandleSet(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

std::string ProgramPath() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : "wavlor.exe";
}

// PROGRAM.log in the program's folder.
std::string LogPathBesideProgram() {
  std::string path = ProgramPath();
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".log";
}

// Reopens a standard stream onto the log. wine's C library reopens no stream that has no file
// (as a program started without a console has none): such a stream is first given one.
bool ReopenOnLog(FILE *stream) {
  if (std::freopen(logPath.c_str(), "a", stream)) return true;
#ifndef _UCRT
  if (_fileno(stream) < 0) {
    stream->_file = _open("NUL", _O_WRONLY);
    if (stream->_file >= 0 && std::freopen(logPath.c_str(), "a", stream)) return true;
  }
#endif
  return false;
}

void SendTextSomewhere() {
  if (StandardHandleSet(STD_OUTPUT_HANDLE) && StandardHandleSet(STD_ERROR_HANDLE)) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!StandardHandleSet(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    if (!StandardHandleSet(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
    return;
  }
  logPath = LogPathBesideProgram();
  FILE *log = std::fopen(logPath.c_str(), "w");
  if (!log) {
    logPath.clear();
    return;
  }
  std::fclose(log);
  // Both streams appending to the one log, unbuffered, in the order they were written.
  for (FILE *stream : {stdout, stderr}) {
    if (ReopenOnLog(stream)) std::setvbuf(stream, nullptr, _IONBF, 0);
  }
}

// The log's last lines that say something (not the loading dots), for the message box.
std::string LastLogLines(size_t count) {
  FILE *log = std::fopen(logPath.c_str(), "rb");
  if (!log) return "";
  std::vector<std::string> lines;
  char line[512];
  while (std::fgets(line, sizeof line, log)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.find_first_not_of(" .\r") == std::string::npos) continue;
    lines.push_back(text);
  }
  std::fclose(log);
  std::string shown;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
    shown += lines[i] + "\n";
  }
  return shown;
}

struct ConsoleSetUp {
  ConsoleSetUp() {
    // Every file opened in binary mode, as on Linux: the datafiles and modules read whole, the
    // reports written line for line alike.
    _fmode = _O_BINARY;
    SendTextSomewhere();
    // Lines end as on Linux: a file or pipe gets the same text, and a console shows it alike.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
} consoleSetUp;

}  // namespace

// Every exit of the program, main's return included, passes here (linked with --wrap=exit).
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (status != 0 && !logPath.empty()) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text = LastLogLines(4) + "\n(Written to " + logPath + ")";
    char title[MAX_PATH];
    std::snprintf(title, sizeof title, "%s", ProgramPath().c_str());
    const char *name = std::strrchr(title, '\\');
    MessageBoxA(nullptr, text.c_str(), name ? name + 1 : title, MB_OK | MB_ICONERROR);
  }
  __real_exit(status);
}
