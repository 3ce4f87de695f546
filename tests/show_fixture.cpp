// A headless runtime with a program's datafile and module loaded, for running its scenes.
#include "show_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "effects.h"
#include "z3d.h"

void StartShow(Program program, const char *datafile, const char *moduleFile) {
  setenv("WAVLOR_HEADLESS", "1", 1);
  unsetenv("WAVLOR_KEYS");
  unsetenv("WAVLOR_FPS");
  unsetenv("WAVLOR_REPORT");
  ASSERT_EQ(chdir(ASSET_DIR), 0);
  bool first = program == Program::wavlor;
  SelectProgram(program);
  Z3DSelectVariant(first ? Z3DVariant::wavlor : Z3DVariant::wavlor2);
  EffectsSelectVariant(first ? EffectsVariant::wavlor : EffectsVariant::wavlor2);
  StartAllegro();
  StartTimerAndKeyboard();
  ASSERT_GE(StartSound(), 0);
  ASSERT_GE(install_mod(20), 0);
  if (!first) set_color_conversion(COLORCONV_NONE);
  std::string problem;
  data = LoadCheckedDatafile(datafile, {}, &problem);
  ASSERT_NE(data, nullptr) << problem;
  module = load_mod(moduleFile);
  ASSERT_NE(module, nullptr);
}

void ShowTest::TearDown() {
  SetFrameSink(nullptr);
  Keys("");
  stop_mod();
  for (auto [index, original] : replaced_) data[index].dat = original;
  for (RLE_SPRITE *sprite : sprites_) destroy_rle_sprite(sprite);
  if (buffer) destroy_bitmap(buffer);
  buffer = nullptr;
}

void ShowTest::UseMode(int width, int height) {
  SetGfxMode(GFX_AUTODETECT_WINDOWED, width, height);
  if (!buffer) buffer = create_bitmap(320, 200);
  clear_bitmap(buffer);
}

void ShowTest::PlayFrom(int position) {
  play_mod(module, TRUE);
  // The high byte of a position is the order and the low byte the row: 0x0710 stores order 7, and
  // the loop below then waits for row 16.
  mi.order.store(position >> 8, std::memory_order_relaxed);
  while (MusicPosition() < position) Rest(1);
  // Passes then begin on retrace ticks, so what a frame sink sees at a tick is
  // what the pass starting there sees.
  WaitRetrace();
}

void ShowTest::Keys(const std::string &script) {
  std::string error;
  ASSERT_TRUE(SetKeyScript(script, &error)) << error;
}

void ShowTest::ReplaceObject(int index, void *stand_in) {
  // emplace keeps the first entry for an index, so a slot replaced twice still gets its original
  // object back.
  replaced_.emplace(index, data[index].dat);
  data[index].dat = stand_in;
}

RLE_SPRITE *ShowTest::SolidSprite(int width, int height, int colour,
                                  const std::function<bool(int, int)> &covers) {
  BITMAP *picture = create_bitmap_ex(8, width, height);
  for (int y = 0; y < height; ++y) {
    // Colour 0 is transparent in an 8-bit RLE sprite, so drawing it leaves the uncovered pixels of
    // the target alone.
    for (int x = 0; x < width; ++x) picture->line[y][x] = !covers || covers(x, y) ? colour : 0;
  }
  RLE_SPRITE *sprite = get_rle_sprite(picture);
  destroy_bitmap(picture);
  sprites_.push_back(sprite);
  return sprite;
}
