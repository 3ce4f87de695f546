// The spark pool: sparks spawned under the lights, falling, fading and drawn additively.
#include "sparks.h"

#include "scenes.h"
#include "sequence.h"

namespace {

// The records form a ring. Every spark starts with 255 as its brightest
// channel and all fade alike, so they die in the order they were spawned and
// the live ones always form one run of serials: a record is reused only once
// the spark it held has been retired.
Spark pool[kSparkPoolSize];
int64_t nextFree = 0;
int64_t firstLive = 0;

constexpr int kFadePerTick = 6;
constexpr double kLastRow = 199.0;
constexpr double kGravityPerTick = 0.004;

Spark &Record(int64_t serial) {
  return pool[serial % kSparkPoolSize];
}

int Faded(int channel) {
  if (channel <= 0) return channel;
  int64_t faded = channel - int64_t(kFadePerTick) * VBLticks;
  return faded < 0 ? 0 : int(faded);
}

}  // namespace

int64_t SparkPoolNextFree() {
  return nextFree;
}

int64_t SparkPoolFirstLive() {
  return firstLive;
}

const Spark &SparkRecord(int64_t serial) {
  return Record(serial);
}

void SpawnSparks(int x, int y, int red, int green, int blue) {
  int64_t count = 2 * int64_t(VBLticks) + 1;
  for (int64_t i = 0; i < count; ++i) {
    // With every record holding a live spark, new sparks are left out rather
    // than overwrite one that has not died yet.
    if (nextFree - firstLive >= kSparkPoolSize) return;
    Spark &spark = Record(nextFree);
    spark.x = x + ShowRandom() % 10;
    spark.red = red;
    spark.green = green;
    spark.blue = blue;
    ++nextFree;
    spark.y = y + ShowRandom() % 10;
    // A reused record still holds the speed of the spark it held before.
    spark.speed = 0.0;
  }
}

void DrawSparks(BITMAP *source, BITMAP *dest) {
  // putpixel follows the drawing mode, and the tunnel flight leaves its
  // object's translucent mode set into the next frame: the sparks would be
  // blended at a quarter instead of added.
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  const int64_t end = nextFree;
  for (int64_t serial = firstLive; serial < end; ++serial) {
    Spark &spark = Record(serial);
    spark.red = Faded(spark.red);
    spark.green = Faded(spark.green);
    spark.blue = Faded(spark.blue);
    // Sparks fall faster and faster until they reach the last row.
    if (spark.y < kLastRow) spark.y += spark.speed;
    spark.speed += kGravityPerTick * VBLticks;
    // The oldest live spark is the first to die; it is still drawn this frame.
    if (spark.red == 0 && spark.green == 0 && spark.blue == 0) ++firstLive;
    int x = spark.x, y = int(spark.y);
    int r = spark.red, g = spark.green, b = spark.blue;
    PutPixelAdd(dest, source, x, y, r, g, b);
    PutPixelAdd(dest, source, x + 1, y, r / 3, g / 3, b / 3);
    PutPixelAdd(dest, source, x - 1, y, r / 3, g / 3, b / 3);
    PutPixelAdd(dest, source, x, int(spark.y - 1), r / 3, g / 3, b / 3);
    PutPixelAdd(dest, source, x, int(spark.y + 1), r / 3, g / 3, b / 3);
  }
}
