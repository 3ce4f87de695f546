// The scenes' random numbers: glibc's rand() sequence, whatever the C library.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime.h"

namespace {

TEST(ShowRandom, GivesGlibcsFirstNumbersForSeedOne) {
  // The start of rand()'s sequence on glibc, which the shows were made with.
  const int expected[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793,
                          424238335,  719885386, 1649760492, 596516649,  1189641421};
  SeedShowRandom(1);
  for (int value : expected) EXPECT_EQ(ShowRandom(), value);
  // A seed of 0 is taken as 1.
  SeedShowRandom(0);
  EXPECT_EQ(ShowRandom(), expected[0]);
}

#ifdef __GLIBC__
TEST(ShowRandom, FollowsTheCLibrarysRandOverLongRunsAndAnySeed) {
  for (unsigned seed : {1u, 2u, 42u, 127773u, 0x7fffffffu, 0x80000000u, 0xffffffffu}) {
    std::srand(seed);
    SeedShowRandom(seed);
    for (int i = 0; i < 100000; ++i) {
      int want = std::rand();
      int got = ShowRandom();
      ASSERT_EQ(got, want) << "seed " << seed << ", draw " << i;
      ASSERT_LE(got, RAND_MAX);
    }
  }
}
#endif

}  // namespace
