// What wavlor2's code reads each object of "wavlor2.dat" as: kinds, depths and the sizes it
// relies on (several effects read without clipping).
#include "sequence.h"

const std::vector<ObjectRequirement> &Wavlor2DatafileLayout() {
  auto bitmap = [](int index, int depth, int minWidth = 0, int minHeight = 0, int exactWidth = 0) {
    return ObjectRequirement{index, DAT_BITMAP, depth, minWidth, minHeight, exactWidth};
  };
  auto sprite = [](int index, int depth) {
    return ObjectRequirement{index, DAT_RLE_SPRITE, depth, 0, 0, 0};
  };
  auto palette = [](int index) { return ObjectRequirement{index, DAT_PALETTE, 0, 0, 0, 0}; };
  static const std::vector<ObjectRequirement> layout = {
      bitmap(6, 8, 640, 480),
      bitmap(7, 16),
      bitmap(8, 16),
      bitmap(9, 8, 320, 200),
      sprite(10, 8),
      bitmap(11, 16),
      sprite(12, 16),
      bitmap(13, 8),
      bitmap(14, 16, 58, 58),
      bitmap(15, 16, 58, 58),
      bitmap(16, 16, 58, 58),
      bitmap(18, 16, 320, 200),
      sprite(19, 16),
      sprite(20, 16),
      sprite(21, 8),
      bitmap(22, 8, 256, 256, 256),  // read as 65536 bytes back to back
      sprite(23, 16),
      bitmap(24, 16),
      bitmap(25, 8, 450, 328, 450),  // plasma source and deform map
      bitmap(26, 8, 695, 320),       // read to column 694 and row 319 by the wobble
      bitmap(27, 16, 64, 64),
      bitmap(28, 8, 320, 200),
      sprite(29, 8),
      sprite(30, 8),
      sprite(31, 8),
      sprite(32, 8),
      bitmap(33, 8, 320, 200),
      bitmap(34, 8, 320, 200),
      bitmap(35, 8, 320, 200),
      palette(37),
      palette(38),
      palette(39),
      palette(41),
      palette(42),
      palette(43),
  };
  return layout;
}
