// The effects library: tunnel, threshold transitions, plasmas, bump mapping, deformation, the
// rotated background and aim, and the colour tables and helpers of both programs.
#pragma once

#include <allegro.h>

#include <cstdint>

#include "z3d.h"

// ---- The two programs' flavours ----------------------------------------------------

// The programs differ in DoDeformTable's angle arithmetic: wavlor works with
// whole angles, wavlor2 keeps their fraction and scales by `amplitude`.
// Chosen once, at start-up.
enum class EffectsVariant { wavlor, wavlor2 };
void EffectsSelectVariant(EffectsVariant variant);

// ---- Tunnel -------------------------------------------------------------------------

// Tunnel tables: the high byte of an entry is a texture row, the low byte a
// column. wavlor's cover its 320x200 screen; wavlor2's are 640x400 so that a
// 320x200 window can move about the vanishing point.
using TunnelTable = uint16_t[320 * 200];
using WideTunnelTable = uint16_t[640 * 400];

// The tunnel texture (texel (x, y) at y * 256 + x) and wavlor's offset picture,
// added to every tunnel pixel (all zero in wavlor2).
extern uint8_t _map[65536];
extern uint8_t _image[64000];

struct DeformTable {
  fixed freq1;
  int phase1;
  fixed freq2;
  int phase2;
  fixed freq3;
  int phase3;
  fixed freq4;
  int phase4;
  int amplitude;  // wavlor2: scale of the values, in 1/256
  int values[256];
};

void CalcTunnelLookup(TunnelTable &table, int swap, int deep);
void CalcTunnelLookup(WideTunnelTable &table, int swap, int deep);
// wavlor: the 256x256 texture and the 320x200 offset picture.
void SetTunnelMap(BITMAP *texture, BITMAP *image);
// wavlor2: the texture only.
void SetTunnelMap(BITMAP *texture);
void DoDeformTable(DeformTable *record, int t);
// wavlor: the whole 320x200 screen.
void DrawTunnel(BITMAP *dest, const TunnelTable &table, int high, int low,
                const DeformTable *record);
// wavlor2: a 320x200 window whose vanishing point sits at (160 + cx, 100 + cy).
void DrawTunnel(BITMAP *dest, const WideTunnelTable &table, int cx, int cy, int low, int high,
                const DeformTable *record);
void DrawTunnelBitmap(BITMAP *dest, const WideTunnelTable &table, int cx, int cy, int low, int high,
                      BITMAP *texture);

// ---- Threshold transitions ---------------------------------------------------------------

void Threshold(BITMAP *dest, BITMAP *src, BITMAP *mask, int level);
// Soft edge of 20 levels, blended through color_map; above 245 the source is copied.
void ThresholdSmooth(BITMAP *dest, BITMAP *src, BITMAP *mask, int level);
void ThresholdContrast(BITMAP *dest, BITMAP *src, int shift, int width, int floor, int ceiling);

// ---- Plasma ----------------------------------------------------------------------------------

// Copies a picture from a source of 450-pixel rows (at least 328 of them),
// every column and row shifted by its own wave.
void DrawPlasma(BITMAP *dest, BITMAP *src, int t, int amp, int mode);
// Its plain form, the same pixels.
void DrawPlasmaByPixel(BITMAP *dest, BITMAP *src, int t, int amp, int mode);
// The additive plasma: pixel = column value + row value (at most 320x256).
void DrawSinePlasma(BITMAP *dest, int t, double f);
// Its plain form, the same pixels.
void DrawSinePlasmaByPixel(BITMAP *dest, int t, double f);

// ---- Bump mapping -------------------------------------------------------------------------

struct BumpMap {
  BITMAP *bumpTable;  // 256x256 light levels around the light at (128, 128)
  BITMAP *bumpDelta;  // 2W x H slope pairs of a W x H height picture, signed bytes
};

void InitBump(BumpMap *map);
void CalcBump(BumpMap *map, BITMAP *height);
void DrawBump(BITMAP *dest, int lightX, int lightY, const BumpMap *map);
void DrawBumpScroll(BITMAP *dest, int lightX, int lightY, const BumpMap *map, int slopeX,
                    int slopeY);
// Its plain form, the same pixels; DrawBump is DrawBumpScroll with the window's own corner.
void DrawBumpScrollByPixel(BITMAP *dest, int lightX, int lightY, const BumpMap *map, int slopeX,
                           int slopeY);

// ---- Deformation ------------------------------------------------------------------------------

// dest(x, y) = src(srcX + x + deform(deformX + x, deformY + y), srcY + y), on any kind of bitmap:
// memory bitmaps row by row, others through Allegro's line access for each pixel.
void DeformBitmapScroll(BITMAP *dest, BITMAP *src, BITMAP *deform, int deformX, int deformY,
                        int srcX, int srcY);
// The two forms it chooses between, the same pixels for memory bitmaps.
void DeformBitmapScrollByPixel(BITMAP *dest, BITMAP *src, BITMAP *deform, int deformX, int deformY,
                               int srcX, int srcY);
void DeformBitmapScrollByRow(BITMAP *dest, BITMAP *src, BITMAP *deform, int deformX, int deformY,
                             int srcX, int srcY);

// ---- Rotated background and aim --------------------------------------------------------------

void drawRotatedBack(BITMAP *dest, BITMAP *texture, fixed angle);
// Fills an empty object with the arrow that points at the origin from 100 units above it.
void InitAim(Z3DObject *object);

// ---- Hicolor and palette helpers -----------------------------------------------------------

// 256x256 16-bit colours, entry (row, column) at row * 256 + column.
using ColorLookup = uint16_t[65536];

// Row = light level (0 black, 128 the colour, 255 almost white), column = colour index.
void CalcShadeLookup(ColorLookup &table, const RGB *palette);
// Row = index into the high palette, column = index into the low one; saturated sum.
void CalcAddLookup(ColorLookup &table, const RGB *lowPalette, const RGB *highPalette);
// dest(x, y) = table[high(x, y) * 256 + low(x, y)] over the rectangle the three share.
void CombineLayers(BITMAP *dest, BITMAP *layerHigh, BITMAP *layerLow, const ColorLookup &table);
// Its plain form, the same pixels.
void CombineLayersByPixel(BITMAP *dest, BITMAP *layerHigh, BITMAP *layerLow,
                          const ColorLookup &table);
// out[j] becomes the channel-by-channel saturated sum of out[j] and in[j], 5-6-5, for j < count.
void AddRowSaturated(uint16_t *out, const uint16_t *in, int count);
// Its plain form, the same pixels.
void AddRowSaturatedByPixel(uint16_t *out, const uint16_t *in, int count);
// Saturating additive blit of a 16-bit 58x58 light sprite into a 16-bit 320x200 bitmap.
void AddLight(BITMAP *dest, BITMAP *sprite, int x, int y);
void PutPixelAdd(BITMAP *dest, BITMAP *src, int x, int y, int r, int g, int b);
// Every value times 1 - 1/f, never below floor.
void FadeBitmap(BITMAP *bmp, float f, int floor);

// wavlor's colour maps: entry [a][b] = min(ceiling, b + a / divisor) (tableGlenz1..3,
// tableBalls), a * b / 256 (light1) and min(ceiling, (a + b) / 2) (light2).
void CalcAddMap(COLOR_MAP *map, int divisor, int ceiling);
void CalcMultiplyMap(COLOR_MAP *map);
void CalcAverageMap(COLOR_MAP *map, int ceiling);
