// Parses and evaluates the headless key script.
#include "key_script.h"

#include <allegro.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <strings.h>

#include "settings.h"

namespace {

// The scancode of a key's name or number; an empty result is a valid key.
std::string ParseKey(const std::string &name, int *scancode) {
  static const struct {
    const char *name;
    int scancode;
  } kNames[] = {{"F1", KEY_F1}, {"ESC", KEY_ESC}, {"TILDE", KEY_TILDE}, {"P", KEY_P}};
  // Names are tried before numbers, in any letter case, so "esc" gives KEY_ESC and only a word
  // that matches no name is read as a scancode.
  for (const auto &known : kNames) {
    if (strcasecmp(name.c_str(), known.name) == 0) {
      *scancode = known.scancode;
      return "";
    }
  }
  long number;
  if (!ParseSettingNumber(name, 1, KEY_MAX - 1, &number)) {
    return "unknown key \"" + name + "\" (use F1, ESC, TILDE, P or a scancode 1 to " +
           std::to_string(KEY_MAX - 1) + ")";
  }
  *scancode = int(number);
  return "";
}

// One entry KEY:KIND=FIRST-LAST; an empty result is a valid entry, any other
// says what is wrong with it.
std::string ParseEntry(const std::string &word, KeyScript::Entry *entry) {
  size_t colon = word.find(':');
  // The search starts at the colon, so an equals sign before it doesn't count: "F1=tick:3" is
  // refused here, and the length taken for `kind` below can't go negative.
  size_t equals = word.find('=', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || equals == std::string::npos) {
    return "not KEY:tick=FIRST-LAST or KEY:pos=FIRST-LAST";
  }
  if (std::string problem = ParseKey(word.substr(0, colon), &entry->scancode); !problem.empty()) {
    return problem;
  }
  std::string kind = word.substr(colon + 1, equals - colon - 1);
  if (strcasecmp(kind.c_str(), "tick") != 0 && strcasecmp(kind.c_str(), "pos") != 0) {
    return "say tick= or pos=, not \"" + kind + "=\"";
  }
  entry->byPosition = strcasecmp(kind.c_str(), "pos") == 0;
  std::string range = word.substr(equals + 1);
  size_t dash = range.find('-');
  // Without a dash this takes the whole range, as substr stops at the end of the string.
  std::string first = range.substr(0, dash);
  if (!ParseSettingNumber(first, 0, LONG_MAX, &entry->first)) {
    return "\"" + first + "\" is not a whole number";
  }
  // A lone number is a range of one value: "tick=70" holds from 70 to 70.
  entry->last = entry->first;
  if (dash != std::string::npos) {
    std::string last = range.substr(dash + 1);
    // Stays in place when nothing follows the dash, so "tick=100-" holds from 100 on with no end.
    entry->last = LONG_MAX;
    if (!last.empty() && !ParseSettingNumber(last, 0, LONG_MAX, &entry->last)) {
      return "\"" + last + "\" is not a whole number";
    }
    if (entry->last < entry->first) return "the range ends before it begins";
  }
  return "";
}

}  // namespace

// Commas become spaces and the words are split at whitespace, so doubled separators add no
// entries, but a space inside an entry breaks it in two. Empty text succeeds and clears the
// script.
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
    if (std::string problem = ParseEntry(word, &entry); !problem.empty()) {
      // A caller that wants no reason may pass null.
      if (error) *error = "\"" + word + "\": " + problem;
      return false;
    }
    parsed.push_back(entry);
  }
  // Reached only once every word has parsed, so a bad entry leaves the old script whole.
  entries_ = std::move(parsed);
  return true;
}

// Entries for one key add up: it is down if any range covers the moment, both ends included.
// "F1:tick=10-20" holds at 10 and 20 but not at 21.
bool KeyScript::held(int scancode, int tick, int position) const {
  for (const Entry &entry : entries_) {
    long at = entry.byPosition ? position : tick;
    if (entry.scancode == scancode && at >= entry.first && at <= entry.last) return true;
  }
  return false;
}
