/*
 * Starts a program with posix_spawn and follows it by polling. The constructor merges the
 * environment, sends both output streams to the log and keeps the process id. exited() collects
 * the status of a finished child, and waitExit() repeats it through PollUntil. running() looks
 * only at the stored status, so it stays true after the child has ended until exited() notices.
 */
#include "support/player_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace brontavel::test {
namespace {

namespace fs = std::filesystem;

// The list points into texts, which must stay alive and unchanged while it is used. posix_spawn
// finds the end of the list by the closing null.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// Without a '=' the whole entry is the name: "TMPDIR=/a" and "TMPDIR" both give "TMPDIR".
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    // The clock is read only after done() has failed, so done() runs at least once, even with a
    // bound of zero.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string PlayerSanitizerSetting() {
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  // Goes last so that it overrides a detect_leaks inherited from the test's own options.
  return std::string("ASAN_OPTIONS=") + (sanitizerOptions ? sanitizerOptions : "") +
         ":detect_leaks=0";
}

PlayerProcess::PlayerProcess(const fs::path& folder, const std::vector<std::string>& parameters,
                             const std::vector<std::string>& settings,
                             const std::string& program)
    : audioFile_(folder / "audio.raw"), logFile_(folder / "player.log") {
  std::vector<std::string> chosen = settings;
  const std::vector<std::string> defaults = {
      "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile_.string(),
      "GDK_BACKEND=x11",
      // The player's temporary files stay inside the test's folder.
      "TMPDIR=" + folder.string(),
      PlayerSanitizerSetting()};
  // Looks at chosen as it is at the time of the call: first it keeps defaults from doubling the
  // caller's entries, then, with the defaults added, it drops inherited variables of any of those
  // names.
  const auto chosenHas = [&chosen](const std::string& name) {
    for (const std::string& entry : chosen)
      if (nameOf(entry) == name) return true;
    return false;
  };
  for (const std::string& entry : defaults)
    if (!chosenHas(nameOf(entry))) chosen.push_back(entry);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry)
    if (!chosenHas(nameOf(*entry))) environment.push_back(*entry);
  // An entry without a value removes the variable.
  for (const std::string& entry : chosen)
    if (entry.find('=') != std::string::npos) environment.push_back(entry);

  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), parameters.begin(), parameters.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Must follow the open: standard error then shares the log's file position, and the two streams
  // do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawn returns an error number on failure and leaves the process id unspecified, hence
  // the explicit -1 that started() tests for.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, pointers(arguments).data(),
                  pointers(environment).data()) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

PlayerProcess::~PlayerProcess() {
  if (!running()) return;
  // The status has not been collected yet, so the id still belongs to this child, even if it has
  // already ended. The wait then keeps it from staying a zombie.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool PlayerProcess::exited() {
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs. Once the status is stored, running() is
  // false and the child is not waited for a second time.
  if (running() && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return !running();
}

int PlayerProcess::waitExit(std::chrono::milliseconds bound) {
  if (!PollUntil([this] { return exited(); }, bound) || !WIFEXITED(*status_)) return -1;
  return WEXITSTATUS(*status_);
}

std::string PlayerProcess::log() const {
  std::ifstream file(logFile_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<int16_t> PlayerProcess::playedSamples() const {
  std::ifstream file(audioFile_, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  // The division drops an incomplete last sample: 5 bytes give 2 samples.
  std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
  return samples;
}

size_t LoudSamples(const std::vector<int16_t>& samples) {
  size_t loud = 0;
  for (int16_t sample : samples) loud += sample >= 2000 || sample <= -2000;
  return loud;
}

}  // namespace brontavel::test
