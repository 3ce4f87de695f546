// Scripted keys for the headless backend: which keys are down over which ticks or positions.
#pragma once

#include <string>
#include <vector>

// A script is a list of entries separated by commas or spaces, each
//   KEY:tick=FIRST-LAST   down while the retrace count is in FIRST..LAST
//   KEY:pos=FIRST-LAST    down while the music position is in FIRST..LAST
// KEY is F1, ESC, TILDE, P or an Allegro scancode; words in any letter case;
// numbers may be written in hexadecimal (0x400); "FIRST-" has no end and a
// lone "FIRST" is one value.
class KeyScript {
 public:
  // Replaces the script; on a malformed entry keeps the old one and says why.
  bool parse(const std::string &text, std::string *error);
  bool held(int scancode, int tick, int position) const;
  bool empty() const { return entries_.empty(); }

  struct Entry {
    int scancode;
    bool byPosition;
    long first, last;
  };

 private:
  std::vector<Entry> entries_;
};
