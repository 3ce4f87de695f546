// The web page's sound: the song rendered by the module player on the drawing thread, between
// frames, and queued to the page's audio output (web_host.js); the retrace clock and the music
// position follow what that output has played.
#include "web_sound.h"

#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "jgmod.h"

// clang-format off
EM_JS(void, WebAudioStart, (), { WebHost.audioStart(); });
EM_JS(void, WebAudioStop, (), { WebHost.audioStop(); });
EM_JS(void, WebAudioQueue, (const int16_t *samples, int frames, double first), {
  WebHost.audioQueue(samples, frames, first);
});
EM_JS(void, WebAudioDrop, (), { WebHost.audioDrop(); });
EM_JS(double, WebPlayedFrame, (), { return WebHost.playedFrame(); });
EM_JS(double, WebHeardFrame, (), { return WebHost.heardFrame(); });
// clang-format on

namespace {

// Rendered ahead of what the output has played: more than the time between two frames, or two
// at 30 a second, so the output does not run dry while a frame is drawn.
constexpr double kLeadSeconds = 0.09;
// Once below the lead, the sound is topped up by this much more: each message to the output
// costs the page's thread about as much as mixing a frame's sound, so it carries a few frames'
// sound rather than one.
constexpr double kTopUpSeconds = 0.05;
// The music position is known at the end of each slice rendered: to about 6 ms.
constexpr int kSliceFrames = 256;

bool feeding = false;
int64_t framesQueued = 0;  // since play_mod, in the output's frames
// Where each stretch of the queued sound begins: from `frame` on, the song is at `position`.
struct Mark {
  int64_t frame;
  int position;
};
std::deque<Mark> marks;
std::vector<int16_t> pending;

// Ticks of the clock when it last changed hands between the wall clock and the sound.
int ticksAtHandover = 0;
double wallAtHandover = 0.0;

int64_t HeardFrame() {
  return int64_t(WebHeardFrame());
}

// Drops the marks of sound already heard, keeping the one that covers it.
void ForgetHeard(int64_t heard) {
  while (marks.size() > 1 && marks[1].frame <= heard) marks.pop_front();
}

int HeardPosition() {
  ForgetHeard(HeardFrame());
  return marks.front().position;
}

int TicksOfFrames(int64_t frames) {
  return int(frames * 70 / kModSampleRate);
}

void StartFeed() {
  ticksAtHandover = WebRetraceCount();
  WebAudioStart();
  feeding = true;
  framesQueued = 0;
  marks.assign(1, {0, RenderedPosition()});
}

void StopFeed() {
  int now = WebRetraceCount();
  feeding = false;
  WebAudioStop();
  ticksAtHandover = now;
  wallAtHandover = emscripten_get_now();
}

// A seek: what is queued from before is not played; from the next frame queued on, the
// song is at the new place. The sound dropped never plays, so what is queued next follows
// what the output has played: counted after the dropped sound, it would stand in the lead as
// if still queued, and the output, run dry, would never be due more (the show stood still at
// its start position).
void FeedSought() {
  WebAudioDrop();
  framesQueued = int64_t(WebPlayedFrame());
  marks.assign(1, {framesQueued, RenderedPosition()});
}

}  // namespace

void UseWebSound() {
  wallAtHandover = emscripten_get_now();
  ModOutput output;
  output.startFeed = StartFeed;
  output.stopFeed = StopFeed;
  output.feedSought = FeedSought;
  output.heardPosition = HeardPosition;
  SetModOutput(output);
}

void WebSoundTopUp() {
  if (!feeding) return;
  ForgetHeard(HeardFrame());
  // The lead is counted from what the output has played, not from what is heard: an output
  // whose latency is longer than the lead (wireless headphones) would otherwise never be due
  // more sound, and the show would stand still.
  int64_t due = int64_t(WebPlayedFrame()) + int64_t(kLeadSeconds * kModSampleRate);
  if (framesQueued >= due) return;
  int64_t topUpTo = due + int64_t(kTopUpSeconds * kModSampleRate);
  size_t frames =
      size_t((topUpTo - framesQueued + kSliceFrames - 1) / kSliceFrames * kSliceFrames);
  pending.resize(2 * frames);
  for (size_t done = 0; done < frames; done += kSliceFrames) {
    ModRender(pending.data() + 2 * done, kSliceFrames);
    marks.push_back({framesQueued + int64_t(done + kSliceFrames), RenderedPosition()});
  }
  WebAudioQueue(pending.data(), int(frames), double(framesQueued));
  framesQueued += int64_t(frames);
}

int WebRetraceCount() {
  if (feeding) return ticksAtHandover + TicksOfFrames(HeardFrame());
  return ticksAtHandover + int((emscripten_get_now() - wallAtHandover) * 70 / 1000);
}

void WebContinueClockFrom(int tick) {
  ticksAtHandover += tick - WebRetraceCount();
}

// For the page's tests, from a decoder of their own: seconds into the song at a music position
// (its first pass), and the position of the first row to start at or after a time.
extern "C" EMSCRIPTEN_KEEPALIVE double WebSecondsAt(int position) {
  return ModSecondsAt(position);
}

extern "C" EMSCRIPTEN_KEEPALIVE int WebPositionFrom(double seconds) {
  return ModPositionFrom(seconds);
}
