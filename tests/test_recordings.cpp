// The programs recording themselves headless through ffmpeg, and starting at a music position.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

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

// A show that fails before it reaches its start, or before its first frame, keeps its own
// message and status, and leaves no file of the recording.
TEST(Recording, AShowThatFailsBeforeItsStartKeepsItsOwnStatus) {
  for (const char *start : {"0x1000", ""}) {
    fs::path folder = ShowFolder();
    fs::remove(folder / "wavlor2.dat");
    fs::create_directories(folder / "out");
    std::map<std::string, std::string> environment = kHeadless;
    environment["WAVLOR_START"] = start;
    environment["WAVLOR_RECORD"] = (folder / "out" / "show.mp4").string();
    ProgramRun run = RunShow(folder, "wavlor2", {}, environment);
    EXPECT_EQ(run.status, 201) << run.output;
    EXPECT_TRUE(EndsWith(run.output, "  Error loading wavlor2.dat!\n\n")) << run.output;
    EXPECT_TRUE(fs::is_empty(folder / "out")) << "start " << start;
  }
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

// ---- Settings, unfinished files, stops ----

std::set<std::string> Names(const fs::path &folder) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string Contents(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The output's last line holds `text`.
void ExpectLastLine(const std::string &output, const std::string &text, const std::string &name) {
  size_t at = output.rfind(text);
  ASSERT_NE(at, std::string::npos) << name << ": " << output;
  EXPECT_EQ(output.find('\n', at), output.size() - 1) << name << ": " << output;
}

TEST(Recording, UnusableSettingsEndWithOneLineAndLeaveNoFile) {
  fs::path folder = ShowFolder();
  fs::create_directories(folder / "out");
  const struct {
    std::map<std::string, std::string> settings;
    const char *line;
  } cases[] = {
      // Each number's range first: 4 x 1073741872 wraps to 3 x 64 in 32 bits.
      {{{"WAVLOR_RECORD_SIZE", "64x1073741872"}}, "bad WAVLOR_RECORD_SIZE \"64x1073741872\""},
      {{{"WAVLOR_RECORD_SIZE", "64x1000000000"}}, "bad WAVLOR_RECORD_SIZE \"64x1000000000\""},
      {{{"WAVLOR_RECORD_SIZE", "7688x5766"}}, "bad WAVLOR_RECORD_SIZE \"7688x5766\""},
      {{{"WAVLOR_RECORD_SIZE", "+640x480"}}, "bad WAVLOR_RECORD_SIZE \"+640x480\""},
      {{{"WAVLOR_RECORD_QUALITY", "52"}}, "bad WAVLOR_RECORD_QUALITY \"52\""},
      {{{"WAVLOR_RECORD_QUALITY", "-1"}}, "bad WAVLOR_RECORD_QUALITY \"-1\""},
      {{{"WAVLOR_RECORD_QUALITY", "20"}, {"WAVLOR_RECORD_CODEC", "lossless"}},
       "bad WAVLOR_RECORD_QUALITY \"20\""},
      {{{"WAVLOR_RECORD_PRESET", "placebo"}}, "bad WAVLOR_RECORD_PRESET \"placebo\""},
      // A size refused says what a size off the whole factors costs.
      {{{"WAVLOR_RECORD_SIZE", "1440x1000"}},
       "bad WAVLOR_RECORD_SIZE \"1440x1000\": give WIDTHxHEIGHT in 4:3, the width a multiple "
       "of 8 from 64 to 7680 (1440x1080); a size that enlarges 320x200 by no whole factor takes "
       "about twice the bytes for the same look (WAVLOR_RECORD_SCALE=4 is 1280x800)"},
      {{{"WAVLOR_RECORD_SCALE", "9"}}, "bad WAVLOR_RECORD_SCALE \"9\": give a whole factor"},
      {{{"WAVLOR_RECORD_SCALE", "1"}}, "bad WAVLOR_RECORD_SCALE \"1\""},
      {{{"WAVLOR_RECORD_SCALE", "2"}, {"WAVLOR_RECORD_SIZE", "640x480"}},
       "bad WAVLOR_RECORD_SCALE \"2\""},
      {{{"WAVLOR_RECORD_ASPECT", "16:9"}}, "bad WAVLOR_RECORD_ASPECT \"16:9\": give 4:3 or 1:1"},
      {{{"WAVLOR_RECORD_FOR", "youtube"}}, "bad WAVLOR_RECORD_FOR \"youtube\": give upload"},
      {{{"WAVLOR_RECORD_FOR", "upload"}, {"WAVLOR_RECORD_QUALITY", "20"}},
       "bad WAVLOR_RECORD_QUALITY \"20\""},
  };
  for (const auto &c : cases) {
    std::map<std::string, std::string> environment = kHeadless;
    for (const auto &[name, value] : c.settings) environment[name] = value;
    bool lossless = environment["WAVLOR_RECORD_CODEC"] == "lossless";
    environment["WAVLOR_RECORD"] = (folder / "out" / (lossless ? "show.mkv" : "show.mp4")).string();
    ProgramRun run = RunShow(folder, "wavlor2", {}, environment);
    EXPECT_EQ(run.status, 4) << c.line << ": " << run.output;
    ExpectLastLine(run.output, std::string("wavlor2: ") + c.line, c.line);
    EXPECT_TRUE(fs::is_empty(folder / "out")) << c.line;
  }
}

// What x264 says of its settings in the stream, and what ffprobe says of the profile.
TEST(Recording, QualityAndPresetReachTheEncoderOfAHighProfileStream) {
  fs::path folder = ShowFolder();
  const struct {
    const char *quality, *preset;
    std::vector<std::string> options;  // as x264 writes them into the stream
  } cases[] = {
      // The default: veryfast without deblocking, with its own quantization.
      {"",
       "",
       {"crf=21.0", "subme=2", "rc_lookahead=10", "mbtree=1", "cabac=1", "bframes=3",
        "deblock=0:0:0", "8x8dct=1", "aq=2:0.70", "psy=0"}},
      // A preset asked for is x264's own, veryfast included.
      {"",
       "veryfast",
       {"crf=21.0", "subme=2", "deblock=1:0:0", "aq=1:1.00", "psy=1", "cabac=1", "bframes=3"}},
      {"30", "faster", {"crf=30.0", "subme=4", "rc_lookahead=20", "mbtree=1", "cabac=1"}},
  };
  for (const auto &c : cases) {
    Recorded recorded = Record(folder, "wavlor2", "section.mp4",
                               {{"WAVLOR_START", "0x400"},
                                {"WAVLOR_RECORD_END", "0x404"},
                                {"WAVLOR_RECORD_SIZE", "64x48"},
                                {"WAVLOR_RECORD_QUALITY", c.quality},
                                {"WAVLOR_RECORD_PRESET", c.preset}});
    std::string stream = Contents(folder / "section.mp4");
    // x264's list of options ends with the quantization's, before a NUL.
    for (const std::string &option : c.options) {
      bool found = stream.find(" " + option + " ") != std::string::npos ||
                   stream.find(" " + option + std::string(1, '\0')) != std::string::npos;
      EXPECT_TRUE(found) << c.quality << " " << option;
    }
    ProgramRun probe = RunProgram(
        FFPROBE, "ffprobe",
        {"-v", "error", "-select_streams", "v", "-show_entries", "stream=profile,has_b_frames",
         "-of", "compact=p=0", (folder / "section.mp4").string()},
        ".", {});
    EXPECT_EQ(probe.output, "profile=High|has_b_frames=2\n") << c.quality;
  }
}

// The frame as players are told to show it: 320x200 at a whole factor with square pixels, the
// same frames shown at 4:3 through the sample aspect ratio, an exact size with what it costs,
// and video sites' settings.
TEST(Recording, FrameSizeSampleAspectAndProfileReadBack) {
  fs::path folder = ShowFolder();
  const struct {
    std::map<std::string, std::string> settings;
    const char *stream;  // as ffprobe gives it
    const char *said;    // on the run's output, or empty
  } cases[] = {
      {{},
       "profile=High|width=1280|height=800|sample_aspect_ratio=1:1|display_aspect_ratio=8:5",
       ""},
      {{{"WAVLOR_RECORD_SCALE", "2"}},
       "profile=High|width=640|height=400|sample_aspect_ratio=1:1|display_aspect_ratio=8:5",
       ""},
      {{{"WAVLOR_RECORD_ASPECT", "4:3"}},
       "profile=High|width=1280|height=800|sample_aspect_ratio=5:6|display_aspect_ratio=4:3",
       ""},
      {{{"WAVLOR_RECORD_SIZE", "960x720"}},
       "profile=High|width=960|height=720|sample_aspect_ratio=1:1|display_aspect_ratio=4:3",
       "wavlor2: 960x720 enlarges 320x200 by 3 across and 3.6 down: pixel edges fall inside "
       "H.264's blocks, which takes about twice the bytes for the same look"},
      {{{"WAVLOR_RECORD_FOR", "upload"}},
       "profile=High|width=2560|height=1600|sample_aspect_ratio=1:1|display_aspect_ratio=8:5",
       ""},
  };
  for (const auto &c : cases) {
    std::map<std::string, std::string> settings = c.settings;
    settings["WAVLOR_START"] = "0x400";
    settings["WAVLOR_RECORD_END"] = "0x404";
    Recorded recorded = Record(folder, "wavlor2", "section.mp4", settings);
    ProgramRun probe = RunProgram(FFPROBE, "ffprobe",
                                  {"-v", "error", "-select_streams", "v", "-show_entries",
                                   "stream=width,height,sample_aspect_ratio,display_aspect_ratio,"
                                   "profile",
                                   "-of", "compact=p=0", (folder / "section.mp4").string()},
                                  ".", {});
    EXPECT_EQ(probe.output, std::string(c.stream) + "\n") << c.stream;
    bool said = recorded.run.output.find(c.said) != std::string::npos;
    EXPECT_TRUE(*c.said ? said : recorded.run.output.find("enlarges") == std::string::npos)
        << c.stream << ": " << recorded.run.output;
  }
  // The upload: x264 at the sites' bitrate, half-second closed GOPs with 2 B-frames, AAC-LC
  // at 48 kHz, the index before the frames.
  std::string stream = Contents(folder / "section.mp4");
  for (const char *option :
       {" bframes=2 ", " open_gop=0 ", " keyint=30 ", " rc=abr ", " bitrate=24000 "}) {
    EXPECT_NE(stream.find(option), std::string::npos) << option;
  }
  ASSERT_NE(stream.find("mdat"), std::string::npos);
  EXPECT_LT(stream.find("moov"), stream.find("mdat"));
  ProgramRun audio = RunProgram(
      FFPROBE, "ffprobe",
      {"-v", "error", "-select_streams", "a", "-show_entries", "stream=profile,sample_rate", "-of",
       "compact=p=0", (folder / "section.mp4").string()},
      ".", {});
  EXPECT_EQ(audio.output, "profile=LC|sample_rate=48000\n");
}

// Quality 0 is H.264 without loss: x264's constant quantiser 0, in the only profile that
// allows it.
TEST(Recording, QualityZeroIsLosslessH264) {
  fs::path folder = ShowFolder();
  Recorded recorded = Record(folder, "wavlor2", "section.mp4",
                             {{"WAVLOR_START", "0x400"},
                              {"WAVLOR_RECORD_END", "0x410"},
                              {"WAVLOR_RECORD_SIZE", "320x240"},
                              {"WAVLOR_RECORD_QUALITY", "0"}});
  ProgramRun probe = RunProgram(
      FFPROBE, "ffprobe",
      {"-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_name,profile", "-of",
       "compact=p=0", (folder / "section.mp4").string()},
      ".", {});
  EXPECT_EQ(probe.output, "codec_name=h264|profile=High 4:4:4 Predictive\n");
  std::string stream = Contents(folder / "section.mp4");
  // The last of x264's settings in the stream: the rate control, and its quantiser.
  EXPECT_NE(stream.find(" rc=cqp mbtree=0 qp=0"), std::string::npos);
}

// The progress line, one at each tenth of the way when standard error is no terminal: a bar,
// the show's time, the frames, the speed and the time left.
TEST(Recording, ProgressShowsTheShowsTime) {
  fs::path folder = ShowFolder();
  Recorded recorded = Record(
      folder, "wavlor2", "section.mp4",
      {{"WAVLOR_START", "0x400"}, {"WAVLOR_RECORD_END", "0x500"}, {"WAVLOR_RECORD_SIZE", "64x48"}});
  std::regex progress(
      R"(wavlor2 \[[#.]{24}\] (\d+):(\d\d)  (\d+) frames  \d+\.\d\dx real time  (\d+:\d\d|\?:\?\?) left)");
  std::vector<std::pair<int, int>> lines;  // seconds, frames
  std::istringstream output(recorded.run.output);
  for (std::string line; std::getline(output, line);) {
    std::smatch match;
    if (std::regex_match(line, match, progress)) {
      lines.push_back({std::stoi(match[1]) * 60 + std::stoi(match[2]), std::stoi(match[3])});
    }
  }
  ASSERT_GE(lines.size(), 10u) << recorded.run.output;
  // The show's time moves with the frames, from where 0x400 falls in the song.
  EXPECT_GT(lines.front().first, 10) << recorded.run.output;
  int seconds = lines.back().first - lines.front().first;
  double frames = lines.back().second - lines.front().second;
  EXPECT_NEAR(seconds, frames / 60, 1.0) << recorded.run.output;
}

// Runs a show as if on a disk that fills at `kilobytes` a file: writes past it fail (EFBIG)
// as they would with ENOSPC, in the program and in ffmpeg alike.
ProgramRun RunWithFileLimit(const fs::path &folder, const std::string &program,
                            const std::map<std::string, std::string> &environment,
                            uintmax_t kilobytes) {
  std::string script =
      "trap '' XFSZ; ulimit -f " + std::to_string(kilobytes) + "; exec ./" + program;
  return RunProgram("/bin/bash", "bash", {"-c", script}, folder.string(), environment);
}

TEST(Recording, AFullDiskLeavesNoFileAndTheEarlierOneAsItWas) {
  fs::path folder = ShowFolder();
  fs::path out = folder / "out";
  fs::create_directories(out);
  std::map<std::string, std::string> environment = kHeadless;
  environment["WAVLOR_START"] = "0x400";
  environment["WAVLOR_RECORD_END"] = "0x420";
  environment["WAVLOR_RECORD_SIZE"] = "640x480";
  environment["WAVLOR_RECORD_CODEC"] = "lossless";
  environment["WAVLOR_RECORD"] = (out / "show.mkv").string();
  // Room enough: how large the finished file is (its frames are most of it).
  ProgramRun whole = RunShow(folder, "wavlor2", {}, environment);
  ASSERT_EQ(whole.status, 0) << whole.output;
  uintmax_t kilobytes = fs::file_size(out / "show.mkv") / 1024;
  ASSERT_GT(kilobytes, 4000u);
  const std::string earlier = "an earlier recording\n";
  std::ofstream(out / "show.mkv") << earlier;
  std::map<std::string, std::string> noFfmpeg = environment;
  noFfmpeg["PATH"] = (folder / "out").string();
  const struct {
    const char *name;
    uintmax_t kilobytes;
    const std::map<std::string, std::string> *environment;
    const char *failure;  // where it fails, when that is certain
  } cases[] = {
      {"at once", 8, &environment, ""},
      {"in the frames", kilobytes / 2, &environment, "ffmpeg stopped taking frames"},
      // The frames and the sound each fit, the file that holds both does not; ffmpeg ends
      // that with status 0.
      {"in the finished file", kilobytes - 64, &environment, "the finished file is short"},
      {"in the PNG frames", 64, &noFfmpeg, ""},
  };
  for (const auto &c : cases) {
    ProgramRun run = RunWithFileLimit(folder, "wavlor2", *c.environment, c.kilobytes);
    EXPECT_EQ(run.status, 5) << c.name << ": " << run.output;
    ExpectLastLine(run.output, "; the unfinished files are removed", c.name);
    EXPECT_NE(run.output.find(std::string("wavlor2: recording failed: ")), std::string::npos);
    EXPECT_NE(run.output.find(c.failure), std::string::npos) << c.name << ": " << run.output;
    EXPECT_EQ(Names(out), std::set<std::string>{"show.mkv"}) << c.name;
    EXPECT_EQ(Contents(out / "show.mkv"), earlier) << c.name;
  }
}

// ---- The recording command ----

// A copy of the recording command and the words it refuses options with, in a scratch tree
// whose set-up step only notes that it ran, with the built programs and their assets in
// build/bin.
fs::path CommandTree() {
  fs::path tree = ScratchFolder();
  fs::copy_file(fs::path(SOURCE_DIR) / "record-shows", tree / "record-shows");
  fs::create_directories(tree / "scripts");
  fs::copy_file(fs::path(SOURCE_DIR) / "scripts" / "options.sh", tree / "scripts" / "options.sh");
  std::ofstream(tree / "scripts" / "setup.sh")
      << "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/../setup-ran\"\n";
  fs::permissions(tree / "scripts" / "setup.sh", fs::perms::owner_all, fs::perm_options::add);
  fs::create_directories(tree / "build" / "bin");
  for (const char *file : {"wavlor", "wavlor2"}) {
    fs::copy_file(kBuilt / file, tree / "build" / "bin" / file);
  }
  for (const char *asset : kAssets) fs::copy_file(kBuilt / asset, tree / "build" / "bin" / asset);
  return tree;
}

ProgramRun RecordShows(const fs::path &tree, const std::vector<std::string> &options) {
  return RunProgram((tree / "record-shows").string(), "./record-shows", options, tree.string(), {},
                    300);
}

TEST(RecordShows, RefusesABadOptionInOneLineBeforeItsSetUp) {
  fs::path tree = CommandTree();
  const struct {
    std::vector<std::string> options;
    const char *line;
  } cases[] = {
      {{"--size", "64x1073741872"}, "record-shows: bad --size \"64x1073741872\""},
      {{"--size", "64x1000000000"}, "record-shows: bad --size \"64x1000000000\""},
      {{"--size", "1440x1000"}, "record-shows: bad --size \"1440x1000\""},
      {{"--rate", "50"}, "record-shows: bad --rate \"50\""},
      {{"--from", "0x1g"}, "record-shows: bad --from \"0x1g\""},
      {{"--from", "65535"}, "record-shows: bad --from \"65535\""},
      {{"--to", "-5"}, "record-shows: bad --to \"-5\""},
      {{"--from", "0x1f00", "--to", "0x1a00"}, "record-shows: bad --to \"0x1a00\""},
      {{"--from", "0x1f00", "--to", "7936"}, "record-shows: bad --to \"7936\""},
      {{"--quality", "52"}, "record-shows: bad --quality \"52\""},
      {{"--preset", "placebo"}, "record-shows: bad --preset \"placebo\""},
      {{"--scale", "9"}, "record-shows: bad --scale \"9\": give a whole factor, 2 to 8"},
      {{"--aspect", "16:9"}, "record-shows: bad --aspect \"16:9\": give 4:3 or 1:1"},
      {{"--for", "youtube"}, "record-shows: bad --for \"youtube\": give upload"},
      {{"--scale", "2", "--size", "640x480"}, "record-shows: --scale and --size"},
      {{"--for", "upload", "--quality", "20"}, "record-shows: --for upload sets"},
      {{"--lossless", "--quality", "20"}, "record-shows: --quality and --preset"},
      {{"--only", "foo"}, "record-shows: bad --only \"foo\": give wavlor or wavlor2"},
      // Where the files go must be a folder, or made where a folder can be.
      {{"--output", "a-file"}, "record-shows: bad --output \"a-file\": there is a file"},
      {{"--output", "a-file/"}, "record-shows: bad --output \"a-file/\": there is a file"},
      {{"--output", "a-file/recordings"},
       "record-shows: bad --output \"a-file/recordings\": a-file is a file, not a folder"},
      {{"--output", "a-link"}, "record-shows: bad --output \"a-link\": a link that leads nowhere"},
  };
  std::ofstream(tree / "a-file") << "a file\n";
  fs::create_symlink(tree / "nowhere", tree / "a-link");
  for (const auto &c : cases) {
    ProgramRun run = RecordShows(tree, c.options);
    EXPECT_EQ(run.status, 4) << c.line << ": " << run.output;
    EXPECT_EQ(run.output.find(c.line), 0u) << c.line << ": " << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << c.line << ": " << run.output;
  }
  EXPECT_FALSE(fs::exists(tree / "setup-ran"));
  EXPECT_EQ(Contents(tree / "a-file"), "a file\n");
}

// What only the program can tell reaches the user too, as the program's one line.
TEST(RecordShows, PassesOnTheProgramsRefusals) {
  fs::path tree = CommandTree();
  ProgramRun past = RecordShows(tree, {"--only", "wavlor2", "--from", "0x2500", "--size", "64x48"});
  EXPECT_EQ(past.status, 4) << past.output;
  ExpectLastLine(
      past.output,
      "wavlor2: bad WAVLOR_START \"0x2500\": past the end of the show; the last position "
      "it can start at is 0x243f",
      "past the end");
  fs::resize_file(tree / "build" / "bin" / "wavlor2.dat", 1000);
  ProgramRun damaged = RecordShows(tree, {"--only", "wavlor2", "--size", "64x48"});
  EXPECT_EQ(damaged.status, 201) << damaged.output;
  ExpectLastLine(damaged.output, "  Error loading wavlor2.dat!", "damaged datafile");
  EXPECT_TRUE(fs::is_empty(tree / "build" / "recordings"));
  // A folder that has a recording's name stays as it is.
  fs::create_directories(tree / "build" / "recordings" / "wavlor2.mp4");
  std::ofstream(tree / "build" / "recordings" / "wavlor2.mp4" / "mine.txt") << "mine\n";
  ProgramRun folder = RecordShows(tree, {"--only", "wavlor2", "--size", "64x48"});
  EXPECT_EQ(folder.status, 4) << folder.output;
  ExpectLastLine(folder.output, " is a folder; name a file inside it", "a folder");
  EXPECT_EQ(Contents(tree / "build" / "recordings" / "wavlor2.mp4" / "mine.txt"), "mine\n");
}

// A section never takes a whole show's name; a file that will be replaced is named first.
TEST(RecordShows, ASectionIsNamedForItsRangeAndReplacingIsSaid) {
  fs::path tree = CommandTree();
  fs::path out = tree / "out";
  fs::create_directories(out);
  std::ofstream(out / "wavlor2.mp4") << "a whole show\n";
  const std::vector<std::string> options = {"--only",    "wavlor2", "--from",   "0x400",
                                            "--to",      "0x404",   "--size",   "64x48",
                                            "--quality", "30",      "--output", "out"};
  const std::string replacing = "is there already: this recording replaces it once complete";
  ProgramRun first = RecordShows(tree, options);
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(first.output.find(replacing), std::string::npos) << first.output;
  EXPECT_EQ(Names(out), (std::set<std::string>{"wavlor2.mp4", "wavlor2-0400-0404.mp4"}));
  EXPECT_EQ(Contents(out / "wavlor2.mp4"), "a whole show\n");
  EXPECT_NE(Contents(out / "wavlor2-0400-0404.mp4").find(" crf=30.0 "), std::string::npos);
  ProgramRun again = RecordShows(tree, options);
  EXPECT_EQ(again.status, 0) << again.output;
  std::string line =
      "wavlor2: " + (out / "wavlor2-0400-0404.mp4").string() + " " + replacing + "\n";
  size_t said = again.output.find(line);
  EXPECT_NE(said, std::string::npos) << again.output;
  EXPECT_EQ(again.output.find(replacing, said + line.size()), std::string::npos) << again.output;
}

// The processes whose working folder or command line lies in `folder`.
std::vector<std::string> ProcessesIn(const fs::path &folder) {
  std::vector<std::string> found;
  for (const auto &entry : fs::directory_iterator("/proc")) {
    std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code failure;
    std::string cwd = fs::read_symlink(entry.path() / "cwd", failure).string();
    std::string command = Contents(entry.path() / "cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (cwd.rfind(folder.string(), 0) == 0 || command.find(folder.string()) != std::string::npos) {
      found.push_back(pid + ": " + command);
    }
  }
  return found;
}

// Ctrl+C reaches the command and the program it runs (a terminal signals the whole job);
// SIGINT and SIGTERM may also come to the command alone.
TEST(RecordShows, AStopEndsTheProgramAndFfmpegAndLeavesNothing) {
  fs::path tree = CommandTree();
  fs::path out = tree / "out";
  const struct {
    const char *name;
    int signal;
    bool wholeJob;
    int status;
  } cases[] = {
      {"SIGTERM to the command", SIGTERM, false, 143},
      {"SIGINT to the command", SIGINT, false, 130},
      {"Ctrl+C", SIGINT, true, 130},
  };
  for (const auto &c : cases) {
    fs::remove_all(out);
    fs::create_directories(out);
    std::ofstream(out / "wavlor2.mp4") << "an earlier recording\n";
    fs::path console = tree / "console.txt";
    pid_t command = StartProgram((tree / "record-shows").string(), "./record-shows",
                                 {"--only", "wavlor2", "--size", "320x240", "--output", "out"},
                                 tree.string(), {}, console.string());
    ASSERT_GT(command, 0);
    // Under way: ffmpeg has frames and the program has sound.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(fs::exists(out / "wavlor2.mp4.video.part") &&
             fs::exists(out / "wavlor2.mp4.sound.part") &&
             fs::file_size(out / "wavlor2.mp4.sound.part") > 100000) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(out / "wavlor2.mp4.video.part")) << c.name << ": " << Contents(console);
    kill(c.wholeJob ? -command : command, c.signal);
    EXPECT_EQ(WaitProgram(command, 60), c.status) << c.name << ": " << Contents(console);
    std::string said = Contents(console);
    size_t stopped = said.find("wavlor2: recording stopped\n");
    EXPECT_NE(stopped, std::string::npos) << c.name << ": " << said;
    EXPECT_EQ(said.find("recording stopped", stopped + 20), std::string::npos) << said;
    EXPECT_EQ(Names(out), std::set<std::string>{"wavlor2.mp4"}) << c.name;
    EXPECT_EQ(Contents(out / "wavlor2.mp4"), "an earlier recording\n") << c.name;
    EXPECT_EQ(ProcessesIn(tree), std::vector<std::string>{}) << c.name;
  }
}

}  // namespace
