// FastTracker II extended modules (.xm, version 1.04) in memory and their writer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One pattern cell. Note 1..96 (1 = C-0, 49 = C-4), 97 = key off, 0 = none; instrument
// 1-based, 0 = none; volume column 0x10..0x50 sets the volume, 0 = none.
struct XmCell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;  // rows x channels, row-major
};

// Volume envelope: points of (tick, level 0..64); sustain and loop are point indexes, -1 = off.
struct XmEnvelope {
  std::vector<std::pair<int, int>> points;  // at most 12
  int sustain = -1, loopStart = -1, loopEnd = -1;
};

// One instrument holding one sample that plays for every note: 8-bit `sample`, or 16-bit
// `wide` when that is not empty.
struct XmInstrument {
  std::string name;
  std::vector<int8_t> sample;
  int loopStart = 0, loopLength = 0;  // in sample frames; loop length 0 = no loop
  int volume = 64;                    // 0..64
  int relativeNote = 0;               // semitones; 0 plays the sample at 8363 Hz on C-4
  int panning = 128;
  std::vector<int16_t> wide;
  int finetune = 0;  // -128..127, 128ths of a semitone
  XmEnvelope envelope;
  int fadeout = 0;  // volume fadeout after key off, 0..0xfff
};

struct XmModule {
  std::string name;
  int channels = 4;
  int speed = 6, bpm = 125;
  int restart = 0;              // order the song continues from after its last
  std::vector<uint8_t> orders;  // pattern number of each order, at most 256
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// Linear frequency table, packed pattern data, delta-encoded samples.
bool WriteXm(const std::string &path, const XmModule &module);
