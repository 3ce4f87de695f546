// Memory bitmaps owned by the generator: created cleared, destroyed with their owner.
#pragma once

#include <allegro.h>

#include <memory>

struct BitmapDeleter {
  void operator()(BITMAP *bitmap) const { destroy_bitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

inline BitmapPtr NewBitmap(int depth, int width, int height) {
  BitmapPtr bitmap(create_bitmap_ex(depth, width, height));
  clear_bitmap(bitmap.get());
  return bitmap;
}
