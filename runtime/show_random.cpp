// The scenes' pseudo-random numbers: glibc's rand() sequence, the same under every C library.
#include "runtime.h"

#include <cstdint>

namespace {

// glibc's default generator (TYPE_3): an additive feedback generator over 34
// words, r[i] = r[i - 31] + r[i - 3], whose output is the new word shifted
// right by one. The state is seeded by a Lehmer sequence and then stirred by
// 310 discarded draws, exactly as srand does.
constexpr int kDegree = 31;
constexpr int kSeparation = 3;
constexpr int kDiscarded = 310;

struct RandomState {
  uint32_t words[kDegree];
  int front = kSeparation;  // r[i - 3]
  int rear = 0;             // r[i - 31]
};

RandomState state;
bool seeded = false;

uint32_t NextWord() {
  state.words[state.front] += state.words[state.rear];
  uint32_t result = state.words[state.front] >> 1;
  state.front = (state.front + 1) % kDegree;
  state.rear = (state.rear + 1) % kDegree;
  return result;
}

}  // namespace

void SeedShowRandom(unsigned seed) {
  // glibc takes a seed of 0 as 1.
  int32_t word = seed == 0 ? 1 : int32_t(seed);
  state.words[0] = uint32_t(word);
  for (int i = 1; i < kDegree; ++i) {
    // 16807 * word % 2147483647 without overflowing 31 bits (Schrage's method).
    int64_t high = word / 127773;
    int64_t low = word % 127773;
    word = int32_t(16807 * low - 2836 * high);
    if (word < 0) word += 2147483647;
    state.words[i] = uint32_t(word);
  }
  state.front = kSeparation;
  state.rear = 0;
  for (int i = 0; i < kDiscarded; ++i) NextWord();
  seeded = true;
}

int ShowRandom() {
  // Never seeded by the programs: the sequence of a seed of 1, as rand() gives.
  if (!seeded) SeedShowRandom(1);
  return int(NextWord());
}
