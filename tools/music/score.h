// The parts both scores write alike (chords, arpeggios, phrases, rolls), into the channels and
// instruments each song names, and the sheet of what each order plays.
#pragma once

#include <string>
#include <vector>

#include "song_writer.h"

// The two pad channels and the four chord instruments (minor and major, left and right).
struct PadVoices {
  int left, right;
  int minorLeft, minorRight, majorLeft, majorRight;
  int (*note)(Chord);  // the chord's root in the pads' octave
};

// A pad chord at each bar whose chord differs from the bar before; bars of `rowsPerBar` rows.
void WriteChords(SongWriter &w, int order, const Bars &bars, const PadVoices &pads, int volume,
                 int rowsPerBar = 16);

// An arpeggio over the bars' chords: chord tone shape[i] (wrapping) every `step` rows in
// `octave`, notes off the beat `offbeatDrop` softer.
void WriteArp(SongWriter &w, int order, const Bars &bars, int channel, int instrument,
              const std::vector<int> &shape, int step, int octave, int volume, int offbeatDrop,
              int fromRow = 0, int toRow = 64, int rowsPerBar = 16);

// A phrase (see ParsePhrase) on one channel; notes longer than `vibratoFrom` rows sing with
// vibrato from that row of their length on.
void WritePhrase(SongWriter &w, int order, const std::string &phrase, int channel, int instrument,
                 int volume, int transpose = 0, int vibratoFrom = 4, int vibrato = 0x34);

// One-shot hits every `step` rows from `fromRow` to before `toRow`, growing from `fromVolume`
// to `toVolume`.
void WriteRoll(SongWriter &w, int order, int channel, int instrument, int fromRow, int toRow,
               int step, int fromVolume, int toVolume);
