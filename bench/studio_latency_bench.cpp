// How long an edit takes to show in the studio's preview, from its API: a studio is started
// on a copy of a demo, its preview stream is read as the page reads it, the preview is sent
// to a moment of play, and then a colour is changed five times; each edit's time runs from
// sending the PATCH to the stream's first frame of the changed demo. Prints the median and
// the worst of the five for each moment, and the same for GET /api/frame at that moment.
//
//   studio_latency_bench STUDIO DEMO_FOLDER [SECONDS...]
//
// Run it on two cores as the goal is set: taskset -c 0,1 studio_latency_bench ...
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// STUDIO_BENCH_PORT chooses another port, so that two runs can measure side by side.
const int kPort = std::getenv("STUDIO_BENCH_PORT") ? std::atoi(std::getenv("STUDIO_BENCH_PORT")) : 18731;

constexpr int kEdits = 5;
constexpr size_t kHeaderBytes = 24;

struct Studio {
  pid_t pid = -1;
  std::string token;
};

Studio StartStudio(const std::string& program, const fs::path& demo) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string port = std::to_string(kPort), path = demo.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--port"),
                             const_cast<char*>(port.c_str()), const_cast<char*>("--no-browser"),
                             const_cast<char*>(path.c_str()), nullptr};
  Studio studio;
  if (posix_spawn(&studio.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    studio.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string printed;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') printed += c;
  close(out[0]);  // later lines go nowhere; the studio prints little
  const size_t at = printed.find("token=");
  if (at != std::string::npos) studio.token = printed.substr(at + 6);
  return studio;
}

// The stream as the page reads it: the generation of each frame and when it came.
class StreamWatch {
 public:
  StreamWatch(const std::string& token) : client_("127.0.0.1", kPort) {
    client_.set_read_timeout(std::chrono::seconds(120));
    thread_ = std::thread([this, token] {
      client_.Get("/api/stream?token=" + token, [this](const char* data, size_t size) {
        buffer_.append(data, size);
        return parse();
      });
    });
  }
  ~StreamWatch() {
    stopping_ = true;
    client_.stop();
    thread_.join();
  }

  // When the first frame of generation (or a later one) came, waiting up to three minutes.
  bool waitFor(uint32_t generation, Clock::time_point& came) {
    std::unique_lock lock(mutex_);
    const bool seen = arrived_.wait_for(lock, std::chrono::seconds(180), [&] {
      return latestGeneration_ >= generation;
    });
    came = firstOf_;
    return seen && firstGeneration_ >= generation;
  }

 private:
  bool parse() {
    for (;;) {
      if (buffer_.size() < kHeaderBytes) return !stopping_;
      uint32_t words[6];
      std::memcpy(words, buffer_.data(), sizeof words);
      const size_t size = kHeaderBytes + words[3] + size_t{words[4]} * 4;
      if (buffer_.size() < size) return !stopping_;
      buffer_.erase(0, size);
      if (words[3] == 0) continue;  // idle
      std::lock_guard lock(mutex_);
      if (words[0] > latestGeneration_) {
        latestGeneration_ = words[0];
        firstGeneration_ = words[0];
        firstOf_ = Clock::now();
        arrived_.notify_all();
      }
    }
  }

  httplib::Client client_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::string buffer_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  uint32_t latestGeneration_ = 0, firstGeneration_ = 0;
  Clock::time_point firstOf_;
};

// The generation of an answer {"generation": N}.
uint32_t GenerationOf(const std::string& answer) {
  const size_t at = answer.find(':');
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(answer.c_str() + at + 1, nullptr, 10));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: studio_latency_bench STUDIO DEMO_FOLDER [SECONDS...]\n");
    return 2;
  }
  std::vector<double> moments;
  for (int i = 3; i < argc; ++i) moments.push_back(std::atof(argv[i]));
  if (moments.empty()) moments = {1, 10, 30, 60, 120, 300};

  const fs::path scratch = fs::temp_directory_path() / ("studio-latency-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  fs::copy(argv[2], scratch / "demo", fs::copy_options::recursive);
  Studio studio = StartStudio(argv[1], scratch / "demo" / "demo.toml");
  int status = 1;
  if (studio.pid > 0 && !studio.token.empty()) {
    httplib::Client api("127.0.0.1", kPort);
    api.set_read_timeout(std::chrono::seconds(300));
    const httplib::Headers headers = {{"X-Studio-Token", studio.token}};
    StreamWatch stream(studio.token);
    std::printf("%8s %12s %12s %12s\n", "moment", "edit median", "edit worst", "frame median");
    status = 0;
    for (double moment : moments) {
      const std::string seek = "{\"action\":\"seek\",\"t\":" + std::to_string(moment) + "}";
      auto sought = api.Post("/api/preview", headers, seek, "application/json");
      Clock::time_point came;
      if (!sought || sought->status != 200 || !stream.waitFor(GenerationOf(sought->body), came)) {
        std::fprintf(stderr, "the seek to %g s showed nothing\n", moment);
        status = 1;
        break;
      }
      std::vector<double> edits, frames;
      for (int edit = 0; edit < kEdits; ++edit) {
        const std::string body = std::string("{\"table\":\"velqscr\",\"key\":\"clear_colour\",") +
                                 "\"value\":\"#00000" + std::to_string(1 + edit % 2) + "\"}";
        const Clock::time_point sent = Clock::now();
        auto changed = api.Patch("/api/demo", headers, body, "application/json");
        if (!changed || changed->status != 200) {
          std::fprintf(stderr, "the edit failed\n");
          status = 1;
          break;
        }
        const uint32_t generation =
            static_cast<uint32_t>(std::stoul(changed->get_header_value("X-Preview-Generation")));
        if (!stream.waitFor(generation, came)) {
          std::fprintf(stderr, "no frame of generation %u\n", generation);
          status = 1;
          break;
        }
        edits.push_back(std::chrono::duration<double, std::milli>(came - sent).count());
        const Clock::time_point asked = Clock::now();
        auto frame = api.Get("/api/frame?t=" + std::to_string(moment), headers);
        if (frame && frame->status == 200)
          frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
      }
      if (edits.size() < kEdits) break;
      std::printf("%7.0fs %10.0fms %10.0fms %10.0fms\n", moment, Median(edits),
                  *std::max_element(edits.begin(), edits.end()),
                  frames.empty() ? -1.0 : Median(frames));
      std::fflush(stdout);
    }
  }
  if (studio.pid > 0) {
    kill(studio.pid, SIGTERM);
    waitpid(studio.pid, nullptr, 0);
  }
  fs::remove_all(scratch);
  return status;
}
