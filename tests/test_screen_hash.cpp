// The report's screen hash: the same bytes give the same value; a change anywhere shows.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "screen_hash.h"

namespace {

// A 640x480 screen of noise, and one of a 320x200 frame's rows plus a few bytes, so that the
// four lanes, the remaining words and the remaining bytes are all reached.
TEST(ScreenHash, SameBytesSameValueAndEveryChangedByteShows) {
  for (size_t size : {size_t(640 * 480), size_t(320 + 13)}) {
    std::vector<unsigned char> bytes(size);
    unsigned seed = 15;
    for (unsigned char &byte : bytes) byte = (seed = seed * 1103515245u + 12345u) >> 16;
    uint64_t hash = MixScreenBytes(kScreenHashStart, bytes.data(), size);
    EXPECT_EQ(MixScreenBytes(kScreenHashStart, bytes.data(), size), hash);
    std::set<uint64_t> values{hash};
    for (size_t at : {size_t(0), size_t(7), size_t(8), size_t(31), size_t(32), size / 2, size - 13,
                      size - 9, size - 1}) {
      for (unsigned char flip : {1, 128}) {
        bytes[at] ^= flip;
        values.insert(MixScreenBytes(kScreenHashStart, bytes.data(), size));
        bytes[at] ^= flip;
      }
    }
    EXPECT_EQ(values.size(), 1u + 9 * 2) << size;
    // Two words exchanged, one byte less, and another starting value.
    std::swap(bytes[0], bytes[8]);
    EXPECT_NE(MixScreenBytes(kScreenHashStart, bytes.data(), size), hash);
    std::swap(bytes[0], bytes[8]);
    EXPECT_NE(MixScreenBytes(kScreenHashStart, bytes.data(), size - 1), hash);
    EXPECT_NE(MixScreenBytes(hash, bytes.data(), size), hash);
  }
}

}  // namespace
