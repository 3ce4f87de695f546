// Tiny XM modules built in code for the player and timeline tests.
#include "tiny_module.h"

#include <cmath>

#include "xm_writer.h"

std::string WriteTinyModule(const std::string &path, int orders, int rows, int speed, int bpm,
                            int playedTwice, int jumpsBack) {
  XmModule module;
  module.name = "tiny";
  module.channels = 1;
  module.speed = speed;
  module.bpm = bpm;
  XmInstrument square;
  square.name = "square";
  // One period of a square wave, 32 values high and 32 low, looped whole so that a note sounds for
  // as long as its row lasts.
  for (int i = 0; i < 64; ++i) square.sample.push_back(i < 32 ? 96 : -96);
  square.loopLength = 64;
  module.instruments.push_back(square);
  for (int order = 0; order < orders; ++order) {
    XmPattern pattern;
    pattern.rows = rows;
    for (int row = 0; row < rows; ++row) {
      XmCell cell;
      // Notes climb from 37 to 60 and wrap, so neighbouring rows differ: order 3, row 2 gives 42.
      cell.note = uint8_t(37 + (order + row) % 24);
      cell.instrument = 1;
      if (order == playedTwice && (row == 0 || row == rows - 1)) {
        cell.effect = 0x0e;
        cell.parameter = row == 0 ? 0x60 : 0x61;
      }
      if (order == jumpsBack && row == rows - 1) cell.effect = 0x0b;
      pattern.cells.push_back(cell);
    }
    module.patterns.push_back(pattern);
    // Pattern numbers equal order numbers, and being bytes they reach 255 at most.
    module.orders.push_back(uint8_t(order));
  }
  WriteXm(path, module);
  return path;
}
