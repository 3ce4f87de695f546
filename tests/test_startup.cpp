// Start-up helpers: wavlor2's display-mode words, wavlor's datafile path, the headless key script.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "key_script.h"
#include "runtime.h"

namespace {

// One command line and the mode it must select; 0 is the result whenever the first word is absent
// or not recognised.
struct WordCase {
  std::vector<const char *> arguments;  // after the program name
  int displayMode;
};

TEST(DisplayModeFromArgs, MatchesWholeFirstWordIgnoringCase) {
  // A longer or shorter word is no match: "4800" and "48" both give 0 although "480" gives 5.
  // Later words never count, so "foo" before "2x" gives 0 and "480" after "240b" leaves mode 4.
  const WordCase cases[] = {
      {{}, 0},       {{"2x"}, 1},     {{"200"}, 2},       {{"240"}, 3},
      {{"240b"}, 4}, {{"480"}, 5},    {{"480b"}, 6},      {{"480B"}, 6},
      {{"2X"}, 1},   {{"480c"}, 0},   {{"4800"}, 0},      {{"48"}, 0},
      {{""}, 0},     {{"window"}, 0}, {{"foo", "2x"}, 0}, {{"240b", "480"}, 4},
  };
  for (const WordCase &c : cases) {
    // The program name takes slot 0, so the case without arguments passes a count of 1. Unlike
    // main's argv, this vector has no null pointer at its end, so the count is the only bound.
    std::vector<const char *> argv = {"wavlor2"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(DisplayModeFromArgs(int(argv.size()), argv.data()), c.displayMode) << shown;
  }
}

// What follows the last slash is replaced, whatever the program is called; with no slash the
// result is the bare file name.
TEST(FileBesideProgram, ReplacesTheProgramNameOrStandsAlone) {
  const struct {
    const char *argv0, *expected;
  } cases[] = {
      {"wavlor", "wavlor.dat"},
      {"./wavlor", "./wavlor.dat"},
      {"/opt/demos/wavlor", "/opt/demos/wavlor.dat"},
      {"build/bin/wavlor", "build/bin/wavlor.dat"},
      {"../x/renamed-show", "../x/wavlor.dat"},
  };
  for (const auto &c : cases) EXPECT_EQ(FileBesideProgram(c.argv0, "wavlor.dat"), c.expected);
}

TEST(KeyScript, HoldsKeysOverTickAndPositionRanges) {
  KeyScript script;
  std::string error;
  // Entries are parted by spaces, with or without a comma. A lone number is a range of one, "5-"
  // has no end, and a key may be given as its scancode: 59 is KEY_ESC, which thus has two ranges.
  ASSERT_TRUE(
      script.parse("ESC:tick=10-20, F1:pos=0x300-0x3ff TILDE:tick=5- p:tick=7 59:tick=100", &error))
      << error;
  // Both ends of a range count as held. A tick range ignores the position and a position range
  // ignores the tick, as F1 at tick 500 shows.
  const struct {
    int scancode, tick, position;
    bool held;
  } cases[] = {
      {KEY_ESC, 9, 0, false},        {KEY_ESC, 10, 0, true},     {KEY_ESC, 20, 0, true},
      {KEY_ESC, 21, 0, false},       {KEY_F1, 0, 0x2ff, false},  {KEY_F1, 0, 0x300, true},
      {KEY_F1, 500, 0x3ff, true},    {KEY_F1, 0, 0x400, false},  {KEY_TILDE, 4, 0, false},
      {KEY_TILDE, 1 << 30, 0, true}, {KEY_P, 7, 0, true},        {KEY_P, 8, 0, false},
      {KEY_ESC, 100, 0, true},       {KEY_F2, 15, 0x350, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(script.held(c.scancode, c.tick, c.position), c.held)
        << "key " << c.scancode << " tick " << c.tick << " position " << c.position;
  }
}

TEST(KeyScript, RefusesMalformedEntriesAndKeepsTheOldScript) {
  KeyScript script;
  // The error pointer may be null.
  ASSERT_TRUE(script.parse("ESC:tick=1-2", nullptr));
  for (const char *bad : {"ESC", "ESC:tick", "ESC:time=1-2", "F13:tick=1", "ESC:tick=5-2",
                          "ESC:tick=-3", "ESC:tick=x", "0:tick=1", "ESC:pos=1-2-3"}) {
    std::string error;
    EXPECT_FALSE(script.parse(bad, &error)) << bad;
    // The message has to quote the refused entry, so that it can be found in a longer script.
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  EXPECT_TRUE(script.held(KEY_ESC, 1, 0));
  // An empty script is valid and replaces the old one, unlike a refused one.
  EXPECT_TRUE(script.parse("", nullptr));
  EXPECT_TRUE(script.empty());
}

TEST(KeyScript, WordsInAnyCaseAndSaysWhatIsWrong) {
  KeyScript script;
  std::string error;
  // 0x10 is 16, the first tick at which F1 counts as held.
  ASSERT_TRUE(script.parse("f1:TICK=0x10- Esc:Pos=3", &error)) << error;
  EXPECT_TRUE(script.held(KEY_F1, 16, 0));
  EXPECT_TRUE(script.held(KEY_ESC, 0, 3));
  const struct {
    const char *entry, *says;
  } cases[] = {
      {"127:tick=1", "unknown key \"127\""},
      {"F13:tick=1", "unknown key \"F13\""},
      {"F1:tick=5-3", "range ends before it begins"},
      {"F1:soon=1", "say tick= or pos="},
      {"F1:tick=+5", "\"+5\" is not a whole number"},
      {"F1:tick=99999999999999999999", "is not a whole number"},
  };
  for (const auto &c : cases) {
    EXPECT_FALSE(script.parse(c.entry, &error)) << c.entry;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ParseSettingNumber, DecimalOrHexadecimalTrimmedWithoutSignWithinRange) {
  // The bounds are 1 and 7000, both accepted. 0x46 is 4 * 16 + 6 = 70, while "070" read as octal
  // would give 56. The last two would each wrap round to 1, inside the range, in 32-bit and 64-bit
  // unsigned arithmetic, so overflow must be caught before the range check.
  const struct {
    const char *text;
    bool accepted;
    long value;
  } cases[] = {
      {"70", true, 70},
      {" 70", true, 70},
      {"70 ", true, 70},
      {"0x46", true, 70},
      {"0X46", true, 70},
      {"0x0046", true, 70},
      {"7000", true, 7000},
      // Leading zeros keep a number decimal: never octal.
      {"070", true, 70},
      {"010", true, 10},
      {"08", true, 8},
      {"0009", true, 9},
      {"0x", false, 0},
      {"0x-46", false, 0},
      {"0x 46", false, 0},
      {"7 0", false, 0},
      {"+70", false, 0},
      {"-70", false, 0},
      {"7001", false, 0},
      {"0", false, 0},
      {"", false, 0},
      {"70x", false, 0},
      {"-4294967295", false, 0},
      {"18446744073709551617", false, 0},
  };
  for (const auto &c : cases) {
    // -1 lies outside the range, so a call that accepts the text without storing a number fails
    // below. After a refusal the value is left unchecked.
    long value = -1;
    EXPECT_EQ(ParseSettingNumber(c.text, 1, 7000, &value), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
