// The program's name, the one-line failure and the parsing of settings' numbers.
#include "settings.h"

#include <algorithm>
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

namespace {

// On standard error, after what standard output holds so far, so that the two read in order
// when they go to one place.
void PrintFailure(const char *format, va_list arguments) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: ", ProgramName());
  std::vfprintf(stderr, format, arguments);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

}  // namespace

void FailStartUp(int status, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintFailure(format, arguments);
  va_end(arguments);
  std::exit(status);
}

void FailAtExit(int status, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintFailure(format, arguments);
  va_end(arguments);
  std::_Exit(status);
}

bool ParseSettingNumber(const std::string &text, long min, long max, long *value) {
  std::string number = Trimmed(text);
  // "0x" asks for hexadecimal; anything else is decimal, leading zeros and all (strtol's base 0
  // would read 070 as octal 56 and refuse 08). No sign: strtol would take one and wrap it.
  bool hexadecimal =
      number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
  std::string digits = hexadecimal ? number.substr(2) : number;
  auto isDigit = [hexadecimal](unsigned char c) {
    return hexadecimal ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
  };
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return false;
  errno = 0;
  long parsed = std::strtol(digits.c_str(), nullptr, hexadecimal ? 16 : 10);
  if (errno != 0 || parsed < min || parsed > max) return false;
  *value = parsed;
  return true;
}

std::string Printable(const std::string &value) {
  constexpr size_t kLongest = 160;
  size_t shownBytes = std::min(value.size(), kLongest);
  // A cut never splits a UTF-8 character.
  while (shownBytes > 0 && shownBytes < value.size() && (value[shownBytes] & 0xc0) == 0x80) {
    --shownBytes;
  }
  std::string shown;
  for (size_t i = 0; i < shownBytes; ++i) {
    unsigned char c = value[i];
    if (c == '\\') {
      shown += "\\\\";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    } else {
      shown += char(c);
    }
  }
  if (shownBytes < value.size()) shown += "... (" + std::to_string(value.size()) + " characters)";
  return shown;
}

bool SettingOn(const char *name) {
  const char *value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}
