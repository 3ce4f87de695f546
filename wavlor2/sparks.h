// The spark pool the sparks and the tunnel flight share: its records and indices, read by the
// scenes' tests.
#pragma once

#include <cstdint>

struct Spark {
  int32_t x;  // column of the centre pixel; never changes
  double y;   // row, fractional
  int32_t red, green, blue;
  double speed;  // rows per frame, downwards
};

constexpr int kSparkPoolSize = 40000;

// Serial numbers: next free counts the sparks spawned since the program began, first live the
// sparks retired. The live sparks are the serials from first live up to next free - 1; serial n
// is kept in record n % kSparkPoolSize.
int64_t SparkPoolNextFree();
int64_t SparkPoolFirstLive();
const Spark &SparkRecord(int64_t serial);
