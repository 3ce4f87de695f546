// A headless runtime for in-process tests: Allegro without drivers, a 320x200 screen and buffer.
#include "headless_fixture.h"

#include "backend.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Starts one headless runtime for the whole test process and puts its shared state back to a known
// point around each test. The environment's SetUp runs once, before the first test, and sets the
// environment variables before Allegro, the timer and the sound start. HeadlessTest::SetUp then
// resets what an earlier test may have left: keys, frame rate, frame sink, program and mode.
// UseMode creates the global buffer, and TearDown stops the music and frees it.
class HeadlessEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("WAVLOR_HEADLESS", "1", 1);
    unsetenv("WAVLOR_KEYS");
    unsetenv("WAVLOR_FPS");
    unsetenv("WAVLOR_REPORT");
    SelectProgram(Program::wavlor2);
    StartAllegro();
    StartTimerAndKeyboard();
    ASSERT_GE(StartSound(), 0);
    ASSERT_GE(install_mod(20), 0);
  }
};

::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);

}  // namespace

void HeadlessTest::SetUp() {
  ASSERT_TRUE(PlatformIsHeadless());
  Keys("");
  ForgetMusicWait();
  SetHeadlessFrameRate(70);
  SetFrameSink(nullptr);
  SelectProgram(Program::wavlor2);
  displayMode = 0;
  UseMode(16, 320, 200);
}

void HeadlessTest::TearDown() {
  stop_mod();
  if (buffer) destroy_bitmap(buffer);
  // Null marks the bitmap as gone, so the next UseMode does not destroy it a second time.
  buffer = nullptr;
}

void HeadlessTest::UseMode(int depth, int width, int height) {
  set_color_depth(depth);
  SetGfxMode(GFX_AUTODETECT_WINDOWED, width, height);
  // A test may change modes several times, so the old bitmap goes first; the new one takes the
  // colour depth set above.
  if (buffer) destroy_bitmap(buffer);
  buffer = create_bitmap(320, 200);
  clear_bitmap(buffer);
}

void HeadlessTest::Keys(const std::string &script) {
  std::string error;
  ASSERT_TRUE(SetKeyScript(script, &error)) << error;
}

std::string HeadlessTest::EnterTemporaryFolder() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                 (std::string("wavlor-") + info->test_suite_name() + "-" +
                                  info->name() + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  return folder.string();
}
