// Turns the shown screen into a video frame: colours through the palette, scaled into the frame.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// rgb24: RGB triplets. yuv420: BT.709 limited-range luma, then the two chroma
// planes at half width and height, as H.264 encoders take them.
enum class FrameLayout { rgb24, yuv420 };

// fill: every screen fills the whole frame, as it would a monitor of the frame's shape
// (a 4:3 frame makes 320x200 pixels taller than wide, 640x480 ones square).
// square: every screen keeps square frame pixels, as large as the frame holds it, centred
// on black: 320x200 fills a 16:10 frame, a 4:3 screen stands in it between black bands.
enum class FrameFit { fill, square };

// Each frame pixel is the average of the screen area it covers, which is what an
// integer nearest-neighbour upscale followed by a smooth resize gives: pixels stay
// sharp, with one blended line where a pixel edge falls inside a frame pixel, and a
// whole factor copies each pixel into a square of frame pixels.
// The chroma planes average the same way over their larger pixels.
class FrameScaler {
 public:
  FrameScaler(int width, int height, FrameLayout layout, FrameFit fit = FrameFit::fill);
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
    int width = 0, height = 0;  // the picture, inside the frame plane
    int left = 0, top = 0;      // where the picture begins in the plane
    int stride = 0;             // the plane's width
    std::vector<Taps> columns, rows;
    std::vector<Tap> columnTaps, rowTaps;
    // When the frame is at least as wide as the screen no column takes more than
    // two screen columns: those, and their weights, side by side for speed.
    bool twoTapColumns = false;
    std::vector<int> leftColumn, rightColumn;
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
  FrameFit fit_;
  bool bands_ = false;  // the picture leaves black around it
  int sourceWidth_ = 0, sourceHeight_ = 0;
  Grid full_, half_;
  std::vector<uint16_t> channels_[3];  // the screen, sixteenths of a level per pixel
  std::vector<uint32_t> blended_;      // one frame row blended from screen rows
  std::vector<uint16_t> hicolor_;      // the three channels of every 16-bit colour
};
