// Placeholder contents of "wavlor.dat": 8-bit pictures, sprites and palettes at indexes 0..46.
//
// Most pictures use colours 0..127, the ramp that the translucency maps saturate within; sprites
// keep colour 0 as their transparent background.
#include <algorithm>
#include <string>

#include "datafiles.h"

namespace {

BitmapPtr Canvas(int width, int height) {
  return NewBitmap(8, width, height);
}

// Offset image added to the tunnel texture: rings that swap the two halves of the palette.
// The particle scene later draws its plasma into the same bitmap, hence exactly 320x200.
BitmapPtr OffsetImage() {
  BitmapPtr image = Canvas(320, 200);
  PaintRingBands(image.get(), 160, 100, 24, 0, 128);
  return image;
}

// Credits come in pairs: a role at the top left, a name at the lower right.
BitmapPtr Credit(int width, const char *text, int scale) {
  BitmapPtr sprite = Canvas(width, 120);
  DrawLabel(sprite.get(), text, width / 2, 50, scale, 240);
  rectfill(sprite.get(), 16, 96, width - 17, 101, 170);
  return sprite;
}

// Large background; also its own deformation map, which reads up to column 874 and row 379
// of it, and a stretched window that reaches (550, 340).
BitmapPtr LargePicture() {
  BitmapPtr picture = Canvas(880, 384);
  PaintWaveField(picture.get(), 2, 0, 8, 120);
  DrawGrid(picture.get(), 40, 127);
  for (int k = 0; k < 6; k++) circle(picture.get(), 80 + 150 * k, 190, 60, 100);
  return picture;
}

BitmapPtr FullScreen() {
  return Canvas(320, 200);
}

BitmapPtr Rays(int count, int color) {
  BitmapPtr sprite = FullScreen();
  for (int k = 0; k < count; k++) {
    int angle = 256 * k / count;
    line(sprite.get(), 160, 100, 160 + Cosine(angle, 220), 100 + Sine(angle, 220), color);
  }
  circlefill(sprite.get(), 160, 100, 30, color);
  return sprite;
}

BitmapPtr TextOverlay(const char *text, int scale, int color) {
  BitmapPtr sprite = FullScreen();
  DrawLabel(sprite.get(), text, 160, 100, scale, color);
  return sprite;
}

BitmapPtr EyePicture() {
  BitmapPtr picture = Canvas(358, 363);
  BITMAP *b = picture.get();
  PaintRadial(b, 179, 181, 250, 120, 20);
  ellipsefill(b, 179, 181, 160, 90, 230);
  for (int r = 80; r > 28; r -= 10) circlefill(b, 179, 181, r, r % 20 ? 100 : 140);
  circlefill(b, 179, 181, 28, 5);
  circlefill(b, 160, 160, 10, 255);
  return picture;
}

// Dissolve order of the end picture: the outside first, with some grain.
BitmapPtr EyeThreshold() {
  BitmapPtr map = Canvas(358, 363);
  PaintRadial(map.get(), 179, 181, 260, 0, 255);
  Rng rng(0xe7e);
  for (int y = 0; y < map->h; y++) {
    for (int x = 0; x < map->w; x++) {
      int value = map->line[y][x] + rng.Below(25) - 12;
      map->line[y][x] = static_cast<unsigned char>(std::clamp(value, 0, 255));
    }
  }
  return map;
}

BitmapPtr EyeRing() {
  BitmapPtr sprite = FullScreen();
  circlefill(sprite.get(), 160, 100, 90, 90);
  circlefill(sprite.get(), 160, 100, 78, 0);
  return sprite;
}

BitmapPtr EyeCross() {
  BitmapPtr sprite = FullScreen();
  rectfill(sprite.get(), 0, 90, 319, 110, 80);
  rectfill(sprite.get(), 150, 0, 170, 199, 80);
  return sprite;
}

BitmapPtr EyeStripes() {
  BitmapPtr sprite = FullScreen();
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      if ((x + y) / 20 % 3 == 0) sprite->line[y][x] = 60;
    }
  }
  return sprite;
}

// Opaque bars above and below; the transparent middle shows the scene.
BitmapPtr EyeBars() {
  BitmapPtr sprite = FullScreen();
  rectfill(sprite.get(), 0, 0, 319, 23, 18);
  rectfill(sprite.get(), 0, 176, 319, 199, 18);
  DrawLabel(sprite.get(), "EYE", 160, 188, 2, 100);
  return sprite;
}

BitmapPtr FrameOverlay(int inset, int color) {
  BitmapPtr sprite = FullScreen();
  DrawFrame(sprite.get(), inset, inset, 320 - 2 * inset, 200 - 2 * inset, 4, color);
  return sprite;
}

BitmapPtr CreditsBackground() {
  BitmapPtr picture = Canvas(640, 480);
  PaintWaveField(picture.get(), 1, 40, 20, 110);
  DrawGrid(picture.get(), 64, 60);
  return picture;
}

// Colours 1..127: the vertex-plasma scene moves them to 128..255, never onto colour 0.
BitmapPtr ObjectTexture() {
  BitmapPtr texture = Canvas(128, 128);
  PaintChecker(texture.get(), 16, 30, 90);
  DrawLabel(texture.get(), "W", 64, 64, 8, 120);
  return texture;
}

BitmapPtr RotatingTexture() {
  BitmapPtr texture = Canvas(256, 256);
  PaintWaveField(texture.get(), 2, 64, 10, 110);
  DrawGrid(texture.get(), 32, 127);
  return texture;
}

BitmapPtr BrickTexture() {
  BitmapPtr texture = Canvas(256, 256);
  PaintWaveField(texture.get(), 1, 0, 20, 90);
  for (int y = 0; y < 256; y += 32) {
    hline(texture.get(), 0, y, 255, 4);
    for (int x = (y / 32 % 2) * 32; x < 256; x += 64) vline(texture.get(), x, y, y + 31, 4);
  }
  return texture;
}

BitmapPtr ScanlineOverlay() {
  BitmapPtr sprite = FrameOverlay(6, 90);
  for (int y = 0; y < 200; y += 4) hline(sprite.get(), 0, y, 319, 24);
  return sprite;
}

// Corner animation frame: a clock hand turning over nine frames, drawn at (227, 0).
BitmapPtr CounterFrame(int frame) {
  BitmapPtr sprite = Canvas(88, 32);
  circle(sprite.get(), 16, 16, 14, 80);
  int angle = 256 * frame / 9 - 64;
  line(sprite.get(), 16, 16, 16 + Cosine(angle, 12), 16 + Sine(angle, 12), 120);
  DrawLabel(sprite.get(), std::to_string(frame).c_str(), 60, 16, 3, 100);
  return sprite;
}

BitmapPtr TitleRing() {
  BitmapPtr sprite = FullScreen();
  circlefill(sprite.get(), 160, 100, 96, 70);
  circlefill(sprite.get(), 160, 100, 86, 0);
  DrawLabel(sprite.get(), "WAVLOR", 160, 100, 4, 120);
  return sprite;
}

BitmapPtr TitleWithSubtitle() {
  BitmapPtr sprite = TextOverlay("WAVLOR", 5, 120);
  DrawLabel(sprite.get(), "PLACEHOLDER", 160, 150, 2, 90);
  return sprite;
}

// Source of the particle plasma: rows of exactly 450 bytes, 200 rows plus 128 of swing.
BitmapPtr PlasmaSource() {
  BitmapPtr source = Canvas(450, 328);
  PaintWaveField(source.get(), 3, 32, 0, 255);
  return source;
}

BitmapPtr DissolveMap() {
  BitmapPtr map = Canvas(128, 128);
  Rng rng(0xd155);
  PaintNoise(map.get(), rng, 0, 255);
  return map;
}

// Palettes. The scenes' translucency maps add within 0..127, so most palettes keep a full
// black-to-white ramp there; the upper half is a second ramp.
constexpr RampStop kEndStops[] = {
    {0, 0, 0, 0}, {100, 40, 10, 10}, {180, 63, 40, 20}, {255, 63, 63, 55}};
// Its upper half turns through the colour channels on the beat.
constexpr RampStop kEyeStops[] = {{0, 0, 0, 0},   {64, 32, 4, 4},    {127, 63, 40, 30},
                                  {128, 0, 0, 0}, {192, 40, 20, 60}, {255, 63, 63, 63}};
constexpr RampStop kCreditsStops[] = {{0, 0, 0, 0}, {128, 0, 36, 40}, {255, 63, 63, 63}};
// The texture is moved into the upper half before it is shown.
constexpr RampStop kVertexPlasmaStops[] = {
    {0, 0, 0, 0}, {127, 10, 30, 10}, {128, 5, 5, 20}, {200, 20, 40, 63}, {255, 63, 63, 63}};
constexpr RampStop kMainStops[] = {{0, 0, 0, 0},      {40, 0, 8, 32},   {80, 10, 40, 56},
                                   {127, 63, 63, 63}, {128, 0, 0, 0},   {170, 30, 0, 30},
                                   {215, 63, 32, 0},  {255, 63, 63, 40}};

DatafileObject Palette(const char *name, std::span<const RampStop> stops) {
  PALETTE palette;
  RampPalette(palette, stops);
  return PaletteObject(name, palette);
}

}  // namespace

std::vector<DatafileObject> BuildWavlorDatafile() {
  std::vector<DatafileObject> objects;
  auto bitmap = [&](const char *name, BitmapPtr b) {
    objects.push_back(BitmapObject(name, std::move(b)));
  };
  auto sprite = [&](const char *name, BitmapPtr b) {
    objects.push_back(RleSpriteObject(name, std::move(b)));
  };
  bitmap("OFFSET_IMAGE", OffsetImage());                  // 0
  sprite("CREDIT_LOWER_2", Credit(340, "SOMEONE", 3));    // 1
  sprite("CREDIT_TOP_1", Credit(320, "CODE", 5));         // 2
  bitmap("LARGE_PICTURE", LargePicture());                // 3
  sprite("FLASH", Rays(16, 100));                         // 4
  bitmap("END_PICTURE", EyePicture());                    // 5
  sprite("EYE_RING", EyeRing());                          // 6
  sprite("EYE_CROSS", EyeCross());                        // 7
  sprite("CREDIT_TOP_2", Credit(320, "MUSIC", 5));        // 8
  sprite("TUNNEL_FRAME", FrameOverlay(8, 100));           // 9
  sprite("TUNNEL_TITLE", TextOverlay("TUNNEL", 5, 110));  // 10
  sprite("EYE_BARS", EyeBars());                          // 11
  sprite("CREDIT_LOWER_1", Credit(340, "SOMEBODY", 3));   // 12
  sprite("EYE_STRIPES", EyeStripes());                    // 13
  sprite("EYE_TITLE", TextOverlay("EYE", 8, 110));        // 14
  sprite("CREDIT_LOWER_4", Credit(340, "ANYONE", 3));     // 15
  sprite("CREDITS_BACKGROUND", CreditsBackground());      // 16
  bitmap("OBJECT_TEXTURE", ObjectTexture());              // 17
  objects.push_back(DataObject("UNUSED_18", "unused"));   // 18
  bitmap("ROTATING_TEXTURE", RotatingTexture());          // 19
  bitmap("TUNNEL_TEXTURE", BrickTexture());               // 20
  sprite("CITY_SCANLINES", ScanlineOverlay());            // 21
  sprite("CREDIT_TOP_4", Credit(320, "GFX", 5));          // 22
  for (int frame = 0; frame < 10; frame++) {              // 23..32
    sprite(("COUNTER_" + std::to_string(frame)).c_str(), CounterFrame(frame));
  }
  sprite("TITLE_1", TextOverlay("WAV", 8, 120));                        // 33
  sprite("TITLE_2", TextOverlay("WAVLOR", 5, 120));                     // 34
  sprite("TITLE_3", TitleWithSubtitle());                               // 35
  bitmap("PLASMA_SOURCE", PlasmaSource());                              // 36
  bitmap("END_THRESHOLD", EyeThreshold());                              // 37
  bitmap("DISSOLVE_MAP", DissolveMap());                                // 38
  sprite("TITLE_4", TitleRing());                                       // 39
  sprite("CREDIT_LOWER_3", Credit(340, "SOMEONE ELSE", 3));             // 40
  sprite("CITY_TITLE", TextOverlay("CITY", 6, 120));                    // 41
  objects.push_back(Palette("PAL_END", kEndStops));                     // 42
  objects.push_back(Palette("PAL_EYE", kEyeStops));                     // 43
  objects.push_back(Palette("PAL_CREDITS", kCreditsStops));             // 44
  objects.push_back(Palette("PAL_VERTEX_PLASMA", kVertexPlasmaStops));  // 45
  objects.push_back(Palette("PAL_MAIN", kMainStops));                   // 46
  return objects;
}
