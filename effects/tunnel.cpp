// Tunnel: lookup tables of angle and depth, the texture copies, the wave table and the drawing.
#include <algorithm>
#include <cmath>

#include "variant.h"
#include "wasm_lanes.h"

uint8_t _map[65536];
uint8_t _image[64000];

namespace {

// One row of a table, y rows from its centre. A call of its own: a WebAssembly engine optimises
// a function only between its calls, and the table is made in one.
[[gnu::noinline]] void FillTunnelRow(uint16_t *row, int width, int y, int swap, int deep) {
  for (int i = 0; i < width; ++i) {
    int x = i - width / 2;
    uint32_t entry = 0x8000;
    if (y != 0) {
      // The angle about the centre, in -64..64: half a turn sweeps all 256
      // texture rows, so the texture wraps twice around the tunnel.
      int angle = fixtoi(fixatan(fixdiv(itofix(x), itofix(y))));
      entry = uint32_t(angle * 512) & 0xffff;
    }
    int distance = int(std::sqrt(double(x * x + y * y)));
    if (distance != 0) entry = (entry + uint32_t(deep ? 4096 / distance : distance)) & 0xffff;
    if (swap) entry = (entry & 0xff) << 8 | entry >> 8;
    row[i] = uint16_t(entry);
  }
}

void FillTunnelTable(uint16_t *table, int width, int height, int swap, int deep) {
  for (int j = 0; j < height; ++j)
    FillTunnelRow(table + j * width, width, j - height / 2, swap, deep);
}

// The offset plus the wave's value for each texture row (the wave bends the
// lookup by whole rows), summed once a frame: an entry's texel is then one
// 16-bit add and a lookup away.
void TunnelShifts(int offset, const int *values, uint16_t *shifts) {
  for (int row = 0; row < 256; ++row) shifts[row] = uint16_t(offset + values[row]);
}
inline uint8_t ShiftedTexel(uint16_t entry, const uint16_t *shifts) {
  return _map[uint16_t(entry + shifts[entry >> 8])];
}

#ifdef __wasm_simd128__
// WebAssembly runs the lookups as plain loads and stores at over one and a half times the
// native cost: there the entries of 16 pixels are loaded, shifted and added in vector lanes,
// and only the lookups are taken lane by lane. kLanes pixels at a time, the same texels.
constexpr int kLanes = 16;

// The _map indices of eight entries, each moved on by its texture row's shift.
v128_t ShiftedIndices(const uint16_t *entries, const uint16_t *shifts) {
  v128_t entry = wasm_v128_load(entries);
  return wasm_i16x8_add(entry, LookUpWords(shifts, wasm_u16x8_shr(entry, 8)));
}

// The texels of 16 entries.
v128_t ShiftedTexels(const uint16_t *entries, const uint16_t *shifts) {
  return LookUpBytes(_map, ShiftedIndices(entries, shifts), ShiftedIndices(entries + 8, shifts));
}
#endif

int TunnelOffset(int high, int low) {
  return (high & 255) << 8 | (low & 255);
}

// Top-left corner in the 640x400 table of the 320x200 window whose vanishing
// point shows at (160 + cx, 100 + cy); it sticks to the table's edges.
int WindowLeft(int cx) {
  return std::clamp(160 - cx, 0, 319);
}
int WindowTop(int cy) {
  return std::clamp(100 - cy, 0, 199);
}

}  // namespace

void CalcTunnelLookup(TunnelTable &table, int swap, int deep) {
  FillTunnelTable(table, 320, 200, swap, deep);
}

void CalcTunnelLookup(WideTunnelTable &table, int swap, int deep) {
  FillTunnelTable(table, 640, 400, swap, deep);
}

void SetTunnelMap(BITMAP *texture) {
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) _map[y * 256 + x] = uint8_t(getpixel(texture, x, y));
  }
}

void SetTunnelMap(BITMAP *texture, BITMAP *image) {
  SetTunnelMap(texture);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) _image[y * 320 + x] = uint8_t(getpixel(image, x, y));
  }
}

void DoDeformTable(DeformTable *record, int t) {
  const fixed freq[4] = {record->freq1, record->freq2, record->freq3, record->freq4};
  const int phase[4] = {record->phase1, record->phase2, record->phase3, record->phase4};
  bool wholeAngles = CurrentEffectsVariant() == EffectsVariant::wavlor;
  for (int i = 255; i >= 0; --i) {
    uint32_t k = uint32_t(t + i);
    fixed sum = 0;
    for (int w = 0; w < 4; ++w) {
      // The product is a 32-bit product that may wrap; only its whole part
      // (and, in wavlor2, its fraction) reaches the angle.
      uint32_t product = k * uint32_t(freq[w]);
      if (wholeAngles) {
        sum += SinOf(int(product >> 16) + phase[w]);
      } else {
        sum += fixsin(fixed(product + uint32_t(itofix(phase[w] & 255))));
      }
    }
    if (wholeAngles) {
      record->values[i] = fixtoi(sum * 128 / 6) + 128;
    } else {
      record->values[i] = (fixtoi(sum * 128) + 128) * record->amplitude / 256;
    }
  }
}

void DrawTunnel(BITMAP *dest, const TunnelTable &table, int high, int low,
                const DeformTable *record) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && dest->w >= 320 && dest->h >= 200);
  uint16_t shifts[256];
  TunnelShifts(TunnelOffset(high, low), record->values, shifts);
  for (int y = 0; y < 200; ++y) {
    uint8_t *row = dest->line[y];
    const uint16_t *entries = table + y * 320;
    const uint8_t *image = _image + y * 320;
    int x = 0;
#ifdef __wasm_simd128__
    for (; x + kLanes <= 320; x += kLanes) {
      v128_t texels = ShiftedTexels(entries + x, shifts);
      wasm_v128_store(row + x, wasm_i8x16_add(wasm_v128_load(image + x), texels));
    }
#endif
    for (; x < 320; ++x) row[x] = uint8_t(image[x] + ShiftedTexel(entries[x], shifts));
  }
}

void DrawTunnel(BITMAP *dest, const WideTunnelTable &table, int cx, int cy, int low, int high,
                const DeformTable *record) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && dest->w >= 320 && dest->h >= 200);
  uint16_t shifts[256];
  TunnelShifts(TunnelOffset(high, low), record->values, shifts);
  int left = WindowLeft(cx), top = WindowTop(cy);
  for (int y = 0; y < 200; ++y) {
    uint8_t *row = dest->line[y];
    const uint16_t *entries = table + (top + y) * 640 + left;
    int x = 0;
#ifdef __wasm_simd128__
    for (; x + kLanes <= 320; x += kLanes)
      wasm_v128_store(row + x, ShiftedTexels(entries + x, shifts));
#endif
    for (; x < 320; ++x) row[x] = ShiftedTexel(entries[x], shifts);
  }
}

void DrawTunnelBitmap(BITMAP *dest, const WideTunnelTable &table, int cx, int cy, int low, int high,
                      BITMAP *texture) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && dest->w >= 320 && dest->h >= 200);
  EFFECTS_REQUIRE(bitmap_color_depth(texture) == 8 && texture->w == 256 && texture->h >= 256);
  int offset = TunnelOffset(high, low);
  int left = WindowLeft(cx), top = WindowTop(cy);
  // The texture's 65536 bytes lie back to back: an entry's high byte picks
  // the row, its low byte the column.
  const uint8_t *texels = texture->line[0];
  for (int y = 0; y < 200; ++y) {
    uint8_t *row = dest->line[y];
    const uint16_t *entries = table + (top + y) * 640 + left;
    int x = 0;
#ifdef __wasm_simd128__
    const v128_t moved = wasm_i16x8_splat(int16_t(offset));
    for (; x + kLanes <= 320; x += kLanes) {
      v128_t first = wasm_i16x8_add(wasm_v128_load(entries + x), moved);
      v128_t second = wasm_i16x8_add(wasm_v128_load(entries + x + 8), moved);
      wasm_v128_store(row + x, LookUpBytes(texels, first, second));
    }
#endif
    for (; x < 320; ++x) row[x] = texels[(entries[x] + offset) & 0xffff];
  }
}
