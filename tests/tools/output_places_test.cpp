// Where the tools' outputs go: every output option of brontavel-pack and brontavel-render over
// every kind of node an output path can name (a file, nothing, devices, a FIFO, symlinks, the
// input itself), checking the node's type and what was written after each run. Then the
// dump's whole-or-nothing rule (a colliding name, a mount point's root) and a second stop
// signal during a render's cleanup.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

extern char** environ;

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;
using test::RunProgram;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint8_t> Bytes(const fs::path& path) { return test::ReadFileBytes(path.string()); }

std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// 'f' file, 'd' folder, 'c' character device, 'p' FIFO, 'l' symlink, '-' nothing.
char NodeType(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return '-';
  if (S_ISLNK(status.st_mode)) return 'l';
  if (S_ISDIR(status.st_mode)) return 'd';
  if (S_ISCHR(status.st_mode)) return 'c';
  if (S_ISFIFO(status.st_mode)) return 'p';
  return S_ISREG(status.st_mode) ? 'f' : '?';
}

// Every name below folder, with a file's size, so that two listings show any change.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const char type = NodeType(entry.path());
    names[fs::relative(entry.path(), folder).string()] =
        type == 'f' ? std::to_string(fs::file_size(entry.path())) : std::string(1, type);
  }
  return names;
}

bool HoldsHiddenFiles(const fs::path& folder) {
  for (const auto& [name, kind] : Listing(folder))
    if (fs::path(name).filename().string().starts_with(".")) return true;
  return false;
}

// This test process and the programs it starts get mounts of their own, so that a mount made
// here is seen by nobody else. False when the system does not allow it (not root, or a
// container without the right).
bool PrivateMounts() {
  static const bool entered = unshare(CLONE_NEWNS) == 0 &&
                              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

// A folder made read-only for the time of a test: a read-only bind mount where mounts are
// allowed (root passes by file modes), else its mode.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    mounted_ = PrivateMounts() && mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted_) mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
    else chmod(folder.c_str(), 0555);
  }
  ~ReadOnlyFolder() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    else chmod(folder_.c_str(), 0755);
  }
  // Whether the folder refuses a new file (root with only a mode does not).
  bool refusesFiles() const {
    const fs::path probe = folder_ / "probe";
    const int made = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (made < 0) return true;
    close(made);
    unlink(probe.c_str());
    return false;
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

// Reads a FIFO from before its writer comes until the writer is gone and all is read.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& path)
      : descriptor_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), thread_([this] { read(); }) {}
  // Once the writer has exited: what it wrote.
  std::vector<uint8_t> finish() {
    writerGone_ = true;
    thread_.join();
    close(descriptor_);
    return bytes_;
  }

 private:
  void read() {
    for (;;) {
      pollfd wait{descriptor_, POLLIN, 0};
      poll(&wait, 1, 20);
      uint8_t buffer[1 << 16];
      const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
      if (got > 0) {
        bytes_.insert(bytes_.end(), buffer, buffer + got);
      } else if (writerGone_) {
        return;  // writer exited and nothing is left: its bytes are all here
      } else {
        usleep(1000);  // no writer yet, or one that closed and has not exited
      }
    }
  }

  int descriptor_;
  std::atomic<bool> writerGone_{false};
  std::vector<uint8_t> bytes_;
  std::thread thread_;
};

// What a WAV to a stream carries: the file's bytes with both sizes open (0xFFFFFFFF).
std::vector<uint8_t> StreamedWav(std::vector<uint8_t> file) {
  for (size_t at : {4, 40}) std::fill_n(file.begin() + static_cast<ptrdiff_t>(at), 4, 0xFF);
  return file;
}

bool IsMatroska(const std::vector<uint8_t>& bytes) {
  return bytes.size() > 1000 && bytes[0] == 0x1A && bytes[1] == 0x45 && bytes[2] == 0xDF && bytes[3] == 0xA3;
}

// A device node of the same kind as system (the zero sink, the full disk) made at path, so that
// a fault replacing devices replaces only the test's own; where nodes cannot be made (not
// root), system itself, which then cannot be replaced either.
fs::path Device(const fs::path& path, const fs::path& system) {
  struct stat status {};
  if (stat(system.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return system;
  return mknod(path.c_str(), S_IFCHR | 0666, status.st_rdev) == 0 ? path : system;
}

class OutputPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(test::kPlayer, player);
    fs::copy_file(test::kBlankPlayer, blank);
    WriteText(demo, "[velqscr]\ntitle = \"outputs\"\n");
  }

  test::TemporaryFolder scratch{"outputs"};
  const fs::path root = scratch.path();
  const fs::path player = root / "player", blank = root / "blank", demo = root / "demo.toml";
};

// One output option: the command that writes to a path, whether it writes a folder, and
// whether a file it wrote (or the bytes a stream got) is what it should be.
struct OutputOption {
  const char* name;
  bool folder;
  std::function<std::vector<std::string>(const std::string& path)> command;  // program first
  std::function<bool(const std::vector<uint8_t>& bytes)> fileIsRight;         // file outputs
  std::function<bool(const std::vector<uint8_t>& bytes)> streamIsRight;       // file outputs
  std::function<bool(const fs::path& folder)> folderIsRight;                  // folder outputs
};

TEST_F(OutputPlaces, EveryOutputOptionOverEveryKindOfNode) {
  const std::string render = test::kRenderProgram, pack = test::kPackProgram;
  const std::vector<std::string> renderRun{render, player.string(), "--frames", "5", "--seed", "1"};
  const auto renderWith = [&](std::vector<std::string> more) {
    std::vector<std::string> command = renderRun;
    command.insert(command.end(), more.begin(), more.end());
    return command;
  };
  // What each option writes into a plain new file or folder, to compare with.
  ASSERT_EQ(RunProgram(pack, {demo.string(), "-o", (root / "packed").string(), "--player", blank.string()}).exitCode, 0);
  ASSERT_EQ(RunProgram(render, {player.string(), "--frames", "5", "--seed", "1", "--wav", (root / "music.wav").string()}).exitCode, 0);
  const std::vector<uint8_t> packed = Bytes(root / "packed"), music = Bytes(root / "music.wav");

  const OutputOption options[] = {
      {"pack -o", false,
       [&](const std::string& path) { return std::vector<std::string>{pack, demo.string(), "-o", path, "--player", blank.string()}; },
       [&](const auto& bytes) { return bytes == packed; }, [&](const auto& bytes) { return bytes == packed; }, nullptr},
      {"pack --dump", true,
       [&](const std::string& path) { return std::vector<std::string>{pack, "--dump", player.string(), path}; }, nullptr,
       nullptr, [](const fs::path& folder) { return fs::file_size(folder / "demo.toml") > 1000 && !HoldsHiddenFiles(folder); }},
      {"render --out", true, [&](const std::string& path) { return renderWith({"--out", path}); }, nullptr, nullptr,
       [](const fs::path& folder) { return Listing(folder).size() == 5 && fs::exists(folder / "frame-000004.png"); }},
      {"render --wav", false, [&](const std::string& path) { return renderWith({"--wav", path}); },
       [&](const auto& bytes) { return bytes == music; }, [&](const auto& bytes) { return bytes == StreamedWav(music); },
       nullptr},
      {"render --video", false, [&](const std::string& path) { return renderWith({"--video", path, "--format", "mkv"}); },
       IsMatroska, IsMatroska, nullptr},
  };

  // How each kind of node is made, and what it is after a run: for an output that is a file
  // and for one that is a folder, the exit code and the node's type.
  enum Node { kFile, kMissing, kNull, kFull, kFifo, kLinkToFile, kLinkToFolder, kLinkToMissing, kReadOnlyLink, kInput };
  const struct {
    const char* name;
    Node node;
    int fileExit;
    char fileType;
    int folderExit;
    char folderType;
  } nodes[] = {
      {"regular file", kFile, 0, 'f', 2, 'f'},
      {"missing file", kMissing, 0, 'f', 0, 'd'},
      {"/dev/null", kNull, 0, 'c', 2, 'c'},
      {"/dev/full", kFull, 2, 'c', 2, 'c'},
      {"FIFO with a reader", kFifo, 0, 'p', 2, 'p'},
      {"symlink to a file", kLinkToFile, 0, 'l', 2, 'l'},
      {"symlink to a folder", kLinkToFolder, 2, 'l', 0, 'l'},
      {"symlink to a missing file", kLinkToMissing, 0, 'l', 0, 'l'},
      {"dangling symlink in a read-only folder", kReadOnlyLink, 0, 'l', 0, 'l'},
      {"the input itself", kInput, 2, 'f', 2, 'f'},
  };

  int number = 0;
  for (const OutputOption& option : options) {
    for (const auto& node : nodes) {
      SCOPED_TRACE(std::string(option.name) + " into a " + node.name);
      const fs::path here = root / ("case" + std::to_string(number++));
      const fs::path elsewhere = here / "elsewhere";
      fs::create_directories(elsewhere);
      fs::path path = here / "node";
      fs::path written = path;  // where the bytes land
      switch (node.node) {
        case kFile: WriteText(path, "old"); break;
        case kMissing: break;
        case kNull: path = written = Device(path, "/dev/null"); break;
        case kFull: path = written = Device(path, "/dev/full"); break;
        case kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case kLinkToFile:
          WriteText(elsewhere / "file", "old");
          fs::create_symlink("elsewhere/file", path);
          written = elsewhere / "file";
          break;
        case kLinkToFolder:
          fs::create_directory(elsewhere / "folder");
          fs::create_symlink("elsewhere/folder", path);
          written = elsewhere / "folder";
          break;
        case kLinkToMissing:
          fs::create_symlink("elsewhere/new", path);
          written = elsewhere / "new";
          break;
        case kReadOnlyLink:
          fs::create_directory(here / "locked");
          path = here / "locked" / "node";
          fs::create_symlink("../elsewhere/new", path);
          written = elsewhere / "new";
          break;
        case kInput:
          // A hard link to the input: another name, the same file.
          path = written = here / "input";
          fs::create_hard_link(option.command("")[0] == pack && !option.folder ? blank : player, path);
          break;
      }
      const std::vector<uint8_t> before = NodeType(written) == 'f' ? Bytes(written) : std::vector<uint8_t>();
      std::unique_ptr<ReadOnlyFolder> locked;
      if (node.node == kReadOnlyLink) {
        locked = std::make_unique<ReadOnlyFolder>(here / "locked");
        // Root passes by a folder's mode: only a read-only mount stops it.
        if (PrivateMounts() || geteuid() != 0) {
          EXPECT_TRUE(locked->refusesFiles());
        }
      }
      std::unique_ptr<FifoReader> reader;
      if (node.node == kFifo) reader = std::make_unique<FifoReader>(path);

      std::vector<std::string> command = option.command(path.string());
      const std::string program = command[0];
      command.erase(command.begin());
      const ProgramResult run = RunProgram(program, command);
      const std::vector<uint8_t> streamed = reader ? reader->finish() : std::vector<uint8_t>();
      if (locked) {
        EXPECT_EQ(Listing(here / "locked").size(), 1u) << "something was made beside the link";
        locked.reset();
      }

      const int exitCode = option.folder ? node.folderExit : node.fileExit;
      EXPECT_EQ(run.exitCode, exitCode) << run.errors;
      EXPECT_EQ(NodeType(path), option.folder ? node.folderType : node.fileType);
      if (NodeType(path) == 'l') {
        EXPECT_TRUE(fs::read_symlink(path).string().find("elsewhere/") != std::string::npos);
      }
      EXPECT_FALSE(HoldsHiddenFiles(here));
      if (exitCode != 0) {
        EXPECT_EQ(test::LinesStartingWith(run.errors, program == pack ? "brontavel-pack: " : "brontavel-render: "), 1)
            << run.errors;
        if (node.node == kFull && !option.folder) {
          EXPECT_NE(run.errors.find("(No space left on device)"), std::string::npos) << run.errors;
        }
        if (node.node == kInput) {
          EXPECT_TRUE(run.errors.find("an input of this") != std::string::npos ||
                      run.errors.find("is the player being dumped") != std::string::npos)
              << run.errors;
        }
        if (!before.empty()) {
          EXPECT_TRUE(Bytes(written) == before) << "what was there changed";
        }
        EXPECT_TRUE(streamed.empty());
        continue;
      }
      if (node.node == kNull) continue;
      if (option.folder) {
        EXPECT_EQ(NodeType(written), 'd');
        EXPECT_TRUE(option.folderIsRight(written)) << ::testing::PrintToString(Listing(written));
      } else if (node.node == kFifo) {
        EXPECT_TRUE(option.streamIsRight(streamed)) << streamed.size() << " bytes streamed";
      } else {
        EXPECT_EQ(NodeType(written), 'f');
        EXPECT_TRUE(option.fileIsRight(Bytes(written))) << fs::file_size(written) << " bytes written";
      }
    }
  }
}

// What the programs refuse as a stream, and standard output taken where a stream makes sense.
TEST_F(OutputPlaces, StandardOutputWhereAStreamMakesSense) {
  const std::string render = test::kRenderProgram;
  const std::vector<std::string> run{player.string(), "--frames", "5", "--seed", "1"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunProgram(render, test::ProgramRun{arguments, root.string(), {}});
  };
  ASSERT_EQ(with({"--wav", "music.wav"}).exitCode, 0);
  const ProgramResult wav = with({"--wav", "-"});
  EXPECT_EQ(wav.exitCode, 0) << wav.errors;
  EXPECT_TRUE(BytesOf(wav.output) == StreamedWav(Bytes(root / "music.wav")));
  EXPECT_NE(wav.errors.find("rendered 5 frames"), std::string::npos) << "the summary goes to stderr";
  const ProgramResult video = with({"--video", "-", "--format", "webm"});
  EXPECT_EQ(video.exitCode, 0) << video.errors;
  EXPECT_TRUE(video.output.starts_with("\x1A\x45\xDF\xA3"));
  // Music or video alone writes no PNG frames; --out asks for them.
  EXPECT_FALSE(fs::exists(root / "frames"));
  ASSERT_EQ(with({"--wav", "music.wav", "--out", "pngs"}).exitCode, 0);
  EXPECT_EQ(Listing(root / "pngs").size(), 5u);
  Device(root / "null", "/dev/null");
  const std::map<std::string, std::string> before = Listing(root);

  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } refused[] = {
      {{"--out", "-"}, "--out: '-' is not a folder"},
      {{"--video", "-"}, "standard output needs --format"},
      {{"--video", "-", "--format", "mp4"}, ".mp4 cannot go to standard output"},
      {{"--video", "-", "--format", "mkv", "--wav", "-"}, "cannot both go to standard output"},
      {{"--video", Device(root / "null", "/dev/null").string(), "--format", "mp4"}, "needs a file it can read back"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    const ProgramResult result = with(c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    EXPECT_TRUE(result.output.empty());
  }
  EXPECT_EQ(Listing(root), before);
}

// A dump that cannot be put in place whole moves nothing; into the root of a mounted file
// system (empty, and with files and --force) it completes.
TEST_F(OutputPlaces, DumpIsWholeOrNothingAndWorksAtAMountPoint) {
  const std::string pack = test::kPackProgram;
  ASSERT_EQ(RunProgram(pack, {"--dump", player.string(), (root / "plain").string()}).exitCode, 0);
  const std::map<std::string, std::string> dumped = Listing(root / "plain");

  const fs::path folder = root / "mine";
  fs::create_directories(folder / "velqspc.library.dll");
  WriteText(folder / "notes.txt", "keep me");
  WriteText(folder / "demo.toml", "# mine");
  const std::map<std::string, std::string> before = Listing(folder);
  const ProgramResult collided = RunProgram(pack, {"--dump", player.string(), "--force", folder.string()});
  EXPECT_EQ(collided.exitCode, 2);
  EXPECT_NE(collided.errors.find("velqspc.library.dll: is a folder; the dump would put a file there"),
            std::string::npos)
      << collided.errors;
  EXPECT_EQ(Listing(folder), before);
  EXPECT_EQ(Bytes(folder / "demo.toml"), BytesOf("# mine"));

  if (!PrivateMounts()) GTEST_SKIP() << "mounts are not permitted here (needs root): the mount point is not tried";
  const fs::path mountPoint = root / "volume";
  fs::create_directory(mountPoint);
  ASSERT_EQ(mount("brontavel-test", mountPoint.c_str(), "tmpfs", 0, "size=64m"), 0) << strerror(errno);
  const ProgramResult empty = RunProgram(pack, {"--dump", player.string(), mountPoint.string()});
  EXPECT_EQ(empty.exitCode, 0) << empty.errors;
  EXPECT_EQ(Listing(mountPoint), dumped);
  fs::remove(mountPoint / "demo.toml");
  WriteText(mountPoint / "notes.txt", "keep me");
  const ProgramResult forced = RunProgram(pack, {"--dump", player.string(), "--force", mountPoint.string()});
  EXPECT_EQ(forced.exitCode, 0) << forced.errors;
  std::map<std::string, std::string> expected = dumped;
  expected["notes.txt"] = "7";
  EXPECT_EQ(Listing(mountPoint), expected);
  umount2(mountPoint.c_str(), MNT_DETACH);
}

// A full disk: every output says the system's reason and leaves nothing behind.
TEST_F(OutputPlaces, WritesOnAFullDiskGiveTheSystemsReasonAndLeaveNothing) {
  if (!PrivateMounts()) GTEST_SKIP() << "mounts are not permitted here (needs root): no small disk to fill";
  const fs::path disk = root / "small";
  fs::create_directory(disk);
  ASSERT_EQ(mount("brontavel-test", disk.c_str(), "tmpfs", 0, "size=256k"), 0) << strerror(errno);
  const std::string render = test::kRenderProgram, pack = test::kPackProgram;
  const std::vector<std::string> commands[] = {
      {pack, demo.string(), "-o", (disk / "player").string(), "--player", blank.string()},
      {render, player.string(), "--frames", "50", "--out", (disk / "frames").string()},
      {render, player.string(), "--seconds", "5", "--wav", (disk / "music.wav").string()},
      {render, player.string(), "--frames", "50", "--video", (disk / "video.mkv").string()},
  };
  for (std::vector<std::string> command : commands) {
    SCOPED_TRACE(command.back());
    const std::string program = command[0];
    command.erase(command.begin());
    const ProgramResult run = RunProgram(program, command);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("(No space left on device)"), std::string::npos) << run.errors;
    // The frames written before the disk filled are whole; no other file is left.
    for (const auto& [name, kind] : Listing(disk)) {
      EXPECT_TRUE(name == "frames" || (name.starts_with("frames/frame-") && name.ends_with(".png"))) << name;
    }
    fs::remove_all(disk / "frames");
  }
  umount2(disk.c_str(), MNT_DETACH);
}

// Two stop signals 10 ms apart while a video and its music are written: the second one finds
// the cleanup under way and leaves it to end, so no file of either is left.
TEST_F(OutputPlaces, ASecondStopSignalDuringCleanupLeavesNoFile) {
  const fs::path out = root / "out";
  for (const char* video : {"v.mp4", "v.mkv"}) {
    SCOPED_TRACE(video);
    fs::remove_all(out);
    fs::create_directory(out);
    std::vector<std::string> arguments{test::kRenderProgram, player.string(), "--seconds", "60",
                                       "--video", (out / video).string(), "--wav", (out / "a.wav").string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Signalled once the music is being written, well into the run however slow the machine.
    const auto musicFlows = [&] {
      for (const auto& entry : fs::directory_iterator(out))
        if (std::error_code gone; entry.path().filename().string().starts_with(".a.wav") &&
                                  fs::file_size(entry.path(), gone) > 100000 && !gone)
          return true;
      return false;
    };
    for (int waited = 0; waited < 3000 && !musicFlows(); ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(musicFlows()) << "the render wrote no music within 30 s";
    kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_TRUE(fs::is_empty(out)) << ::testing::PrintToString(Listing(out));
  }
}

}  // namespace
}  // namespace brontavel
