// The final scene: glenz objects swing over a roaming background; overlays flash on the beat
// and the palette fades to black.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kPalette = 46;

struct Flash {
  COLOR_MAP *strength;
  int overlay;
};

// The flash of each row modulo 16, if any.
const Flash *FlashOfRow(int row) {
  static const Flash kFlashes[16] = {{&tableGlenz1, 14},
                                     {},
                                     {},
                                     {&tableGlenz2, 14},
                                     {},
                                     {&tableGlenz3, 14},
                                     {},
                                     {},
                                     {},
                                     {&tableGlenz1, 39},
                                     {},
                                     {&tableGlenz2, 39},
                                     {},
                                     {&tableGlenz3, 39},
                                     {},
                                     {}};
  const Flash &flash = kFlashes[row & 15];
  return flash.strength ? &flash : nullptr;
}

fixed Sin(int f, fixed perTick = 0x10000) {
  return fixsin(AngleOf(f, perTick));
}

}  // namespace

void PartFinal() {
  PALETTE black = {}, fade;
  int fadeLevel = 63;
  Z3DSetObjectRendering(&bizar, 2, 0, 1);
  Z3DSetObjectRendering(&bizar2, 2, 0, 1);
  SetPalette(DataPalette(kPalette));
  bizar.shadeDivisor = 64;

  while (GetPosition() <= 0x1bff) {
    BeginGlenzPass();
    int f = VBLframe;
    Z3DPlaceObject(&bizar, 0, itofix(100), itofix(200) + 100 * Sin(f, 0x8000), 50 * Sin(f, 0x8000),
                   AngleOf(f), 30 * Sin(f));
    Z3DRenderObject(buffer, &bizar);
    if (KeyDown(KEY_ESC)) break;  // ends this phase only
  }

  while (GetPosition() <= 0x2000) {
    BeginGlenzPass();
    int f = VBLframe;
    Z3DPlaceObject(&bizar2, 160 * Sin(f, 0x8000), itofix(100), itofix(200) + 100 * Sin(f, 0x4000),
                   50 * Sin(f), AngleOf(f, 0x8000), 30 * Sin(f));
    Z3DRenderObject(buffer, &bizar2);
    if (GetPosition() <= 0x1e00) {
      Z3DPlaceObject(&bizar, 100 * fixcos(AngleOf(f, 0x4000)), itofix(100),
                     itofix(300) + 200 * Sin(f), 50 * Sin(f, 0x8000), AngleOf(f, 0x4000),
                     40 * Sin(f, 0x8000));
      Z3DRenderObject(buffer, &bizar);
    }
    color_map = &tableGlenz1;
    if (int position = GetPosition(); position > 0x1e00 && (position & 4)) {
      draw_trans_rle_sprite(buffer, DataSprite(14), 0, 0);
    }
    // Rows 5 and 13 of every 16 get this flash over the one above.
    if (int position = GetPosition(); position > 0x1e00) {
      if (const Flash *flash = FlashOfRow(position)) {
        color_map = flash->strength;
        draw_trans_rle_sprite(buffer, DataSprite(flash->overlay), 0, 0);
      }
    }
    // The fade runs by frames, whatever the music: 64 of them to black.
    if (GetPosition() > 0x1eff) {
      fade_interpolate(black, DataPalette(kPalette), fade, fadeLevel, 0, 255);
      SetPalette(fade);
      if (fadeLevel > 0) --fadeLevel;
    }
    if (KeyDown(KEY_ESC)) return;
  }
}
