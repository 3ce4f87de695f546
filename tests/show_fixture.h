// A headless runtime with a program's datafile and module loaded, for running its scenes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "headless.h"
#include "runtime.h"

class ShowTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Sets a graphics mode and a cleared 320x200 work bitmap.
  void UseMode(int width, int height);
  // Plays the module from the given order and row.
  void PlayFrom(int position);
  void Keys(const std::string &script);
  // Puts a stand-in into a datafile slot until the test ends.
  void ReplaceObject(int index, void *stand_in);
  // A full-screen 8-bit RLE sprite whose pixels are `colour` where covers(x, y).
  RLE_SPRITE *SolidSprite(int width, int height, int colour,
                          const std::function<bool(int, int)> &covers = nullptr);

 private:
  std::map<int, void *> replaced_;
  std::vector<RLE_SPRITE *> sprites_;
};

// Starts Allegro headless for the program, loads its datafile and module from the
// generated assets and runs its start-up; the working folder becomes the assets' folder.
void StartShow(Program program, const char *datafile, const char *moduleFile);
