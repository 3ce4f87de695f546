// FastTracker II extended modules (.xm, version 1.04) in memory and their writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One pattern cell. Note 1..96 (1 = C-0, 49 = C-4), 0 = none; instrument 1-based, 0 = none;
// volume column 0x10..0x50 sets the volume, 0 = none.
struct XmCell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;  // rows x channels, row-major
};

// One instrument holding one 8-bit sample that plays for every note.
struct XmInstrument {
  std::string name;
  std::vector<int8_t> sample;
  int loopStart = 0, loopLength = 0;  // loop length 0 = no loop
  int volume = 64;                    // 0..64
  int relativeNote = 0;               // semitones; 0 plays the sample at 8363 Hz on C-4
  int panning = 128;
};

struct XmModule {
  std::string name;
  int channels = 4;
  int speed = 6, bpm = 125;
  std::vector<uint8_t> orders;  // pattern number of each order, at most 256
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// Linear frequency table, restart position 0, packed pattern data, delta-encoded samples.
bool WriteXm(const std::string &path, const XmModule &module);
