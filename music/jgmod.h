// The module player: JGMOD's calls and music-information record, played by libopenmpt and
// driven by whichever platform runs the show.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// What the player has reached. The player writes it from the timer context
// while the drawing thread reads it; every field is a relaxed atomic int, laid
// out as plain ints so that the row is the fourth int (byte 12) and the order
// index the sixth (byte 20). Storing an order index moves playback there.
struct MusicInfo {
  std::atomic<int> speed;     // ticks per row
  std::atomic<int> tempo;     // beats per minute
  std::atomic<int> channels;  // channels of the module playing
  std::atomic<int> row;       // row within the pattern being played
  std::atomic<int> pattern;   // pattern being played
  std::atomic<int> order;     // index into the order list
};
static_assert(sizeof(std::atomic<int>) == sizeof(int));
static_assert(offsetof(MusicInfo, row) == 12);
static_assert(offsetof(MusicInfo, order) == 20);

extern MusicInfo mi;

struct JGMOD;

// Reserves the player's voices; negative when the number is unusable.
int install_mod(int voices);
// Loads an XM module; null when the file is missing, empty, truncated, not an XM, not a regular
// file, larger than kModuleSizeLimit, or its speed or tempo is beyond what XM allows.
JGMOD *load_mod(const char *filename);
// load_mod for a show whose scenes wait for the music up to `showLastPosition` (order * 256 +
// row): a song whose order list cannot play past it is refused too. Null and what is wrong, in
// one line, when the module cannot be used.
JGMOD *LoadShowModule(const char *filename, int showLastPosition, std::string *problem);
// Starts playing from order 0, row 0; with loop set the song repeats for ever.
void play_mod(JGMOD *module, int loop);
void stop_mod();
void destroy_mod(JGMOD *module);
// 0 is silence, 128 the module's own level, 255 almost twice that.
void set_mod_volume(int volume);

// Sample rate at which modules are rendered.
constexpr int kModSampleRate = 44100;

// The player's position, order index times 256 plus row (for a feed that says where the
// listener is, the position heard).
int MusicPosition();
// Where rendering has reached, whatever is heard.
int RenderedPosition();
// The largest position a setting may name (0xffff is the runtime's skip value).
constexpr int kLastMusicPosition = 0xfffe;

// ---- For the platforms: how the song is driven --------------------------------

// Told once by the platform as it starts, before any module is loaded.
struct ModOutput {
  // The song is rendered on the platform's virtual clock (ModRenderTo): the same inputs
  // give the same sound (no dither), and a song that no sink records is mixed plainly.
  bool virtualClock = false;
  // That clock, in sample frames, when play_mod starts the song.
  int64_t (*clockFrame)() = nullptr;
  // A real-time output starts and stops its feed with play_mod and stop_mod; the feed
  // renders through ModRender.
  void (*startFeed)() = nullptr;
  void (*stopFeed)() = nullptr;
  // A feed that renders on the drawing thread itself (the web page's, between frames) has
  // no other thread to wait for: a seek is taken at once, and the feed is told, so that
  // sound it has queued from before can be dropped.
  void (*feedSought)() = nullptr;
  // Where the listener is, for a feed whose sound is heard well after it is rendered: the
  // music position then follows what is heard rather than what has been rendered.
  int (*heardPosition)() = nullptr;
};
void SetModOutput(const ModOutput &output);
// Renders the next frames of the playing song (interleaved stereo) at the current volume.
void ModRender(int16_t *out, size_t frames);

// Renders the playing module up to the given time of the virtual clock,
// counted in sample frames, advancing the position; the headless clock drives
// the player through this. Rendered frames go to the sink when one is set.
using ModAudioSink = void (*)(const int16_t *stereo, size_t frames);
void ModRenderTo(int64_t clockFrame);
void SetModAudioSink(ModAudioSink sink);
// The clock frame just past the last one rendered (for a real-time feed, the frames
// rendered since play_mod); while a sink runs, the end of the frames it was given.
int64_t ModClockFrame();

// Moves playback to a music position (order * 256 + row) and returns once the
// player plays from there.
void ModSeekTo(int position);
// Renders silence while set, the position moving on as usual.
void SetModMuted(bool muted);
// The orders of a module's song, and the rows of the pattern an order plays (0 past the last).
int ModOrderCount(const JGMOD *module);
int ModOrderRows(const JGMOD *module, int order);
// Seconds into the song at the current place and at a music position; the
// song's length for a position past its last order.
double ModSeconds();
double ModSecondsAt(int position);
// The music position of the first row to start at or after `seconds` along the song's way (a
// pattern played twice counts twice): where a seek to that time lands.
int ModPositionFrom(double seconds);
