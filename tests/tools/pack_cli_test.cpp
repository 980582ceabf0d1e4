// brontavel-pack as a command-line tool: its options in both spellings, the files it refuses
// without blocking, what stop signals leave behind, the dump's folder rules and file names,
// the logo's movie fields, and the watch that packs again on every edit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fields.h"
#include "core/slot_fields.h"
#include "core/slots.h"
#include "platform/picture.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/slot_image.h"
#include "support/test_movies.h"

// Starts the packing program as a process of its own and judges it from outside: by exit code, by
// what it said, and by the files it left on disk. The fixture gives a test a scratch folder with a
// small demo.toml and an empty out folder. Runs that end by themselves go through the fixture's
// pack(), while tests that send signals or edit files during a watch hold a Background and poll
// its stderr file or the output with waitFor. PlayerSlots then reads the fields of a packed player
// back, or alters a blank player's fields before it is dumped.
extern char** environ;

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using test::kBlankPlayer;
using test::kPackProgram;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the bytes have reached the file before the next line starts a tool or renames the file.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string fileText(const fs::path& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path.string());
  return std::string(bytes.begin(), bytes.end());
}

// An 8 by 8 picture of one colour. Tests call it again with the same colour to get the bytes they
// expect to find in a file or a data field.
std::string bmp(uint32_t colour) {
  Surface picture(8, 8);
  for (uint32_t& pixel : picture.pixels) pixel = colour;
  const std::vector<uint8_t> bytes = EncodeBmp(picture);
  return std::string(bytes.begin(), bytes.end());
}

// The slots of a player file as the player reads them.
struct PlayerSlots {
  // Searches the whole file for the first place where the DAT slot's tag stands and keeps a
  // pointer to it; the pointer stays null when the tag is not found. It points into the buffer of
  // file, so file must not be resized while block is in use, and a copy of this struct would still
  // point into the buffer of the first one.
  explicit PlayerSlots(const fs::path& player) : file(test::ReadFileBytes(player.string())) {
    const std::string tag = slotTag(SlotId::DAT);
    block = static_cast<uint8_t*>(memmem(file.data(), file.size(), tag.data(), tag.size()));
  }
  // Built over the loaded bytes, so a write through the data pointer it gives changes file, which
  // a test can then save as a new player. Use the result while this object lives: in
  // PlayerSlots(player).slots().text(...) the temporary lasts to the end of the whole expression.
  Slots slots() const { return Slots(block); }
  std::vector<uint8_t> file;
  uint8_t* block = nullptr;
};

// The program started in the background, its stderr in a file, for tests that signal it.
class Background {
 public:
  // Returns as soon as the child is started, without waiting for it to do anything. Only stderr is
  // redirected; stdout stays that of the test.
  Background(const std::vector<std::string>& arguments, const fs::path& errors)
      : errors_(errors) {
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), kPackProgram);
    std::vector<char*> pointers;
    // The pointers are taken after the program's name is inserted, since that insert can move the
    // strings. argv has to outlive the posix_spawn call, and the null at the end is what marks the
    // end of the list for the child.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // posix_spawn reports failure by its return value and then leaves the pid unspecified, so it
    // is set to -1 here for the later checks of pid_ > 0.
    if (posix_spawn(&pid_, kPackProgram, &actions, nullptr, pointers.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  // Ends a child that stop() was not called for, as when a failed ASSERT leaves the test early; a
  // watch would otherwise run on after the test. SIGKILL cannot be caught, so the wait that
  // follows does not depend on the tool's own handling of signals.
  ~Background() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string errors() const { return fileText(errors_); }
  // With WNOHANG waitpid returns 0 while the child is still at work, and its pid once it has
  // ended, so this asks without blocking.
  bool running() { return pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0; }
  // Sends the signal and waits for the end: the raw wait status.
  int stop(int signal) {
    kill(pid_, signal);
    waitpid(pid_, &status_, 0);
    // The child has been reaped, so its number may be given to another process; -1 keeps the
    // destructor from signalling it.
    pid_ = -1;
    return status_;
  }

 private:
  fs::path errors_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// Asks every 20 ms and returns at the first yes, so a generous limit costs time only when a test
// fails. The condition is asked before the clock is looked at, so one that came true during the
// last sleep still counts. The steady clock keeps a change of the system time from shortening or
// stretching the limit.
bool waitFor(const std::function<bool()>& done, double seconds = 20) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Hidden files the tool names ".name.XXXXXX" while it writes.
bool holdsTemporaryFiles(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".")) return true;
  }
  return false;
}

// The members below depend on their order: scratch_ is made first, then root_ takes its path, and
// out_ and demo_ are built from root_. Tests that need another description write over demo.toml,
// and demo_ goes on naming it.
class PackCli : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(out_);
    writeFile(root_ / "demo.toml", "[velqscr]\nscreen_width = 640\ntitle = \"CLI\"\n");
  }
  // Waits for the program to end, so it does not suit a watch, which goes on until it is stopped;
  // those tests use Background.
  test::ProgramResult pack(const std::vector<std::string>& arguments) {
    return test::RunProgram(kPackProgram, arguments);
  }

  test::TemporaryFolder scratch_{"pack-cli"};
  const fs::path root_ = scratch_.path();
  const fs::path out_ = root_ / "out";
  const std::string demo_ = (root_ / "demo.toml").string();
};

// Stands for the one line --version prints: the name and a version number.
constexpr char kVersion[] = "VERSION";

struct CommandLine {
  std::vector<std::string> arguments;  // "DEMO", "OUT", "PLAYER", "DIR" stand for the paths
  int exitCode;
  std::string message;  // part of stdout + stderr
};

TEST_F(PackCli, OptionsInBothSpellingsAndEachBadArgumentNamed) {
  // Beside the plain spellings the rows cover a shortened long option (--format-d taken as
  // --format-doc) and short options joined in one word (-fz, where the message has to name z and
  // not f). Several rows break a rule of combination instead, such as --force without --dump.
  const CommandLine lines[] = {
      {{"DEMO", "-o", "OUT", "-p", "PLAYER"}, 0, ""},
      {{"DEMO", "--output", "OUT", "--player", "PLAYER"}, 0, ""},
      {{"--output=OUT", "--player=PLAYER", "DEMO"}, 0, ""},
      {{"DEMO", "-o", "OUT"}, 0, ""},  // the template found beside the tool in the build tree
      {{"--dump", "PLAYER", "DIR"}, 0, ""},
      {{"--dump=PLAYER", "DIR"}, 0, ""},
      {{"-d", "PLAYER", "DIR"}, 0, ""},
      {{"--help"}, 0, "--preview DIR"},
      {{"-h"}, 0, "-f, --force"},
      {{"--version"}, 0, kVersion},
      {{"-V"}, 0, kVersion},
      {{"--format-doc"}, 0, "# The demo format"},
      {{"--format-doc", "velqsta"}, 0, "## [velqsta]: "},
      {{"--format-doc", "velqstar"}, 2, "no slot table 'velqstar' (did you mean 'velqsta'?)"},
      {{"--ouptut", "OUT", "DEMO"}, 2, "unknown option '--ouptut' (did you mean '--output'?)"},
      {{"--froce", "--dump", "PLAYER", "DIR"}, 2, "unknown option '--froce' (did you mean '--force'?)"},
      {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
      {{"--frobnicate=3", "DEMO"}, 2, "unknown option '--frobnicate'"},
      {{"-z", "DEMO"}, 2, "unknown option '-z'"},
      {{"--force=1", "--dump", "PLAYER", "DIR"}, 2, "--force takes no value"},
      {{"--help=foo"}, 2, "--help takes no value"},
      {{"--strict=1", "DEMO", "-o", "OUT"}, 2, "--strict takes no value"},
      {{"--format-d=velqsta"}, 0, "## [velqsta]: "},
      {{"--format-doc=velqsta", "velqscr"}, 2, "unexpected argument 'velqscr'"},
      {{"-fz", "DEMO"}, 2, "unknown option '-z'"},
      {{"DEMO", "-o"}, 2, "-o: needs a value"},
      {{"DEMO", "--player"}, 2, "--player: needs a value"},
      {{"DEMO"}, 2, "missing the output: -o OUTPUT"},
      {{"-o", "OUT"}, 2, "missing the demo description"},
      {{"DEMO", "DEMO", "-o", "OUT"}, 2, "unexpected argument"},
      {{"--dump", "PLAYER"}, 2, "missing the folder to dump into"},
      {{"--dump", "PLAYER", "DIR", "-o", "OUT"}, 2, "-o belongs with packing"},
      {{"DEMO", "-o", "OUT", "--force"}, 2, "--force belongs with --dump"},
      {{"DEMO", "-o", "OUT", "--run"}, 2, "--run belongs with --watch"},
      {{"DEMO", "-o", "OUT", "--preview", "DIR"}, 2, "--preview belongs with --watch"},
      {{"-w", "DEMO", "-o", "OUT", "-r", "--preview=DIR"}, 2, "--run and --preview exclude"},
      {{"-w", "DEMO", "-o", "OUT", "--preview", "DIR", "--seconds", "0"}, 2,
       "--seconds: '0' is not a number of seconds"},
      {{"--player", "DEMO", "DEMO", "-o", "OUT"}, 2, "not a player file"},
  };
  int run = 0;
  for (const CommandLine& line : lines) {
    std::string joined;
    std::vector<std::string> arguments;
    const std::string output = (out_ / ("player" + std::to_string(run))).string();
    // The counter is raised here, after both names have used it, so row 0 gets player0 and dump0
    // and row 1 gets player1 and dump1. With paths of their own, the check that a refused row made
    // nothing cannot be upset by an earlier row that succeeded.
    const std::string folder = (out_ / ("dump" + std::to_string(run++))).string();
    for (std::string argument : line.arguments) {
      for (const auto& [name, path] : {std::pair<std::string, std::string>{"DEMO", demo_},
                                       {"OUT", output},
                                       {"PLAYER", kBlankPlayer},
                                       {"DIR", folder}}) {
        // A placeholder is found inside an argument too, so in the third row --output=OUT becomes
        // --output= followed by the path ending in player2. The names are tried in turn on the
        // text already replaced, so a scratch path that itself held OUT, PLAYER or DIR would be
        // altered as well.
        const size_t at = argument.find(name);
        if (at != std::string::npos) argument.replace(at, name.size(), path);
      }
      joined += " " + argument;
      arguments.push_back(argument);
    }
    SCOPED_TRACE(joined);
    const test::ProgramResult result = pack(arguments);
    EXPECT_EQ(result.exitCode, line.exitCode) << result.errors;
    if (line.message == kVersion) {
      // regex_match has to cover the whole of stdout, so a second line or a missing newline fails:
      // "brontavel-pack 1.2.3" and a newline would pass.
      const std::regex version("brontavel-pack \\d+\\.\\d+\\.\\d+\n");
      EXPECT_TRUE(std::regex_match(result.output, version)) << result.output;
    } else {
      EXPECT_NE((result.output + result.errors).find(line.message), std::string::npos)
          << result.output << result.errors;
    }
    if (line.exitCode != 0) {
      // A refusal is one message line under the program's name, however many things are wrong with
      // the arguments, and it comes before any output is made.
      EXPECT_EQ(test::LinesStartingWith(result.errors, "brontavel-pack: "), 1) << result.errors;
      EXPECT_FALSE(fs::exists(output) || fs::exists(folder));
    }
  }
}

TEST_F(PackCli, FilesThatAreNoRegularFilesOrThatAreTooLargeAreRefusedAtOnce) {
  mkfifo((root_ / "fifo").c_str(), 0600);
  fs::create_directory(root_ / "folder");
  // The links show that a refusal goes by what a link leads to, while the message keeps the name
  // that was given.
  fs::create_symlink(root_ / "fifo", root_ / "link-to-fifo");
  fs::create_symlink(root_ / "folder", root_ / "link-to-folder");
  {
    std::ofstream huge(root_ / "huge.bmp");
  }
  // The shift is done in 64 bits because 2 to the power 31 does not fit a signed 32-bit int. It
  // gives 2147483648, the number the message is expected to quote.
  fs::resize_file(root_ / "huge.bmp", uint64_t{1} << 31);  // sparse: nothing is written
  writeFile(root_ / "picture.bmp", bmp(0x00FF00));
  // Writes a description that names the asset without a folder. The expected messages hold the
  // path below root_, which shows that asset names are looked up beside the description and not in
  // the folder the test runs from.
  const auto withAsset = [&](const std::string& name) {
    const fs::path toml = root_ / ("with-" + name + ".toml");
    writeFile(toml, "[velqbak]\npicture = \"" + name + "\"\n");
    return toml.string();
  };
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{(root_ / "fifo").string()}, "fifo: is a FIFO, not a regular file"},
      {{(root_ / "folder").string()}, "folder: is a folder, not a regular file"},
      {{(root_ / "missing.toml").string()}, "missing.toml: no such file"},
      {{withAsset("fifo")}, "velqbak.picture: asset " + (root_ / "fifo").string() +
                                ": is a FIFO, not a regular file"},
      {{withAsset("link-to-fifo")}, "link-to-fifo: is a FIFO"},
      {{withAsset("link-to-folder")}, "link-to-folder: is a folder"},
      {{withAsset("missing.bmp")}, "velqbak.picture: asset " + (root_ / "missing.bmp").string() +
                                       ": no such file"},
      {{withAsset("huge.bmp")}, "huge.bmp: 2147483648 bytes, more than an asset"},
      {{demo_, "--player", (root_ / "fifo").string()}, "fifo: is a FIFO"},
      {{"--dump", (root_ / "fifo").string()}, "fifo: is a FIFO"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments[0]);
    std::vector<std::string> full = arguments;
    // Completes each case to a full command. A case with just a description has three arguments
    // once -o and its path are added, and gets the blank template; the case that brings its own
    // --player has five and keeps it, so the FIFO is what the tool tries to read as its template.
    if (full[0] == "--dump") {
      full.push_back((out_ / "dump").string());
    } else {
      full.insert(full.end(), {"-o", (out_ / "player").string()});
      if (full.size() == 3) full.insert(full.end(), {"--player", kBlankPlayer});
    }
    // A FIFO read would block for good: the bound only has to tell that from a refusal, so it
    // is wide enough for a sanitizer build on a loaded machine.
    const auto start = Clock::now();
    const test::ProgramResult result = pack(full);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
    EXPECT_TRUE(fs::is_empty(out_));
  }
}

TEST_F(PackCli, OutputNamingAnInputIsRefusedAndTheInputKept) {
  writeFile(root_ / "picture.bmp", bmp(0x00FF00));
  writeFile(root_ / "demo.toml", "[velqbak]\npicture = \"picture.bmp\"\n");
  fs::copy_file(kBlankPlayer, root_ / "template");
  // Another name for the same file, so comparing path strings would not find that this output is
  // an input; the tool has to compare the files themselves.
  fs::create_hard_link(root_ / "picture.bmp", root_ / "same-picture");
  const std::string before = fileText(root_ / "demo.toml");
  const std::pair<std::string, std::string> outputs[] = {
      {"demo.toml", "is " + demo_ + ", an input of this pack"},
      {"same-picture", "an input of this pack"},
      {"template", "an input of this pack"},
  };
  for (const auto& [output, message] : outputs) {
    SCOPED_TRACE(output);
    const test::ProgramResult result =
        pack({demo_, "-o", (root_ / output).string(), "--player", (root_ / "template").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
  }
  EXPECT_EQ(fileText(root_ / "demo.toml"), before);
  EXPECT_EQ(fileText(root_ / "picture.bmp"), bmp(0x00FF00));
  EXPECT_EQ(test::ReadFileBytes((root_ / "template").string()), test::ReadFileBytes(kBlankPlayer));
  // The same player is given as the source and as the folder to dump into, which has a message of
  // its own, apart from the one for packing.
  const test::ProgramResult dump = pack({"--dump", kBlankPlayer, kBlankPlayer});
  EXPECT_EQ(dump.exitCode, 2);
  EXPECT_NE(dump.errors.find("is the player being dumped"), std::string::npos) << dump.errors;
}

TEST_F(PackCli, DumpIntoAFolderWithFilesNeedsForceAndKeepsTheOtherFiles) {
  const fs::path folder = root_ / "mine";
  fs::create_directory(folder);
  writeFile(folder / "demo.toml", "# my comments\n");
  writeFile(folder / "notes.txt", "keep me");

  const test::ProgramResult refused = pack({"--dump", test::kPlayer, folder.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.errors.find("mine: is not empty"), std::string::npos) << refused.errors;
  EXPECT_NE(refused.errors.find("--force"), std::string::npos);
  EXPECT_EQ(fileText(folder / "demo.toml"), "# my comments\n");

  const test::ProgramResult forced = pack({"--dump", test::kPlayer, "--force", folder.string()});
  ASSERT_EQ(forced.exitCode, 0) << forced.errors;
  EXPECT_NE(fileText(folder / "demo.toml"), "# my comments\n");
  EXPECT_EQ(fileText(folder / "notes.txt"), "keep me");
  EXPECT_TRUE(fs::exists(folder / "velqmus.data.mod"));
  EXPECT_TRUE(fs::exists(folder / "velqmdl.image.dll"));
  // Looks beside the folder that was dumped into, at the direct entries of root_; hidden files
  // inside mine would not be seen here.
  EXPECT_FALSE(holdsTemporaryFiles(root_));
}

// Each asset kind written into a data field of the blank player comes out of the dump under
// the extension of its format.
TEST_F(PackCli, DumpedAssetsAreNamedByTheirFormat) {
  // Puts a format's tag at its offset in a run of filler bytes and keeps the length: four bytes at
  // 1080 replace 1080 to 1083 and the total stays 2048. With filler everywhere else, the tag is
  // what the dump has to go by.
  const auto at = [](size_t offset, std::string tag, size_t size = 2048) {
    std::string bytes(size, '\x01');
    bytes.replace(offset, tag.size(), tag);
    return bytes;
  };
  // The s suffix and the explicit length keep the zero bytes, at which a plain C string would end.
  // The mp4 text is in two pieces because the f of ftyp is a hex digit and would be read as part
  // of \x18; its length is 4 + 8 = 12.
  const std::pair<std::string, const char*> kinds[] = {
      {at(1080, "M.K."), ".mod"},
      {at(1080, "12CH"), ".mod"},
      {at(0, "Extended Module: "), ".xm"},
      {at(0, "IMPM"), ".it"},
      {at(44, "SCRM"), ".s3m"},
      {at(0, "PSID"), ".sid"},
      {at(0, "RIFF\x10\0\0\0AVI LIST"s), ".avi"},
      {at(0, std::string("\0\0\0\x18" "ftypisom", 12)), ".mp4"},
      {at(0, "\x1A\x45\xDF\xA3\x01\0\0\0\x42\x82\x84webm"s), ".webm"},
      {bmp(0x123456), ".bmp"},
      {"plain text\r\n", ".txt"},
  };
  for (const auto& [bytes, extension] : kinds) {
    SCOPED_TRACE(extension);
    PlayerSlots player(kBlankPlayer);
    ASSERT_NE(player.block, nullptr);
    // Writes straight into player.file through the pointer the slots give, so the next line saves
    // the changed player. The copy is not checked against the field's size: a new kind in the
    // table has to fit.
    std::memcpy(player.slots().data(MUSFields::data), bytes.data(), bytes.size());
    writeFile(root_ / "player", std::string(player.file.begin(), player.file.end()));
    // A folder with files in it is refused without --force, so the previous kind's dump is removed
    // first; the dump makes the folder again.
    fs::remove_all(out_);
    ASSERT_EQ(pack({"--dump", (root_ / "player").string(), out_.string()}).exitCode, 0);
    EXPECT_TRUE(fs::exists(out_ / (std::string("velqmus.data") + extension)));
  }
}

TEST_F(PackCli, LogoMovieFillsTheMovieFieldsFromTheFile) {
  const std::vector<Surface> frames = {test::TestMovieFrame(32, 16, 0xFF0000, 0x0000FF),
                                       test::TestMovieFrame(32, 16, 0x00FF00, 0x0000FF)};
  ASSERT_TRUE(test::WriteTestMovie((root_ / "clip.avi").string(), test::TestMovieKind::MjpegAvi,
                                   frames, 100));
  ASSERT_TRUE(test::WriteTestMovie((root_ / "nameless").string(), test::TestMovieKind::Mpeg4Mp4,
                                   frames, 100));
  ASSERT_TRUE(test::WriteTestMovie((root_ / "spin.gif").string(),
                                   test::TestMovieKind::AnimatedGif, frames, 100));
  writeFile(root_ / "still.bmp", bmp(0x808080));
  writeFile(root_ / "broken.avi", "RIFF\x10\0\0\0AVI LIST and then nothing of a movie"s);
  struct Case {
    std::string table;
    int32_t movie;
    std::string extension;
    std::string file;  // whose bytes the data field holds
  };
  // The extension follows from the content, as the file called nameless gives mp4, but one set in
  // the description wins, as xyz does over avi. A still picture leaves movie at 0 and the
  // extension empty, yet movieLength holds its byte count like that of a movie.
  const Case cases[] = {
      {"data = \"clip.avi\"", 1, "avi", "clip.avi"},
      {"data = \"nameless\"", 1, "mp4", "nameless"},
      {"movie = true\ndata = \"spin.gif\"", 1, "gif", "spin.gif"},
      {"data = \"spin.gif\"", 0, "", "spin.gif"},  // a GIF is a still picture unless told
      {"data = \"still.bmp\"", 0, "", "still.bmp"},
      {"extension = \"xyz\"\ndata = \"clip.avi\"", 1, "xyz", "clip.avi"},
  };
  for (const Case& logo : cases) {
    SCOPED_TRACE(logo.table);
    writeFile(root_ / "demo.toml", "[velqlg0]\n" + logo.table + "\n");
    const test::ProgramResult result = pack({demo_, "-o", (out_ / "player").string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const PlayerSlots player(out_ / "player");
    const Slots slots = player.slots();
    const std::string bytes = fileText(root_ / logo.file);
    EXPECT_EQ(slots.int32(LG0Fields::movie), logo.movie);
    EXPECT_EQ(slots.text(LG0Fields::extension), logo.extension);
    EXPECT_EQ(slots.int32(LG0Fields::movieLength), static_cast<int32_t>(bytes.size()));
    // Compares as many bytes as the source file has; what the field holds after them is not looked
    // at.
    EXPECT_EQ(std::memcmp(slots.data(LG0Fields::data), bytes.data(), bytes.size()), 0);
  }
  // The file begins like an AVI but holds no movie, so looking at its first bytes is not enough to
  // accept it. The refusal must leave no player behind.
  writeFile(root_ / "demo.toml", "[velqlg0]\ndata = \"broken.avi\"\n");
  const test::ProgramResult broken = pack({demo_, "-o", (out_ / "broken").string()});
  EXPECT_EQ(broken.exitCode, 2);
  EXPECT_NE(broken.errors.find("velqlg0.data: 'broken.avi' is no movie the player plays"),
            std::string::npos)
      << broken.errors;
  EXPECT_FALSE(fs::exists(out_ / "broken"));
}

// The player draws every layer effect, so no switch gives the warning of an undrawn one
// (what is missing beside them, schedule entries and pictures, is warned of elsewhere).
TEST_F(PackCli, EveryEffectSwitchIsOneThePlayerDraws) {
  std::string demo = "[velqdat]\n";
  for (const char* key :
       {"starfield_enabled", "sine_scroller1_enabled", "sine_scroller2_enabled",
        "border_bars_enabled", "moving_bars_enabled", "copper_enabled", "logo_enabled",
        "background_enabled", "text_scrollers_enabled", "bobs_enabled", "text_pages_enabled",
        "dot_object_enabled", "vector_object_enabled", "bouncing_sprites_enabled",
        "mask_enabled", "spectrum_display", "textured_object_enabled", "reflection_enabled",
        "lens_enabled", "zoom_text_enabled", "picture_band_enabled"})
    demo += std::string(key) + " = true\n";
  writeFile(root_ / "demo.toml", demo);
  const test::ProgramResult result = pack({demo_, "-o", (out_ / "player").string()});
  // Success is required first, since a pack that failed could lack the warning for another reason.
  // Other warnings may appear in stderr without failing the test.
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("does not draw"), std::string::npos) << result.errors;
  EXPECT_TRUE(fs::exists(out_ / "player"));
}

// A stop signal at any moment of a pack or a dump: the tool ends by the signal and leaves
// neither its output nor a temporary file, or it had finished and the output is whole.
TEST_F(PackCli, StopSignalsLeaveNothingHalfWritten) {
  const std::string packed = (out_ / "player").string();
  const std::vector<std::string> jobs[] = {
      {std::string(test::kDemoFolder) + "demo.toml", "-o", packed},
      {"--dump", test::kPlayer, (out_ / "dump").string()},
  };
  for (const std::vector<std::string>& job : jobs) {
    // An undisturbed run gives the bytes to compare with, so packing the same input twice must
    // give the same file. For a dump, demo.toml stands for the whole folder.
    ASSERT_EQ(pack(job).exitCode, 0);
    const std::vector<uint8_t> whole =
        test::ReadFileBytes(job[0] == "--dump" ? (out_ / "dump" / "demo.toml").string() : packed);
    int interrupted = 0;
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int step = 0; step < 30; ++step) {
      // The delays run from 0 to 116 ms in steps of 4 and the signals take turns, so each of the
      // three is sent ten times: step 4 sends SIGTERM after 16 ms. A signal that comes before the
      // tool has got going passes the same checks, as nothing has been written yet.
      const int delayMs = 4 * step, signal = signals[step % 3];
      SCOPED_TRACE(job[0] + " signal " + std::to_string(signal) + " after " +
                   std::to_string(delayMs) + " ms");
      fs::remove_all(out_);
      fs::create_directory(out_);
      // The stderr file lies in root_ and not in out_, which has to be found empty after an
      // interrupted run.
      Background tool(job, root_ / "errors");
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      const int status = tool.stop(signal);
      EXPECT_FALSE(holdsTemporaryFiles(out_));
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(fs::is_empty(out_));
        ++interrupted;
      } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << tool.errors();
        const std::string result =
            job[0] == "--dump" ? (out_ / "dump" / "demo.toml").string() : packed;
        EXPECT_EQ(test::ReadFileBytes(result), whole);
      }
    }
    // If every run had finished before its signal came, the loop would have shown nothing about
    // interruption, so at least one must have been cut short.
    EXPECT_GT(interrupted, 0) << "no signal came while " << job[0] << " was at work";
  }
}

// Errors are always said; --verbose adds what was written, --quiet takes the notes away.
TEST_F(PackCli, QuietAndVerboseSayLessAndMore) {
  writeFile(root_ / "demo.toml", "[velqscr]\nframe_rate = 50\n");
  writeFile(root_ / "bad.toml", "[velqscr]\nclear_colour = \"#GG0000\"\n");
  const std::string output = (out_ / "player").string();
  const struct {
    std::vector<std::string> options;
    const char* demo;
    int exitCode;
    const char* says;  // the one line on stderr, from its start; "" for none
  } cases[] = {
      {{}, "demo.toml", 0, ""},
      {{"-q"}, "demo.toml", 0, ""},
      {{"--verbose"}, "demo.toml", 0, "brontavel-pack: wrote "},
      {{"--quiet"}, "bad.toml", 2, "brontavel-pack: "},
      {{"-v"}, "bad.toml", 2, "brontavel-pack: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.options.empty() ? "" : c.options[0]) + " " + c.demo);
    std::vector<std::string> arguments = c.options;
    for (const std::string& more : {(root_ / c.demo).string(), std::string("-o"), output,
                                    std::string("--player"), std::string(kBlankPlayer)})
      arguments.push_back(more);
    const test::ProgramResult result = pack(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
    if (*c.says == '\0') {
      EXPECT_EQ(result.errors, "");
    } else {
      // rfind with position 0 tries a match at the very start alone, which makes it a test for a
      // prefix. Together with the single newline counted next, this means one line and nothing
      // before it.
      EXPECT_EQ(result.errors.rfind(c.says, 0), 0u) << result.errors;
      EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
  }
  // Watching quietly: the player is packed, and nothing said about it.
  fs::remove(output);
  Background watch({"--watch", "-q", (root_ / "demo.toml").string(), "-o", output, "--player", kBlankPlayer},
                   root_ / "quiet-errors");
  ASSERT_TRUE(waitFor([&] { return fs::exists(output); }));
  // Gives a note written just after the player time to reach the stderr file, so that the check
  // for silence can catch it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int status = watch.stop(SIGINT);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(watch.errors(), "");
}

// Three edits while watching: a scroll text and a picture are packed again (the picture only
// named from the first edit on), an invalid colour is reported with its key while the last
// good player stays; SIGINT ends the watch with 0.
TEST_F(PackCli, WatchPacksEachGoodEditAndReportsABadOne) {
  const fs::path player = out_ / "player";
  const auto demo = [&](const std::string& text, const std::string& more) {
    writeFile(root_ / "demo.toml", "[[velqtxt.block]]\nkind = 1\ntext = \"" + text + "\"\n" + more);
  };
  // The tool says this line at the end of each round, good or bad, so the count tells which round
  // is over. Waiting for it takes the place of fixed sleeps and keeps an edit from being made
  // while the round before it is still running.
  const auto watching = [](const std::string& errors) {
    return test::LinesStartingWith(errors, "brontavel-pack: watching ");
  };
  demo("FIRST", "");
  Background watch({"--watch", demo_, "-o", player.string(), "--player", kBlankPlayer},
                   root_ / "watch-errors");
  ASSERT_TRUE(waitFor([&] { return watching(watch.errors()) == 1; })) << watch.errors();
  EXPECT_EQ(PlayerSlots(player).slots().text(TXTFields::text), "FIRST");

  // The picture is written before the description names it, so the next round finds it there, and
  // writing it starts no round of its own: the count goes from 1 to 2 for both writes.
  writeFile(root_ / "back.bmp", bmp(0xFF0000));
  demo("SECOND", "[velqbak]\npicture = \"back.bmp\"\n");
  ASSERT_TRUE(waitFor([&] { return watching(watch.errors()) == 2; })) << watch.errors();
  EXPECT_EQ(PlayerSlots(player).slots().text(TXTFields::text), "SECOND");

  // Replaced as editors save: a new file renamed over the old one.
  writeFile(root_ / "back.new", bmp(0x0000FF));
  // The rename puts a different file under the old name in one step. A watch that held on to the
  // first file instead of its name would miss this change and any later one.
  fs::rename(root_ / "back.new", root_ / "back.bmp");
  ASSERT_TRUE(waitFor([&] { return watching(watch.errors()) == 3; })) << watch.errors();
  const std::string blue = bmp(0x0000FF);
  EXPECT_EQ(std::memcmp(PlayerSlots(player).slots().data(BAKFields::picture), blue.data(),
                        blue.size()),
            0);

  // The text makes seven lines: three for the block, two for the picture, then the velqscr heading
  // and the colour, which is why the message is expected to say demo.toml:7.
  demo("THIRD", "[velqbak]\npicture = \"back.bmp\"\n[velqscr]\nclear_colour = \"#GG0000\"\n");
  ASSERT_TRUE(waitFor([&] { return watching(watch.errors()) == 4; })) << watch.errors();
  const std::string errors = watch.errors();
  EXPECT_NE(errors.find("demo.toml:7: velqscr.clear_colour: \"#GG0000\" is not a colour"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("the last good player stays"), std::string::npos);
  EXPECT_TRUE(watch.running());
  // THIRD stood in the same description as the bad colour, so finding SECOND shows that a failed
  // round changes nothing in the player, not even the parts that were valid.
  EXPECT_EQ(PlayerSlots(player).slots().text(TXTFields::text), "SECOND");
  // Four rounds ended but three packed: the first one, the edit of the text and the replaced
  // picture.
  EXPECT_EQ(test::LinesStartingWith(errors, "brontavel-pack: packed "), 3);

  const int status = watch.stop(SIGINT);
  // Being stopped is the normal end of a watch, so it exits with 0, whereas a single pack or dump
  // that is interrupted ends by the signal itself.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(holdsTemporaryFiles(out_));
}

}  // namespace
}  // namespace brontavel
