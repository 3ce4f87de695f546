// wavlor2's sequence: sets the mode, loads the datafile, builds the tables and runs the scenes.
#include "sequence.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scenes.h"

BITMAP *buffer8 = nullptr;
COLOR_MAP tableShadow;
ColorLookup shadeLookup39;
BumpMap finaleBump;

BITMAP *litPicture = nullptr;
BITMAP *lightSprites[3] = {};
RLE_SPRITE *lightsOverlay = nullptr;
RLE_SPRITE *shadowMask = nullptr;
BITMAP *sparksBackground = nullptr;
BITMAP *titleSprites[4] = {};

namespace {

// Datafile objects addressed by InitDemo.
constexpr int kLitPicture = 9;
constexpr int kFirstLightSprite = 14;  // 14, 15, 16
constexpr int kLightsOverlay = 20;
constexpr int kShadowMask = 21;
constexpr int kSparksBackground = 18;
constexpr int kTitleSprites[4] = {7, 8, 11, 24};
constexpr int kFinaleHeights = 33;
constexpr int kLitPicturePalette = 39;

// The lights scene's shadow masks darken what lies under them by a third of the mask.
void FillTableShadow() {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      int value = b - a / 3;
      tableShadow.data[a][b] = static_cast<unsigned char>(value < 0 ? 0 : value);
    }
  }
}

void BindLightsScene() {
  litPicture = DataBitmap(kLitPicture);
  for (int i = 0; i < 3; ++i) lightSprites[i] = DataBitmap(kFirstLightSprite + i);
  lightsOverlay = DataSprite(kLightsOverlay);
  shadowMask = DataSprite(kShadowMask);
  PALETTE palette;
  std::memcpy(palette, DataPalette(kLitPicturePalette), sizeof palette);
  CalcShadeLookup(shadeLookup39, palette);
  FillTableShadow();
}

void BindSparksScene() {
  sparksBackground = DataBitmap(kSparksBackground);
  for (int i = 0; i < 3; ++i) lightSprites[i] = DataBitmap(kFirstLightSprite + i);
  for (int i = 0; i < 4; ++i) titleSprites[i] = DataBitmap(kTitleSprites[i]);
}

}  // namespace

void InitDemo() {
  std::puts("  Wavlor 2 is being processed.");
  std::printf("  ....\r  ");
  BindLightsScene();
  PrintDot();
  BindSparksScene();
  PrintDot();
  InitSceneTables();
  PrintDot();
  InitSceneObjects();
  PrintDot();
  InitBump(&finaleBump);
  CalcBump(&finaleBump, DataBitmap(kFinaleHeights));
}

void Demo() {
  set_color_depth(16);
  const DisplayModeLayout &layout = LayoutOfDisplayMode(displayMode);
  SetGfxMode(layout.card, layout.screenWidth, layout.screenHeight);
  clear_bitmap(screen);
  // The first scene shows the buffer before drawing into it: start both black.
  buffer = create_bitmap(320, 200);
  buffer8 = create_bitmap_ex(8, 320, 200);
  clear_bitmap(buffer);
  clear_bitmap(buffer8);
  set_color_conversion(COLORCONV_NONE);
  // A damaged datafile, or one whose objects are not what the scenes read, would crash them.
  std::string problem;
  data = LoadShowDatafile("wavlor2.dat", Wavlor2DatafileLayout(), &problem);
  if (!data) {
    std::fflush(stdout);
    std::fprintf(stderr, "wavlor2.dat: %s\n", problem.c_str());
    allegro_exit();
    std::printf("  Error loading wavlor2.dat!\n\n");
    std::exit(201);
  }
  InitDemo();
  // Each scene with the last music position it plays: a show started further on passes it.
  // The lights end on the frame at 0x400 itself.
  PlayScene(PartLights, "PartLights", 0x3ff);
  PlayScene(PartSparks, "PartSparks", 0x70f);
  PlayScene(PartTunnelFlight, "PartTunnelFlight", 0xaff);
  PlayScene(PartBumpBlobs, "PartBumpBlobs", 0xdff);
  PlayScene(PartDotCloud, "PartDotCloud", 0x10ff);
  PlayScene(PartObjectGrid, "PartObjectGrid", 0x13ff);
  PlayScene(PartPanels, "PartPanels", 0x19ff);
  PlayScene(PartWobble, "PartWobble", 0x1eff);
  PlayScene(PartFinale, "PartFinale", kShowLastPosition);
  destroy_bitmap(buffer);
  destroy_bitmap(buffer8);
  buffer = buffer8 = nullptr;
  for (Z3DObject *object : {&autreObject, &brastelObject, &trois, &cityObject, &salleObject}) {
    Z3DDeleteObject(object);
  }
}
