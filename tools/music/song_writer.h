// Writing a song order by order: one 64-row pattern per order, notes by channel, default
// panning per channel, echoes copied into spare channels.
#pragma once

#include <array>
#include <string>

#include "xm_writer.h"

// XM note numbers: octave 4, semitone 0 is C-4 (49).
constexpr int Pitch(int octave, int semitone) {
  return 1 + 12 * octave + semitone;
}
constexpr int kKeyOff = 97;

// A chord by its root (semitones above C) and its third.
struct Chord {
  int root;
  bool minor;
};
// One chord a bar, four bars an order.
using Bars = std::array<Chord, 4>;

// Tone 0..3 of a chord (root, third, fifth, octave; indices wrap) as a note of an octave.
constexpr int ChordTone(Chord c, int tone, int octave) {
  constexpr int steps[4] = {0, 4, 7, 12};
  return Pitch(octave, 0) + c.root + steps[tone % 4] - (tone % 4 == 1 && c.minor ? 1 : 0);
}

// Effect numbers of the pattern's effect column.
enum XmEffect {
  kArpeggio = 0x0,
  kPortaUp = 0x1,
  kPortaDown = 0x2,
  kTonePorta = 0x3,
  kVibrato = 0x4,
  kVolumeSlide = 0xa,
  kPanning = 0x8,
  kPatternBreak = 0xd,
  kExtended = 0xe,  // E6x pattern loop, ECx note cut, EDx note delay
  kSpeed = 0xf,     // below 0x20: ticks a row
  kGlobalVolume = 0x10,
  kGlobalSlide = 0x11,
};

class SongWriter {
 public:
  SongWriter(XmModule &module, int orders, int channels, int rows = 64);

  int Rows(int order) const { return module_.patterns[order].rows; }
  void SetRows(int order, int rows);
  // Panning (0..255) written with every note of the channel that has a free effect column.
  void Pan(int channel, int panning) { pans_[channel] = panning; }

  // A note with its instrument; volume 1..64 (64 = the instrument's full volume).
  void Note(int order, int row, int channel, int note, int instrument, int volume = 64);
  void Off(int order, int row, int channel);
  void Effect(int order, int row, int channel, int effect, int parameter);
  void Volume(int order, int row, int channel, int volume);
  XmCell &Cell(int order, int row, int channel);

  // Copies the notes of `from` into `to`, `delay` rows later (across orders), at `percent` of
  // their volume, from order `first` to order `last`.
  void Echo(int from, int to, int delay, int percent, int first, int last);
  // Scales the volume columns of one order by `percent`: the order's place in the song's
  // dynamics. Call after the order's notes are in, before `Finish`.
  void Level(int order, int percent);
  // Writes the channel pannings into the notes and scales every volume column by `percent`
  // (the song's master level); call once, after all notes are in.
  void Finish(int percent);

 private:
  XmModule &module_;
  int channels_;
  std::vector<int> pans_;
};

// Notes of a phrase written as text: one token per row, "a4" or "c#5" starts a note, "." holds,
// "-" releases (key off); bars may be separated by "|", which takes no row.
struct PhraseNote {
  int row, note, length;  // length in rows until the next token that is not "."
};
std::vector<PhraseNote> ParsePhrase(const std::string &text);
