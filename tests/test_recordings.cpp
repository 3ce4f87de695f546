// The programs recording themselves headless through ffmpeg, and starting at a music position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "show_runs.h"

namespace fs = std::filesystem;

namespace {

// One report line: a tick with its music position, or an event ("scene PartCity 1500").
struct ReportLine {
  bool event;
  std::string text;
  int position;  // of a tick line
};

std::vector<ReportLine> ReadReportLines(const fs::path &path) {
  std::vector<ReportLine> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) == 0) {
      lines.push_back({true, line.substr(2), -1});
    } else {
      std::istringstream words(line);
      std::string tick, position;
      words >> tick >> position;
      lines.push_back({false, line, std::stoi(position, nullptr, 16)});
    }
  }
  return lines;
}

// What ffprobe says of each stream: key=value pairs.
std::vector<std::map<std::string, std::string>> Probe(const fs::path &file) {
  ProgramRun run = RunProgram(FFPROBE, "ffprobe",
                              {"-v", "error", "-show_entries",
                               "stream=codec_type,width,height,r_frame_rate,display_aspect_ratio,"
                               "duration,sample_rate:stream_tags=DURATION",
                               "-of", "compact=p=0", file.string()},
                              ".", {});
  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> stream;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '|');) {
      size_t equals = field.find('=');
      if (equals != std::string::npos) stream[field.substr(0, equals)] = field.substr(equals + 1);
    }
    streams.push_back(stream);
  }
  return streams;
}

// A stream's length in seconds: its duration, or Matroska's DURATION tag (h:mm:ss.fraction).
double Seconds(const std::map<std::string, std::string> &stream) {
  auto duration = stream.find("duration");
  if (duration != stream.end() && duration->second != "N/A") return std::stod(duration->second);
  auto tag = stream.find("tag:DURATION");
  if (tag == stream.end()) return -1;
  int hours = 0, minutes = 0;
  double seconds = 0;
  std::sscanf(tag->second.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
  return hours * 3600 + minutes * 60 + seconds;
}

// The decoded frames and sound, one checksum line each, as ffmpeg's framemd5 gives them.
std::string DecodedChecksums(const fs::path &file) {
  ProgramRun run = RunProgram(FFMPEG, "ffmpeg",
                              {"-v", "error", "-i", file.string(), "-f", "framemd5", "-"}, ".", {});
  EXPECT_EQ(run.status, 0) << run.output;
  return run.output;
}

struct Recorded {
  ProgramRun run;
  std::vector<ReportLine> report;
};

Recorded Record(const fs::path &folder, const std::string &program, const std::string &file,
                std::map<std::string, std::string> settings) {
  std::map<std::string, std::string> environment = kHeadless;
  for (const auto &[name, value] : settings) environment[name] = value;
  environment["WAVLOR_RECORD"] = (folder / file).string();
  environment["WAVLOR_REPORT"] = (folder / (file + ".report")).string();
  Recorded recorded{RunShow(folder, program, {}, environment), {}};
  EXPECT_EQ(recorded.run.status, 0) << recorded.run.output;
  recorded.report = ReadReportLines(folder / (file + ".report"));
  return recorded;
}

// Retrace ticks from the line that matches `event` (or the first tick) to the report's end.
int TicksAfter(const std::vector<ReportLine> &report, const std::string &event) {
  int ticks = 0;
  bool counting = event.empty();
  for (const ReportLine &line : report) {
    if (line.event && line.text.rfind(event, 0) == 0) counting = true;
    if (!line.event && counting) ++ticks;
  }
  return ticks;
}

// Sound and frames last equally long, within one frame of each other and of the show's time
// on the virtual clock (which the report counts in 70 Hz ticks, to within one).
void ExpectLengths(const fs::path &file, double rate, double showSeconds, const std::string &name) {
  auto streams = Probe(file);
  ASSERT_EQ(streams.size(), 2u) << name;
  const auto &video = streams[0], &audio = streams[1];
  EXPECT_EQ(video.at("codec_type"), "video") << name;
  EXPECT_EQ(audio.at("codec_type"), "audio") << name;
  EXPECT_EQ(video.at("display_aspect_ratio"), "4:3") << name;
  EXPECT_EQ(audio.at("sample_rate"), "44100") << name;
  double frame = 1 / rate;
  EXPECT_NEAR(Seconds(video), Seconds(audio), frame) << name;
  EXPECT_NEAR(Seconds(video), showSeconds, frame + 1.0 / 70) << name;
}

TEST(Recording, ASectionAtEachRateIsTheSameFramesEveryTimeWithItsSound) {
  fs::path folder = ShowFolder();
  const struct {
    const char *rate;
    double framesPerSecond;
    const char *codec;
    const char *file;
  } cases[] = {
      {"60", 60, "h264", "sparks.mp4"},
      {"60000/1001", 60000.0 / 1001, "h264", "sparks-ntsc.mp4"},
      {"70", 70, "lossless", "sparks.mkv"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> checksums;
    for (int run = 0; run < 2; ++run) {
      Recorded recorded = Record(folder, "wavlor2", c.file,
                                 {{"WAVLOR_START", "0x400"},
                                  {"WAVLOR_RECORD_END", "0x410"},
                                  {"WAVLOR_RECORD_RATE", c.rate},
                                  {"WAVLOR_RECORD_SIZE", "320x240"},
                                  {"WAVLOR_RECORD_CODEC", c.codec}});
      // The section: from the scene at 0x400 until the music reaches 0x410.
      ASSERT_FALSE(recorded.report.empty());
      EXPECT_GE(recorded.report.back().position, 0x40f) << c.file;
      EXPECT_LE(recorded.report.back().position, 0x410) << c.file;
      double seconds = TicksAfter(recorded.report, "scene PartSparks") / 70.0;
      ExpectLengths(folder / c.file, c.framesPerSecond, seconds, c.file);
      auto video = Probe(folder / c.file)[0];
      EXPECT_EQ(video.at("width"), "320");
      EXPECT_EQ(video.at("height"), "240");
      std::string rate = c.rate;
      EXPECT_EQ(video.at("r_frame_rate"), rate.find('/') == std::string::npos ? rate + "/1" : rate);
      checksums.push_back(DecodedChecksums(folder / c.file));
      fs::remove(folder / c.file);
    }
    EXPECT_GT(checksums[0].size(), 1000u);
    EXPECT_TRUE(checksums[0] == checksums[1]) << c.file;
  }
}

TEST(Recording, AWholeShowLastsAsLongAsTheShowWithItsSound) {
  fs::path folder = ShowFolder();
  for (const char *program : {"wavlor", "wavlor2"}) {
    std::string file = std::string(program) + ".mp4";
    Recorded recorded = Record(folder, program, file, {{"WAVLOR_RECORD_SIZE", "160x120"}});
    // From the first tick to text mode: the whole show, wavlor2's closing scroller included.
    ASSERT_FALSE(recorded.report.empty());
    EXPECT_EQ(recorded.report.back().text, "text") << program;
    ExpectLengths(folder / file, 60, TicksAfter(recorded.report, "") / 70.0, program);
  }
}

// Without ffmpeg the frames become PNG pictures and the sound a WAV file of their length.
TEST(Recording, WithoutFfmpegPicturesAndAWavOfExactlyTheirLength) {
  fs::path folder = ShowFolder();
  fs::create_directories(folder / "no-programs");
  std::map<std::string, std::string> environment = kHeadless;
  environment["PATH"] = (folder / "no-programs").string();
  environment["WAVLOR_START"] = "0x400";
  environment["WAVLOR_RECORD_END"] = "0x404";
  environment["WAVLOR_RECORD_SIZE"] = "64x48";
  environment["WAVLOR_RECORD"] = (folder / "sparks.mp4").string();
  ProgramRun run = RunShow(folder, "wavlor2", {}, environment);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("ffmpeg is not installed"), std::string::npos) << run.output;
  int frames = 0;
  for (const auto &entry : fs::directory_iterator(folder / "sparks-frames")) {
    ++frames;
    // The PNG header's width and height.
    std::ifstream in(entry.path(), std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    EXPECT_EQ(header[19], 64) << entry.path();
    EXPECT_EQ(header[23], 48) << entry.path();
  }
  EXPECT_GT(frames, 10);
  EXPECT_TRUE(fs::exists(folder / "sparks-frames" / "frame-000000.png"));
  // 735 sample frames of four bytes for each sixtieth of a second, after the 44-byte header.
  EXPECT_EQ(fs::file_size(folder / "sparks.wav"), 44u + 4u * 735u * unsigned(frames));
  EXPECT_FALSE(fs::exists(folder / "sparks.mp4"));
}

// A show that fails before it reaches its start keeps its own message and status.
TEST(Recording, AShowThatFailsBeforeItsStartKeepsItsOwnStatus) {
  fs::path folder = ShowFolder();
  fs::remove(folder / "wavlor2.dat");
  std::map<std::string, std::string> environment = kHeadless;
  environment["WAVLOR_START"] = "0x1000";
  environment["WAVLOR_RECORD"] = (folder / "show.mp4").string();
  ProgramRun run = RunShow(folder, "wavlor2", {}, environment);
  EXPECT_EQ(run.status, 201) << run.output;
  EXPECT_TRUE(EndsWith(run.output, "  Error loading wavlor2.dat!\n\n")) << run.output;
  EXPECT_FALSE(fs::exists(folder / "show.mp4"));
}

// The scenes before the start are passed with every mode switch, one pass each; the scene that
// plays the position begins with the music there, and its first frame is drawn at it.
TEST(StartPosition, TheSceneOfThePositionBeginsWithTheMusicThere) {
  fs::path folder = ShowFolder();
  const struct {
    const char *program;
    int start;
    std::vector<std::string> events;  // up to the scene of the start, positions left out
  } cases[] = {
      // Past the credits' fades and into the scene F1 pauses.
      {"wavlor",
       0x800,
       {"mode 640x480x8", "scene PartCredits", "mode 320x200x8", "scene PartTitle",
        "scene PartParticles"}},
      // Into the middle of the end picture's dissolve, in its 640x480 mode.
      {"wavlor",
       0x1a10,
       {"mode 640x480x8", "scene PartCredits", "mode 320x200x8", "scene PartTitle",
        "scene PartParticles", "scene PartTunnel", "scene PartVertexPlasma", "scene PartPulseCube",
        "scene PartCity", "scene PartEye", "mode 640x480x8", "scene PartEyeGore"}},
      // The lights end on ESC, not F1.
      {"wavlor2", 0x400, {"mode 320x200x16", "scene PartLights", "scene PartSparks"}},
      // Into the wobble, which F1 pauses, after the scenes that F1 pauses too.
      {"wavlor2",
       0x1c20,
       {"mode 320x200x16", "scene PartLights", "scene PartSparks", "scene PartTunnelFlight",
        "scene PartBumpBlobs", "scene PartDotCloud", "scene PartObjectGrid", "scene PartPanels",
        "scene PartWobble"}},
  };
  for (const auto &c : cases) {
    char start[8], end[8];
    std::snprintf(start, sizeof start, "0x%x", c.start);
    std::snprintf(end, sizeof end, "0x%x", c.start + 8);
    std::string name = std::string(c.program) + " from " + start;
    Recorded recorded = Record(folder, c.program, "section.mp4",
                               {{"WAVLOR_START", start},
                                {"WAVLOR_RECORD_END", end},
                                {"WAVLOR_RECORD_SIZE", "64x48"},
                                {"WAVLOR_RECORD_RATE", "70"}});
    std::vector<std::string> events;
    int ticksBefore = 0;
    size_t at = 0;
    for (; at < recorded.report.size() && events.size() < c.events.size(); ++at) {
      const ReportLine &line = recorded.report[at];
      if (!line.event) {
        ++ticksBefore;
      } else {
        events.push_back(line.text.rfind("scene ", 0) == 0
                             ? line.text.substr(0, line.text.rfind(' '))
                             : line.text);
      }
    }
    EXPECT_EQ(events, c.events) << name;
    ASSERT_GT(at, 0u);
    char expected[8];
    std::snprintf(expected, sizeof expected, " %04x", c.start);
    EXPECT_TRUE(EndsWith(recorded.report[at - 1].text, expected))
        << name << ": " << recorded.report[at - 1].text;
    // Passing takes no more than the fixed steps: the credits' fades, the wobble's tiles.
    EXPECT_LT(ticksBefore, 250) << name;
    // The scene's first pass runs at the start position.
    ASSERT_LT(at, recorded.report.size());
    EXPECT_FALSE(recorded.report[at].event) << name;
    EXPECT_EQ(recorded.report[at].position, c.start) << name;
    // And the recording holds the scene from there, with its sound.
    ExpectLengths(folder / "section.mp4", 70, TicksAfter(recorded.report, c.events.back()) / 70.0,
                  name);
  }
}

}  // namespace
