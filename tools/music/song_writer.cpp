// Writing a song order by order: one pattern per order, notes by channel, echoes.
#include "song_writer.h"

#include <algorithm>
#include <sstream>

// Fills a caller-owned module's grid of cells, one pattern per order, so pattern and order numbers
// coincide. Construction discards the module's patterns and order list but leaves its instruments
// alone. Notes, key-offs and effects go in first, then echoes, which copy the cells they find;
// Finish comes last, as it rescales volumes and uses effect columns still free. ParsePhrase stands
// apart and turns text into notes placed by row.
SongWriter::SongWriter(XmModule &module, int orders, int channels, int rows)
    : module_(module), channels_(channels), pans_(channels, -1) {
  module_.channels = channels;
  module_.patterns.assign(orders, XmPattern{});
  module_.orders.clear();
  for (int order = 0; order < orders; order++) {
    module_.orders.push_back(static_cast<uint8_t>(order));
    SetRows(order, rows);
  }
}

// Empties the order too, so set its length before writing notes; references obtained from Cell go
// stale.
void SongWriter::SetRows(int order, int rows) {
  module_.patterns[order].rows = rows;
  module_.patterns[order].cells.assign(rows * channels_, XmCell{});
}

XmCell &SongWriter::Cell(int order, int row, int channel) {
  return module_.patterns[order].cells[row * channels_ + channel];
}

void SongWriter::Note(int order, int row, int channel, int note, int instrument, int volume) {
  XmCell &cell = Cell(order, row, channel);
  cell.note = static_cast<uint8_t>(note);
  // Set-volume values occupy 0x10..0x50, so volume 0 is stored as 0x10, distinct from an empty
  // column's 0.
  cell.instrument = static_cast<uint8_t>(instrument);
  cell.volume = static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
}

void SongWriter::Off(int order, int row, int channel) {
  XmCell &cell = Cell(order, row, channel);
  // Resets the whole cell, so an effect on this row must be written after the key-off.
  cell = XmCell{};
  cell.note = kKeyOff;
}

void SongWriter::Effect(int order, int row, int channel, int effect, int parameter) {
  XmCell &cell = Cell(order, row, channel);
  cell.effect = static_cast<uint8_t>(effect);
  cell.parameter = static_cast<uint8_t>(parameter);
}

void SongWriter::Volume(int order, int row, int channel, int volume) {
  Cell(order, row, channel).volume = static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
}

void SongWriter::Echo(int from, int to, int delay, int percent, int first, int last) {
  int orders = static_cast<int>(module_.patterns.size());
  for (int order = first; order <= last; order++) {
    for (int row = 0; row < Rows(order); row++) {
      XmCell source = Cell(order, row, from);
      if (!source.note) continue;
      int at = row + delay, atOrder = order;
      while (atOrder < orders && at >= Rows(atOrder)) at -= Rows(atOrder++);
      // Echoes may spill into the one order after `last`; those beyond it or past the song's end
      // are dropped.
      if (atOrder >= orders || atOrder > last + 1) continue;
      XmCell &target = Cell(atOrder, at, to);
      target.note = source.note;
      target.instrument = source.instrument;
      // An empty volume column counts as 64. A source at 48 echoed at 45 percent becomes 21,
      // stored as 0x25.
      int volume = source.volume ? source.volume - 0x10 : 64;
      target.volume =
          source.note == kKeyOff ? 0 : static_cast<uint8_t>(0x10 + volume * percent / 100);
      // kArpeggio is 0, so a source without an effect also passes and clears the target's, leaving
      // room for Finish's panning.
      if (source.effect == kVibrato || source.effect == kArpeggio || source.effect == kTonePorta) {
        target.effect = source.effect;
        target.parameter = source.parameter;
      }
    }
  }
}

void SongWriter::Level(int order, int percent) {
  for (int row = 0; row < Rows(order); row++) {
    for (int channel = 0; channel < channels_; channel++) {
      XmCell &cell = Cell(order, row, channel);
      // Empty columns stay empty. Repeated scalings compound, truncating each time: 46 at 76
      // percent gives 34, then 186 percent gives 63.
      if (cell.volume >= 0x10 && cell.volume <= 0x50) {
        cell.volume =
            static_cast<uint8_t>(0x10 + std::min(64, (cell.volume - 0x10) * percent / 100));
      }
    }
  }
}

void SongWriter::Finish(int percent) {
  for (int order = 0; order < static_cast<int>(module_.patterns.size()); order++) {
    Level(order, percent);
    for (int row = 0; row < Rows(order); row++) {
      for (int channel = 0; channel < channels_; channel++) {
        XmCell &cell = Cell(order, row, channel);
        if (pans_[channel] < 0 || !cell.instrument || cell.note == kKeyOff) continue;
        if (cell.effect == 0 && cell.parameter == 0) {
          cell.effect = kPanning;
          cell.parameter = static_cast<uint8_t>(pans_[channel]);
        }
      }
    }
  }
}

std::vector<PhraseNote> ParsePhrase(const std::string &text) {
  // A letter's index is its semitone, the spaces standing for sharps: "c#5" gives 0 + 1, so
  // Pitch(5, 1) = 62.
  static const char *const kNames = "c d ef g a b";
  std::vector<PhraseNote> notes;
  std::istringstream tokens(text);
  std::string token;
  int row = 0;
  // Index of the note that "." lengthens, or -1 at the start and after a key-off, when "." only
  // passes a row.
  int open = -1;
  while (tokens >> token) {
    if (token == "|") continue;
    if (token == ".") {
      if (open >= 0) notes[open].length++;
    } else if (token == "-") {
      notes.push_back({row, kKeyOff, 1});
      open = -1;
    } else {
      const char *at = std::char_traits<char>::find(kNames, 12, token[0]);
      int semitone = at ? static_cast<int>(at - kNames) : 0;
      size_t i = 1;
      if (token[i] == '#') semitone++, i++;
      notes.push_back({row, Pitch(token[i] - '0', semitone), 1});
      open = static_cast<int>(notes.size()) - 1;
    }
    row++;
  }
  return notes;
}
