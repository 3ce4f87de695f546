// The headless report's screen hash: four multiply-rotate lanes over 64-bit words.
#include "screen_hash.h"

#include <cstring>

namespace {

constexpr uint64_t kPrime1 = 0x9e3779b185ebca87ull;
constexpr uint64_t kPrime2 = 0xc2b2ae3d27d4eb4full;
constexpr uint64_t kPrime3 = 0x165667b19e3779f9ull;

uint64_t RotateLeft(uint64_t value, int bits) {
  // bits must lie in 1 to 63: 0 would shift right by 64, which is undefined.
  return value << bits | value >> (64 - bits);
}

// Copied with memcpy because the bytes may sit at any alignment; the word takes the machine's byte
// order, and so does the hash.
uint64_t Word(const unsigned char *bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

uint64_t Round(uint64_t lane, uint64_t word) {
  return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
}

}  // namespace

uint64_t MixScreenBytes(uint64_t hash, const unsigned char *bytes, size_t size) {
  // Different starts make equal words count differently in each lane; below 32 bytes the lanes
  // carry only the incoming hash.
  uint64_t lanes[4] = {hash + kPrime1 + kPrime2, hash + kPrime2, hash, hash - kPrime1};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int k = 0; k < 4; ++k) lanes[k] = Round(lanes[k], Word(bytes + i + 8 * k));
  }
  uint64_t mixed = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) + RotateLeft(lanes[2], 12) +
                   RotateLeft(lanes[3], 18);
  // What the blocks leave over: 45 bytes are one 32-byte block, one word here, then five single
  // bytes.
  for (; i + 8 <= size; i += 8) mixed = RotateLeft(mixed ^ Round(0, Word(bytes + i)), 27) * kPrime1;
  for (; i < size; ++i) mixed = RotateLeft(mixed ^ (bytes[i] * kPrime3), 11) * kPrime1;
  mixed ^= size;
  mixed ^= mixed >> 33;
  mixed *= kPrime2;
  mixed ^= mixed >> 29;
  return mixed;
}
