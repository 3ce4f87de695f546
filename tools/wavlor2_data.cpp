// Placeholder contents of "wavlor2.dat": meshes, 8-bit and 16-bit pictures, sprites, palettes.
//
// 8-bit pictures hold colour indices or light levels (128 = a colour as it is); 16-bit ones
// are 5-6-5 colours, with magenta as the transparent colour of sprites.
#include "datafiles.h"
#include "mesh.h"
#include "meshes.h"

namespace {

// Takes 8-bit components and packs them into a 16-bit pixel, so the low bits of each are lost.
int Rgb(int r, int g, int b) {
  return makecol16(r, g, b);
}
// Allegro's mask colour for 16-bit bitmaps: its sprite drawing skips these pixels. For 8-bit
// bitmaps the mask is index 0 instead, which is why the 8-bit sprites below cut their holes with
// 0.
int Magenta() {
  return MASK_COLOR_16;
}

// Paints nothing itself, unlike Canvas16: pixels that a caller leaves untouched stay as NewBitmap
// made them.
BitmapPtr Canvas8(int width, int height) {
  return NewBitmap(8, width, height);
}

BitmapPtr Canvas16(int width, int height, int color) {
  BitmapPtr bitmap = NewBitmap(16, width, height);
  clear_to_color(bitmap.get(), color);
  return bitmap;
}

// The large picture, in palette 37; its relief comes from the palette's blue ramp.
BitmapPtr LargePicture() {
  BitmapPtr picture = Canvas8(640, 480);
  BITMAP *b = picture.get();
  PaintWaveField(b, 1, 16, 30, 200);
  DrawGrid(b, 80, 120);
  // Centre x, centre y and radius of each spot. All five lie wholly inside 640x480; the lowest
  // reaches row 435.
  static const int spots[5][3] = {
      {120, 110, 60}, {520, 100, 50}, {100, 380, 45}, {540, 370, 65}, {320, 90, 30}};
  for (const auto &spot : spots) {
    circlefill(b, spot[0], spot[1], spot[2], 230);
    // Drawn after the full disc, so it replaces the middle: a radius of 60 leaves a rim of 230
    // around a core of 60 with radius 30.
    circlefill(b, spot[0], spot[1], spot[2] / 2, 60);
  }
  // Comes last so that neither the waves nor the grid cut through the letters.
  DrawLabel(b, "WAVLOR 2", 320, 240, 8, 250);
  return picture;
}

// Title sprites drawn with translucency; magenta is left out.
BitmapPtr Title(int width, const char *text) {
  // The canvas starts out magenta, so what the frame and letters leave uncovered stays
  // transparent. The height is fixed at 80, which puts the label's middle at row 40.
  BitmapPtr title = Canvas16(width, 80, Magenta());
  DrawFrame(title.get(), 0, 0, width, 80, 3, Rgb(255, 220, 80));
  DrawLabel(title.get(), text, width / 2, 40, 4, Rgb(255, 140, 40));
  return title;
}

BitmapPtr LitPicture() {
  BitmapPtr picture = Canvas8(320, 200);
  PaintChecker(picture.get(), 20, 80, 140);
  DrawLabel(picture.get(), "LIGHTS", 160, 100, 5, 250);
  return picture;
}

// Paints a full disc and then a hole of 0, so inner must be smaller than outer or nothing is left.
// 90 and 70 leave a band about 20 pixels wide, with the outer edge 10 rows from the top.
BitmapPtr Ring8(int outer, int inner, int level) {
  BitmapPtr sprite = Canvas8(320, 200);
  circlefill(sprite.get(), 160, 100, outer, level);
  circlefill(sprite.get(), 160, 100, inner, 0);
  return sprite;
}

BitmapPtr FramedOverlay(const char *text, int frameColor, int inset) {
  BitmapPtr overlay = Canvas16(320, 200, Magenta());
  // The inset is taken off both sides, hence twice from each size: 6 gives a 308x188 frame at (6,
  // 6), and the label below moves up with it to row 178.
  DrawFrame(overlay.get(), inset, inset, 320 - 2 * inset, 200 - 2 * inset, 4, frameColor);
  DrawLabel(overlay.get(), text, 160, 200 - inset - 16, 2, Rgb(255, 255, 255));
  return overlay;
}

// Blob added into a light bitmap: bright middle, 0 (transparent) at the corners.
BitmapPtr Blob() {
  BitmapPtr blob = Canvas8(64, 64);
  // The corners are about 45 pixels from the middle, well beyond the radius of 31, so they end up
  // at 0.
  PaintRadial(blob.get(), 32, 32, 31, 255, 0);
  return blob;
}

// The ground is black rather than the magenta of the sprites. The three lights differ only in the
// colour passed in.
BitmapPtr Light(int r, int g, int b) {
  BitmapPtr light = Canvas16(58, 58, 0);
  PaintGlow16(light.get(), r, g, b);
  return light;
}

BitmapPtr StarryBackground() {
  BitmapPtr background = Canvas16(320, 200, 0);
  PaintGradient16(background.get(), 0x100830, 0x402060);
  // A constant seed repeats the same star field from run to run. The stars go on after the
  // gradient, which would otherwise cover them; two may share a pixel, so there are at most 120.
  Rng rng(0x57a2);
  for (int k = 0; k < 120; k++) putpixel(background.get(), rng.Below(320), rng.Below(200), 0xffff);
  return background;
}

BitmapPtr LightsOverlay() {
  BitmapPtr overlay = Canvas16(320, 200, Magenta());
  // Radii 40, 70 and 100. The largest starts at row -10, where Allegro clips it, and also passes
  // through the label's row, so the label is drawn afterwards.
  for (int r = 40; r <= 100; r += 30) circle(overlay.get(), 160, 90, r, Rgb(120, 200, 255));
  DrawLabel(overlay.get(), "WAVLOR 2", 160, 175, 3, Rgb(255, 255, 255));
  return overlay;
}

// Shadow mask: values darken the light layer by a third of themselves.
BitmapPtr ShadowMask() {
  BitmapPtr mask = Canvas8(320, 200);
  // rectfill includes both corners, so each bar is 21 pixels wide. By the rule above, 200 takes
  // about 66 off the light.
  for (int x : {100, 150, 200}) rectfill(mask.get(), x, 40, x + 20, 170, 200);
  // The disc overwrites the top of the middle bar instead of adding to it: where they overlap the
  // mask is 160, not 360.
  circlefill(mask.get(), 160, 50, 30, 160);
  return mask;
}

// Tunnel and object texture; its waves have periods that divide 256, so it tiles.
BitmapPtr Texture() {
  BitmapPtr texture = Canvas8(256, 256);
  PaintWaveField(texture.get(), 2, 0, 20, 230);
  // The spacing of 32 goes into 256 exactly 8 times, so the grid lines also continue across the
  // edge when the texture repeats.
  DrawGrid(texture.get(), 32, 250);
  return texture;
}

// Plasma source and the wobble's deform map: 450-byte rows, at least 328 of them.
BitmapPtr PlasmaSource() {
  // Whoever changes the width changes the row length that the readers count on; the height of 330
  // leaves two rows to spare.
  BitmapPtr source = Canvas8(450, 330);
  PaintWaveField(source.get(), 3, 0, 0, 255);
  return source;
}

// Deformed picture: its window reads up to 255 columns right of 440 and down to row 319.
BitmapPtr WobblePicture() {
  // The furthest column read is 440 + 255 = 695, so a width of 704 covers it, and 320 rows just
  // include row 319.
  BitmapPtr picture = Canvas8(704, 320);
  PaintWaveField(picture.get(), 2, 100, 10, 240);
  // The middles of the two 352-pixel halves, so the word repeats at the same place in each half.
  for (int x : {176, 528}) DrawLabel(picture.get(), "WOBBLE", x, 160, 5, 250);
  return picture;
}

BitmapPtr Emblem() {
  BitmapPtr emblem = Canvas16(64, 64, Magenta());
  circlefill(emblem.get(), 32, 32, 28, Rgb(255, 200, 60));
  // The smaller disc leaves an 8-pixel rim of the first colour. Outside the rim the magenta stays,
  // so the emblem is drawn round.
  circlefill(emblem.get(), 32, 32, 20, Rgb(80, 40, 10));
  DrawLabel(emblem.get(), "2", 32, 32, 3, Rgb(255, 255, 255));
  return emblem;
}

BitmapPtr LightBurst() {
  BitmapPtr picture = Canvas8(320, 200);
  // Falls from 255 in the middle towards 128, the level that leaves a colour as it is. The corners
  // are about 189 pixels away, just inside the radius of 190, so the brightening fades out right
  // at the corners.
  PaintRadial(picture.get(), 160, 100, 190, 255, 128);
  return picture;
}

// A tall column of text scrolling up over the large picture, in its palette.
BitmapPtr ScrollText(std::initializer_list<const char *> lines, int color) {
  // Rows are 48 apart from row 60 on, so about 20 entries fit in 1024 rows. Nothing here checks
  // the number: the 13 entries of ClosingText end at row 636.
  BitmapPtr sprite = Canvas8(256, 1024);
  int y = 60;
  for (const char *text : lines) {
    DrawLabel(sprite.get(), text, 128, y, 2, color);
    y += 48;
  }
  return sprite;
}

// The colour is an index into the large picture's palette: 250 lies close to its last stop, nearly
// white, while the 200 of Greetings is near the dimmer stop at 192.
BitmapPtr ClosingText() {
  return ScrollText({"WAVLOR 2", "", "PLACEHOLDER", "ART", "", "CODE", "SOMEBODY", "", "MUSIC",
                     "SOMEONE", "", "THANKS", "FOR WATCHING"},
                    250);
}

BitmapPtr Greetings() {
  return ScrollText({"", "GREETINGS", "", "EVERYONE", "", "ANYONE", "", "NOBODY", "", "SEE YOU"},
                    200);
}

BitmapPtr SlidePicture() {
  BitmapPtr sprite = Canvas8(256, 256);
  // Two triangles share the edge at row 128 and together make a diamond from 20 to 236 both ways.
  // The disc and the hole of 0 then leave a ring of 150 inside it.
  triangle(sprite.get(), 128, 20, 236, 128, 20, 128, 200);
  triangle(sprite.get(), 128, 236, 236, 128, 20, 128, 200);
  circlefill(sprite.get(), 128, 128, 50, 150);
  circlefill(sprite.get(), 128, 128, 34, 0);
  return sprite;
}

BitmapPtr Rays8(int level) {
  BitmapPtr sprite = Canvas8(320, 200);
  for (int k = 0; k < 24; k++) {
    // Allegro angles have 256 steps to a turn. Multiplying first spreads the rounding: ray 1 is at
    // 10 and ray 6 at exactly 64, a quarter turn. A fixed step of 10 would end at 230 and leave a
    // wide gap.
    int angle = 256 * k / 24;
    // A length of 220 exceeds the 189 pixels to a corner, so the rays run off the picture on all
    // sides and line() clips them.
    line(sprite.get(), 160, 100, 160 + Cosine(angle, 220), 100 + Sine(angle, 220), level);
  }
  return sprite;
}

BitmapPtr Heights() {
  BitmapPtr picture = Canvas8(320, 200);
  PaintWaveField(picture.get(), 3, 50, 0, 120);
  return picture;
}

BitmapPtr RevealRings() {
  BitmapPtr picture = Canvas8(320, 200);
  PaintRingBands(picture.get(), 160, 100, 16, 40, 220);
  // Drawn over the rings with 255, the highest value a pixel can hold, as is the label of
  // RevealChecker.
  DrawLabel(picture.get(), "GRID", 160, 100, 6, 255);
  return picture;
}

BitmapPtr RevealChecker() {
  BitmapPtr picture = Canvas8(320, 200);
  PaintChecker(picture.get(), 10, 30, 230);
  DrawLabel(picture.get(), "WAVLOR 2", 160, 100, 4, 255);
  return picture;
}

// Palettes. Colour 0 of the object palette is black, so empty object pixels add nothing;
// the two plasma palettes wrap round smoothly, as the plasma values do.
// The picture's palette: blue rises with the index, which gives the picture its relief.
constexpr RampStop kPictureStops[] = {
    {0, 0, 0, 0}, {64, 10, 6, 24}, {128, 20, 24, 40}, {192, 50, 40, 50}, {255, 63, 60, 63}};
// Each stop is an index followed by red, green and blue in 0..63. The tables run in rising order
// from 0 to 255, so both ends of the palette are given.
constexpr RampStop kPanelsStops[] = {{0, 0, 0, 0}, {128, 40, 20, 8}, {255, 63, 60, 40}};
constexpr RampStop kLightsStops[] = {{0, 2, 2, 4}, {128, 30, 30, 36}, {255, 63, 56, 40}};
constexpr RampStop kSceneStops[] = {
    {0, 0, 0, 0}, {100, 0, 30, 20}, {200, 20, 63, 40}, {255, 60, 63, 60}};
// The first and last stops are the same colour, so a value stepping from 255 to 0 shows no edge.
// Change the two together, here and in kPlasmaStops.
constexpr RampStop kGridStops[] = {
    {0, 10, 0, 20}, {64, 40, 10, 40}, {128, 63, 40, 20}, {192, 20, 40, 50}, {255, 10, 0, 20}};
constexpr RampStop kPlasmaStops[] = {
    {0, 0, 10, 30}, {85, 0, 50, 40}, {170, 50, 50, 10}, {255, 0, 10, 30}};

DatafileObject Palette(const char *name, std::span<const RampStop> stops) {
  PALETTE palette;
  // The span carries its own length, so tables of three, four or five stops go through the same
  // call.
  RampPalette(palette, stops);
  return PaletteObject(name, palette);
}

}  // namespace

// An object's number is its place in this vector, so the order of the calls is the datafile's
// layout. Adding or removing one in the middle renumbers all that follow, including the palettes;
// append at the end or replace an entry in place.
std::vector<DatafileObject> BuildWavlor2Datafile() {
  std::vector<DatafileObject> objects;
  auto mesh = [&](const char *name, const char *title, const Mesh &m) {
    objects.push_back(DataObject(name, FormatAsc(m, "Named Object:", title)));
  };
  // Takes over the bitmap and hands it on to the object, so the builder's result must not be used
  // afterwards.
  auto bitmap = [&](const char *name, BitmapPtr b) {
    objects.push_back(BitmapObject(name, std::move(b)));
  };
  // Stored run-length encoded, with the transparent pixels as skips. This suits pictures that are
  // mostly empty, and makes 0 or magenta, depending on depth, a hole rather than a colour.
  auto sprite = [&](const char *name, BitmapPtr b) {
    objects.push_back(RleSpriteObject(name, std::move(b)));
  };
  mesh("ASCtrois", "trois", TroisMesh());                                            // 0
  mesh("ASCcity", "city", CityMesh());                                               // 1
  mesh("ASCsalle", "salle", SalleMesh());                                            // 2
  mesh("ASCbrastel", "brastel", BrastelMesh());                                      // 3
  mesh("ASCautre", "autre", AutreMesh());                                            // 4
  objects.push_back(DataObject("NOTES", "Placeholder art made by make_assets.\n"));  // 5
  bitmap("LARGE_PICTURE", LargePicture());                                           // 6
  bitmap("TITLE_1", Title(120, "WAV"));                                              // 7
  bitmap("TITLE_2", Title(120, "LOR"));                                              // 8
  bitmap("LIT_PICTURE", LitPicture());                                               // 9
  sprite("BEAT_FLASH", Ring8(90, 70, 220));                                          // 10
  bitmap("TITLE_3", Title(160, "PART"));                                             // 11
  sprite("PANELS_OVERLAY", FramedOverlay("PANELS", Rgb(40, 60, 160), 0));            // 12
  bitmap("BLOB", Blob());                                                            // 13
  bitmap("LIGHT_1", Light(255, 120, 60));                                            // 14
  bitmap("LIGHT_2", Light(80, 255, 120));                                            // 15
  bitmap("LIGHT_3", Light(90, 140, 255));                                            // 16
  // Keeps place 17 filled so that the objects after it hold their numbers; 36 and 40 do the same.
  objects.push_back(DataObject("UNUSED_17", "unused"));                              // 17
  bitmap("SPARKS_BACKGROUND", StarryBackground());                                   // 18
  sprite("GRID_OVERLAY", FramedOverlay("GRID", Rgb(60, 220, 220), 2));               // 19
  sprite("LIGHTS_OVERLAY", LightsOverlay());                                         // 20
  sprite("SHADOW_MASK", ShadowMask());                                               // 21
  bitmap("TEXTURE", Texture());                                                      // 22
  sprite("BUMP_OVERLAY", FramedOverlay("BUMP", Rgb(200, 200, 200), 6));              // 23
  bitmap("TITLE_4", Title(160, "TWO"));                                              // 24
  bitmap("PLASMA_SOURCE", PlasmaSource());                                           // 25
  bitmap("WOBBLE_PICTURE", WobblePicture());                                         // 26
  bitmap("EMBLEM", Emblem());                                                        // 27
  bitmap("FLASH_PICTURE", LightBurst());                                             // 28
  sprite("SCROLL_1", ClosingText());                                                 // 29
  sprite("SCROLL_2", Greetings());                                                   // 30
  sprite("SLIDE_PICTURE", SlidePicture());                                           // 31
  sprite("FLASH_OVERLAY", Rays8(200));                                               // 32
  bitmap("HEIGHT_PICTURE", Heights());                                               // 33
  bitmap("REVEAL_RINGS", RevealRings());                                             // 34
  bitmap("REVEAL_CHECKER", RevealChecker());                                         // 35
  objects.push_back(DataObject("UNUSED_36", "unused"));                              // 36
  // The large picture and both scroll texts hold indices into this palette, so a change to its
  // stops recolours all three.
  objects.push_back(Palette("PAL_PICTURE", kPictureStops));                          // 37
  objects.push_back(Palette("PAL_PANELS", kPanelsStops));                            // 38
  objects.push_back(Palette("PAL_LIGHTS", kLightsStops));                            // 39
  objects.push_back(DataObject("UNUSED_40", "unused"));                              // 40
  objects.push_back(Palette("PAL_SCENE", kSceneStops));                              // 41
  objects.push_back(Palette("PAL_GRID", kGridStops));                                // 42
  objects.push_back(Palette("PAL_PLASMA", kPlasmaStops));                            // 43
  return objects;
}
