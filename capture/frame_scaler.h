// Turns the shown screen into a video frame: colours through the palette, scaled to fill a 4:3
// frame.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// rgb24: RGB triplets. yuv420: BT.709 limited-range luma, then the two chroma
// planes at half width and height, as H.264 encoders take them.
enum class FrameLayout { rgb24, yuv420 };

// Every screen fills the whole frame, as it would a 4:3 monitor: 320x200 pixels
// become taller than wide, 320x240 and 640x480 stay square. Each frame pixel is
// the average of the screen area it covers, which is what an integer
// nearest-neighbour upscale followed by a smooth resize gives: pixels stay
// sharp, with one blended line where a pixel edge falls inside a frame pixel.
// The chroma planes average the same way over their larger pixels.
class FrameScaler {
 public:
  FrameScaler(int width, int height, FrameLayout layout);
  size_t frameBytes() const;
  // Writes one frame; a missing screen gives black.
  void scale(BITMAP *screen, const RGB *palette, uint8_t *frame);

 private:
  struct Tap {
    int source;
    uint32_t weight;  // 256ths of the frame pixel's span
  };
  struct Taps {
    int first, count;  // into the tap list
  };
  // Where each frame column and row takes its screen columns and rows from.
  struct Grid {
    int width = 0, height = 0;
    std::vector<Taps> columns, rows;
    std::vector<Tap> columnTaps, rowTaps;
    // When the frame is at least as wide as the screen no column takes more than
    // two screen columns: those, and their weights, side by side for speed.
    bool twoTapColumns = false;
    std::vector<int> left, right;
    std::vector<uint32_t> leftWeight, rightWeight;
  };
  static void Spread(int source, int target, std::vector<Taps> *spans, std::vector<Tap> *taps);
  void layOut(int sourceWidth, int sourceHeight);
  void toChannels(BITMAP *screen, const RGB *palette);
  // Scales `Count` channels of the screen into a frame plane that interleaves them.
  template <int Count>
  void scaleChannels(int first, const Grid &grid, uint8_t *out);

  int width_, height_;
  FrameLayout layout_;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  Grid full_, half_;
  std::vector<uint16_t> channels_[3];  // the screen, sixteenths of a level per pixel
  std::vector<uint32_t> blended_;      // one frame row blended from screen rows
  std::vector<uint16_t> hicolor_;      // the three channels of every 16-bit colour
};
