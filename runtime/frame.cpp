// Frame counters, the retrace wait, the frame-rate overlay, the screenshot and presentation.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend.h"
#include "output_file.h"
#include "runtime.h"
#include "settings.h"

std::atomic<int> VBLcount{0};
std::atomic<int> VBLfps{0};
int VBLframe = 0;
int VBLold = 0;
int VBLticks = 0;
double VBLspeed = 0.0;

namespace {

constexpr int kOverlayWidth = 128;
constexpr int kOverlayHeight = 10;

// wavlor's overlay: framed bar and the program's name, shown at once and
// again with the next picture.
void DrawWavlorOverlay(int fps) {
  BITMAP *overlay = create_bitmap(kOverlayWidth, kOverlayHeight);
  clear_to_color(overlay, 0);
  char text[32];
  std::snprintf(text, sizeof text, " Wavlor %3d FPS", fps);
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  rect(overlay, 0, 0, kOverlayWidth - 1, kOverlayHeight - 1, 80);
  // Allegro fills between the corners in either order: at length 0 the bar
  // would cover the frame's left edge, so it is drawn only when it has columns.
  int length = OverlayBarLength(fps);
  if (length >= 1) rectfill(overlay, 1, 1, length, 8, 50);
  textout_ex(overlay, font, text, 1, 1, 127, -1);
  blit(overlay, buffer, 0, 0, 0, 0, kOverlayWidth, kOverlayHeight);
  blit(overlay, screen, 0, 0, 0, 0, kOverlayWidth, kOverlayHeight);
  destroy_bitmap(overlay);
}

// The screenshot, written over an earlier one; a name taken by a folder, a device or a FIFO
// is passed by with one line, and the show goes on. P held takes one each frame: a reason is
// said once, not at every frame.
void SaveScreenshot() {
  static std::string told;
  const char *name = "dump.tga";
  std::string refusal = OutputRefusal(name);
  if (refusal.empty() && save_bitmap(name, buffer, scenePalette) == 0) return;
  if (refusal.empty()) refusal = "cannot be written";
  if (refusal == told) return;
  told = refusal;
  std::fprintf(stderr, "%s: no screenshot: %s %s\n", ProgramName(), name, refusal.c_str());
}

// wavlor2's overlay, drawn at the scenes' 8-bit colour depth and converted
// through the palette as it is copied into the 16-bit buffer.
void DrawWavlor2Overlay(int fps) {
  if (KeyDown(KEY_P)) SaveScreenshot();
  BITMAP *overlay = create_bitmap(kOverlayWidth, kOverlayHeight);
  clear_to_color(overlay, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%3d FPS/%2d", fps, VBLticks);
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  int length = OverlayBarLength(fps);
  for (int x = 1; x <= length; ++x) vline(overlay, x, 0, 8, 63);
  textout_ex(overlay, font, text, 1, 1, makecol(250, 250, 250), -1);
  blit(overlay, buffer, 0, 0, 0, 0, kOverlayWidth, kOverlayHeight - 1);
  destroy_bitmap(overlay);
}

const DisplayModeLayout kLayouts[] = {
    {GFX_AUTODETECT_WINDOWED, 320, 200, 0, 0, 320, 200},
    {GFX_AUTODETECT_WINDOWED, 640, 400, 0, 0, 640, 400},
    {GFX_AUTODETECT_FULLSCREEN, 320, 200, 0, 0, 320, 200},
    {GFX_AUTODETECT_FULLSCREEN, 320, 240, 0, 20, 320, 200},
    {GFX_AUTODETECT_FULLSCREEN, 320, 240, 0, 0, 320, 240},
    {GFX_AUTODETECT_FULLSCREEN, 640, 480, 0, 40, 640, 400},
    {GFX_AUTODETECT_FULLSCREEN, 640, 480, 0, 0, 640, 480},
};

}  // namespace

void TimerHandler() {
  VBLfps.store(VBLcount.load(std::memory_order_relaxed), std::memory_order_relaxed);
  VBLcount.store(0, std::memory_order_relaxed);
}

int OverlayBarLength(int fps) {
  int scale = CurrentProgram() == Program::wavlor ? 128 : 256;
  int length = fps * scale / 70;
  return length < 126 ? length : 126;
}

void WaitVBL() {
  CurrentPlatform().frameDrawn();
  int r = RetraceCount();
  VBLframe = r;
  VBLcount.fetch_add(1, std::memory_order_relaxed);
  int fps = VBLfps.load(std::memory_order_relaxed);
  if (CurrentProgram() == Program::wavlor) {
    // wavlor never waits: it draws as fast as it can and times by VBLframe.
    if (KeyDown(KEY_TILDE)) DrawWavlorOverlay(fps);
    return;
  }
  VBLticks = std::abs(r - VBLold);
  if (fps > 0) VBLspeed = 50.0 / fps;
  VBLold = r;
  if (VBLticks == 0) {
    int w = RetraceCount();
    while (RetraceCount() <= w) Rest(1);
  }
  if (KeyDown(KEY_TILDE)) DrawWavlor2Overlay(fps);
}

const DisplayModeLayout &LayoutOfDisplayMode(int index) {
  return kLayouts[index >= 0 && index < 7 ? index : 0];
}

void ShowBuffer(BITMAP *bitmap) {
  const DisplayModeLayout &layout = LayoutOfDisplayMode(displayMode);
  // On the desktop the picture, not the bands or the doubling around it, is what is enlarged.
  CurrentPlatform().placePicture(layout.x, layout.y, layout.width, layout.height, bitmap->w,
                                 bitmap->h);
  WaitVBL();
  if (layout.width == 320 && layout.height == 200) {
    blit(bitmap, screen, 0, 0, layout.x, layout.y, 320, 200);
  } else {
    stretch_blit(bitmap, screen, 0, 0, 320, 200, layout.x, layout.y, layout.width, layout.height);
  }
}

void DrawCounter() {
  draw_trans_rle_sprite(buffer, counter[(VBLframe / 3) % 9], 227, 0);
}
