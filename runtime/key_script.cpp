// Parses and evaluates the headless key script.
#include "key_script.h"

#include <allegro.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace {

// Base 0 lets the prefix choose the radix: "0x10" reads as 16 and "010" as 8.
bool ParseNumber(const std::string &text, long *value) {
  // strtol on an empty text stops at its terminator with 0, which the test below would accept as a
  // number.
  if (text.empty()) return false;
  char *end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older error would reject a good
  // number.
  errno = 0;
  *value = std::strtol(text.c_str(), &end, 0);
  return errno == 0 && *end == '\0' && *value >= 0;
}

bool ParseKey(const std::string &name, int *scancode) {
  static const struct {
    const char *name;
    int scancode;
  } kNames[] = {{"F1", KEY_F1}, {"ESC", KEY_ESC}, {"TILDE", KEY_TILDE}, {"P", KEY_P}};
  for (const auto &known : kNames) {
    if (strcasecmp(name.c_str(), known.name) == 0) {
      *scancode = known.scancode;
      return true;
    }
  }
  // A key without a name here is given by its scancode, from 1 to KEY_MAX - 1.
  long number;
  if (!ParseNumber(name, &number) || number < 1 || number >= KEY_MAX) return false;
  *scancode = int(number);
  return true;
}

}  // namespace

bool KeyScript::parse(const std::string &text, std::string *error) {
  std::string spaced = text;
  for (char &c : spaced) {
    if (c == ',') c = ' ';
  }
  std::istringstream words(spaced);
  std::vector<Entry> parsed;
  std::string word;
  while (words >> word) {
    Entry entry{};
    size_t colon = word.find(':');
    size_t equals = word.find('=', colon == std::string::npos ? 0 : colon);
    std::string kind = colon == std::string::npos || equals == std::string::npos
                           ? std::string()
                           : word.substr(colon + 1, equals - colon - 1);
    std::string range = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    // "70-140" holds from 70 to 140, "70-" from 70 on, and "70" at 70 alone; "-70" fails, its
    // first number being empty.
    size_t dash = range.find('-');
    bool ok = colon != std::string::npos && ParseKey(word.substr(0, colon), &entry.scancode) &&
              (kind == "tick" || kind == "pos");
    entry.byPosition = kind == "pos";
    if (ok && dash == std::string::npos) {
      ok = ParseNumber(range, &entry.first);
      entry.last = entry.first;
    } else if (ok) {
      ok = ParseNumber(range.substr(0, dash), &entry.first);
      entry.last = LONG_MAX;
      if (ok && dash + 1 < range.size()) {
        ok = ParseNumber(range.substr(dash + 1), &entry.last) && entry.last >= entry.first;
      }
    }
    if (!ok) {
      if (error) *error = "\"" + word + "\" is not KEY:tick=FIRST-LAST or KEY:pos=FIRST-LAST";
      return false;
    }
    parsed.push_back(entry);
  }
  // Replaced only once every word has parsed, so a malformed script leaves the earlier entries in
  // force; an empty one clears them.
  entries_ = std::move(parsed);
  return true;
}

// Both ends of a range count, and entries for the same key add up: one match is enough.
bool KeyScript::held(int scancode, int tick, int position) const {
  for (const Entry &entry : entries_) {
    long at = entry.byPosition ? position : tick;
    if (entry.scancode == scancode && at >= entry.first && at <= entry.last) return true;
  }
  return false;
}
