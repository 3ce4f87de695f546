// Allegro without a system driver, for engine tests that draw into memory bitmaps.
#include <gtest/gtest.h>

#include <allegro.h>

namespace {

class AllegroEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    // The 5-6-5 layout both programs use at 16 bits.
    _rgb_r_shift_16 = 11;
    _rgb_g_shift_16 = 5;
    _rgb_b_shift_16 = 0;
    set_color_depth(8);
  }
};

::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new AllegroEnvironment);

}  // namespace
