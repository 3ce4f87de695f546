// What wavlor's code reads each object of "wavlor.dat" as: kinds, depths and the sizes it
// relies on (several effects read without clipping).
#include "sequence.h"

const std::vector<ObjectRequirement> &WavlorDatafileLayout() {
  auto sprite = [](int index) { return ObjectRequirement{index, DAT_RLE_SPRITE, 8, 0, 0, 0}; };
  auto picture = [](int index, int minWidth, int minHeight, int exactWidth = 0) {
    return ObjectRequirement{index, DAT_BITMAP, 8, minWidth, minHeight, exactWidth};
  };
  auto palette = [](int index) { return ObjectRequirement{index, DAT_PALETTE, 0, 0, 0, 0}; };
  static const std::vector<ObjectRequirement> layout = [&] {
    std::vector<ObjectRequirement> objects = {
        picture(0, 320, 200, 320),  // tunnel offset image and plasma target
        // Both source and deform map of the pulse cube's background, read to
        // column 874 and row 379; the roaming windows reach 550x340.
        picture(3, 875, 380), picture(5, 358, 363, 358),  // the end picture and its threshold map
        picture(37, 358, 363, 358),
        picture(17, 128, 128, 128),  // vertex-plasma texture and dissolve map
        picture(38, 128, 128, 128), picture(19, 256, 256),  // textures
        picture(20, 256, 256), picture(36, 450, 328, 450),  // plasma source
    };
    for (int index :
         {1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 33, 34, 35, 39, 40, 41}) {
      objects.push_back(sprite(index));
    }
    for (int index = 23; index <= 32; ++index) objects.push_back(sprite(index));
    for (int index = 42; index <= 46; ++index) objects.push_back(palette(index));
    return objects;
  }();
  return layout;
}
