// The parts both scores write alike: chords, arpeggios, phrases and rolls.
#include "score.h"

#include <algorithm>

// Expands chord tables, tone shapes and phrases into notes on a SongWriter. Each call fills one
// order, and w.Rows(order) bounds the rows, so a short order cuts the part off. WriteChords and
// WriteArp read the same four-bar chord table, so pads and arpeggio agree when given equal
// rowsPerBar.
void WriteChords(SongWriter &w, int order, const Bars &bars, const PadVoices &pads, int volume,
                 int rowsPerBar) {
  for (int bar = 0; bar < 4 && bar * rowsPerBar < w.Rows(order); bar++) {
    Chord c = bars[bar];
    // An unchanged chord isn't struck again, so the pads ring on without repeating their swell.
    if (bar > 0 && c.root == bars[bar - 1].root && c.minor == bars[bar - 1].minor) continue;
    int row = bar * rowsPerBar;
    w.Note(order, row, pads.left, pads.note(c), c.minor ? pads.minorLeft : pads.majorLeft, volume);
    w.Note(order, row, pads.right, pads.note(c), c.minor ? pads.minorRight : pads.majorRight,
           volume);
  }
}

void WriteArp(SongWriter &w, int order, const Bars &bars, int channel, int instrument,
              const std::vector<int> &shape, int step, int octave, int volume, int offbeatDrop,
              int fromRow, int toRow, int rowsPerBar) {
  toRow = std::min(toRow, w.Rows(order));
  for (int row = fromRow; row < toRow; row += step) {
    // Rows past the fourth bar keep its chord: at 8 rows a bar, row 40 is bar 5 and reads bars[3].
    Chord c = bars[std::min(3, row / rowsPerBar)];
    // Counted from row 0, not fromRow: with step 2, starting at row 6 enters the shape at index 3.
    int tone = shape[(row / step) % shape.size()];
    // Tones from 4 up go an octave higher.
    w.Note(order, row, channel, ChordTone(c, tone, octave) + (tone >= 4 ? 12 : 0), instrument,
           volume - (row % 4 ? offbeatDrop : 0));
  }
}

void WritePhrase(SongWriter &w, int order, const std::string &phrase, int channel, int instrument,
                 int volume, int transpose, int vibratoFrom, int vibrato) {
  for (const PhraseNote &n : ParsePhrase(phrase)) {
    // Stopping here relies on ParsePhrase giving notes in row order.
    if (n.row >= w.Rows(order)) break;
    if (n.note == kKeyOff) {
      w.Off(order, n.row, channel);
      continue;
    }
    w.Note(order, n.row, channel, n.note + transpose, instrument, volume);
    // With vibratoFrom 4, a 6-row note gets vibrato on its last two rows and a 4-row note gets
    // none.
    for (int row = n.row + vibratoFrom; row < n.row + n.length && row < w.Rows(order); row++)
      w.Effect(order, row, channel, kVibrato, vibrato);
  }
}

void WriteRoll(SongWriter &w, int order, int channel, int instrument, int fromRow, int toRow,
               int step, int fromVolume, int toVolume) {
  // The last hit stays short of toVolume: rows 0 to 16 by 4, from 16 to 64, give 16, 28, 40 and
  // 52.
  for (int row = fromRow; row < toRow && row < w.Rows(order); row += step) {
    w.Note(order, row, channel, Pitch(4, 0), instrument,
           fromVolume + (row - fromRow) * (toVolume - fromVolume) / std::max(1, toRow - fromRow));
  }
}
