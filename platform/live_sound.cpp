// The live backend's sound: a timer renders the song up to the real time elapsed since
// play_mod and feeds an Allegro audio stream from a small queue.
#include "live_sound.h"

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "jgmod.h"

namespace {

constexpr int kStreamFrames = 1024;
constexpr int kTimerPeriodMs = 5;
// Two buffers of the stream plus at most two queued keep what is heard within
// about 90 ms (less than a row at 125 BPM, speed 6) of the position.
constexpr size_t kQueueCapacity = 2 * kStreamFrames;

AUDIOSTREAM *stream = nullptr;
std::chrono::steady_clock::time_point playStart;
std::vector<int16_t> queue;  // interleaved stereo frames waiting for the stream

void RenderIntoQueue(int64_t upTo) {
  while (ModClockFrame() < upTo) {
    size_t frames = size_t(std::min<int64_t>(upTo - ModClockFrame(), kStreamFrames));
    size_t at = queue.size();
    queue.resize(at + 2 * frames);
    ModRender(queue.data() + at, frames);
  }
  if (queue.size() > 2 * kQueueCapacity) {
    // The device is not draining (or drains slowly): drop the oldest sound so
    // that what is heard stays close to the position.
    queue.erase(queue.begin(), queue.end() - 2 * kQueueCapacity);
  }
}

void LiveTick() {
  auto elapsed = std::chrono::steady_clock::now() - playStart;
  int64_t due = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                kModSampleRate / 1000000;
  RenderIntoQueue(due);
  if (!stream) return;
  while (void *space = get_audio_stream_buffer(stream)) {
    // A device draining ahead of the clock may take at most one buffer early.
    RenderIntoQueue(
        std::min<int64_t>(due + kStreamFrames, ModClockFrame() + kStreamFrames - queue.size() / 2));
    auto *samples = static_cast<uint16_t *>(space);
    size_t available = std::min<size_t>(queue.size(), 2 * kStreamFrames);
    // Allegro's stream samples are unsigned.
    for (size_t i = 0; i < available; ++i) samples[i] = uint16_t(queue[i]) ^ 0x8000;
    for (size_t i = available; i < 2 * kStreamFrames; ++i) samples[i] = 0x8000;
    queue.erase(queue.begin(), queue.begin() + available);
    free_audio_stream_buffer(stream);
  }
}
END_OF_FUNCTION(LiveTick)

void StartFeed() {
  queue.clear();
  queue.reserve(2 * (kQueueCapacity + 2 * kStreamFrames));
  playStart = std::chrono::steady_clock::now();
  // No stream with the null sound driver: the position still follows the clock.
  stream = play_audio_stream(kStreamFrames, 16, TRUE, kModSampleRate, 255, 128);
  LOCK_FUNCTION(LiveTick);
  install_int(LiveTick, kTimerPeriodMs);
}

void StopFeed() {
  remove_int(LiveTick);  // returns once the callback can no longer run
  if (stream) stop_audio_stream(stream);
  stream = nullptr;
}

}  // namespace

void UseLiveSound() {
  ModOutput output;
  output.startFeed = StartFeed;
  output.stopFeed = StopFeed;
  SetModOutput(output);
}
