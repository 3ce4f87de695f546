// A headless runtime for in-process tests: Allegro without drivers, a 320x200 screen and buffer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "headless.h"
#include "runtime.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the screen mode and a matching work bitmap at the given depth.
  void UseMode(int depth, int width, int height);
  // Replaces the key script; its ticks are absolute retrace counts.
  void Keys(const std::string &script);
  // A folder of its own for this test, made the working directory.
  std::string EnterTemporaryFolder();
};
