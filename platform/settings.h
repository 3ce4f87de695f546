// What every room needs to read a setting and to refuse it: the program's name, the exit
// statuses and the one-line failure that ends a run.
#pragma once

#include <string>

// Exit statuses besides the set-up failures' 1, the meshes' 1 and 2 and the
// second datafile's 201.
constexpr int kExitNoDisplay = 3;       // no display, or no graphics mode of the size asked
constexpr int kExitBadEnvironment = 4;  // a setting that cannot be used

// The name messages begin with ("wavlor" or "wavlor2"), given once as the program starts.
void SetProgramName(const char *name);
const char *ProgramName();

// Ends the process after a one-line message on standard error.
[[noreturn]] void FailStartUp(int status, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// The same from a handler that runs as the process ends, where exit may not be called again.
[[noreturn]] void FailAtExit(int status, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// A whole number of a setting, decimal (leading zeros and all: 070 is 70) or 0x-hexadecimal,
// spaces around it ignored, no sign: true and the value when it lies in min..max.
bool ParseSettingNumber(const std::string &text, long min, long max, long *value);
// A value the user gave, fit for one line of a message: control characters escaped (a newline
// would split the line, an escape sequence would reach the terminal) and a long value cut.
std::string Printable(const std::string &value);
// Whether an environment variable is set to anything but empty or "0".
bool SettingOn(const char *name);
