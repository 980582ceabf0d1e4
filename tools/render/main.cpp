// brontavel-render: plays the demo of a player file headless, on a virtual clock, and writes
// its frames as PNG files, its music as WAV, or both as one video.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "core/slot_file.h"
#include "platform/audio.h"
#include "platform/picture.h"
#include "music_in_step.h"
#include "play_headless.h"
#include "png_frames.h"
#include "progress.h"
#include "render_options.h"
#include "video_export.h"
#include "wav_writer.h"

namespace {

using namespace brontavel;

volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

// SIGINT, SIGTERM and SIGHUP end the run after the current frame so that the temporary files
// can go; a second one ends the program at once.
void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "brontavel-render: %s\n", message.c_str());
  return 2;
}

int DefaultJobs() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

int Render(const RenderOptions& options) {
  // Caught before any output is opened, so a stop at any moment removes what is unfinished.
  CatchStopSignals();
  Demo demo;
  std::string error;
  demo.slots = ReadSlotBlockFromFile(options.player, error);
  if (demo.slots.empty()) return Fail(error);
  if (!options.desktopPicturePath.empty()) {
    constexpr size_t kLargestPicture = size_t{256} << 20;
    const std::vector<uint8_t> picture =
        ReadRegularFile(options.desktopPicturePath, kLargestPicture, error);
    if (!error.empty()) return Fail("--desktop-picture: " + error);
    if (!DecodePicture(picture.data(), picture.size(), demo.desktopPicture))
      return Fail("--desktop-picture: " + options.desktopPicturePath +
                  ": not a picture (BMP, PNG, JPEG or GIF)");
  }
  demo.framesPerSecond = DemoFrameRate(demo.slots.data());
  // Rounded: 0.29 s at 100 frames/s is 29 frames, though 0.29 x 100 is just below 29.
  const int64_t frameLimit =
      options.seconds >= 0 ? std::llround(options.seconds * demo.framesPerSecond) : options.frames;
  const int jobs = options.jobs > 0 ? options.jobs : DefaultJobs();

  std::error_code made;
  if (options.every > 0) std::filesystem::create_directories(options.outDirectory, made);
  if (made) {
    return Fail(options.outDirectory + ": cannot create the folder (" + made.message() + ")");
  }
  std::unique_ptr<WavWriter> wav;
  if (!options.wavPath.empty()) {
    wav = std::make_unique<WavWriter>(options.wavPath);
    if (!wav->open()) return Fail(options.wavPath + ": cannot be written");
  }
  std::unique_ptr<VideoExport> video;
  if (!options.videoPath.empty()) {
    VideoSettings settings;
    settings.path = options.videoPath;
    settings.width = options.videoWidth;
    settings.height = options.videoHeight;
    settings.crf = options.crf;
    settings.threads = jobs;
    settings.framesPerSecond = demo.framesPerSecond;
    settings.sampleRate = AudioStream::kSampleRate;
    video = std::make_unique<VideoExport>(settings);
    if (!video->open(error)) return Fail(error);
  }
  std::unique_ptr<PngFrameWriter> pngs;
  if (options.every > 0) pngs = std::make_unique<PngFrameWriter>(options.outDirectory, jobs);

  MusicInStep music(demo.framesPerSecond);
  int64_t framesWritten = 0;
  Progress progress(frameLimit);
  const auto start = std::chrono::steady_clock::now();
  auto onFrame = [&](const Surface& frame, int frameNumber, HeadlessBackend& backend) {
    std::vector<int16_t> samples = music.pull(backend.audio(), frameNumber);
    if (wav && !samples.empty()) wav->append(samples.data(), samples.size() / AudioStream::kChannels);
    if (pngs && frameNumber % options.every == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06lld.png",
                    static_cast<long long>(options.sequenceNames ? framesWritten : frameNumber));
      pngs->write(frame, name);
      ++framesWritten;
    }
    if (video) video->add(frame, std::move(samples));
    progress.update(frameNumber + 1);
  };
  auto stop = [&] {
    return stopSignal != 0 || (pngs && pngs->failed()) || (video && video->failed());
  };
  const int frames = PlayHeadless(demo, options, frameLimit, onFrame, stop);
  progress.finish(frames);

  if (stopSignal != 0) {
    // Finished files stay; what was in flight goes.
    if (pngs) pngs->abandon();
    if (video) video->abandon();
    wav.reset();
    std::fprintf(stderr, "brontavel-render: stopped by signal %d after %d frames\n",
                 static_cast<int>(stopSignal), frames);
    return 128 + stopSignal;
  }
  int status = 0;
  if (pngs && !pngs->finish(error)) status = Fail(error);
  if (video && !video->finish(error)) status = Fail(error);
  if (wav && !wav->finish()) status = Fail(options.wavPath + ": cannot be written");
  if (status != 0) return status;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
      std::fprintf(stderr, "brontavel-render: %s\nTry 'brontavel-render --help' for the options.\n",
                   error.c_str());
      return 2;
    case ParseResult::Run:
      break;
  }
  return Render(options);
}
