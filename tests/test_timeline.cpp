// The module player and the music timeline: loading, position, looping, order jumps, the skip key,
// and a small scene loop run end to end on the headless clock.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "file_limits.h"
#include "headless_fixture.h"
#include "tiny_module.h"
#include "xm_check.h"

namespace {

// One-channel module, 16 rows a pattern, speed 6 at 125 BPM: a row lasts 0.12 s.
class TimelineTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    folder = EnterTemporaryFolder();
    song = load_mod(WriteTinyModule("tiny.xm", 3, 16).c_str());
    ASSERT_NE(song, nullptr);
    WaitRetrace();
    play_mod(song, TRUE);
  }
  void TearDown() override {
    destroy_mod(song);
    HeadlessTest::TearDown();
  }

  std::string folder;
  JGMOD *song = nullptr;
};

TEST_F(TimelineTest, PositionFollowsTheVirtualClockAndLoops) {
  EXPECT_EQ(MusicPosition(), 0x000);
  Rest(1000);  // 8.3 rows
  EXPECT_EQ(MusicPosition(), 0x008);
  Rest(1000);  // 16.7 rows: the second order has begun
  EXPECT_EQ(MusicPosition(), 0x100);
  Rest(3000);  // 41.7 rows
  EXPECT_EQ(MusicPosition(), 0x209);
  Rest(1060);  // 50.5 rows: round again from the first order
  EXPECT_EQ(MusicPosition(), 0x002);
}

TEST_F(TimelineTest, F1ReadsAsTheSkipValueWhileTheMusicPlaysOn) {
  int now = RetraceCount();
  Keys("F1:tick=" + std::to_string(now + 10) + "-" + std::to_string(now + 80));
  Rest(100);
  EXPECT_LT(GetPosition(), 0x100);
  Rest(200);
  EXPECT_EQ(GetPosition(), kSkipPosition);
  int during = MusicPosition();
  Rest(500);
  EXPECT_EQ(GetPosition(), kSkipPosition);
  EXPECT_GT(MusicPosition(), during);
  Rest(500);
  EXPECT_EQ(GetPosition(), MusicPosition());
}

TEST_F(TimelineTest, StoringTheOrderIndexMovesPlaybackThere) {
  Rest(500);
  mi.order.store(2, std::memory_order_relaxed);
  Rest(50);
  EXPECT_EQ(MusicPosition(), 0x200);
  Rest(1000);
  EXPECT_EQ(MusicPosition(), 0x208);
}

TEST_F(TimelineTest, PlayRestartsFromTheTopAndStopFreezesThePosition) {
  Rest(1500);
  ASSERT_GT(MusicPosition(), 0);
  play_mod(song, TRUE);
  EXPECT_EQ(MusicPosition(), 0);
  Rest(1000);
  EXPECT_EQ(MusicPosition(), 0x008);
  stop_mod();
  Rest(1000);
  EXPECT_EQ(MusicPosition(), 0x008);
}

// A feed that renders on the drawing thread itself (the web page's): the scenes read the
// position of what is heard, and a seek is taken at once, with the feed told.
int heardPosition = 0;
int feedSeeks = 0;

TEST_F(HeadlessTest, AFeedOnTheDrawingThreadGivesThePositionHeardAndSeeksAtOnce) {
  EnterTemporaryFolder();
  ModOutput feed;
  feed.startFeed = [] {};
  feed.stopFeed = [] {};
  feed.feedSought = [] { ++feedSeeks; };
  feed.heardPosition = [] { return heardPosition; };
  SetModOutput(feed);
  JGMOD *song = load_mod(WriteTinyModule("tiny.xm", 3, 16).c_str());
  ASSERT_NE(song, nullptr);
  play_mod(song, TRUE);
  std::vector<int16_t> samples(2 * kModSampleRate);
  ModRender(samples.data(), kModSampleRate);  // 1 s: 8.3 rows rendered
  EXPECT_EQ(RenderedPosition(), 0x008);
  heardPosition = 0x003;
  EXPECT_EQ(MusicPosition(), 0x003);
  EXPECT_EQ(GetPosition(), 0x003);
  ModSeekTo(0x205);  // would wait for ever for another thread to render
  EXPECT_EQ(feedSeeks, 1);
  EXPECT_EQ(RenderedPosition(), 0x205);
  ModRender(samples.data(), kModSampleRate / 4);
  EXPECT_EQ(RenderedPosition(), 0x207);
  stop_mod();
  // Nothing is heard once the song stops: the position is where the player stopped.
  EXPECT_EQ(MusicPosition(), 0x207);
  destroy_mod(song);
  ModOutput headless;
  headless.virtualClock = true;
  headless.clockFrame = [] { return HeadlessTime() * kModSampleRate / kClockRate; };
  SetModOutput(headless);
}

// The smallest scene: shows the previous picture, draws the next, and leaves on
// ESC or once the position has passed `last`.
int RunTestScene(int last) {
  int passes = 0;
  do {
    ShowBuffer(buffer);
    clear_to_color(buffer, makecol(passes * 8 & 255, MusicPosition() & 255, 0));
    ++passes;
    if (KeyDown(KEY_ESC)) break;
  } while (GetPosition() <= last);
  return passes;
}

// The song's time of a position is its first pass; the row that starts next from a time
// follows the song's way, a pattern played twice included (the page's figures tell a repeat by
// the two).
TEST_F(HeadlessTest, TimesAndPositionsOfASongThatPlaysAPatternTwice) {
  std::string folder = EnterTemporaryFolder();
  JGMOD *song = load_mod(WriteTinyModule("twice.xm", 3, 16, 6, 125, 1).c_str());
  ASSERT_NE(song, nullptr);
  play_mod(song, FALSE);
  constexpr double kRow = 0.12;
  EXPECT_NEAR(ModSecondsAt(0x105), 21 * kRow, 0.001);
  EXPECT_NEAR(ModSecondsAt(0x200), 48 * kRow, 0.001);
  const struct {
    double row;
    int position;
  } cases[] = {{0.5, 0x001},  {21, 0x105},   {21.5, 0x106}, {37.5, 0x106},
               {46.5, 0x10f}, {47.5, 0x200}, {48.5, 0x201}};
  for (const auto &c : cases) {
    EXPECT_EQ(ModPositionFrom(c.row * kRow), c.position) << "row " << c.row;
  }
  stop_mod();
  destroy_mod(song);
}

TEST_F(TimelineTest, SceneLoopEndsJustPastItsLastPosition) {
  int passes = RunTestScene(0x0ff);
  EXPECT_EQ(MusicPosition(), 0x100);
  // 16 rows of 0.12 s at 70 frames a second.
  EXPECT_NEAR(passes, 134, 2);
}

TEST_F(TimelineTest, SceneLoopEndsOnEscapeAfterThePassThatSawIt) {
  int now = RetraceCount();
  Keys("ESC:tick=" + std::to_string(now + 30) + "-");
  EXPECT_EQ(RunTestScene(0x2ff), 30);
  EXPECT_EQ(RetraceCount(), now + 30);
}

TEST_F(TimelineTest, SceneLoopWithF1HeldRunsOnePassAndTheMusicGoesOn) {
  Keys("F1:tick=0-");
  EXPECT_EQ(RunTestScene(0x2ff), 1);
  EXPECT_EQ(GetPosition(), kSkipPosition);
  int before = MusicPosition();
  Rest(1000);
  EXPECT_GT(MusicPosition(), before);
}

TEST_F(HeadlessTest, PositionReadWhileThePlayerStepsNeverRunsAhead) {
  EnterTemporaryFolder();
  // 120 patterns of 16 rows of 10 ms: many order changes for a reader to straddle.
  JGMOD *fast = load_mod(WriteTinyModule("fast.xm", 120, 16, 1, 250).c_str());
  ASSERT_NE(fast, nullptr);
  play_mod(fast, FALSE);
  // truth[i]: the position once step i is done; `done` the last step done.
  constexpr int kSteps = 19000;
  std::vector<int> truth(kSteps + 2, 0);
  std::atomic<int> done{0};
  std::atomic<bool> stop{false};
  std::vector<std::pair<int, int>> reads;  // the step done after the read, position read
  std::thread reader([&] {
    while (!stop.load()) {
      int position = MusicPosition();
      reads.push_back({done.load(), position});
    }
  });
  for (int i = 1; i <= kSteps; ++i) {
    Rest(1);
    truth[i] = MusicPosition();
    done.store(i);
  }
  truth[kSteps + 1] = truth[kSteps];
  stop.store(true);
  reader.join();
  destroy_mod(fast);
  ASSERT_GT(truth[kSteps], 0x7000);  // the song was not yet over, so positions only grow
  // A read made before step k + 1 was done cannot exceed where that step ended.
  int ahead = 0;
  for (auto [step, position] : reads) ahead += position > truth[step + 1];
  EXPECT_EQ(ahead, 0) << "of " << reads.size() << " reads";
}

struct ShownFrame {
  int position;
  uint64_t hash;
  bool operator==(const ShownFrame &) const = default;
};

std::vector<ShownFrame> RecordScene(JGMOD *song) {
  std::vector<ShownFrame> shown;
  clear_bitmap(screen);
  clear_bitmap(buffer);
  WaitRetrace();
  play_mod(song, TRUE);
  SetFrameSink([&shown](int) { shown.push_back({MusicPosition(), HashScreen()}); });
  RunTestScene(0x1ff);
  SetFrameSink(nullptr);
  return shown;
}

TEST_F(TimelineTest, TwoRunsShowTheSameFramesAtTheSamePositions) {
  std::vector<ShownFrame> first = RecordScene(song);
  std::vector<ShownFrame> second = RecordScene(song);
  ASSERT_GT(first.size(), 200u);
  EXPECT_EQ(first, second);
  EXPECT_NE(first[10].hash, first[11].hash);
  EXPECT_EQ(first.back().position, 0x200);
}

// Each show's song, tick by tick to its end, once as a recording hears it and once
// mixed plainly as an unheard headless run mixes it: the same position at every tick.
std::vector<int> PositionsEachTick(const std::string &path, ModAudioSink sink) {
  SetModAudioSink(sink);
  JGMOD *module = load_mod(path.c_str());
  EXPECT_NE(module, nullptr);
  std::vector<int> positions;
  if (!module) return positions;
  play_mod(module, FALSE);
  for (int tick = 0; tick < 300 * 70; ++tick) {
    WaitRetrace();
    positions.push_back(MusicPosition());
  }
  destroy_mod(module);
  SetModAudioSink(nullptr);
  return positions;
}

size_t heardFrames = 0;
void HearSound(const int16_t *, size_t frames) {
  heardFrames += frames;
}

TEST_F(HeadlessTest, AnUnheardSongKeepsTheSamePositionsAsAHeardOne) {
  for (const char *song : {"wavlor.xm", "wavlor2.xm"}) {
    SCOPED_TRACE(song);
    std::string path = std::string(ASSET_DIR) + "/" + song;
    heardFrames = 0;
    std::vector<int> heard = PositionsEachTick(path, HearSound);
    EXPECT_GT(heardFrames, size_t(250 * kModSampleRate));
    std::vector<int> unheard = PositionsEachTick(path, nullptr);
    ASSERT_EQ(heard.size(), unheard.size());
    EXPECT_GT(heard[200 * 70], 0x1000);
    for (size_t tick = 0; tick < heard.size(); ++tick) {
      ASSERT_EQ(heard[tick], unheard[tick]) << "at tick " << tick;
    }
  }
}

std::vector<char> ReadFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::string &path, const char *bytes, size_t size) {
  std::ofstream(path, std::ios::binary).write(bytes, std::streamsize(size));
}

TEST_F(TimelineTest, LoadRefusesMissingEmptyTruncatedAndForeignFiles) {
  std::vector<char> whole = ReadFile("tiny.xm");
  ASSERT_GT(whole.size(), 400u);
  EXPECT_TRUE(XmFileComplete(reinterpret_cast<const uint8_t *>(whole.data()), whole.size()));
  const size_t cuts[] = {
      0, 16, 59, 64, 336, 340, whole.size() / 2, whole.size() - 64, whole.size() - 1};
  for (size_t cut : cuts) {
    WriteFile("cut.xm", whole.data(), cut);
    EXPECT_FALSE(XmFileComplete(reinterpret_cast<const uint8_t *>(whole.data()), cut)) << cut;
    EXPECT_EQ(load_mod("cut.xm"), nullptr) << cut;
  }
  const std::string foreign = "M.K. is how a four-channel module says hello, not an XM";
  WriteFile("foreign.xm", foreign.data(), foreign.size());
  EXPECT_EQ(load_mod("foreign.xm"), nullptr);
  EXPECT_EQ(load_mod("missing.xm"), nullptr);
  EXPECT_EQ(load_mod(folder.c_str()), nullptr);  // a folder, not a file
  JGMOD *again = load_mod("tiny.xm");
  EXPECT_NE(again, nullptr);
  destroy_mod(again);
}

// A song that jumps back to its first order before the scene's last position never reaches
// it: the wait ends once the song has gone back, ESC reads as held for the scene that ends only
// on an exact position, F1 does not (it would hold a pausing scene), and the music plays on.
TEST_F(HeadlessTest, ASongThatGoesBackShortOfTheScenesEndEndsTheWait) {
  EnterTemporaryFolder();
  JGMOD *song = load_mod(WriteTinyModule("short.xm", 4, 16, 6, 125, -1, 1).c_str());
  ASSERT_NE(song, nullptr);
  play_mod(song, TRUE);
  // A scene loop, given up after 20 s of waiting in vain.
  auto passesUntil = [](int last) {
    int passes = 0;
    do {
      ShowBuffer(buffer);
      ++passes;
    } while (GetPosition() <= last && passes < 20 * 70);
    return passes;
  };
  BeginScene("waits for order 2", 0x2ff);
  // Two orders of 16 rows of 0.12 s, 3.84 s at 70 frames a second, then the first read after.
  EXPECT_NEAR(passesUntil(0x2ff), 269, 3);
  EXPECT_TRUE(MusicStopped());
  EXPECT_EQ(MusicPosition() >> 8, 0);
  EXPECT_EQ(GetPosition(), kSkipPosition);
  EXPECT_TRUE(KeyDown(KEY_ESC));
  EXPECT_FALSE(KeyDown(KEY_F1));
  // Later scenes end at their first test.
  BeginScene("waits for order 3", 0x3ff);
  EXPECT_EQ(passesUntil(0x3ff), 1);
  int before = MusicPosition();
  Rest(500);
  EXPECT_NE(MusicPosition(), before);
  destroy_mod(song);
}

// A song that passed the scene's last position and loops keeps the scene waiting for it to come
// round again, as a scene that ends on an exact position does when a frame missed it.
TEST_F(TimelineTest, ASongThatLoopsAfterPassingTheScenesEndKeepsTheWait) {
  BeginScene("ends at 0x100 exactly", 0x0ff);
  bool wrapped = false;
  int previous = 0;
  for (int frame = 0; frame < 7 * 70; ++frame) {
    ShowBuffer(buffer);
    int position = GetPosition();
    ASSERT_NE(position, kSkipPosition) << frame;
    if (position < previous) wrapped = true;
    previous = position;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(MusicStopped());
  EXPECT_FALSE(KeyDown(KEY_ESC));
}

// What a show's module check refuses: a speed or tempo outside what XM's header holds, and an
// order list that cannot play past the show's last position. An order naming a pattern the
// module does not have is skipped by the player, so it does not count.
TEST_F(HeadlessTest, TheModuleCheckRefusesSongsThatCannotReachTheShowNamingWhy) {
  EnterTemporaryFolder();
  const struct {
    const char *name;
    int speed, bpm, last;
    int patchedOrder, pattern;  // an order entry overwritten (patchedOrder -1: none)
    const char *problem;        // empty when the song is fit for the show
  } cases[] = {
      {"plays a row past the last position", 6, 125, 0x20e, -1, 0, ""},
      {"ends on the last position", 6, 125, 0x20f, -1, 0,
       "its 3 orders end before 0x0210, the position the show waits to pass"},
      {"the fastest XM allows", 1, 255, 0x100, -1, 0, ""},
      {"the slowest XM allows", 31, 32, 0x100, -1, 0, ""},
      {"speed 0", 0, 125, 0x100, -1, 0, "speed 0 is outside the 1 to 31 ticks a row XM allows"},
      {"speed 32", 32, 125, 0x100, -1, 0, "speed 32 is outside the 1 to 31 ticks a row XM allows"},
      {"speed 65535", 65535, 125, -1, -1, 0,
       "speed 65535 is outside the 1 to 31 ticks a row XM allows"},
      {"tempo 31", 6, 31, 0x100, -1, 0, "tempo 31 is outside the 32 to 255 BPM XM allows"},
      {"tempo 256", 6, 256, 0x100, -1, 0, "tempo 256 is outside the 32 to 255 BPM XM allows"},
      {"an order the player skips", 6, 125, 0x100, 1, 7,
       "order 1 names pattern 7, but the module has 3 patterns: the player skips it and the "
       "show waits for its rows"},
      {"the first order 0xff", 6, 125, 0x000, 0, 0xff,
       "order 0 names pattern 255, but the module has 3 patterns: the player skips it and the "
       "show waits for its rows"},
      {"a skipped order after the show's last", 6, 125, 0x100, 2, 7, ""},
  };
  for (const auto &c : cases) {
    std::vector<char> bytes = ReadFile(WriteTinyModule("song.xm", 3, 16, c.speed, c.bpm));
    if (c.patchedOrder >= 0) bytes[80 + c.patchedOrder] = char(c.pattern);
    WriteFile("song.xm", bytes.data(), bytes.size());
    EXPECT_EQ(
        XmModuleProblem(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), c.last),
        c.problem)
        << c.name;
    std::string problem;
    JGMOD *song = LoadShowModule("song.xm", c.last, &problem);
    EXPECT_EQ(song != nullptr, !*c.problem) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
    destroy_mod(song);
  }
}

// Anything but a regular file within the module's limit is refused at once, in one line: a FIFO
// with no writer, /dev/zero, a file one byte over (a file at the limit loads).
TEST_F(HeadlessTest, LoadRefusesWhatIsNoFileOrTooLargeWithoutReadingIt) {
  std::string folder = EnterTemporaryFolder();
  WriteTinyModule("tiny.xm", 3, 16);
  std::filesystem::copy_file("tiny.xm", "largest.xm");
  std::filesystem::resize_file("largest.xm", kModuleSizeLimit);
  std::filesystem::copy_file("tiny.xm", "large.xm");
  std::filesystem::resize_file("large.xm", kModuleSizeLimit + 1);
  ASSERT_EQ(mkfifo("fifo.xm", 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero.xm"), 0);
  const struct {
    const char *file, *problem;
  } cases[] = {
      {"fifo.xm", "is a FIFO, not a file"},
      {"zero.xm", "is a character device, not a file"},
      {"large.xm", "is 8388609 bytes, more than the 8 MB it may take"},
      {".", "is a folder, not a file"},
      {"missing.xm", "cannot be read: No such file or directory"},
      {"largest.xm", ""},
  };
  for (const auto &c : cases) {
    std::string problem;
    JGMOD *song = LoadShowModule(c.file, -1, &problem);
    EXPECT_EQ(problem, c.problem) << c.file;
    EXPECT_EQ(song != nullptr, !*c.problem) << c.file;
    destroy_mod(song);
  }
}

}  // namespace
