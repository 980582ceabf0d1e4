// What brontavel-render says on stderr: FFmpeg's messages at the level the verbosity asks,
// coloured only on a terminal without NO_COLOR and a repeated line once; progress redrawn
// with a carriage return only on a terminal; and the time left from the recent rate.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ffmpeg_log.h"
#include "progress.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

extern "C" {
#include <libavutil/log.h>
}

namespace brontavel {
namespace {

// stderr on a terminal for the life of the object; what was written comes from taken().
class StderrOnTerminal {
 public:
  StderrOnTerminal() {
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(slave_, STDERR_FILENO);
  }
  ~StderrOnTerminal() {
    dup2(saved_, STDERR_FILENO);
    for (int fd : {saved_, slave_, master_}) close(fd);
  }
  // Runs program with its stderr on the terminal (stdout discarded); its exit code.
  int run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::vector<std::string> texts = arguments;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    // Read while it runs: a full terminal buffer would stop the child.
    while (waitpid(child, &status, WNOHANG) == 0) output_ += taken();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() { return output_ + taken(); }

  std::string taken() {
    std::string text;
    char buffer[4096];
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
    return text;
  }

 private:
  int master_ = -1, slave_ = -1, saved_ = -1;
  std::string output_;
};

TEST(RenderMessages, FfmpegLinesFollowTheVerbosityAndTheTerminal) {
  const struct {
    const char* name;
    Verbosity verbosity;
    const char* noColour;  // NO_COLOR, nullptr for unset
    bool warningShown, infoShown, coloured;
  } cases[] = {
      {"default on a terminal", Verbosity::Normal, nullptr, true, false, true},
      {"NO_COLOR set", Verbosity::Normal, "1", true, false, false},
      {"NO_COLOR empty counts as unset", Verbosity::Normal, "", true, false, true},
      {"quiet: errors only", Verbosity::Quiet, nullptr, false, false, true},
      {"verbose", Verbosity::Verbose, "1", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.noColour) setenv("NO_COLOR", c.noColour, 1);
    else unsetenv("NO_COLOR");
    std::string text;
    {
      StderrOnTerminal terminal;
      SetUpFfmpegLog(c.verbosity);
      av_log(nullptr, AV_LOG_WARNING, "a warning\n");
      av_log(nullptr, AV_LOG_INFO, "some information\n");
      av_log(nullptr, AV_LOG_ERROR, "an error\n");
      text = terminal.taken();
    }
    EXPECT_EQ(text.find("a warning") != std::string::npos, c.warningShown) << text;
    EXPECT_EQ(text.find("some information") != std::string::npos, c.infoShown) << text;
    EXPECT_NE(text.find("an error"), std::string::npos) << text;
    EXPECT_EQ(text.find("\033[") != std::string::npos, c.coloured) << text;
  }
  unsetenv("NO_COLOR");
}

TEST(RenderMessages, ARepeatedFfmpegLineIsWrittenOnceWithItsCount) {
  std::string text;
  {
    StderrOnTerminal terminal;
    SetUpFfmpegLog(Verbosity::Normal);
    for (int i = 0; i < 4; ++i) av_log(nullptr, AV_LOG_WARNING, "again\n");
    av_log(nullptr, AV_LOG_WARNING, "something else\n");
    text = terminal.taken();
  }
  size_t count = 0;
  for (size_t at = text.find("again"); at != std::string::npos; at = text.find("again", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << text;
  EXPECT_NE(text.find("Last message repeated 3 times"), std::string::npos) << text;
  EXPECT_NE(text.find("something else"), std::string::npos) << text;
}

// A render that starts at 100 frames/s and slows to 10: the estimate follows the slow rate
// once the fast start is out of the window, where the average of the whole run would promise
// far too little.
TEST(RenderMessages, TimeLeftFollowsTheRecentRate) {
  RecentRate rate(10);
  EXPECT_LT(rate.secondsLeft(1000), 0);  // no rate yet
  int64_t done = 0;
  double seconds = 0;
  for (; seconds < 3; seconds += 0.1) rate.add(seconds, done += 10);
  EXPECT_NEAR(rate.secondsLeft(1000), (1000 - done) / 100.0, 0.5);
  for (; seconds < 20; seconds += 0.1) rate.add(seconds, done += 1);
  const double wholeRunAverage = (2000 - done) / (done / seconds);
  EXPECT_NEAR(rate.secondsLeft(2000), (2000 - done) / 10.0, 2.0);
  EXPECT_GT(rate.secondsLeft(2000), 2 * wholeRunAverage);
}

// The whole program: a default .mp4 export says only its summary; progress lines in a log
// have no carriage return; --quiet says nothing.
TEST(RenderMessages, AnExportSaysLittleByDefault) {
  test::TemporaryFolder folder("render-messages");
  const std::string video = (folder.path() / "clip.mp4").string();
  const struct {
    std::vector<std::string> options;
    bool encoderLines;
    bool summary;
  } cases[] = {
      {{}, false, true},
      {{"--verbose"}, true, true},
      {{"-q"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[0]);
    std::vector<std::string> arguments = {test::kPlayer, "--seconds", "0.5", "--seed", "1", "--video", video};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test::ProgramResult result = test::RunProgram(test::kRenderProgram, arguments);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors.find("[libx264 @") != std::string::npos, c.encoderLines) << result.errors;
    EXPECT_EQ(result.errors.find('\r'), std::string::npos);
    EXPECT_EQ(result.errors.find('\033'), std::string::npos);
    EXPECT_EQ(result.output.find("rendered ") != std::string::npos, c.summary) << result.output;
    if (!c.encoderLines) {
      EXPECT_EQ(result.errors, "");
    }
    if (!c.summary) {
      EXPECT_EQ(result.output, "");
    }
  }
}

// On a terminal the progress is one bar redrawn in place, ended by one newline at the end.
TEST(RenderMessages, OnATerminalProgressIsRedrawnInPlace) {
  test::TemporaryFolder folder("render-terminal");
  std::string text;
  {
    StderrOnTerminal terminal;
    EXPECT_EQ(terminal.run({test::kRenderProgram, test::kPlayer, "--seconds", "0.5", "--seed", "1", "--video",
                            (folder.path() / "clip.mkv").string()}),
              0);
    text = terminal.output();
  }
  EXPECT_EQ(text.rfind("\r[", 0), 0u) << text;
  EXPECT_NE(text.find("50/50 100%  0:00 left"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
}  // namespace brontavel
