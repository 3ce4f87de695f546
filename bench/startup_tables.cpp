// Each program's start-up table builders of the effects library, timed together as the program
// runs them.

#include "bench.h"
#include "effects.h"

namespace {

// wavlor's tables.
TunnelTable lookupDeep;
TunnelTable lookupDeep2;
TunnelTable lookupFlat;
TunnelTable lookupFlat2;
COLOR_MAP tableGlenz1;
COLOR_MAP tableGlenz2;
COLOR_MAP tableGlenz3;
COLOR_MAP tableBalls;
COLOR_MAP light1;
COLOR_MAP light2;
COLOR_MAP tableEye;

// wavlor2's tables.
WideTunnelTable wideDeep2;
WideTunnelTable wideFlat;
ColorLookup shadeLookup39;
ColorLookup shadeLookup42;
ColorLookup shadeLookup38;
ColorLookup shadeLookup43;
ColorLookup shadeLookup41;
ColorLookup shadeLookup37;
ColorLookup addLookup41;
COLOR_MAP tableAdd1;
COLOR_MAP tableAdd2;
COLOR_MAP tableAdd4;
COLOR_MAP tableAdd8;

void WavlorStartup(benchmark::State &state) {
  for (auto _ : state) {
    CalcAddMap(&tableGlenz1, 2, 127);
    CalcAddMap(&tableGlenz2, 4, 127);
    CalcAddMap(&tableGlenz3, 8, 127);
    CalcAddMap(&tableBalls, 2, 255);
    CalcMultiplyMap(&light1);
    CalcAverageMap(&light2, 127);
    create_light_table(&tableEye, inputs.palettes[0], 0, 0, 0, nullptr);
    CalcTunnelLookup(lookupDeep, 1, 1);
    CalcTunnelLookup(lookupDeep2, 0, 1);
    CalcTunnelLookup(lookupFlat, 1, 0);
    CalcTunnelLookup(lookupFlat2, 0, 0);
    SetTunnelMap(inputs.texture, inputs.layerB);
    benchmark::ClobberMemory();
  }
}

void Wavlor2Startup(benchmark::State &state) {
  // The test palettes standing in for wavlor2's palette objects.
  const RGB *palette37 = inputs.palettes[0];
  const RGB *palette38 = inputs.palettes[1];
  const RGB *palette39 = inputs.palettes[2];
  const RGB *palette41 = inputs.palettes[3];
  const RGB *palette42 = inputs.palettes[4];
  const RGB *palette43 = inputs.palettes[5];
  for (auto _ : state) {
    BumpMap pictureBump;
    BumpMap finaleBump;
    // The lights scene's tables.
    CalcShadeLookup(shadeLookup39, palette39);
    // The later scenes' tables.
    CalcShadeLookup(shadeLookup42, palette42);
    CalcShadeLookup(shadeLookup38, palette38);
    CalcShadeLookup(shadeLookup43, palette43);
    CalcAddLookup(addLookup41, palette42, palette41);
    CalcShadeLookup(shadeLookup41, palette41);
    SetTunnelMap(inputs.texture);
    CalcTunnelLookup(wideDeep2, 0, 1);
    CalcTunnelLookup(wideFlat, 1, 0);
    CalcAddMap(&tableAdd1, 1, 255);
    CalcAddMap(&tableAdd2, 2, 255);
    CalcAddMap(&tableAdd4, 4, 255);
    CalcAddMap(&tableAdd8, 8, 255);
    // The large picture's relief and shades.
    InitBump(&pictureBump);
    CalcBump(&pictureBump, inputs.picture640);
    clear_to_color(pictureBump.bumpTable, 128);
    CalcShadeLookup(shadeLookup37, palette37);
    // The finale's relief.
    InitBump(&finaleBump);
    CalcBump(&finaleBump, inputs.height320);
    benchmark::ClobberMemory();

    // The programs keep their bump maps; here each pass makes new ones, so free the old.
    state.PauseTiming();
    for (BumpMap *map : {&pictureBump, &finaleBump}) {
      destroy_bitmap(map->bumpTable);
      destroy_bitmap(map->bumpDelta);
    }
    state.ResumeTiming();
  }
}

}  // namespace

const std::vector<BenchCase> &StartupCases() {
  static const std::vector<BenchCase> cases{
      {"wavlor start-up tables", WavlorStartup, CaseKind::startup},
      {"wavlor2 start-up tables", Wavlor2Startup, CaseKind::startup},
  };
  return cases;
}
