// The module player: loads XM modules with libopenmpt and plays them in step with the clock.
#include "jgmod.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "file_limits.h"
#include "xm_check.h"

MusicInfo mi;

struct JGMOD {
  openmpt_module_ext *player;  // the decoder with its channels' mute switches
  openmpt_module *decoder;
  std::vector<uint8_t> bytes;  // the file, for questions asked of a second decoder
};

namespace {

// The virtual clock renders the song in pieces of this many frames at most.
constexpr int kRenderFrames = 1024;

JGMOD *playing = nullptr;
int64_t framesRendered = 0;    // since play_mod
int64_t clockFrameAtPlay = 0;  // the platform's clock, in sample frames, at play_mod
int publishedOrder = 0;
std::atomic<int> volume{128};
std::atomic<bool> muted{false};
// A music position the drawing thread asks the player to move to, or -1.
std::atomic<int> seekRequest{-1};
ModAudioSink audioSink = nullptr;
ModOutput output;
std::vector<int16_t> scratch;

// Whether anybody hears the song: a real-time feed always, a virtual clock only when a sink
// records it. An unheard song is only its position.
bool SongHeard() {
  return !output.virtualClock || audioSink;
}

void Publish(openmpt_module *decoder) {
  mi.speed.store(openmpt_module_get_current_speed(decoder), std::memory_order_relaxed);
  mi.tempo.store(openmpt_module_get_current_tempo(decoder), std::memory_order_relaxed);
  mi.pattern.store(openmpt_module_get_current_pattern(decoder), std::memory_order_relaxed);
  // The row first, then the order (released): a reader that takes the order
  // first sees the new order only with its new row, so a read across the step
  // errs low (the old order with the new row), never a pattern high.
  mi.row.store(openmpt_module_get_current_row(decoder), std::memory_order_relaxed);
  int order = openmpt_module_get_current_order(decoder);
  int expected = publishedOrder;
  // A failed exchange means the drawing thread stored an order index since
  // the last step: leave it for the next step to move playback there.
  if (mi.order.compare_exchange_strong(expected, order, std::memory_order_release,
                                       std::memory_order_relaxed)) {
    publishedOrder = order;
  }
}

// Moves playback to a stored order index; until the next render the decoder
// still reports where it was, so the new place is published directly.
void Seek(openmpt_module *decoder, int order, int row = 0) {
  openmpt_module_set_position_order_row(decoder, order, row);
  publishedOrder = order;
  mi.row.store(row, std::memory_order_relaxed);
  mi.order.store(order, std::memory_order_release);
}

void FollowOrderRequest(openmpt_module *decoder) {
  if (int position = seekRequest.load(std::memory_order_acquire); position >= 0) {
    Seek(decoder, position >> 8, position & 0xff);
    seekRequest.store(-1, std::memory_order_release);
  }
  int wanted = mi.order.load(std::memory_order_relaxed);
  if (wanted != publishedOrder) Seek(decoder, wanted);
}

}  // namespace

void ModRender(int16_t *out, size_t frames) {
  openmpt_module *decoder = playing->decoder;
  FollowOrderRequest(decoder);
  // An unheard song is mixed in one channel, half the mixer's output work: what it renders is
  // not used.
  bool heard = SongHeard();
  size_t done = 0;
  while (done < frames) {
    size_t got = heard
                     ? openmpt_module_read_interleaved_stereo(decoder, kModSampleRate,
                                                              frames - done, out + 2 * done)
                     : openmpt_module_read_mono(decoder, kModSampleRate, frames - done, out + done);
    if (got == 0) break;  // the song ended (played without looping)
    done += got;
  }
  std::fill(out + 2 * done, out + 2 * frames, int16_t(0));
  int gain = muted.load(std::memory_order_relaxed) ? 0 : volume.load(std::memory_order_relaxed);
  if (gain != 128) {
    for (size_t i = 0; i < 2 * frames; ++i) {
      out[i] = int16_t(std::clamp(out[i] * gain / 128, -32768, 32767));
    }
  }
  framesRendered += int64_t(frames);
  Publish(decoder);
  if (audioSink) audioSink(out, frames);
}

namespace {

// Nobody hears a song on a virtual clock that no sink records: there the song is
// only its position, which neither the mixer's filters nor its channels move, so
// its channels are muted and it is mixed plainly. The notes and effects are
// still played row by row; a muted channel's sample just does not move on.
void SetVirtualClockMixQuality(JGMOD *module) {
  openmpt_module *decoder = module->decoder;
  bool heard = SongHeard();
  openmpt_module_ext_interface_interactive interactive{};
  if (openmpt_module_ext_get_interface(module->player, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE,
                                       &interactive, sizeof interactive)) {
    for (int c = 0; c < openmpt_module_get_num_channels(decoder); ++c) {
      interactive.set_channel_mute_status(module->player, c, !heard);
    }
  }
  openmpt_module_set_render_param(decoder, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  heard ? 0 : 1);
  openmpt_module_set_render_param(decoder, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                  heard ? -1 : 0);
}

// libopenmpt would otherwise play the whole song through at load to list its
// subsongs, most of the load's time; playback and positions do not depend on that
// list, and what asks for it (the song's length) has it worked out then.
const openmpt_module_initial_ctl kDecoderControls[] = {{"load.skip_subsongs_init", "1"},
                                                       {nullptr, nullptr}};

// A decoder for the file's bytes, for questions about the song.
openmpt_module *CreateDecoder(const std::vector<uint8_t> &bytes) {
  int error = 0;
  return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                            nullptr, openmpt_error_func_ignore, nullptr, &error,
                                            nullptr, kDecoderControls);
}

// The decoder that plays, with its interactive interface.
openmpt_module_ext *CreatePlayer(const std::vector<uint8_t> &bytes) {
  int error = 0;
  return openmpt_module_ext_create_from_memory(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                               nullptr, openmpt_error_func_ignore, nullptr, &error,
                                               nullptr, kDecoderControls);
}

}  // namespace

int install_mod(int voices) {
  if (voices < 1 || voices > 64) return -1;
  return 0;
}

JGMOD *load_mod(const char *filename) {
  std::string problem;
  return LoadShowModule(filename, -1, &problem);
}

JGMOD *LoadShowModule(const char *filename, int showLastPosition, std::string *problem) {
  std::vector<uint8_t> bytes;
  *problem = ReadLimitedFile(filename, kModuleSizeLimit, &bytes);
  if (problem->empty()) *problem = XmModuleProblem(bytes.data(), bytes.size(), showLastPosition);
  if (!problem->empty()) return nullptr;
  openmpt_module_ext *player = CreatePlayer(bytes);
  if (!player) {
    *problem = "is not a module the player can read";
    return nullptr;
  }
  openmpt_module *decoder = openmpt_module_ext_get_module(player);
  // libopenmpt dithers its 16-bit output with noise seeded differently each
  // run; on a virtual clock, the same inputs must give the same sound.
  if (output.virtualClock) openmpt_module_ctl_set_integer(decoder, "dither", 0);
  return new JGMOD{player, decoder, std::move(bytes)};
}

void play_mod(JGMOD *module, int loop) {
  stop_mod();
  if (!module) return;
  playing = module;
  openmpt_module_set_repeat_count(module->decoder, loop ? -1 : 0);
  framesRendered = 0;
  Seek(module->decoder, 0);
  mi.channels.store(openmpt_module_get_num_channels(module->decoder), std::memory_order_relaxed);
  mi.speed.store(openmpt_module_get_current_speed(module->decoder), std::memory_order_relaxed);
  mi.tempo.store(openmpt_module_get_current_tempo(module->decoder), std::memory_order_relaxed);
  if (output.virtualClock) {
    SetVirtualClockMixQuality(module);
    // The platform's clock renders through ModRenderTo from here on.
    clockFrameAtPlay = output.clockFrame ? output.clockFrame() : 0;
    return;
  }
  if (output.startFeed) output.startFeed();
}

void stop_mod() {
  if (!playing) return;
  if (!output.virtualClock && output.stopFeed) output.stopFeed();
  playing = nullptr;
}

void destroy_mod(JGMOD *module) {
  if (!module) return;
  if (module == playing) stop_mod();
  openmpt_module_ext_destroy(module->player);
  delete module;
}

void set_mod_volume(int newVolume) {
  volume.store(std::clamp(newVolume, 0, 255), std::memory_order_relaxed);
}

void ModRenderTo(int64_t clockFrame) {
  if (!playing) return;
  int64_t due = clockFrame - clockFrameAtPlay;
  while (framesRendered < due) {
    size_t frames = size_t(std::min<int64_t>(due - framesRendered, kRenderFrames));
    scratch.resize(2 * frames);
    ModRender(scratch.data(), frames);
  }
}

void SetModAudioSink(ModAudioSink sink) {
  audioSink = sink;
  if (playing && output.virtualClock) SetVirtualClockMixQuality(playing);
}

int64_t ModClockFrame() {
  return clockFrameAtPlay + framesRendered;
}

void ModSeekTo(int position) {
  if (!playing) return;
  seekRequest.store(position, std::memory_order_release);
  // On a virtual clock, or with a feed on this thread, nothing else renders: move now.
  // A real-time feed moves within a few milliseconds.
  if (output.virtualClock || output.feedSought) {
    FollowOrderRequest(playing->decoder);
    if (output.feedSought) output.feedSought();
    return;
  }
  while (seekRequest.load(std::memory_order_acquire) >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SetModMuted(bool mute) {
  muted.store(mute, std::memory_order_relaxed);
}

double ModSeconds() {
  return playing ? openmpt_module_get_position_seconds(playing->decoder) : 0.0;
}

int ModOrderCount(const JGMOD *module) {
  return openmpt_module_get_num_orders(module->decoder);
}

int ModOrderRows(const JGMOD *module, int order) {
  if (order < 0 || order >= ModOrderCount(module)) return 0;
  return openmpt_module_get_pattern_num_rows(
      module->decoder, openmpt_module_get_order_pattern(module->decoder, order));
}

double ModSecondsAt(int position) {
  if (!playing) return 0.0;
  openmpt_module *probe = CreateDecoder(playing->bytes);
  if (!probe) return 0.0;
  double seconds =
      position >> 8 < openmpt_module_get_num_orders(probe)
          ? openmpt_module_set_position_order_row(probe, position >> 8, position & 0xff)
          : openmpt_module_get_duration_seconds(probe);
  openmpt_module_destroy(probe);
  return seconds;
}

int ModPositionFrom(double seconds) {
  if (!playing) return 0;
  openmpt_module *probe = CreateDecoder(playing->bytes);
  if (!probe) return 0;
  openmpt_module_set_position_seconds(probe, seconds);
  int position =
      openmpt_module_get_current_order(probe) * 256 + openmpt_module_get_current_row(probe);
  openmpt_module_destroy(probe);
  return position;
}

void SetModOutput(const ModOutput &newOutput) {
  output = newOutput;
}

int MusicPosition() {
  if (output.heardPosition && playing) return output.heardPosition();
  return RenderedPosition();
}

int RenderedPosition() {
  // Order first (acquired), then row: the player stores the row before the
  // order, so a read across the step to a new order gives at worst the old
  // order with the new row, a position too small, which the next read corrects.
  int order = mi.order.load(std::memory_order_acquire);
  int row = mi.row.load(std::memory_order_relaxed);
  return order * 256 + row;
}
