// The built programs run headless in a scratch folder: console text, exit statuses, file lookup.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "datafile_bytes.h"
#include "run_program.h"
#include "show_runs.h"
#include "tiny_module.h"

namespace fs = std::filesystem;

namespace {

void Truncate(const fs::path &file) {
  fs::resize_file(file, fs::file_size(file) / 3);
}

// A well-formed datafile holding one small data object: not what either show reads.
void WriteOtherDatafile(const fs::path &file) {
  const unsigned char bytes[] = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.', 0, 0, 0,   1,   'D', 'A',
                                 'T', 'A', 0,   0,   0,   4,   0,   0,   0, 4, 'a', 'b', 'c', 'd'};
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

void LinkToZero(const fs::path &file) {
  fs::remove(file);
  fs::create_symlink("/dev/zero", file);
}

// A FIFO that nobody writes to: opening it to read would wait for ever.
void MakeFifo(const fs::path &file) {
  fs::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
}

void Scribble(const fs::path &file) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "not what it claims to be\n";
}

struct FailureCase {
  const char *name;
  const char *program;
  std::function<void(const fs::path &)> spoil;
  int status;
  const char *outputEnd;
  const char *reason = "";  // a line before the end that says what is wrong
};

constexpr auto kOverwrite = fs::copy_options::overwrite_existing;

TEST(Programs, SetUpFailuresPrintTheirMessageAndExitWithTheirStatus) {
  const FailureCase cases[] = {
      {"wavlor without module", "wavlor", [](auto &f) { fs::remove(f / "wavlor.xm"); }, 1,
       "Error reading wavlor.xm\n", ".\nwavlor.xm: cannot be read: No such file or directory\n"},
      {"wavlor truncated module", "wavlor", [](auto &f) { Truncate(f / "wavlor.xm"); }, 1,
       "Error reading wavlor.xm\n", ".\nwavlor.xm: is not a complete XM module\n"},
      {"wavlor foreign module", "wavlor", [](auto &f) { Scribble(f / "wavlor.xm"); }, 1,
       "Error reading wavlor.xm\n", ".\nwavlor.xm: is not a complete XM module\n"},
      {"wavlor module that never reaches the show's end", "wavlor",
       [](auto &f) { WriteTinyModule((f / "wavlor.xm").string(), 3, 16); }, 1,
       "Error reading wavlor.xm\n",
       ".\nwavlor.xm: its 3 orders end before 0x2001, the position the show waits to pass\n"},
      {"wavlor module linked to /dev/zero", "wavlor", [](auto &f) { LinkToZero(f / "wavlor.xm"); },
       1, "Error reading wavlor.xm\n", ".\nwavlor.xm: is a character device, not a file\n"},
      {"wavlor datafile a FIFO", "wavlor", [](auto &f) { MakeFifo(f / "wavlor.dat"); }, 1,
       "  Error loading wavlor.dat!\n\n", "..\nwavlor.dat: is a FIFO, not a file\n"},
      {"wavlor mesh linked to /dev/zero", "wavlor", [](auto &f) { LinkToZero(f / "world.asc"); }, 1,
       ".\nworld.asc: is a character device, not a mesh file\n"},
      {"wavlor mesh a FIFO", "wavlor", [](auto &f) { MakeFifo(f / "cube.asc"); }, 1,
       ".\ncube.asc: is a FIFO, not a mesh file\n"},
      {"wavlor mesh over its limit", "wavlor",
       [](auto &f) { fs::resize_file(f / "cube.asc", 5 << 20); }, 1,
       ".\ncube.asc: is 5242880 bytes, more than the 4194304 bytes a mesh may take\n"},
      {"wavlor without datafile", "wavlor", [](auto &f) { fs::remove(f / "wavlor.dat"); }, 1,
       "  Error loading wavlor.dat!\n\n",
       "..\nwavlor.dat: cannot be read: No such file or directory\n"},
      {"wavlor truncated datafile", "wavlor", [](auto &f) { Truncate(f / "wavlor.dat"); }, 1,
       "  Error loading wavlor.dat!\n\n", "..\nwavlor.dat: object "},
      {"wavlor foreign datafile", "wavlor", [](auto &f) { Scribble(f / "wavlor.dat"); }, 1,
       "  Error loading wavlor.dat!\n\n", "..\nwavlor.dat: is not an Allegro datafile\n"},
      {"wavlor datafile of other objects", "wavlor",
       [](auto &f) { WriteOtherDatafile(f / "wavlor.dat"); }, 1, "  Error loading wavlor.dat!\n\n",
       "\nwavlor.dat: object 0 is a DATA object, not a bitmap\n"},
      {"wavlor given wavlor2's datafile", "wavlor",
       [](auto &f) { fs::copy_file(f / "wavlor2.dat", f / "wavlor.dat", kOverwrite); }, 1,
       "  Error loading wavlor.dat!\n\n",
       "\nwavlor.dat: object 0 (ASCtrois) is a DATA object, not a bitmap\n"},
      {"wavlor given a module as a mesh", "wavlor",
       [](auto &f) { fs::copy_file(f / "wavlor.xm", f / "cube.asc", kOverwrite); }, 2,
       "cube.asc: the mesh ends too early\nUnexpected EOF\n"},
      {"wavlor truncated mesh", "wavlor", [](auto &f) { Truncate(f / "cube.asc"); }, 2,
       ".\ncube.asc: the mesh ends too early\nUnexpected EOF\n"},
      {"wavlor mesh with too many vertices", "wavlor",
       [](auto &f) {
         std::string text;
         std::ifstream in(f / "world.asc");
         std::getline(in, text, '\0');
         size_t list = text.find("Face list:");
         text.insert(list, "Vertex 9999:  X: 1     Y: 2     Z: 3\n");
         std::ofstream(f / "world.asc", std::ios::trunc) << text;
       },
       1, "Error while parsing vertexes (129 found,128 expexted)\n",
       "\nworld.asc: its mesh line declares 128 vertices, its vertex list holds 129\n"},
      {"wavlor2 without module", "wavlor2", [](auto &f) { fs::remove(f / "wavlor2.xm"); }, 1,
       "Error reading wavlor2.xm\n",
       "  Loading.\nwavlor2.xm: cannot be read: No such file or directory\n"},
      {"wavlor2 module checked before datafile", "wavlor2",
       [](auto &f) {
         Truncate(f / "wavlor2.xm");
         fs::remove(f / "wavlor2.dat");
       },
       1, "Error reading wavlor2.xm\n", "  Loading.\nwavlor2.xm: is not a complete XM module\n"},
      {"wavlor2 module too slow for XM", "wavlor2",
       [](auto &f) { WriteTinyModule((f / "wavlor2.xm").string(), 40, 16, 65535); }, 1,
       "Error reading wavlor2.xm\n",
       "  Loading.\nwavlor2.xm: speed 65535 is outside the 1 to 31 ticks a row XM allows\n"},
      {"wavlor2 module over its limit", "wavlor2",
       [](auto &f) { fs::resize_file(f / "wavlor2.xm", (8 << 20) + 1); }, 1,
       "Error reading wavlor2.xm\n",
       "  Loading.\nwavlor2.xm: is 8388609 bytes, more than the 8 MB it may take\n"},
      {"wavlor2 datafile over its limit", "wavlor2",
       [](auto &f) { fs::resize_file(f / "wavlor2.dat", (8 << 20) + 1); }, 201,
       "  Error loading wavlor2.dat!\n\n",
       "\nwavlor2.dat: is 8388609 bytes, more than the 8 MB it may take\n"},
      {"wavlor2 datafile linked to /dev/zero", "wavlor2",
       [](auto &f) { LinkToZero(f / "wavlor2.dat"); }, 201, "  Error loading wavlor2.dat!\n\n",
       "\nwavlor2.dat: is a character device, not a file\n"},
      {"wavlor2 without datafile", "wavlor2", [](auto &f) { fs::remove(f / "wavlor2.dat"); }, 201,
       "  Error loading wavlor2.dat!\n\n",
       "\nwavlor2.dat: cannot be read: No such file or directory\n"},
      {"wavlor2 truncated datafile", "wavlor2", [](auto &f) { Truncate(f / "wavlor2.dat"); }, 201,
       "  Error loading wavlor2.dat!\n\n", "\nwavlor2.dat: object "},
      {"wavlor2 datafile of other objects", "wavlor2",
       [](auto &f) { WriteOtherDatafile(f / "wavlor2.dat"); }, 201,
       "  Error loading wavlor2.dat!\n\n", "\nwavlor2.dat: object 6 is missing (1 objects)\n"},
      {"wavlor2 given wavlor's datafile", "wavlor2",
       [](auto &f) { fs::copy_file(f / "wavlor.dat", f / "wavlor2.dat", kOverwrite); }, 201,
       "  Error loading wavlor2.dat!\n\n", "\nwavlor2.dat: object 6 "},
      {"wavlor2 foreign datafile", "wavlor2", [](auto &f) { Scribble(f / "wavlor2.dat"); }, 201,
       "  Error loading wavlor2.dat!\n\n", "\nwavlor2.dat: is not an Allegro datafile\n"},
  };
  for (const FailureCase &c : cases) {
    fs::path folder = ShowFolder();
    c.spoil(folder);
    // Refusals come at once: a FIFO or /dev/zero that held the program would meet the limit.
    ProgramRun run = RunShow(folder, c.program, {}, kHeadless, 30);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    EXPECT_TRUE(EndsWith(run.output, c.outputEnd)) << c.name << "\n" << run.output;
    if (!*c.reason) continue;
    // The reason is the line just before the end.
    size_t reason = run.output.rfind(c.reason);
    ASSERT_NE(reason, std::string::npos) << c.name << "\n" << run.output;
    size_t lineEnd = run.output.find('\n', reason + std::strlen(c.reason) - 1);
    EXPECT_EQ(lineEnd + 1, run.output.size() - std::strlen(c.outputEnd)) << c.name << "\n"
                                                                         << run.output;
  }
}

// A song whose order list reaches the show's last position but that jumps back to its first order
// before the first scene ends: the show ends, each scene at its next test, instead of waiting
// for ever, after one line saying so.
TEST(Programs, ASongThatLoopsShortOfTheShowEndsIt) {
  for (std::string program : {"wavlor", "wavlor2"}) {
    fs::path folder = ShowFolder();
    WriteTinyModule((folder / (program + ".xm")).string(), 0x25, 4, 6, 125, -1, 1);
    ProgramRun run = RunShow(folder, program, {}, kHeadless, 60);
    EXPECT_EQ(run.status, 0) << program << "\n" << run.output;
    EXPECT_NE(
        run.output.find(program + ": the music went back from 0x0103 to 0x0000 before passing"),
        std::string::npos)
        << program << "\n"
        << run.output;
  }
}

TEST(Programs, DamagedDatafilesAreRefusedNamingTheObjectOrPlayButNeverEndInASignal) {
  const struct {
    const char *program, *datafile;
    int refusal;
    const char *error;
  } shows[] = {{"wavlor", "wavlor.dat", 1, "  Error loading wavlor.dat!\n\n"},
               {"wavlor2", "wavlor2.dat", 201, "  Error loading wavlor2.dat!\n\n"}};
  std::map<std::string, std::string> hurried = kHeadless;
  hurried["WAVLOR_KEYS"] = "F1:tick=0- ESC:tick=0-";
  std::mt19937 random(21);
  for (const auto &show : shows) {
    fs::path folder = ShowFolder();
    fs::path datafile = folder / show.datafile;
    std::vector<uint8_t> plain = ReadBytes(datafile.string());
    WriteBytes((folder / "compressed.dat").string(), plain);
    ProgramRun dat =
        RunProgram(ALLEGRO_DAT, "dat", {"-c1", "-n0", "compressed.dat"}, folder.string(), {});
    ASSERT_EQ(dat.status, 0) << dat.output;
    std::vector<uint8_t> compressed = ReadBytes((folder / "compressed.dat").string());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {{"undamaged", compressed}};
    for (int i = 0; i < 12; ++i) {
      std::vector<uint8_t> bytes = compressed;
      size_t at = 12 + random() % (bytes.size() - 12);
      bytes[at] ^= uint8_t(1 + random() % 255);
      cases.push_back({"byte " + std::to_string(at) + " flipped", bytes});
    }
    for (int i = 0; i < 4; ++i) {
      std::vector<uint8_t> bytes = compressed;
      bytes.resize(12 + random() % (bytes.size() - 12));
      cases.push_back({"cut at " + std::to_string(bytes.size()), bytes});
    }
    std::vector<ObjectSpan> objects = TopLevelObjects(plain);
    for (int i = 0; i < 8; ++i) {
      size_t index = random() % objects.size();
      std::vector<uint8_t> bytes = plain;
      PutLongAt(bytes, objects[index].sizesAt + 4, uint32_t(-int32_t(objects[index].size)));
      cases.push_back({"object " + std::to_string(index) + "'s size negated", bytes});
    }
    for (const auto &[what, bytes] : cases) {
      WriteBytes(datafile.string(), bytes);
      ProgramRun run = RunShow(folder, show.program, {}, hurried);
      std::string context = std::string(show.datafile) + ", " + what + "\n" + run.output;
      // A signal would show as 128 and its number (at most 64), never the refusal's 201.
      ASSERT_TRUE(run.status < 128 || run.status == show.refusal) << context;
      if (what == "undamaged") {
        EXPECT_EQ(run.status, 0) << context;
      } else if (run.status == show.refusal && EndsWith(run.output, show.error)) {
        EXPECT_NE(run.output.find("\n" + std::string(show.datafile) + ": object "),
                  std::string::npos)
            << context;
      } else if (run.status != 0) {
        EXPECT_NE(run.output.find(std::string(show.datafile) + "#ASC"), std::string::npos)
            << context;
      }
    }
  }
}

// Objects a show does not read may stand after those it does, of any kind Allegro loads: a font
// and a sample added to each show's datafile by Allegro's dat tool, the show plays through.
TEST(Programs, AFontAndASampleAfterTheObjectsAShowReadsLetItPlay) {
  std::map<std::string, std::string> hurried = kHeadless;
  hurried["WAVLOR_KEYS"] = "F1:tick=0- ESC:tick=0-";
  for (const char *program : {"wavlor", "wavlor2"}) {
    fs::path folder = ShowFolder();
    std::string datafile = std::string(program) + ".dat";
    // An 8x8 font as the PC's BIOS holds one, and a short 8-bit tone.
    std::vector<uint8_t> font(2048);
    for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i * 7);
    WriteBytes((folder / "glyphs.fnt").string(), font);
    std::vector<uint8_t> wav = {'R', 'I', 'F',  'F',  41, 0,   0,   0,  'W', 'A', 'V', 'E',  'f',
                                'm', 't', ' ',  16,   0,  0,   0,   1,  0,   1,   0,   0x11, 0x2b,
                                0,   0,   0x11, 0x2b, 0,  0,   1,   0,  8,   0,   'd', 'a',  't',
                                'a', 5,   0,    0,    0,  128, 200, 50, 128, 129};
    WriteBytes((folder / "tone.wav").string(), wav);
    size_t before = ReadBytes((folder / datafile).string()).size();
    for (std::vector<std::string> adding : {std::vector<std::string>{"-t", "FONT", "glyphs.fnt"},
                                            std::vector<std::string>{"-t", "SAMP", "tone.wav"}}) {
      adding.insert(adding.begin(), {"-a", "-n0"});
      adding.insert(adding.begin() + 4, datafile);
      ProgramRun dat = RunProgram(ALLEGRO_DAT, "dat", adding, folder.string(), {});
      ASSERT_EQ(dat.status, 0) << dat.output;
    }
    ASSERT_GT(ReadBytes((folder / datafile).string()).size(), before + font.size());
    ProgramRun run = RunShow(folder, program, {}, hurried);
    EXPECT_EQ(run.status, 0) << datafile << "\n" << run.output;
  }
}

TEST(Programs, CompleteRunsPrintTheirConsoleTextAndEndWithTheClosingScreen) {
  fs::path folder = ShowFolder();
  ProgramRun first = RunShow(folder, "wavlor");
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(first.output.find("  FINAL Version\n  ( Run with any parameter to run sound setup )\n"
                              "  Loading ...."),
            first.output.find("  FINAL Version"));
  EXPECT_NE(first.output.find("\nWavlor ["), std::string::npos) << first.output;
  // The closing logo starts on a line of its own, below the loading dots.
  EXPECT_NE(first.output.find(".\n  __      __"), std::string::npos) << first.output;
  EXPECT_TRUE(EndsWith(first.output, "  Thanks for watching!\n")) << first.output;

  // A missing mesh file leaves its object empty; the show goes on.
  fs::remove(folder / "bizar.asc");
  EXPECT_EQ(RunShow(folder, "wavlor").status, 0);

  for (const char *word : {"", "480B", "2x", "nonsense"}) {
    ProgramRun second = RunShow(folder, "wavlor2", {word});
    EXPECT_EQ(second.status, 0) << word << "\n" << second.output;
    EXPECT_NE(second.output.find("  FINAL Version\n  ( Run with any parameter to run sound setup )"
                                 "\n  Loading.\n  Wavlor 2 is being processed.\n  ....\r  ...."),
              std::string::npos)
        << second.output;
    // A blank line between the progress line and the closing title.
    EXPECT_NE(second.output.find("\r  ....\n\n                       Wavlor 2"), std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find("[FINAL]\n\n"), std::string::npos) << second.output;
  }
}

// The event lines of a headless report ("mode ...", "scene ...", "text"), and
// how many tick lines it has and the last of them.
struct Report {
  std::vector<std::string> events;
  int ticks = 0;
  std::string lastTick;
};

Report ReadReport(const fs::path &path) {
  Report report;
  std::ifstream lines(path);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("# ", 0) == 0) {
      report.events.push_back(line.substr(2));
    } else {
      ++report.ticks;
      report.lastTick = line;
    }
  }
  return report;
}

// Runs the whole of wavlor headless with the given key script, expects it to
// reach its closing screen, and returns its report.
Report RunWavlorReporting(const std::string &keys) {
  fs::path folder = ShowFolder();
  std::map<std::string, std::string> environment = kHeadless;
  environment["WAVLOR_KEYS"] = keys;
  environment["WAVLOR_REPORT"] = (folder / "report.txt").string();
  ProgramRun run = RunShow(folder, "wavlor", {}, environment);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(EndsWith(run.output, "  Thanks for watching!\n")) << run.output;
  return ReadReport(folder / "report.txt");
}

TEST(Programs, F1HeldFromTheStartPassesEverySceneButKeepsEverySetUpStep) {
  Report report = RunWavlorReporting("F1:tick=0-");
  // Every mode switch still happens, in order; only the credits' fades let the music move on.
  EXPECT_EQ(
      report.events,
      (std::vector<std::string>{
          "mode 640x480x8", "scene PartCredits 0000", "mode 320x200x8", "scene PartTitle 000e",
          "scene PartParticles 000e", "scene PartTunnel 000e", "scene PartVertexPlasma 000e",
          "scene PartPulseCube 000e", "scene PartCity 000e", "scene PartEye 000e", "mode 640x480x8",
          "scene PartEyeGore 000e", "mode 320x200x8", "scene PartFinal 000e", "text"}));
  // Only the credits' two fades take time: 63 retraces each.
  EXPECT_EQ(report.ticks, 126);
}

TEST(Programs, WavlorPlaysEverySceneInOrderAtItsPosition) {
  Report report = RunWavlorReporting("");
  // Each scene begins the row after the one before has passed its last position.
  EXPECT_EQ(
      report.events,
      (std::vector<std::string>{
          "mode 640x480x8", "scene PartCredits 0000", "mode 320x200x8", "scene PartTitle 0420",
          "scene PartParticles 0800", "scene PartTunnel 0b00", "scene PartVertexPlasma 0e00",
          "scene PartPulseCube 1100", "scene PartCity 1500", "scene PartEye 1700", "mode 640x480x8",
          "scene PartEyeGore 1900", "mode 320x200x8", "scene PartFinal 1b00", "text"}));
  // The show ends as the music passes order 32, row 0.
  EXPECT_NE(report.lastTick.find(" 2001 "), std::string::npos) << report.lastTick;
}

TEST(Programs, TwoHeadlessRunsShowTheSameFramesAtTheSamePositions) {
  fs::path folder = ShowFolder();
  std::map<std::string, std::string> environment = kHeadless;
  // The first five scenes, then F1 hurries through the rest.
  environment["WAVLOR_KEYS"] = "F1:pos=0xf00-";
  std::vector<std::string> reports;
  for (const char *name : {"first.txt", "second.txt"}) {
    environment["WAVLOR_REPORT"] = (folder / name).string();
    EXPECT_EQ(RunShow(folder, "wavlor", {}, environment).status, 0);
    std::ifstream in(folder / name);
    std::string text;
    std::getline(in, text, '\0');
    reports.push_back(text);
  }
  EXPECT_GT(ReadReport(folder / "first.txt").ticks, 6500);  // over 90 s of the show
  EXPECT_TRUE(reports[0] == reports[1]);
}

TEST(Programs, Wavlor2PlaysEverySceneInOrderThenItsClosingScrollerTheSameEachRun) {
  fs::path folder = ShowFolder();
  std::map<std::string, std::string> environment = kHeadless;
  std::vector<std::string> texts;
  Report report;
  for (const char *name : {"first.txt", "second.txt"}) {
    environment["WAVLOR_REPORT"] = (folder / name).string();
    ProgramRun run = RunShow(folder, "wavlor2", {}, environment);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(EndsWith(run.output, "  Find the code where you found this program.\n"))
        << run.output;
    std::ifstream in(folder / name);
    std::string text;
    std::getline(in, text, '\0');
    texts.push_back(text);
    report = ReadReport(folder / name);
  }
  EXPECT_TRUE(texts[0] == texts[1]);
  // The finale follows the wobble's frame-timed ending, a few rows into order 31.
  ASSERT_EQ(report.events.size(), 13u);
  int finaleStart =
      std::stoi(report.events[9].substr(report.events[9].rfind(' ') + 1), nullptr, 16);
  EXPECT_GT(finaleStart, 0x1eff);
  EXPECT_LT(finaleStart, 0x1f20);
  report.events[9] = "scene PartFinale (after the tiles)";
  EXPECT_EQ(report.events,
            (std::vector<std::string>{"mode 320x200x16", "scene PartLights 0000",
                                      "scene PartSparks 0400", "scene PartTunnelFlight 0710",
                                      "scene PartBumpBlobs 0b00", "scene PartDotCloud 0e00",
                                      "scene PartObjectGrid 1100", "scene PartPanels 1400",
                                      "scene PartWobble 1a00", "scene PartFinale (after the tiles)",
                                      "mode 640x480x8", "scene PartEndScroll 2301", "text"}));
}

TEST(Programs, AStartNoSceneWouldPlayIsRefusedNamingTheLastThatCan) {
  fs::path folder = ShowFolder();
  const struct {
    const char *program, *start;
    int status;
    const char *ending;
  } cases[] = {
      // wavlor's last scene ends at 0x2000, a little before its song does.
      {"wavlor", "0x2001", 4,
       "...\nwavlor: bad WAVLOR_START \"0x2001\": past the end of the show; the last position it "
       "can start at is 0x2000\n"},
      {"wavlor", "0xfffe", 4,
       "...\nwavlor: bad WAVLOR_START \"0xfffe\": past the end of the show; the last position it "
       "can start at is 0x2000\n"},
      // A row its order does not have cannot be sought.
      {"wavlor2", "0x1a90", 4,
       "wavlor2: bad WAVLOR_START \"0x1a90\": order 0x1a has 64 rows, 0x1a00 to 0x1a3f\n"},
      // wavlor2's closing scroller plays the song's last order.
      {"wavlor2", "0x243f", 0, "  Find the code where you found this program.\n"},
  };
  for (const auto &c : cases) {
    std::map<std::string, std::string> environment = kHeadless;
    environment["WAVLOR_START"] = c.start;
    ProgramRun run = RunShow(folder, c.program, {}, environment);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_TRUE(EndsWith(run.output, c.ending)) << run.output;
  }
}

TEST(Programs, WavlorReadsItsDatafileBesideItselfAndItsModuleHere) {
  fs::path here = ScratchFolder();
  fs::path elsewhere = here / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(kBuilt / "wavlor", elsewhere / "wavlor");
  for (const char *asset : kAssets) fs::copy_file(kBuilt / asset, here / asset);
  fs::rename(here / "wavlor.dat", elsewhere / "wavlor.dat");
  std::string program = (elsewhere / "wavlor").string();

  // Started as a path: the datafile beside the program is found.
  ProgramRun byPath = RunProgram(program, program, {}, here.string(), kHeadless);
  EXPECT_EQ(byPath.status, 0) << byPath.output;

  // Started by a bare name: the datafile is looked up in the working folder.
  ProgramRun byName = RunProgram(program, "wavlor", {}, here.string(), kHeadless);
  EXPECT_EQ(byName.status, 1) << byName.output;
  EXPECT_TRUE(EndsWith(byName.output, "  Error loading wavlor.dat!\n\n")) << byName.output;
  fs::copy_file(elsewhere / "wavlor.dat", here / "wavlor.dat");
  byName = RunProgram(program, "wavlor", {}, here.string(), kHeadless);
  EXPECT_EQ(byName.status, 0) << byName.output;

  // The module is always read from the working folder.
  fs::copy_file(here / "wavlor.xm", elsewhere / "wavlor.xm");
  fs::remove(here / "wavlor.xm");
  byPath = RunProgram(program, program, {}, here.string(), kHeadless);
  EXPECT_EQ(byPath.status, 1) << byPath.output;
}

// A refusal goes to standard error alone, the program's own console text to standard output: with
// standard error thrown away no refusal is left, with standard output thrown away the refusal is
// all there is.
TEST(Programs, RefusalsGoToStandardErrorOnly) {
  fs::path folder = ShowFolder();
  const struct {
    std::map<std::string, std::string> environment;
    std::string line;
    bool banner;  // refused after the banner was printed
  } cases[] = {
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_SCALE", "9"}},
       "wavlor2: bad WAVLOR_SCALE \"9\": give a whole factor, 1 to 8\n",
       false},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_START", "0x2440"}},
       "wavlor2: bad WAVLOR_START \"0x2440\": past the end of the show; the last position it "
       "can start at is 0x243f\n",
       true},
      {{{"WAVLOR_HEADLESS", ""}, {"DISPLAY", ""}}, "wavlor2: no display available", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    auto run = [&](const char *command) {
      return RunProgram("/bin/sh", "sh", {"-c", command}, folder.string(), c.environment);
    };
    ProgramRun standardOutput = run("exec ./wavlor2 2> /dev/null");
    ProgramRun standardError = run("exec ./wavlor2 > /dev/null");
    EXPECT_NE(standardOutput.status, 0);
    EXPECT_EQ(standardOutput.status, standardError.status);
    EXPECT_EQ(standardOutput.output.find("wavlor2:"), std::string::npos) << standardOutput.output;
    EXPECT_EQ(standardOutput.output.find("FINAL Version") != std::string::npos, c.banner)
        << standardOutput.output;
    EXPECT_EQ(standardError.output.rfind(c.line, 0), 0u) << standardError.output;
    EXPECT_EQ(std::count(standardError.output.begin(), standardError.output.end(), '\n'), 1)
        << standardError.output;
  }
}

TEST(Programs, UnusableEnvironmentsEndWithOneLineAndTheirStatus) {
  fs::path folder = ShowFolder();
  const struct {
    std::map<std::string, std::string> environment;
    int status;
    std::string line;
    // Kilobytes a file may grow to, as on a disk that fills there; -1 for no limit.
    int fileLimit = -1;
  } cases[] = {
      {{{"WAVLOR_HEADLESS", ""}, {"DISPLAY", ""}}, 3, "wavlor2: no display available"},
      {{{"WAVLOR_HEADLESS", "0"}, {"DISPLAY", ""}}, 3, "wavlor2: no display available"},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_FPS", "0"}}, 4, "wavlor2: bad WAVLOR_FPS \"0\""},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_FPS", "70x"}}, 4, "wavlor2: bad WAVLOR_FPS \"70x\""},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_FPS", "-4294967295"}},
       4,
       "wavlor2: bad WAVLOR_FPS \"-4294967295\""},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_KEYS", "ESC:soon"}}, 4, "wavlor2: bad WAVLOR_KEYS"},
      // Live-only settings are refused headless too, as a live run would refuse them.
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_SCALE", "9"}}, 4, "wavlor2: bad WAVLOR_SCALE \"9\""},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_ASPECT", "16:9"}},
       4,
       "wavlor2: bad WAVLOR_ASPECT \"16:9\""},
      // A value stays on its one line: control characters escaped, a long value cut.
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_START", "1\n\x1b[2J"}},
       4,
       "wavlor2: bad WAVLOR_START \"1\\n\\x1b[2J\": give a music position"},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_FPS", std::string(10000, '7')}},
       4,
       "wavlor2: bad WAVLOR_FPS \"" + std::string(160, '7') +
           "... (10000 characters)\": give frames per second"},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_START", "0x1g"}},
       4,
       "wavlor2: bad WAVLOR_START \"0x1g\""},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_RECORD", "show.mp4"}, {"WAVLOR_RECORD_RATE", "50"}},
       4,
       "wavlor2: bad WAVLOR_RECORD_RATE \"50\""},
      {{{"WAVLOR_HEADLESS", "1"},
        {"WAVLOR_RECORD", "show.mp4"},
        {"WAVLOR_RECORD_SIZE", "1440x1000"}},
       4,
       "wavlor2: bad WAVLOR_RECORD_SIZE \"1440x1000\""},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_RECORD", "show.mp4"}, {"WAVLOR_RECORD_CODEC", "vp9"}},
       4,
       "wavlor2: bad WAVLOR_RECORD_CODEC \"vp9\""},
      {{{"WAVLOR_HEADLESS", "1"},
        {"WAVLOR_RECORD", "show.mp4"},
        {"WAVLOR_RECORD_CODEC", "lossless"}},
       4,
       "wavlor2: bad WAVLOR_RECORD \"show.mp4\": a lossless recording is a Matroska file"},
      {{{"WAVLOR_HEADLESS", "1"},
        {"WAVLOR_RECORD", "show.mp4"},
        {"WAVLOR_START", "0x800"},
        {"WAVLOR_RECORD_END", "0x800"}},
       4,
       "wavlor2: bad WAVLOR_RECORD_END \"0x800\""},
      // Past the song's end no scene would play, recording or not: refused before the show.
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_RECORD", "show.mp4"}, {"WAVLOR_START", "0x2500"}},
       4,
       "wavlor2: bad WAVLOR_START \"0x2500\": past the end of the show; the last position it "
       "can start at is 0x243f"},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_START", "0x2440"}},
       4,
       "wavlor2: bad WAVLOR_START \"0x2440\": past the end of the show; the last position it "
       "can start at is 0x243f"},
      // A report that cannot take its lines ends the run rather than lose them.
      {{{"WAVLOR_HEADLESS", "1"},
        {"WAVLOR_KEYS", "F1:tick=0- ESC:tick=0-"},
        {"WAVLOR_REPORT", "report.txt"}},
       4,
       "wavlor2: cannot write WAVLOR_REPORT file report.txt: File too large",
       0},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_REPORT", "/nonexistent/folder/report"}},
       4,
       "wavlor2: cannot write WAVLOR_REPORT file"},
      // So does a frame-times file: at its close after a short run, at its first full block
      // in a long one.
      {{{"WAVLOR_HEADLESS", "1"},
        {"WAVLOR_KEYS", "F1:tick=0- ESC:tick=0-"},
        {"WAVLOR_TIMES", "times.txt"}},
       4,
       "wavlor2: cannot write WAVLOR_TIMES file times.txt: File too large",
       0},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_TIMES", "times.txt"}},
       4,
       "wavlor2: cannot write WAVLOR_TIMES file times.txt: File too large",
       32},
      // A device is no file: it is refused before it is opened.
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_REPORT", "/dev/full"}},
       4,
       "wavlor2: WAVLOR_REPORT file /dev/full is a device, not a file"},
      {{{"WAVLOR_HEADLESS", "1"}, {"WAVLOR_TIMES", "/dev/full"}},
       4,
       "wavlor2: WAVLOR_TIMES file /dev/full is a device, not a file"},
  };
  for (const auto &c : cases) {
    // A full disk: writes past the limit fail (EFBIG) as they would with ENOSPC.
    ProgramRun run = c.fileLimit < 0
                         ? RunShow(folder, "wavlor2", {}, c.environment)
                         : RunProgram("/bin/bash", "bash",
                                      {"-c", "trap '' XFSZ; ulimit -f " +
                                                 std::to_string(c.fileLimit) + "; exec ./wavlor2"},
                                      folder.string(), c.environment);
    EXPECT_EQ(run.status, c.status) << run.output;
    size_t at = run.output.find(c.line);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n', at), run.output.size() - 1) << run.output;
  }
}

}  // namespace
