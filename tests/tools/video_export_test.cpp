// brontavel-render --video on the default demo: the lossless .mkv holds exactly the PNG frames
// and the WAV music of the same seed, the lossy formats carry their codecs and length, sizes
// scale, refused exports write nothing, and an interrupted export leaves no file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/picture.h"
#include "support/run_program.h"
#include "support/slot_image.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Runs the built renderer as a child process on the default demo and judges it by what it leaves:
// exit code, error text and files. Each test gets a fresh folder under /tmp from the fixture, and
// at() names the outputs inside it. Render starts the program and waits for its result, then
// ReadMedia decodes a finished video for comparison with PNG and WAV files. The signal test spawns
// the program itself, with this environment, because it needs the process id while the export is
// still running.
extern char** environ;

namespace brontavel {
namespace {

namespace fs = std::filesystem;

const std::string kRenderProgram = BRONTAVEL_BINARY_DIR "/tools/brontavel-render";
const std::string kPlayer = BRONTAVEL_BINARY_DIR "/src/brontavel";

// Filled in by ReadMedia. The defaults stay when a file has no such track, so a GIF's audio codec
// reads as the empty string its test case expects.
struct Track {
  std::string codec;
  int64_t frames = 0;        // video frames, or audio samples per channel
  double framesPerSecond = 0;
  double seconds = 0;        // from the first to the end of the last decoded frame
};

// A video file read back through libavformat: both tracks, the wanted frames as 0x00RRGGBB
// surfaces (lossless bgr0 streams only) and the music as interleaved 16-bit samples (s16 only).
struct Media {
  Track video, audio;
  // Keyed by the frame's place in decoding order, counted from 0.
  std::map<int64_t, Surface> frames;
  std::vector<int16_t> music;
};

// A file that cannot be opened gives an empty Media, so the caller's checks on codec and frame
// count fail. Otherwise each stream gets a decoder, the packets are fed through in file order, and
// the decoders are flushed before everything is freed.
Media ReadMedia(const std::string& path, const std::vector<int64_t>& wanted = {}) {
  Media media;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return media;
  avformat_find_stream_info(input, nullptr);
  std::map<int, AVCodecContext*> decoders;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVCodecParameters* parameters = input->streams[i]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, parameters);
    // Tells the decoder the unit of the packet timestamps, which it needs to correct them when it
    // trims the padding samples of codecs such as Opus and AAC.
    context->pkt_timebase = input->streams[i]->time_base;
    avcodec_open2(context, codec, nullptr);
    decoders[static_cast<int>(i)] = context;
    // Every stream that is not video counts as audio, which suits files with at most one track of
    // each kind.
    Track& track = parameters->codec_type == AVMEDIA_TYPE_VIDEO ? media.video : media.audio;
    track.codec = avcodec_get_name(parameters->codec_id);
    track.framesPerSecond = av_q2d(input->streams[i]->avg_frame_rate);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Takes out every frame the decoder has ready, which may be none or several for one packet. The
  // loop ends on a negative result, whether the decoder wants more input or has reached its end.
  auto drain = [&](int index) {
    AVCodecContext* context = decoders[index];
    const AVStream* stream = input->streams[index];
    while (avcodec_receive_frame(context, frame) == 0) {
      const bool isVideo = context->codec_type == AVMEDIA_TYPE_VIDEO;
      Track& track = isVideo ? media.video : media.audio;
      // Timestamp and duration are in units of the stream's time base: at 1/1000, a frame at 990
      // that lasts 10 ends at 1.0 s.
      const double end = (frame->best_effort_timestamp + frame->pkt_duration) * av_q2d(stream->time_base);
      track.seconds = std::max(track.seconds, end);
      if (isVideo) {
        // track.frames is raised only after this block, so here it is still the index of the
        // current frame. With an empty wanted list no picture is kept.
        if (std::find(wanted.begin(), wanted.end(), track.frames) != wanted.end() &&
            frame->format == AV_PIX_FMT_BGR0) {
          // Copied now because the next receive call releases the frame's buffer, and row by row
          // because linesize may include padding beyond width * 4 bytes.
          Surface& copy = media.frames[track.frames] = Surface(frame->width, frame->height);
          for (int y = 0; y < frame->height; ++y)
            std::memcpy(copy.row(y), frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0],
                        static_cast<size_t>(frame->width) * 4);
        }
        ++track.frames;
      } else {
        if (frame->format == AV_SAMPLE_FMT_S16) {
          const auto* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
          // nb_samples counts per channel, so a stereo frame of 1024 samples holds 2048
          // interleaved values.
          media.music.insert(media.music.end(), samples, samples + frame->nb_samples * 2);
        }
        track.frames += frame->nb_samples;
      }
    }
  };
  while (av_read_frame(input, packet) >= 0) {
    avcodec_send_packet(decoders[packet->stream_index], packet);
    // Emptying the decoder after each packet leaves it ready to accept the next one.
    drain(packet->stream_index);
    av_packet_unref(packet);
  }
  for (auto& [index, context] : decoders) {
    // A null packet starts the flush: the decoder gives up frames it was still holding, which
    // would otherwise be missing from the counts and the length. drain reads the stream's time
    // base, so this must come before the input is closed.
    avcodec_send_packet(context, nullptr);
    drain(index);
    avcodec_free_context(&context);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&input);
  return media;
}

// Lexical, and without asking the file system again: a render running beside the look may
// remove the temporary file it was just listed with.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // With an error code, is_regular_file answers false for a file that has vanished instead of
  // throwing, and the name is left out.
  std::error_code gone;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file(gone)) names.push_back(entry.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

class VideoExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kRenderProgram) && fs::exists(kPlayer)) << "build the programs first";
    // mkdtemp writes the unique name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/brontavel-video-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  // Puts the player and a fixed seed before the caller's arguments, so separate runs can be
  // compared: {"--frames", "1"} becomes the player, --seed 1 --frames 1.
  test::ProgramResult Render(std::vector<std::string> args) {
    args.insert(args.begin(), {kPlayer, "--seed", "1"});
    return test::RunProgram(kRenderProgram, args);
  }
  std::string at(const std::string& name) const { return (root / name).string(); }

  fs::path root;
};

TEST_F(VideoExportTest, MkvHoldsThePngFramesAndTheWavOfTheSameSeed) {
  const test::ProgramResult video = Render({"--seconds", "10", "--video", at("demo.mkv"), "--wav", at("demo.wav")});
  ASSERT_EQ(video.exitCode, 0) << video.errors;
  // Of 1000 frames, a step of 500 writes 0 and 500, and a step of 999 writes 0 and 999. Both runs
  // share a folder, so three files remain.
  for (const char* every : {"500", "999"}) {  // frames 0, 500 and 999
    const test::ProgramResult pngs = Render({"--seconds", "10", "--every", every, "--out", at("frames")});
    ASSERT_EQ(pngs.exitCode, 0) << pngs.errors;
  }

  const Media media = ReadMedia(at("demo.mkv"), {0, 500, 999});
  EXPECT_EQ(media.video.codec, "ffv1");
  EXPECT_EQ(media.video.frames, 1000);
  EXPECT_DOUBLE_EQ(media.video.framesPerSecond, 100);
  EXPECT_EQ(media.audio.codec, "flac");
  EXPECT_EQ(media.audio.frames, 441000);  // 10.0 s at 44.1 kHz
  for (int64_t number : {0, 500, 999}) {
    SCOPED_TRACE(number);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
    Surface png;
    ASSERT_TRUE(ReadPngFile(at("frames/") + name, png));
    // Must stop the test here, since at() below throws for a frame that was not kept.
    ASSERT_EQ(media.frames.count(number), 1u);
    EXPECT_EQ(media.frames.at(number).width, png.width);
    EXPECT_TRUE(media.frames.at(number).pixels == png.pixels);
  }
  // Also fails when no samples were read, as both sides are then 0.
  EXPECT_NE(std::count(media.music.begin(), media.music.end(), 0), static_cast<ptrdiff_t>(media.music.size()))
      << "the music is silent";
  const std::vector<uint8_t> wav = test::ReadFileBytes(at("demo.wav"));
  // 441000 samples * 2 channels * 2 bytes after a 44-byte header make 1764044 bytes. The size has
  // to match before memcmp, which would otherwise read past the shorter buffer.
  ASSERT_EQ(wav.size(), 44 + media.music.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data() + 44, media.music.data(), media.music.size() * 2), 0);
  EXPECT_EQ(FilesIn(root).size(), 2u + 3u) << "a temporary file was left";
}

TEST_F(VideoExportTest, LossyFormatsCarryTheirCodecsForTheWholeRun) {
  // An empty audioCodec means the format has no sound. minFrames is a lower bound: the 3 s GIF
  // need not hold all 300 frames that 100 per second would give.
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char *videoCodec, *audioCodec;
    double seconds;
    int64_t minFrames;
  } cases[] = {
      {"h264.mp4", {"--seconds", "1"}, "h264", "aac", 1.0, 100},
      {"vp9.webm", {"--seconds", "1", "--crf", "40"}, "vp9", "opus", 1.0, 100},
      {"clip.gif", {"--seconds", "3"}, "gif", "", 3.0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--video", at(c.name)});
    const test::ProgramResult run = Render(args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Media media = ReadMedia(at(c.name));
    EXPECT_EQ(media.video.codec, c.videoCodec);
    EXPECT_EQ(media.audio.codec, c.audioCodec);
    EXPECT_GE(media.video.frames, c.minFrames);
    // The tolerance is the length of one frame at 100 frames per second.
    EXPECT_NEAR(media.video.seconds, c.seconds, 0.01);
    if (*c.audioCodec) {
      EXPECT_NEAR(media.audio.seconds, c.seconds, 0.01);
    }
  }
}

TEST_F(VideoExportTest, SizesScaleTheFrames) {
  const test::ProgramResult pngs = Render({"--frames", "1", "--out", at("frames")});
  ASSERT_EQ(pngs.exitCode, 0) << pngs.errors;
  Surface png;
  ASSERT_TRUE(ReadPngFile(at("frames/frame-000000.png"), png));
  // The doubled size below is exact only for a 640-pixel source, and the loop reads its columns up
  // to 1279 / 2 = 639.
  ASSERT_EQ(png.width, 640);

  for (const char* size : {"1280x960", "800x600"}) {
    SCOPED_TRACE(size);
    const test::ProgramResult run = Render({"--frames", "1", "--size", size, "--video", at("big.mkv")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Media media = ReadMedia(at("big.mkv"), {0});
    ASSERT_EQ(media.frames.count(0), 1u);
    const Surface& frame = media.frames.at(0);
    // 800 / 640 is 1.25, so pixels do not map one to one and only the size is checked.
    if (std::string(size) == "800x600") {
      EXPECT_EQ(frame.width, 800);
      EXPECT_EQ(frame.height, 600);
      continue;
    }
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 960);
    // Each source pixel must fill a 2 x 2 block: x 5, y 3 must equal source x 2, y 1. One flag
    // gathers the result, so a wrong picture gives one failure and not one per pixel.
    bool doubled = true;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) doubled = doubled && frame.row(y)[x] == png.row(y / 2)[x / 2];
    EXPECT_TRUE(doubled);
  }
}

TEST_F(VideoExportTest, RefusedExportsSayWhyOnceAndWriteNothing) {
  fs::create_directories(root / "out");
  std::ofstream(root / "file") << "not a folder";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"size without height", {"--size", "640", "--video", at("out/a.mkv")}, "--size: '640'"},
      {"size of zero", {"--size=0x480", "--video", at("out/a.mkv")}, "--size: '0x480'"},
      {"odd size for H.264", {"--size", "641x480", "--video", at("out/a.mp4")}, "odd side"},
      {"unknown extension", {"--video", at("out/a.avi")}, "must end in .mp4, .webm, .mkv or .gif"},
      {"crf above the codec's", {"--crf", "60", "--video", at("out/a.mp4")}, "(0 to 51)"},
      {"missing folder", {"--video", at("out/missing/a.mkv")}, "(No such file or directory)"},
      {"folder that is a file", {"--video", at("file/a.mkv")}, "(Not a directory)"},
      {"stream without a format", {"--video", "-"}, "standard output needs --format"},
      {".mp4 to standard output", {"--video", "-", "--format", "mp4"}, "cannot go to standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An export that is not refused ends after five frames.
    std::vector<std::string> args{"--frames", "5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::ProgramResult run = Render(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    std::istringstream lines(run.errors);
    int messages = 0;
    // rfind from position 0 matches only at the start of the line, and each match adds 1, so
    // further lines without the prefix are allowed.
    for (std::string line; std::getline(lines, line);) messages += line.rfind("brontavel-render: ", 0) == 0;
    EXPECT_EQ(messages, 1) << run.errors;
    EXPECT_TRUE(FilesIn(root / "out").empty());
  }
}

TEST_F(VideoExportTest, AStopSignalLeavesNoTemporaryOrHalfWrittenFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove_all(root / "out");
    fs::create_directories(root / "out");
    // A minute of video with every frame also saved as PNG keeps the program busy long enough for
    // the signal to arrive mid-run.
    std::vector<std::string> args{kPlayer, "--seconds", "60", "--video", at("out/demo.mp4"),
                                  "--wav", at("out/demo.wav"), "--every", "1", "--out", at("out/frames")};
    // argv points into kRenderProgram and the strings of args, so args must stay unchanged until
    // the spawn. The list must end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(kRenderProgram.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, kRenderProgram.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Stopped once it has written a whole frame (not only the temporary file of one), so
    // that it is well into the run however slow the machine.
    const std::regex wholeFrame(R"(frames/frame-\d{6}\.png)");
    const auto aFrameIsWritten = [&] {
      const std::vector<std::string> names = FilesIn(root / "out");
      return std::any_of(names.begin(), names.end(),
                         [&](const std::string& name) { return std::regex_match(name, wholeFrame); });
    };
    // Polls up to 3000 times at 10 ms, about 30 s. Running out is not an error here: the signal is
    // sent anyway, and the check for an empty folder below reports it.
    for (int waited = 0; waited < 3000 && !aFrameIsWritten(); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // True only if the program caught the signal and exited by itself, as it must to clean up. The
    // exit code is then 128 plus the number, 143 for SIGTERM (15).
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    // Only whole frames remain: no video, no music, no temporary file of any of them.
    const std::vector<std::string> left = FilesIn(root / "out");
    // Without this, an empty folder would pass the loop below unchecked.
    EXPECT_FALSE(left.empty()) << "no frame was written within 30 seconds";
    for (const std::string& name : left)
      EXPECT_TRUE(std::regex_match(name, wholeFrame)) << name;
  }
}

}  // namespace
}  // namespace brontavel
