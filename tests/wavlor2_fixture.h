// wavlor2's scenes headless on the generated assets: the show started once for the whole test
// program, and a fixture that sets one of the presentations with both work bitmaps.
#pragma once

#include "scenes.h"
#include "sequence.h"
#include "show_fixture.h"

class Wavlor2Scenes : public ShowTest {
 protected:
  void TearDown() override;

  // Sets the 16-bit mode of a presentation (0..6) and black 16-bit and 8-bit work bitmaps.
  void UseDisplay(int mode);
  // The 640x480 8-bit mode of the closing scene.
  void UseClosingMode();
};

// scenePalette as the start-up left it, before any scene changed it.
extern PALETTE paletteAfterStartUp;

// The 5-6-5 channels of a 16-bit pixel.
struct Rgb565 {
  int r, g, b;
};
Rgb565 ChannelsOf(int pixel);
