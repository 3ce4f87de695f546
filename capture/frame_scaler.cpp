// Turns the shown screen into a video frame: colours through the palette, scaled into the frame.
#include "frame_scaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Levels are kept in sixteenths so that averaging loses nothing visible, and
// weights in 256ths of a frame pixel along each axis.
constexpr int kFraction = 16;
constexpr uint32_t kWhole = 256;
// Row weights adding up to 256, column weights adding up to 256 and the sixteenths multiply a
// level by 2^20, which this shift takes off. The largest sum, 255 * 2^20 plus a half, is about 267
// million and fits in 32 bits.
constexpr int kLevelShift = 20;  // 256 * 256 * 16

using Channels = std::array<uint16_t, 3>;

// Takes levels of 0..255 and gives red, green, blue or luma, cb, cr, in sixteenths. White has luma
// 235, kept as 3760.
Channels Convert(FrameLayout layout, int r, int g, int b) {
  if (layout == FrameLayout::rgb24) {
    return {uint16_t(r * kFraction), uint16_t(g * kFraction), uint16_t(b * kFraction)};
  }
  // BT.709, luma in 16..235 and chroma in 16..240.
  double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double y = 16 + luma * 219 / 255;
  // The divisors bring each colour difference to 127.5 either way at most. Pure blue has luma
  // 18.4, so (255 - 18.4) / 1.8556 is 127.5, which scales to 112 and gives cb 240.
  double cb = 128 + (b - luma) / 1.8556 * 224 / 255;
  double cr = 128 + (r - luma) / 1.5748 * 224 / 255;
  return {uint16_t(std::lround(y * kFraction)), uint16_t(std::lround(cb * kFraction)),
          uint16_t(std::lround(cr * kFraction))};
}

}  // namespace

FrameScaler::FrameScaler(int width, int height, FrameLayout layout, FrameFit fit)
    : width_(width), height_(height), layout_(layout), fit_(fit) {}

size_t FrameScaler::frameBytes() const {
  size_t pixels = size_t(width_) * height_;
  // The two chroma planes hold a quarter of the pixels each, so 1920x1080 takes 3110400 bytes.
  // Width and height must be even for the halved planes to fill that exactly.
  return layout_ == FrameLayout::rgb24 ? pixels * 3 : pixels + pixels / 2;
}

// Frame pixel i covers [i * source, (i + 1) * source) in units of 1/target of a
// screen pixel; each screen pixel it touches gets its share of that span as its
// weight, in 256ths that add up to exactly 256.
void FrameScaler::Spread(int source, int target, std::vector<Taps> *spans, std::vector<Tap> *taps) {
  spans->clear();
  taps->clear();
  for (int i = 0; i < target; ++i) {
    int64_t start = int64_t(i) * source, end = start + source;
    Taps span{int(taps->size()), 0};
    uint32_t given = 0;
    size_t largest = taps->size();
    for (int64_t s = start / target; s * target < end; ++s) {
      int64_t overlap = std::min(end, (s + 1) * target) - std::max(start, s * target);
      uint32_t weight = uint32_t((overlap * kWhole + source / 2) / source);
      if (weight == 0) continue;
      // The widest share takes the rounding error, where it shows least; the first wins a tie.
      // Three source pixels into one give 85 each, 255 in all, so the first becomes 86. When the
      // shares exceed 256, the unsigned difference wraps and the addition lowers the weight.
      if (largest == taps->size() || weight > (*taps)[largest].weight) largest = taps->size();
      taps->push_back({int(s), weight});
      given += weight;
      ++span.count;
    }
    (*taps)[largest].weight += kWhole - given;  // rounding leaves at most a few 256ths
    spans->push_back(span);
  }
}

// Works out everything that depends on the screen's size, so scale() calls it just when that size
// changes.
void FrameScaler::layOut(int sourceWidth, int sourceHeight) {
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  // The picture's place in the frame, in even numbers so that the chroma planes hold it
  // whole.
  int width = width_, height = height_;
  if (fit_ == FrameFit::square) {
    // True when the screen is at least as wide in shape as the frame, so the height shrinks;
    // otherwise the width does. A 320x200 screen in a 1920x1080 frame gives (345600 + 200) / 400 =
    // 864, doubled to a width of 1728.
    if (int64_t(width_) * sourceHeight <= int64_t(height_) * sourceWidth) {
      height = int((int64_t(width_) * sourceHeight + sourceWidth) / (2 * sourceWidth)) * 2;
    } else {
      width = int((int64_t(height_) * sourceWidth + sourceHeight) / (2 * sourceHeight)) * 2;
    }
  }
  // Half the spare space, rounded down to an even number: 192 spare columns put the picture at 96,
  // and 6 would put it at 2.
  int left = (width_ - width) / 4 * 2, top = (height_ - height) / 4 * 2;
  bands_ = width != width_ || height != height_;
  // The full grid serves RGB and luma, the half grid the chroma planes, which are averaged
  // straight from the screen at half size.
  for (Grid *grid : {&full_, &half_}) {
    int divisor = grid == &half_ ? 2 : 1;
    grid->width = width / divisor;
    grid->height = height / divisor;
    grid->left = left / divisor;
    grid->top = top / divisor;
    grid->stride = width_ / divisor;
    Spread(sourceWidth, grid->width, &grid->columns, &grid->columnTaps);
    Spread(sourceHeight, grid->height, &grid->rows, &grid->rowTaps);
    grid->twoTapColumns = std::all_of(grid->columns.begin(), grid->columns.end(),
                                      [](const Taps &taps) { return taps.count <= 2; });
    grid->leftColumn.clear();
    grid->rightColumn.clear();
    grid->leftWeight.clear();
    grid->rightWeight.clear();
    for (const Taps &taps : grid->columns) {
      const Tap &left = grid->columnTaps[taps.first];
      // A column with one tap names the same source twice, with weight 0 on the right, so the
      // two-tap loop needs no branch.
      const Tap &right = grid->columnTaps[taps.first + (taps.count > 1 ? 1 : 0)];
      grid->leftColumn.push_back(left.source);
      grid->rightColumn.push_back(right.source);
      grid->leftWeight.push_back(left.weight);
      grid->rightWeight.push_back(taps.count > 1 ? right.weight : 0);
    }
  }
  for (auto &channel : channels_) channel.assign(size_t(sourceWidth) * sourceHeight, 0);
  // Room for one screen row of three interleaved channels, the most scaleChannels() blends at
  // once.
  blended_.assign(size_t(sourceWidth) * 3, 0);
}

void FrameScaler::toChannels(BITMAP *screen, const RGB *palette) {
  int depth = bitmap_color_depth(screen);
  Channels indexed[256];
  if (depth == 8) {
    // Rebuilt for each frame because the palette may differ. Its 0..63 levels widen to 0..255: 63
    // gives 255 and 32 gives 129.
    for (int i = 0; i < 256; ++i) {
      indexed[i] = Convert(layout_, palette[i].r * 255 / 63, palette[i].g * 255 / 63,
                           palette[i].b * 255 / 63);
    }
  } else if (depth == 16 && hicolor_.empty()) {
    // Built once for all 65536 values and kept, since it depends on nothing but the layout; it
    // saves the floating-point conversion for each pixel.
    hicolor_.resize(65536 * 3);
    for (int p = 0; p < 65536; ++p) {
      Channels c = Convert(layout_, ((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63,
                           (p & 31) * 255 / 31);
      std::copy(c.begin(), c.end(), &hicolor_[size_t(p) * 3]);
    }
  }
  size_t at = 0;
  for (int y = 0; y < screen->h; ++y) {
    for (int x = 0; x < screen->w; ++x, ++at) {
      Channels c;
      if (depth == 8) {
        c = indexed[screen->line[y][x]];
      } else if (depth == 16) {
        const uint16_t *three =
            &hicolor_[size_t(reinterpret_cast<uint16_t *>(screen->line[y])[x]) * 3];
        c = {three[0], three[1], three[2]};
      } else {
        // Other depths have no table, so each pixel is fetched and converted singly.
        int p = getpixel(screen, x, y);
        c = Convert(layout_, getr_depth(depth, p), getg_depth(depth, p), getb_depth(depth, p));
      }
      for (int i = 0; i < 3; ++i) channels_[i][at] = c[i];
    }
  }
}

// Blends Count channels, starting at first, into one interleaved plane: screen rows go into
// blended_ first, then its columns into pixels. Count is 3 for RGB and 1 for a luma or chroma
// plane.
template <int Count>
void FrameScaler::scaleChannels(int first, const Grid &grid, uint8_t *out) {
  constexpr uint32_t kHalf = 1u << (kLevelShift - 1);
  const size_t rowBytes = size_t(grid.width) * Count;
  const size_t strideBytes = size_t(grid.stride) * Count;
  // Skips the bars above and to the left; stepping by the whole stride then leaves those at the
  // sides untouched.
  out += (size_t(grid.top) * grid.stride + grid.left) * Count;
  const Taps *previous = nullptr;
  for (int y = 0; y < grid.height; ++y, out += strideBytes) {
    const Taps &row = grid.rows[y];
    // Most frame rows lie inside one screen row, as the row above did: the same row again.
    if (previous && row.count == previous->count &&
        std::equal(&grid.rowTaps[row.first], &grid.rowTaps[row.first] + row.count,
                   &grid.rowTaps[previous->first], [](const Tap &a, const Tap &b) {
                     return a.source == b.source && a.weight == b.weight;
                   })) {
      // The row above is already finished, and previous is null for the first row, so this never
      // reads from before the picture.
      std::memcpy(out, out - strideBytes, rowBytes);
      continue;
    }
    previous = &row;
    uint32_t *blended = blended_.data();
    // The taps below add to this buffer, so the last row's sums must go first.
    std::fill(blended, blended + sourceWidth_ * Count, 0);
    for (int t = row.first; t < row.first + row.count; ++t) {
      size_t line = size_t(grid.rowTaps[t].source) * sourceWidth_;
      uint32_t weight = grid.rowTaps[t].weight;
      for (int c = 0; c < Count; ++c) {
        const uint16_t *in = &channels_[first + c][line];
        for (int x = 0; x < sourceWidth_; ++x) blended[x * Count + c] += in[x] * weight;
      }
    }
    uint8_t *pixel = out;
    if (grid.twoTapColumns) {
      for (int x = 0; x < grid.width; ++x, pixel += Count) {
        const uint32_t *left = blended + grid.leftColumn[x] * Count;
        const uint32_t *right = blended + grid.rightColumn[x] * Count;
        uint32_t leftWeight = grid.leftWeight[x], rightWeight = grid.rightWeight[x];
        for (int c = 0; c < Count; ++c) {
          // Levels 100 and 200 at weight 128 each come in as 409600 and 819200; the sum is 150 *
          // 2^20, and the half added for rounding leaves 150.
          pixel[c] =
              uint8_t((left[c] * leftWeight + right[c] * rightWeight + kHalf) >> kLevelShift);
        }
      }
      continue;
    }
    for (int x = 0; x < grid.width; ++x, pixel += Count) {
      const Taps &column = grid.columns[x];
      uint32_t sum[Count];
      // Starting from a half rounds to nearest, as the two-tap loop does.
      std::fill(sum, sum + Count, kHalf);
      for (int t = column.first; t < column.first + column.count; ++t) {
        const uint32_t *in = blended + grid.columnTaps[t].source * Count;
        uint32_t weight = grid.columnTaps[t].weight;
        for (int c = 0; c < Count; ++c) sum[c] += in[c] * weight;
      }
      for (int c = 0; c < Count; ++c) pixel[c] = uint8_t(sum[c] >> kLevelShift);
    }
  }
}

// The frame must have room for frameBytes(). A null screen gives a black frame and keeps the
// layout for the next one.
void FrameScaler::scale(BITMAP *screen, const RGB *palette, uint8_t *frame) {
  if (screen && (screen->w != sourceWidth_ || screen->h != sourceHeight_)) {
    layOut(screen->w, screen->h);
  }
  // Without bars the picture covers the whole frame, so clearing it first would be wasted.
  if (!screen || bands_) {
    size_t luma = layout_ == FrameLayout::rgb24 ? frameBytes() : size_t(width_) * height_;
    // Black is luma 16 with both chroma planes at 128. For RGB, luma spans the whole frame and the
    // second fill has length 0.
    std::memset(frame, layout_ == FrameLayout::rgb24 ? 0 : 16, luma);
    std::memset(frame + luma, layout_ == FrameLayout::rgb24 ? 0 : 128, frameBytes() - luma);
  }
  if (!screen) return;
  toChannels(screen, palette);
  if (layout_ == FrameLayout::rgb24) {
    scaleChannels<3>(0, full_, frame);
    return;
  }
  size_t luma = size_t(width_) * height_;
  scaleChannels<1>(0, full_, frame);
  scaleChannels<1>(1, half_, frame + luma);
  // The cr plane follows cb, which takes a quarter of the luma plane's bytes.
  scaleChannels<1>(2, half_, frame + luma + luma / 4);
}
