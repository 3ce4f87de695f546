// wavlor's sequence: binds the datafile, builds the shared tables and runs the scenes in order.
#include "sequence.h"

#include "effects.h"
#include "runtime.h"
#include "scenes.h"

int mode = GFX_AUTODETECT_WINDOWED;
PALETTE head;
COLOR_MAP tableGlenz1, tableGlenz2, tableGlenz3, tableBalls, light1, light2, tableEye;
TunnelTable lookupDeep, lookupDeep2, lookupFlat, lookupFlat2;
Z3DObject cube, patate, aim, city, bizar, bizar2;

namespace {

// Datafile objects addressed by InitDemo.
constexpr int kOffsetImage = 0;
constexpr int kTunnelTexture = 20;
constexpr int kFirstCounterFrame = 23;
constexpr int kEndPicturePalette = 42;
constexpr int kEyePalette = 43;

}  // namespace

void InitDemo() {
  for (int i = 0; i < 10; ++i) {
    counter[i] = DataSprite(kFirstCounterFrame + i);
  }
  // The upper half of the eye scene's palette repeats the lower half with
  // its channels rotated (red takes blue, green takes red, blue takes green).
  const RGB *eye = DataPalette(kEyePalette);
  for (int i = 0; i < 128; ++i) {
    head[i] = eye[i];
    head[128 + i] = RGB{eye[i].b, eye[i].r, eye[i].g, 0};
  }
  CalcAddMap(&tableGlenz1, 2, 127);
  CalcAddMap(&tableGlenz2, 4, 127);
  CalcAddMap(&tableGlenz3, 8, 127);
  CalcAddMap(&tableBalls, 2, 255);
  CalcMultiplyMap(&light1);
  CalcAverageMap(&light2, 127);
  create_light_table(&tableEye, DataPalette(kEndPicturePalette), 0, 0, 0, nullptr);
  PrintDot();
  CalcTunnelLookup(lookupDeep, 1, 1);
  PrintDot();
  CalcTunnelLookup(lookupDeep2, 0, 1);
  PrintDot();
  CalcTunnelLookup(lookupFlat, 1, 0);
  PrintDot();
  CalcTunnelLookup(lookupFlat2, 0, 0);
  PrintDot();
  SetTunnelMap(DataBitmap(kTunnelTexture), DataBitmap(kOffsetImage));
}

void InitObjects() {
  for (Z3DObject *object : {&cube, &patate, &aim, &city, &bizar, &bizar2}) Z3DInitObject(object);
  Z3DLoadObjectASC("world.asc", &city);
  Z3DLoadObjectASC("cube.asc", &cube);
  Z3DLoadObjectASC("patate.asc", &patate);
  // The names cross: bizar is drawn from "bizar2.asc" and bizar2 from "bizar.asc".
  Z3DLoadObjectASC("bizar2.asc", &bizar);
  Z3DLoadObjectASC("bizar.asc", &bizar2);
  InitAim(&aim);
}

void FreeObjects() {
  for (Z3DObject *object : {&cube, &patate, &aim, &city, &bizar, &bizar2}) Z3DDeleteObject(object);
}

void Demo() {
  SetGfxMode(mode, 640, 480);
  clear_bitmap(screen);
  InitObjects();
  // The first scene at 320x200 shows the buffer before drawing into it: start it black.
  buffer = create_bitmap(320, 200);
  clear_bitmap(buffer);
  // Each scene with the last music position it plays: a show started further on passes it.
  PlayScene(PartCredits, "PartCredits", 0x41f);
  SetGfxMode(mode, 320, 200);
  PlayScene(PartTitle, "PartTitle", 0x7ff);
  PlayScene(PartParticles, "PartParticles", 0xaff);
  PlayScene(PartTunnel, "PartTunnel", 0xdff);
  PlayScene(PartVertexPlasma, "PartVertexPlasma", 0x10ff);
  PlayScene(PartPulseCube, "PartPulseCube", 0x14ff);
  PlayScene(PartCity, "PartCity", 0x16ff);
  PlayScene(PartEye, "PartEye", 0x18ff);
  SetGfxMode(mode, 640, 480);
  PlayScene(PartEyeGore, "PartEyeGore", 0x1aff);
  SetGfxMode(mode, 320, 200);
  PlayScene(PartFinal, "PartFinal", kShowLastPosition);
  destroy_bitmap(buffer);
  buffer = nullptr;
  FreeObjects();
}
