// Files a user names for the programs to write: only a regular file is replaced, once the new
// one is complete; a folder, a device, a FIFO, a socket or a link that leads nowhere is refused
// in one line and left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "show_runs.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path &file, const std::string &text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Every name under `folder` (links not followed) with what it is and holds: the same listing
// before and after a run means the run touched nothing there.
std::set<std::string> Listing(const fs::path &folder) {
  std::set<std::string> listing;
  for (const auto &entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).string();
    fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      listing.insert(name + " -> " + fs::read_symlink(entry.path()).string());
    } else if (fs::is_regular_file(status)) {
      listing.insert(name + ": " + Contents(entry.path()));
    } else {
      listing.insert(name + " (" + std::to_string(int(status.type())) + ")");
    }
  }
  return listing;
}

// Names under `folder` the recording writes on its way.
std::vector<std::string> UnfinishedNames(const fs::path &folder) {
  std::vector<std::string> found;
  for (const auto &entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().string().find(".part") != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

bool IsMp4(const fs::path &file) {
  return fs::is_regular_file(fs::symlink_status(file)) && Contents(file).substr(4, 4) == "ftyp";
}

// A private device node like /dev/full, where the system lets this process make one (as
// root): a refusal may only look at it, and a fault would change this copy, not the system's.
bool MakeFullDevice(const fs::path &path) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

struct RecordingCase {
  const char *name;
  std::function<void(const fs::path &)> make;  // what is there before the run
  std::string record;                          // WAVLOR_RECORD, under the run's folder
  // The one line after "wavlor2: ", OUT standing for the run's folder; empty for a recording
  // made. The names are relative, as people type them, and short enough to be said whole.
  std::string refusal;
  std::function<void(const fs::path &)> check = nullptr;  // of a recording made
  bool pictures = false;                                  // without ffmpeg
  bool unprivileged = false;  // run as a user that the folder's permissions hold back
};

TEST(OutputNames, ARecordingReplacesOnlyAFile) {
  fs::path folder = ShowFolder();
  // A user that a read-only folder holds back: this one, or nobody when this is root.
  bool root = geteuid() == 0;
  std::string setpriv = "/usr/bin/setpriv";
  bool canDropRoot = root && fs::exists(setpriv);
  fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const std::string earlier = "an earlier recording\n";
  std::vector<RecordingCase> cases = {
      {"a file", [&](const fs::path &out) { Write(out / "show.mp4", earlier); }, "show.mp4", "",
       [](const fs::path &out) { EXPECT_TRUE(IsMp4(out / "show.mp4")); }},
      {"a folder",
       [](const fs::path &out) {
         Write(out / "Videos" / "holiday.mp4", "a film\n");
         Write(out / "Videos" / "old" / "notes.txt", "notes\n");
       },
       "Videos", "OUT/Videos is a folder; name a file inside it"},
      {"a folder named with a slash",
       [](const fs::path &out) { Write(out / "Videos" / "holiday.mp4", "a film\n"); }, "Videos/",
       "OUT/Videos/ is a folder; name a file inside it"},
      {"a folder that is not there, named with a slash", [](const fs::path &) {}, "New/",
       "OUT/New/ is a folder; name a file inside it"},
      {"a FIFO",
       [](const fs::path &out) { ASSERT_EQ(mkfifo((out / "pipe.mp4").c_str(), 0666), 0); },
       "pipe.mp4", "OUT/pipe.mp4 is a FIFO, not a file"},
      {"a link that leads nowhere",
       [](const fs::path &out) { fs::create_symlink(out / "nowhere.mp4", out / "link.mp4"); },
       "link.mp4", "OUT/link.mp4 is a link that leads nowhere, not a file"},
      // The link is replaced, never the file it leads to outside the name.
      {"a link to a file",
       [&](const fs::path &out) {
         Write(out / "elsewhere" / "kept.mp4", earlier);
         fs::create_symlink(out / "elsewhere" / "kept.mp4", out / "link.mp4");
       },
       "link.mp4", "",
       [&](const fs::path &out) {
         EXPECT_TRUE(IsMp4(out / "link.mp4"));
         EXPECT_EQ(Contents(out / "elsewhere" / "kept.mp4"), earlier);
       }},
      {"a folder where the unfinished file goes",
       [](const fs::path &out) { Write(out / "show.mp4.part" / "mine.txt", "mine\n"); }, "show.mp4",
       "OUT/show.mp4.part is a folder, in the way of the unfinished recording: move it or name "
       "another "
       "file"},
      {"a FIFO where the unfinished sound goes",
       [](const fs::path &out) {
         ASSERT_EQ(mkfifo((out / "show.mp4.sound.part").c_str(), 0666), 0);
       },
       "show.mp4",
       "OUT/show.mp4.sound.part is a FIFO, in the way of the unfinished recording: move it or name "
       "another "
       "file"},
      // Without ffmpeg: an earlier recording's frames are replaced, a folder of anything else
      // is not.
      {"a frames folder of other files",
       [](const fs::path &out) {
         Write(out / "show-frames" / "frame-000000.png", "a picture\n");
         Write(out / "show-frames" / "notes.txt", "notes\n");
       },
       "show.mp4",
       "OUT/show-frames holds more than an earlier recording's frames: move it or name another "
       "file",
       nullptr, true},
      {"an earlier recording's frames",
       [](const fs::path &out) { Write(out / "show-frames" / "frame-999999.png", "a frame\n"); },
       "show.mp4", "",
       [](const fs::path &out) {
         EXPECT_TRUE(fs::exists(out / "show-frames" / "frame-000000.png"));
         EXPECT_FALSE(fs::exists(out / "show-frames" / "frame-999999.png"));
         EXPECT_TRUE(fs::exists(out / "show.wav"));
       },
       true},
  };
  if (MakeFullDevice(folder / "full-test")) {
    fs::remove(folder / "full-test");
    cases.push_back({"a device",
                     [](const fs::path &out) { ASSERT_TRUE(MakeFullDevice(out / "full")); }, "full",
                     "OUT/full is a device, not a file"});
  }
  if (!root || canDropRoot) {
    cases.push_back({"a read-only folder",
                     [](const fs::path &out) {
                       fs::create_directories(out / "locked");
                       fs::permissions(out / "locked", fs::perms(0555));
                     },
                     "locked/show.mp4", "cannot write in OUT/locked: Permission denied", nullptr,
                     false, true});
  }
  int number = 0;
  for (const RecordingCase &c : cases) {
    std::string outName = "out-" + std::to_string(number++);
    fs::path out = folder / outName;
    fs::create_directories(out);
    fs::permissions(out, fs::perms(0777));
    c.make(out);
    std::set<std::string> before = Listing(out);
    std::map<std::string, std::string> environment = kHeadless;
    environment["WAVLOR_START"] = "0x400";
    environment["WAVLOR_RECORD_END"] = "0x404";
    environment["WAVLOR_RECORD_SIZE"] = "64x48";
    environment["WAVLOR_RECORD"] = outName + "/" + c.record;
    if (c.pictures) environment["PATH"] = (folder / "no-programs").string();
    ProgramRun run =
        c.unprivileged && root
            ? RunProgram(setpriv, "setpriv",
                         {"--reuid=65534", "--regid=65534", "--clear-groups", "./wavlor2"},
                         folder.string(), environment, 60)
            : RunProgram((folder / "wavlor2").string(), "./wavlor2", {}, folder.string(),
                         environment, 60);
    if (!c.refusal.empty()) {
      std::string line = c.refusal;
      line.replace(line.find("OUT"), 3, outName);
      EXPECT_EQ(run.status, 4) << c.name << ": " << run.output;
      EXPECT_EQ(run.output, "wavlor2: " + line + "\n") << c.name;
      // Nothing touched, nothing left behind.
      EXPECT_EQ(Listing(out), before) << c.name;
    } else {
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.output;
      c.check(out);
      EXPECT_EQ(UnfinishedNames(out), std::vector<std::string>{}) << c.name;
    }
  }
}

// A report or frame-times file named like a folder or a FIFO ends the run at once in one line,
// without waiting for a reader.
TEST(OutputNames, AReportOrTimesFileMustBeAFile) {
  fs::path folder = ShowFolder();
  fs::create_directories(folder / "Documents" / "old");
  Write(folder / "Documents" / "letter.txt", "a letter\n");
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0666), 0);
  std::set<std::string> before = Listing(folder);
  for (const char *setting : {"WAVLOR_REPORT", "WAVLOR_TIMES"}) {
    for (const auto &[name, line] :
         {std::pair<std::string, std::string>{"Documents", " is a folder; name a file inside it"},
          {"Documents/", " is a folder; name a file inside it"},
          {"pipe", " is a FIFO, not a file"}}) {
      std::map<std::string, std::string> environment = kHeadless;
      environment["WAVLOR_KEYS"] = "F1:tick=0- ESC:tick=0-";
      environment[setting] = name;
      ProgramRun run = RunProgram((folder / "wavlor2").string(), "./wavlor2", {}, folder.string(),
                                  environment, 30);
      EXPECT_EQ(run.status, 4) << setting << " " << name << ": " << run.output;
      EXPECT_EQ(run.output, "wavlor2: " + std::string(setting) + " file " + name + line + "\n");
      EXPECT_EQ(Listing(folder), before) << setting << " " << name;
    }
  }
}

}  // namespace
