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
#include "platform/arguments.h"
#include "platform/audio.h"
#include "platform/picture.h"
#include "ffmpeg_log.h"
#include "music_in_step.h"
#include "output_files.h"
#include "play_headless.h"
#include "png_frames.h"
#include "progress.h"
#include "render_options.h"
#include "video_export.h"
#include "wav_writer.h"

namespace {

using namespace brontavel;

using pack::StopSignal;

int Fail(const std::string& message) {
  std::fprintf(stderr, "brontavel-render: %s\n", message.c_str());
  return 2;
}

// An output that could not be opened; a FIFO waiting for its reader ends so at a stop signal.
int FailOpening(const std::string& message) {
  return StopSignal() != 0 ? 128 + StopSignal() : Fail(message);
}

// The place of an output option's path; an output not written has none.
bool Inspect(const std::string& path, const char* option, OutputPlace& place, std::string& error) {
  if (path.empty()) return true;
  if (FindOutputPlace(path, place, error)) return true;
  error = std::string(option) + ": " + error;
  return false;
}

bool SameNode(const OutputPlace& a, const OutputPlace& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// The folder --out made for the frames, removed with what is in it unless kept: a render
// that fails leaves no folder behind that was not there before it.
struct MadeFolder {
  std::filesystem::path path;  // the outermost folder made; empty when none was
  bool keep = false;
  ~MadeFolder() {
    std::error_code ignored;
    if (!keep && !path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// A path of the program's own, in UTF-8, as the file system library takes it (from a plain
// string it would read the system's narrow code page on Windows).
std::filesystem::path FileSystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The outermost folder on the way to folder that does not exist yet.
std::filesystem::path FirstMissing(const std::filesystem::path& folder) {
  std::filesystem::path missing;
  std::error_code ignored;
  for (std::filesystem::path at = std::filesystem::absolute(folder, ignored).lexically_normal();
       !at.empty() && !std::filesystem::exists(at, ignored); at = at.parent_path()) {
    missing = at;
    if (at == at.parent_path()) break;
  }
  return missing;
}

int DefaultJobs() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

int Render(const RenderOptions& options) {
  // Caught before any output is opened, so a stop at any moment removes what is unfinished.
  pack::CatchStopSignals();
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
      return Fail("--desktop-picture: " + options.desktopPicturePath + ": " +
                  WhyPictureIsRefused(picture.data(), picture.size()));
  }
  if (options.verbosity != Verbosity::Quiet) {
    for (const std::string& line : RefusedCarriedLibraries(demo.slots.data()))
      std::fprintf(stderr, "brontavel-render: warning: %s\n", line.c_str());
  }
  demo.framesPerSecond = DemoFrameRate(demo.slots.data());
  // Rounded: 0.29 s at 100 frames/s is 29 frames, though 0.29 x 100 is just below 29.
  const int64_t frameLimit =
      options.seconds >= 0 ? std::llround(options.seconds * demo.framesPerSecond) : options.frames;
  const int jobs = options.jobs > 0 ? options.jobs : DefaultJobs();

  // Every output is checked before any is opened, so a refusal leaves nothing behind.
  OutputPlace framesPlace, wavPlace, videoPlace;
  if (!Inspect(options.every > 0 ? options.outDirectory : "", "--out", framesPlace, error) ||
      !Inspect(options.wavPath, "--wav", wavPlace, error) ||
      !Inspect(options.videoPath, "--video", videoPlace, error)) {
    return Fail(error);
  }
  for (const OutputPlace* output : {&framesPlace, &wavPlace, &videoPlace}) {
    for (const std::string& input : {options.player, options.desktopPicturePath}) {
      OutputPlace read;
      if (output->exists && output->path != "-" && !input.empty() &&
          FindOutputPlace(input, read, error) && SameNode(read, *output)) {
        return Fail(output->path + ": is " + input + ", an input of this render; name another output");
      }
    }
  }
  if (framesPlace.exists && !framesPlace.folder) {
    return Fail("--out: " + options.outDirectory + " is " + (framesPlace.stream ? "a device or FIFO" : "a file") +
                ", not a folder; the frames are files in a folder");
  }
  // The summary line stays off standard output when the music or video goes there.
  OutputPlace standardOutput;
  FindOutputPlace("-", standardOutput, error);
  std::FILE* summary = SameNode(wavPlace, standardOutput) || SameNode(videoPlace, standardOutput) ? stderr : stdout;
  std::unique_ptr<WavWriter> wav;
  if (!options.wavPath.empty()) {
    wav = std::make_unique<WavWriter>(options.wavPath);
    if (!wav->open(error)) return FailOpening(error);
  }
  std::unique_ptr<VideoExport> video;
  if (!options.videoPath.empty()) {
    SetUpFfmpegLog(options.verbosity);
    VideoSettings settings;
    settings.path = options.videoPath;
    settings.format = options.videoFormat;
    settings.width = options.videoWidth;
    settings.height = options.videoHeight;
    settings.crf = options.crf;
    settings.threads = jobs;
    settings.framesPerSecond = demo.framesPerSecond;
    settings.sampleRate = AudioStream::kSampleRate;
    video = std::make_unique<VideoExport>(settings);
    if (!video->open(error)) return FailOpening(error);
  }
  MadeFolder madeFolder;
  if (options.every > 0) {
    const std::filesystem::path frames = FileSystemPath(framesPlace.file);
    madeFolder.path = FirstMissing(frames);
    std::error_code made;
    std::filesystem::create_directories(frames, made);
    if (made) return Fail(options.outDirectory + ": cannot create the folder (" + made.message() + ")");
  }
  std::unique_ptr<PngFrameWriter> pngs;
  if (options.every > 0) pngs = std::make_unique<PngFrameWriter>(framesPlace.file, jobs);

  MusicInStep music(demo.framesPerSecond);
  int64_t framesWritten = 0;
  Progress progress(frameLimit, options.verbosity != Verbosity::Quiet);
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
    return StopSignal() != 0 || (pngs && pngs->failed()) || (video && video->failed()) ||
           (wav && wav->failed());
  };
  const HeadlessRun run = PlayHeadless(demo, options, frameLimit, onFrame, stop);
  progress.finish(run.frames);

  if (const int signal = StopSignal(); signal != 0) {
    // Finished files stay; what was in flight goes. A second signal only raises the flag
    // again, so this cleanup always runs to its end.
    if (pngs) pngs->abandon();
    if (video) video->abandon();
    wav.reset();
    std::fprintf(stderr, "brontavel-render: stopped by signal %d after %d frames\n", signal, run.frames);
    madeFolder.keep = true;
    return 128 + signal;
  }
  // Nothing is put in place: the unfinished outputs go with their writers.
  if (!run.whyNoFrame.empty()) return Fail(options.player + ": " + run.whyNoFrame);
  int status = 0;
  if (pngs && !pngs->finish(error)) status = Fail(error);
  if (video && !video->finish(error)) status = Fail(error);
  if (wav && !wav->finish(error)) status = Fail(error);
  if (status != 0) return status;
  madeFolder.keep = true;
  if (options.verbosity == Verbosity::Quiet) return 0;
  if (options.verbosity == Verbosity::Verbose) {
    if (pngs) std::printf("wrote %lld PNG frames to %s\n", static_cast<long long>(framesWritten),
                          options.outDirectory.c_str());
    for (const std::string& path : {options.wavPath, options.videoPath})
      if (!path.empty()) std::printf("wrote %s\n", path.c_str());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(summary, "rendered %d frames in %.2f s (%.0f frames/s)\n", run.frames, seconds,
               seconds > 0 ? run.frames / seconds : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  switch (ParseRenderOptions(CommandLineArguments(argc, argv), options, error)) {
    case ParseResult::Help:
      std::fputs(HelpText(kRenderProgram).c_str(), stdout);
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
