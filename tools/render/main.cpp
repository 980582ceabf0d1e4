// brontavel-render: plays the demo of a player file headless, on a virtual clock, and
// writes its frames as PNG files.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/run.h"
#include "core/slot_fields.h"
#include "core/slot_file.h"
#include "display/screen.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "platform/picture.h"
#include "platform/audio.h"
#include "render_options.h"
#include "wav_writer.h"

namespace {

using namespace brontavel;

void ShowProgress(int64_t done, int64_t total) {
  constexpr int kWidth = 40;
  const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : kWidth;
  std::fprintf(stderr, "\r[%.*s%*s] %lld/%lld", filled, "========================================",
               kWidth - filled, "", static_cast<long long>(done), static_cast<long long>(total));
}

int Render(const RenderOptions& options) {
  std::string error;
  std::vector<uint8_t> slots = ReadSlotBlockFromFile(options.player, error);
  if (slots.empty()) {
    std::fprintf(stderr, "brontavel-render: %s\n", error.c_str());
    return 2;
  }
  std::error_code made;
  if (options.every > 0) std::filesystem::create_directories(options.outDirectory, made);
  if (made) {
    std::fprintf(stderr, "brontavel-render: %s: cannot create the folder (%s)\n",
                 options.outDirectory.c_str(), made.message().c_str());
    return 2;
  }

  HeadlessSettings settings;
  settings.desktop.width = options.desktopWidth;
  settings.desktop.height = options.desktopHeight;
  settings.keys = options.presses;
  HeadlessBackend backend(settings);
  if (options.hasSeed) backend.seedRandom(options.seed);

  Engine engine(slots.data(), backend);
  engine.commandLine.parameters = options.playerOptions;
  engine.openRunTarget = false;  // a render never starts other programs
  int framesPerSecond = Slots(slots.data()).int32(SCRFields::frameRate);
  if (framesPerSecond <= 0) framesPerSecond = settings.desktop.refreshRate;
  // Rounded: 0.29 s at 100 frames/s is 29 frames, though 0.29 x 100 is just below 29.
  engine.frameLimit = options.seconds >= 0 ? std::llround(options.seconds * framesPerSecond)
                                           : options.frames;

  std::unique_ptr<WavWriter> wav;
  if (!options.wavPath.empty()) {
    wav = std::make_unique<WavWriter>(options.wavPath);
    if (!wav->open()) {
      std::fprintf(stderr, "brontavel-render: %s: cannot be written\n", options.wavPath.c_str());
      return 2;
    }
  }
  // The music in step with the frames: each shown frame pulls 44,100 / frame rate samples.
  std::vector<int16_t> samples;
  uint64_t samplesPulled = 0;
  auto pullAudio = [&](int frameNumber) {
    const uint64_t due = static_cast<uint64_t>(frameNumber + 1) * AudioStream::kSampleRate /
                         static_cast<uint64_t>(framesPerSecond);
    while (samplesPulled < due) {
      const size_t chunk = static_cast<size_t>(std::min<uint64_t>(due - samplesPulled, 4096));
      samples.resize(chunk * AudioStream::kChannels);
      backend.audio().waitForFrames(chunk, 2000);
      backend.audio().read(samples.data(), chunk);
      wav->append(samples.data(), chunk);
      samplesPulled += chunk;
    }
  };

  const bool progress = isatty(STDERR_FILENO);
  bool writeFailed = false;
  backend.setFrameSink([&](const Surface& frame, int frameNumber) {
    if (options.every > 0 && frameNumber % options.every == 0 && !writeFailed) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06d.png", frameNumber);
      const std::string path = (std::filesystem::path(options.outDirectory) / name).string();
      if (!WritePngFile(path, frame)) {
        std::fprintf(stderr, "brontavel-render: %s: cannot be written\n", path.c_str());
        writeFailed = true;
      }
    }
    if (wav) pullAudio(frameNumber);
    if (progress && frameNumber % 25 == 0) ShowProgress(frameNumber + 1, engine.frameLimit);
  });

  ScriptedSetupDialog dialog({{DialogAction::Start}});
  const auto start = std::chrono::steady_clock::now();
  RunPlayer(engine, dialog);
  if (progress) {
    // The last state of the bar, also when the demo ended before the frame limit.
    ShowProgress(backend.shownFrames(), engine.frameLimit);
    std::fputc('\n', stderr);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (wav && !wav->finish()) {
    std::fprintf(stderr, "brontavel-render: %s: cannot be written\n", options.wavPath.c_str());
    return 2;
  }
  if (writeFailed) return 2;
  const int frames = backend.shownFrames();
  std::printf("rendered %d frames in %.2f s (%.0f frames/s)\n", frames, seconds,
              seconds > 0 ? frames / seconds : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  switch (ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    case ParseResult::Help:
      std::fputs(kRenderUsage, stdout);
      return 0;
    case ParseResult::Version:
      std::printf("brontavel-render %s\n", BRONTAVEL_VERSION);
      return 0;
    case ParseResult::Error:
      std::fprintf(stderr, "brontavel-render: %s\n%s", error.c_str(), kRenderUsage);
      return 2;
    case ParseResult::Run:
      break;
  }
  return Render(options);
}
