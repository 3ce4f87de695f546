// The program's name, the one-line failure and the parsing of settings' numbers.
#include "settings.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *programName = "wavlor";

std::string Trimmed(const std::string &text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void SetProgramName(const char *name) {
  programName = name;
}

const char *ProgramName() {
  return programName;
}

void FailStartUp(int status, const char *format, ...) {
  std::printf("%s: ", ProgramName());
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::printf("\n");
  std::fflush(stdout);
  std::exit(status);
}

bool ParseSettingNumber(const std::string &text, long min, long max, long *value) {
  std::string number = Trimmed(text);
  // strtol would take a sign and wrap what does not fit; a setting has neither.
  if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))) return false;
  char *end = nullptr;
  errno = 0;
  long parsed = std::strtol(number.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || parsed < min || parsed > max) return false;
  *value = parsed;
  return true;
}

bool SettingOn(const char *name) {
  const char *value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}
