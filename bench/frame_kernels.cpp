// The per-frame effects on a 320x200 frame, and the plain frame copies they are measured against.
#include <cstdint>
#include <cstring>

#include "bench.h"
#include "effects.h"

namespace {

// Tables and outputs the kernels read and write, built once before any case runs.
BITMAP *frame8;
BITMAP *frame8Copy;
BITMAP *frame16;
// Destination of the 16-bit copy case and also the source rows of the AddRows cases.
BITMAP *frame16Copy;
TunnelTable tunnelTable;
WideTunnelTable wideDeepTable;
WideTunnelTable wideFlatTable;
DeformTable wavlorDeform;
DeformTable wavlor2Deform;
ColorLookup shadeLookup;
COLOR_MAP lightMap;
BumpMap smallBump;
BumpMap largeBump;
COLOR_MAP glowMap;
PointCloud dotCloud;  // wavlor2's 2700 points, strewn over and just past the screen

// Clears the whole record before filling it, so it has to run before DoDeformTable; calling it
// afterwards would wipe the result. Both programs get the same frequencies and phases and differ
// only in amplitude.
void SetWaves(DeformTable &record, int amplitude) {
  record = DeformTable{};
  record.freq1 = ftofix(1.5);
  record.phase1 = 10;
  record.freq2 = ftofix(-2.25);
  record.phase2 = 64;
  record.freq3 = ftofix(3.0);
  record.phase3 = 100;
  record.freq4 = ftofix(0.75);
  record.phase4 = 200;
  record.amplitude = amplitude;
}

// Keeps the compiler from dropping a frame nobody reads.
void Touch(BITMAP *bmp) {
  // Naming one pixel is enough to expose the bitmap's memory; the clobber then makes the compiler
  // treat all earlier writes as needed.
  benchmark::DoNotOptimize(bmp->line[0][0]);
  benchmark::ClobberMemory();
}

void CopyFrame8(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    // Changing a source pixel on each pass keeps the copies from being identical work that could
    // be moved out of the loop.
    frame8->line[0][0] = static_cast<unsigned char>(++frame);
    // One memcpy covers the frame because an Allegro memory bitmap keeps its rows back to back,
    // with no padding at these widths.
    std::memcpy(frame8Copy->line[0], frame8->line[0], 320 * 200);
    Touch(frame8Copy);
  }
}

void CopyFrame16(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    frame16->line[0][0] = static_cast<unsigned char>(++frame);
    // Two bytes per pixel make 128000 bytes, twice the 8-bit copy.
    std::memcpy(frame16Copy->line[0], frame16->line[0], 320 * 200 * 2);
    Touch(frame16Copy);
  }
}

void TunnelWavlor(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    DrawTunnel(frame8, tunnelTable, frame, 3 * frame, &wavlorDeform);
    Touch(frame8);
  }
}

void TunnelWavlor2(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // The centre offset sweeps -100..99 across and -60..59 down. The two cycles differ in length,
    // so the pair repeats only after 600 frames.
    int cx = frame % 200 - 100;
    int cy = frame % 120 - 60;
    DrawTunnel(frame8, wideDeepTable, cx, cy, 3 * frame, frame, &wavlor2Deform);
    Touch(frame8);
  }
}

void TunnelBitmap(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    int cx = frame % 200 - 100;
    int cy = frame % 120 - 60;
    DrawTunnelBitmap(frame8, wideFlatTable, cx, cy, frame, 2 * frame, inputs.texture);
    Touch(frame8);
  }
}

// The routine is a template argument, so the call is direct and both variants are timed under the
// same loop and inputs.
template <void (*form)(BITMAP *, BITMAP *, BITMAP *, const ColorLookup &)>
void CombineWith(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    // layerA is shared with other cases, which will find its first pixel as this loop last left
    // it.
    inputs.layerA->line[0][0] = static_cast<unsigned char>(++frame);
    form(frame16, inputs.layerA, inputs.layerB, shadeLookup);
    Touch(frame16);
  }
}
void Combine(benchmark::State &state) {
  CombineWith<CombineLayers>(state);
}
void CombineByPixel(benchmark::State &state) {
  CombineWith<CombineLayersByPixel>(state);
}

void Smooth(benchmark::State &state) {
  // ThresholdSmooth is passed no map, so the global one is set here. Every case that relies on
  // color_map has to set its own, because the glass face cases point it elsewhere.
  color_map = &lightMap;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // Levels inside the soft-edge range, where the table lookup runs instead of a blit.
    ThresholdSmooth(frame8, inputs.layerA, inputs.layerB, 10 + frame % 230);
    Touch(frame8);
  }
}

void Contrast(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // The first value sweeps -128..127 while the rest stay fixed.
    ThresholdContrast(frame8, inputs.layerA, frame % 256 - 128, 40, 0, 255);
    Touch(frame8);
  }
}

void Fade(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    frame8->line[0][0] = static_cast<unsigned char>(++frame);
    // Fades in place: each pass works on what the previous one left, with only the first pixel
    // renewed.
    FadeBitmap(frame8, 10.0f, 128);
    Touch(frame8);
  }
}

template <void (*form)(BITMAP *, BITMAP *, int, int, int)>
void PlasmaWith(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // The last argument alternates between 0 and 1, so the time is an average over both settings.
    form(frame8, inputs.plasmaSource, frame, 255, frame & 1);
    Touch(frame8);
  }
}
void Plasma(benchmark::State &state) {
  PlasmaWith<DrawPlasma>(state);
}
void PlasmaByPixel(benchmark::State &state) {
  PlasmaWith<DrawPlasmaByPixel>(state);
}

template <void (*form)(BITMAP *, int, double)>
void SinePlasmaWith(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    form(frame8, frame, 1.5);
    Touch(frame8);
  }
}
void SinePlasma(benchmark::State &state) {
  SinePlasmaWith<DrawSinePlasma>(state);
}
void SinePlasmaByPixel(benchmark::State &state) {
  SinePlasmaWith<DrawSinePlasmaByPixel>(state);
}

void Bump(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // The x position alternates between 160 and 161, so successive frames are not the same call.
    DrawBump(frame8, 160 + (frame & 1), 100, &smallBump);
    Touch(frame8);
  }
}

// The slope window moves over the whole 640x480 relief under a light in the middle.
template <void (*form)(BITMAP *, int, int, const BumpMap *, int, int)>
void BumpScrollWith(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    form(frame8, 160, 100, &largeBump, frame % 384, frame % 280);
    Touch(frame8);
  }
}
void BumpScroll(benchmark::State &state) {
  BumpScrollWith<DrawBumpScroll>(state);
}
void BumpScrollByPixel(benchmark::State &state) {
  BumpScrollWith<DrawBumpScrollByPixel>(state);
}

// Offsets stay inside what the 704x320 bitmaps cover, displacements of 255 included.
template <void (*form)(BITMAP *, BITMAP *, BITMAP *, int, int, int, int)>
void DeformWith(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // The first pair reaches column 383 + 319 = 702 of 704. The second stops at 127 to leave room
    // for displacement: 127 + 319 + 255 = 701. Rows go up to 119 + 199 = 318 of 320.
    form(frame8, inputs.deformSource, inputs.deformOffsets, frame % 384, frame % 120, frame % 128,
         (3 * frame) % 120);
    Touch(frame8);
  }
}
void Deform(benchmark::State &state) {
  DeformWith<DeformBitmapScroll>(state);
}
void DeformByPixel(benchmark::State &state) {
  DeformWith<DeformBitmapScrollByPixel>(state);
}

// A whole 16-bit frame added into another, row by row; branch-free, so saturation does not
// change the time.
template <void (*form)(uint16_t *, const uint16_t *, int)>
void AddRowsWith(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    frame16Copy->line[0][0] = static_cast<unsigned char>(++frame);
    for (int y = 0; y < 200; ++y) {
      // Bitmap rows are byte pointers, hence the casts; the length is in pixels, not bytes. The
      // target is never cleared, so sums build up from pass to pass.
      form(reinterpret_cast<uint16_t *>(frame16->line[y]),
           reinterpret_cast<const uint16_t *>(frame16Copy->line[y]), 320);
    }
    Touch(frame16);
  }
}
void AddRows(benchmark::State &state) {
  AddRowsWith<AddRowSaturated>(state);
}
void AddRowsByPixel(benchmark::State &state) {
  AddRowsWith<AddRowSaturatedByPixel>(state);
}

template <void (*form)(BITMAP *, PointCloud *, const COLOR_MAP &)>
void GlowWith(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    frame8->line[0][0] = static_cast<unsigned char>(++frame);
    // The glow is drawn over the same frame each time without clearing it, so a pass starts from
    // the previous result.
    form(frame8, &dotCloud, glowMap);
    Touch(frame8);
  }
}
void Glow(benchmark::State &state) {
  GlowWith<DrawPointCloudGlow>(state);
}
void GlowByPixel(benchmark::State &state) {
  GlowWith<DrawPointCloudGlowByPixel>(state);
}

void RotatedBack(benchmark::State &state) {
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // A full circle is 256 in Allegro's fixed-point angles, so the mask steps through one whole
    // turn and starts again.
    drawRotatedBack(frame8, inputs.texture, itofix(frame & 255));
    Touch(frame8);
  }
}

}  // namespace

// Needs the pictures from PrepareInputs, and must finish before any case runs. The steps inside
// are ordered too: records are filled before their tables are computed, and maps and clouds are
// initialised before use.
void PrepareFrameKernels() {
  frame8 = create_bitmap_ex(8, 320, 200);
  frame8Copy = create_bitmap_ex(8, 320, 200);
  frame16 = create_bitmap_ex(16, 320, 200);
  frame16Copy = create_bitmap_ex(16, 320, 200);
  blit(inputs.layerA, frame8, 0, 0, 0, 0, 320, 200);
  clear_to_color(frame16, 0x1234);

  CalcTunnelLookup(tunnelTable, 1, 1);
  CalcTunnelLookup(wideDeepTable, 0, 1);
  CalcTunnelLookup(wideFlatTable, 1, 0);
  // The DrawTunnel calls name no texture, so the pictures are handed over once here; only
  // DrawTunnelBitmap receives its own as an argument.
  SetTunnelMap(inputs.texture, inputs.layerB);
  SetWaves(wavlorDeform, 0);
  // Each variant is selected just before its own DoDeformTable call, so these lines must stay
  // paired. The wavlor2 variant is the one left selected, and no case in this file changes it.
  EffectsSelectVariant(EffectsVariant::wavlor);
  DoDeformTable(&wavlorDeform, 0);
  SetWaves(wavlor2Deform, 256);
  EffectsSelectVariant(EffectsVariant::wavlor2);
  DoDeformTable(&wavlor2Deform, 0);

  CalcShadeLookup(shadeLookup, inputs.palettes[0]);
  CalcMultiplyMap(&lightMap);
  CalcAddMap(&glowMap, 4, 255);
  // Must come before the loop below, which runs up to dotCloud.count.
  InitPointCloud(&dotCloud, 2700);
  unsigned seed = 3;
  // After the shift the value fits in 24 bits, so the conversion to int cannot go negative and the
  // remainder lies in 0..range-1.
  auto next = [&seed](int range) { return int((seed = seed * 1103515245u + 12345u) >> 8) % range; };
  // Points 0, 10, 20 and so on get depth 2 and draw no random number for it; the others get
  // 50..249.
  for (int i = 0; i < dotCloud.count; ++i) {
    // One point in ten behind the viewer, where nothing is drawn.
    dotCloud.rotated[i].z = itofix(i % 10 == 0 ? 2 : 50 + next(200));
    // Gives x from -20 to 339 and y from -20 to 219, so some points fall up to 20 pixels outside
    // each edge and the bounds handling is timed as well.
    dotCloud.projected[i].x = itofix(next(360) - 20);
    dotCloud.projected[i].y = itofix(next(240) - 20);
  }
  // Each map is initialised before its relief is computed: the small one from 320x200, the large
  // one from 640x480 for the scrolling cases.
  InitBump(&smallBump);
  CalcBump(&smallBump, inputs.height320);
  InitBump(&largeBump);
  CalcBump(&largeBump, inputs.height640);
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Names must be unique, because the summary looks up times by name. An entry without a
// budget of its own has 0, which selects the common frame budget. Exactly one entry should be
// frameCopy8, since the summary takes its ratios from that one.
const std::vector<BenchCase> &FrameCases() {
  static const std::vector<BenchCase> cases{
      {"memcpy 8-bit frame", CopyFrame8, CaseKind::frameCopy8},
      {"memcpy 16-bit frame", CopyFrame16, CaseKind::frameCopy16},
      {"DrawTunnel wavlor", TunnelWavlor, CaseKind::frameKernel},
      {"DrawTunnel wavlor2", TunnelWavlor2, CaseKind::frameKernel},
      {"DrawTunnelBitmap", TunnelBitmap, CaseKind::frameKernel},
      {"CombineLayers", Combine, CaseKind::frameKernel},
      {"CombineLayers by pixel", CombineByPixel, CaseKind::frameUnbudgeted},
      {"ThresholdSmooth", Smooth, CaseKind::frameKernel},
      {"ThresholdContrast", Contrast, CaseKind::frameKernel},
      {"FadeBitmap", Fade, CaseKind::frameKernel},
      {"DrawPlasma", Plasma, CaseKind::frameKernel},
      {"DrawPlasma by pixel", PlasmaByPixel, CaseKind::frameUnbudgeted},
      {"DrawSinePlasma", SinePlasma, CaseKind::frameKernel},
      {"DrawSinePlasma by pixel", SinePlasmaByPixel, CaseKind::frameUnbudgeted},
      {"AddRowSaturated", AddRows, CaseKind::frameKernel},
      {"AddRowSaturated by pixel", AddRowsByPixel, CaseKind::frameUnbudgeted},
      {"DrawPointCloudGlow", Glow, CaseKind::frameKernel},
      {"DrawPointCloudGlow by pixel", GlowByPixel, CaseKind::frameUnbudgeted},
      {"DrawBump", Bump, CaseKind::frameKernel},
      {"DrawBumpScroll", BumpScroll, CaseKind::frameKernel},
      {"DrawBumpScroll by pixel", BumpScrollByPixel, CaseKind::frameUnbudgeted},
      {"DeformBitmapScroll", Deform, CaseKind::frameKernel, 0.05},
      {"DeformBitmapScroll by pixel", DeformByPixel, CaseKind::frameUnbudgeted},
      {"drawRotatedBack", RotatedBack, CaseKind::frameKernel},
      {"200 small glass faces", SmallGlassFaces, CaseKind::frameKernel},
      {"24 large glass faces", LargeGlassFaces, CaseKind::frameKernel},
  };
  return cases;
}
