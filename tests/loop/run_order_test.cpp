// A whole run over the headless backend: the options, the shutdown's temporary file and
// program to open, and the schedule across loads and start-overs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/slot_fields.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "loop/schedule.h"
#include "music/analyser.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "player/run.h"
#include "support/headless_run.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// Runs the player against slot images built in memory and checks what a run leaves behind: exit
// codes, child processes, files on disk and the schedule's state frame by frame. Tests that need
// the setup dialog or the exit code build an Engine and call RunPlayer themselves; others hand the
// image to RunHeadless and look at the engine from its onFrame callback. Image edits made before
// the run set up each case. The tests share one process, so a leftover child, file or call count
// would spill into the next case unless it is reaped, removed or reset.
constexpr size_t kFadeEnabled = 72;
constexpr size_t kRunTarget = 0, kRunTargetWidth = 260;

using test::ScopedEnvironment;

class RunOrder : public ::testing::Test {
 protected:
  // Must stay declared before root: members are initialised in declaration order, and root reads
  // the path from this one.
  test::TemporaryFolder scratch{"run-order"};
  const fs::path root = scratch.path();
};

// The desktop opener is a script of ours first in PATH: it notes where it ran and what it got.
TEST_F(RunOrder, ShutdownOpensTheRunTargetOnlyWhenAllowed) {
  fs::create_directories(root / "bin");
  const fs::path opener = root / "bin" / "xdg-open", note = root / "opened.txt";
  // The first line truncates the note and the second appends, so it holds exactly the folder and
  // then the argument. The temporary stream closes at the end of this statement; a script still
  // open for writing could not be executed.
  std::ofstream(opener) << "#!/bin/sh\npwd > \"$OPENED_NOTE\"\nprintf '%s\\n' \"$1\" >> \"$OPENED_NOTE\"\n";
  fs::permissions(opener, fs::perms::owner_all);
  const ScopedEnvironment path("PATH", (root / "bin").string() + ":" + std::getenv("PATH"));
  const ScopedEnvironment noteName("OPENED_NOTE", note.string());

  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    // Clears the note, so that one found after the run can only come from this case.
    fs::remove(note);
    test::SlotImage image = test::MinimalDemo();
    image.setText(SlotId::RUN, kRunTarget, "read me.txt", kRunTargetWidth);
    HeadlessBackend backend;
    Engine engine(image.data(), backend);
    engine.commandLine.parameters = {"-S"};
    engine.frameLimit = 2;
    engine.openRunTarget = allowed;
    ScriptedSetupDialog dialog({{DialogAction::Start}});
    EXPECT_EQ(RunPlayer(engine, dialog), 0);
    EXPECT_EQ(engine.screen.displayMode, kFullScreen);
    EXPECT_EQ(engine.screen.W, 640);
    EXPECT_EQ(engine.screen.H, 480);

    int status = 0;
    // Blocks until the opener has ended, so its note is complete before it is read, and reaps it
    // so that no child is left over. With no child at all it returns -1 at once.
    const pid_t child = waitpid(-1, &status, 0);
    if (!allowed) {
      EXPECT_EQ(child, -1);
      // ECHILD tells "no child was started" from a wait that failed for another reason.
      EXPECT_EQ(errno, ECHILD);
      EXPECT_FALSE(fs::exists(note));
      continue;
    }
    ASSERT_GT(child, 0);
    std::ifstream lines(note);
    std::string folder, target;
    std::getline(lines, folder);
    std::getline(lines, target);
    // pwd prints no closing slash while ProgramFolder() ends in one, hence the slash added here.
    EXPECT_EQ(folder + "/", ProgramFolder());
    EXPECT_EQ(target, "read me.txt");
  }
}

// A launcher tells a run that could not show the demo from one that ended as asked.
TEST_F(RunOrder, ExitCodeSaysWhetherTheDemoCouldBeShown) {
  const struct {
    const char* name;
    std::vector<std::string> parameters;
    DialogAction action;
    int exitCode;
    // Kept apart from exitCode because the close box also gives 0, yet shows no frame.
    bool played;
  } cases[] = {
      {"a window to its frame limit", {}, DialogAction::Start, 0, true},
      {"full screen at a listed size", {"-S"}, DialogAction::Start, 0, true},
      {"the setup dialog's close box", {"-@"}, DialogAction::CloseBox, 0, false},
      {"full screen at a size the display does not list", {"-S", "-W", "123", "-H", "77"},
       DialogAction::Start, kExitCannotShow, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::SlotImage image = test::MinimalDemo();
    HeadlessBackend backend;
    Engine engine(image.data(), backend);
    engine.commandLine.parameters = c.parameters;
    engine.frameLimit = 2;
    // Keeps these runs from leaving an opener behind as a child, which a waitpid(-1) in another
    // test would pick up.
    engine.openRunTarget = false;
    ScriptedSetupDialog dialog({{c.action}});
    EXPECT_EQ(RunPlayer(engine, dialog), c.exitCode);
    EXPECT_EQ(backend.shownFrames(), c.played ? 2 : 0);
  }
}

TEST_F(RunOrder, EmptyRunTargetOpensNothing) {
  test::SlotImage image = test::MinimalDemo();
  // Starting at 4 with 260 - 4 = 256 bytes keeps the text inside the field. The target counts as
  // empty by its start, even though later bytes are filled.
  image.setText(SlotId::RUN, 4, "not read", kRunTargetWidth - 4);  // first four bytes zero
  HeadlessBackend backend;
  Engine engine(image.data(), backend);
  engine.frameLimit = 1;
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  RunPlayer(engine, dialog);
  // WNOHANG gives 0 for a child still running and its pid for one that has ended, so -1 here means
  // that none was started.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(RunOrder, ShutdownDeletesTheTemporaryFileOnlyWhenItHoldsBytes) {
  enum Kind { Missing, Empty, Filled, LinkToFilled };
  const struct {
    const char* name;
    Kind kind;
    bool remains;
  } cases[] = {
      {"missing", Missing, false},
      {"empty", Empty, true},
      {"holds bytes", Filled, false},
      {"a symlink to a file with bytes", LinkToFilled, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = root / "Movie.avi", target = root / "elsewhere.avi";
    // Removes a link itself, not what it points to; create_symlink would throw if an earlier
    // case's file were still there.
    fs::remove(file);
    if (c.kind == Empty) std::ofstream(file).flush();
    if (c.kind == Filled) std::ofstream(file) << "frames";
    if (c.kind == LinkToFilled) {
      std::ofstream(target) << "frames";
      fs::create_symlink(target, file);
    }
    test::SlotImage image = test::MinimalDemo();
    test::HeadlessRun run;
    run.frames = 1;
    // RunHeadless makes the engine itself, so the path is set from the single frame, in time for
    // the shutdown that follows the loop.
    run.onFrame = [&](const Surface&, int, Engine& engine) { engine.temporaryFilePath = file.string(); };
    test::RunHeadless(image, run);
    // exists() follows links and would report a dangling one as gone; is_symlink() looks at the
    // link itself.
    EXPECT_EQ(fs::is_symlink(file) || fs::exists(file), c.remains);
    if (c.kind == LinkToFilled) {
      // "frames" is 6 bytes: the file behind the link is neither deleted nor emptied.
      EXPECT_EQ(fs::file_size(target), 6u);
    }
  }
}

std::array<int16_t, 256> silentSpectrum{};
// At namespace scope because CountingSpectrum is installed as a plain function pointer and can
// capture nothing.
int spectrumCalls = 0;

// The Microsoft calling convention is part of the function's type and has to match the getSpectrum
// pointer it is assigned to.
int16_t* __attribute__((ms_abi)) CountingSpectrum() {
  ++spectrumCalls;
  return silentSpectrum.data();
}

// "-M" switches off the music and its restart watch: the schedule then asks the watch nothing.
TEST_F(RunOrder, NoMusicOptionStopsTheRestartWatch) {
  const struct {
    std::vector<std::string> parameters;
    bool watched;
  } cases[] = {{{}, true}, {{"-m"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters.empty() ? "no options" : c.parameters[0]);
    test::SlotImage image = test::MinimalDemo();
    image.setInt32(SlotId::DAT, 24, 1)  // music on
        .setInt32(SlotId::RGI, 4, 2)    // 50 ms steps
        .setInt32(SlotId::SPC, SPCFields::watchFlag.offset, 1);
    test::HeadlessRun run;
    run.parameters = c.parameters;
    // At 10 ms a frame this is 500 ms, so 50 ms steps fall on frames 5, 10 and so on to 45: nine
    // chances for the watch to ask.
    run.frames = 50;
    // Stays -1 if no frame is ever drawn, which matches neither expected value.
    int musicEnabled = -1;
    run.onFrame = [&](const Surface&, int frame, Engine& engine) {
      // The engine exists only during the run, so the counter goes in at frame 0; zeroing it there
      // drops the calls of the previous case.
      if (frame == 0) engine.spectrum.getSpectrum = CountingSpectrum, spectrumCalls = 0;
      musicEnabled = engine.switches.musicEnabled;
    };
    test::RunHeadless(image, run);
    EXPECT_EQ(musicEnabled, c.watched ? 1 : 0);
    EXPECT_EQ(spectrumCalls > 0, c.watched);
  }
}

// The count of entries waiting to start only ever grows with loads; delayed flags stay set.
TEST(ScheduleLoads, WaitingCountAddsUpAcrossLoadsAndDelayedFlagsStay) {
  test::SlotImage image = test::MinimalDemo();
  // After the layer type come the on flag, the start step and the end step; an end of 0 means the
  // entry is not ended.
  image.setScheduleEntry(0, LayerType::Starfield, 1, 3, 0);
  image.setScheduleEntry(1, LayerType::Logo, 1, 0, 5);
  image.setScheduleEntry(2, LayerType::Mask, 0, 4, 0);  // not on: never waits
  image.setScheduleEntry(3, LayerType::ZoomText, 1, 7, 9);
  HeadlessBackend backend;
  Engine engine(image.data(), backend);
  LoadSchedule(engine);
  // Entries 0 and 3 wait for steps 3 and 7; entry 1 starts at step 0 and is visible at once.
  EXPECT_EQ(engine.schedule.waitingToStartCount, 2);
  const std::array<int, 4> visible = {0, 1, 0, 0}, delayed = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(engine.schedule.entries[i].visible, visible[i]) << i;
    EXPECT_EQ(engine.schedule.entries[i].delayed, delayed[i]) << i;
  }
  image.setScheduleEntry(0, LayerType::Starfield, 1, 0, 0);  // now visible from the start
  LoadSchedule(engine);
  // The second load finds only entry 3 waiting and adds it to the 2 from before: 2 + 1 = 3.
  EXPECT_EQ(engine.schedule.waitingToStartCount, 3);
  EXPECT_EQ(engine.schedule.entries[0].visible, 1);
  EXPECT_EQ(engine.schedule.entries[0].delayed, 1);
}

// Holds copies, since the engine is gone by the time the tests compare; the record at index n
// belongs to frame n.
struct FrameRecord {
  int counter, level;
  std::array<int, 2> visible;
};

std::vector<FrameRecord> RecordRun(test::SlotImage& image, int frames) {
  std::vector<FrameRecord> records;
  test::HeadlessRun run;
  run.frames = frames;
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    const auto& entries = engine.schedule.entries;
    records.push_back({engine.schedule.stepCounter, engine.fade.level,
                       {entries[0].visible, entries[1].visible}});
  };
  test::RunHeadless(image, run);
  return records;
}

// 100 ms steps at 10 ms frames: step k is taken at frame 10 k of a round.
TEST(ScheduleStartOver, WithoutTheFadeFlagRestartsAtOnceAndDelayedEntriesComeBack) {
  test::SlotImage image = test::MinimalDemo();
  // The fade is enabled here while the start-over's own flag, at RGI offset 12, is 0, so the level
  // checks below show that the start-over leaves the fade alone.
  image.setInt32(SlotId::DAT, kFadeEnabled, 1);
  image.setInt32(SlotId::RGI, 0, 5).setInt32(SlotId::RGI, 4, 4).setInt32(SlotId::RGI, 12, 0);
  image.setScheduleEntry(0, LayerType::Starfield, 1, 2, 4);
  image.setScheduleEntry(1, LayerType::TextScrollers, 1, 0, 0);
  // Rounds take 60 frames (steps 0 to 5), so 130 frames cover two whole rounds and ten frames of a
  // third.
  const std::vector<FrameRecord> records = RecordRun(image, 130);
  EXPECT_EQ(records[59].counter, 5);
  EXPECT_EQ(records[60].counter, 0);  // step 6 passes the length: round two at once
  EXPECT_EQ(records[70].counter, 1);
  for (int frame = 50; frame < 130; ++frame) ASSERT_EQ(records[frame].level, 0) << frame;
  // Entry 0 runs from step 2 up to step 4: frames 20 to 39, then 60 + 20 = 80 to 99 in round two.
  // The span from 40 to 79 crosses the start-over at frame 60.
  const struct {
    int firstFrame, lastFrame, visible;
  } spans[] = {{0, 19, 0}, {20, 39, 1}, {40, 79, 0}, {80, 99, 1}, {100, 119, 0}};
  for (const auto& span : spans) {
    for (int frame = span.firstFrame; frame <= span.lastFrame; ++frame) {
      ASSERT_EQ(records[frame].visible[0], span.visible) << "frame " << frame;
      ASSERT_EQ(records[frame].visible[1], 1) << "frame " << frame;
    }
  }
}

// An entry armed to end at a step it has already passed must not use up the end of another
// entry in the next round.
TEST(ScheduleStartOver, AStaleEndFromTheLastRoundLeavesOtherEndsAlone) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::RGI, 0, 5).setInt32(SlotId::RGI, 4, 4);
  image.setScheduleEntry(0, LayerType::Starfield, 1, 4, 2);      // ends before it starts
  image.setScheduleEntry(1, LayerType::TextScrollers, 1, 1, 3);  // steps 1 and 2 of every round
  const std::vector<FrameRecord> records = RecordRun(image, 110);
  // The frames below are worked out from a second round starting at 60, so the test stops here if
  // it does not.
  ASSERT_EQ(records[60].counter, 0);
  // Samples sit in the middle of a step, away from its edges. Frame 75 is step 1 of round two and
  // 85 is step 2, where entry 0's old end comes due; entry 1 must still be visible there and go at
  // step 3, seen at 95.
  const struct {
    int frame, visible;
  } expected[] = {{15, 1}, {35, 0}, {75, 1}, {85, 1}, {95, 0}, {105, 0}};
  for (const auto& e : expected) EXPECT_EQ(records[e.frame].visible[1], e.visible) << "frame " << e.frame;
  EXPECT_EQ(records[85].visible[0], 0);
}

}  // namespace
}  // namespace brontavel
