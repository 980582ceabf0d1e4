// The command line of brontavel-render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace brontavel {

struct VideoFormat;

inline constexpr const char* kRenderUsage =
    "usage: brontavel-render PLAYER [options] [-- player options]\n"
    "Plays the demo of PLAYER headless and writes its frames, music or a video.\n"
    "  -f, --frames=N        frames to render (default 300)\n"
    "  -s, --seconds=S       render S seconds (frames = S x the demo's frame rate)\n"
    "  -o, --out=DIR         folder of the PNG frames (default frames/)\n"
    "  -e, --every=K         write every K-th frame as PNG, 0 for none (default 1;\n"
    "                        0 when --wav or --video is given without --out)\n"
    "      --sequence        name the PNG frames 000000, 000001, ... in the order written,\n"
    "                        for video tools (default: by frame number)\n"
    "      --seed=N          seed of the random generator (default from the clock)\n"
    "      --press=FRAME:KEY press KEY after frame FRAME; KEY a virtual-key number or a name\n"
    "                        (F1..F10, BACKSPACE, ESCAPE, RETURN, SPACE, LBUTTON, LEFT, A, ...)\n"
    "      --desktop=WxH     desktop size (default 1920x1080)\n"
    "      --desktop-picture=FILE\n"
    "                        what the desktop shows from its top-left corner, for a mask\n"
    "                        over the desktop (BMP, PNG, JPEG or GIF; default black)\n"
    "  -w, --wav=FILE        write the music as the demo plays it (44.1 kHz stereo 16-bit);\n"
    "                        - for standard output\n"
    "      --video=FILE      write a video with the music; the container from the extension:\n"
    "                        .mp4 (H.264, AAC), .webm (VP9, Opus), .mkv (FFV1, FLAC,\n"
    "                        lossless), .gif (short clips, at most 50 frames/s, no sound);\n"
    "                        - for standard output with --format (.mkv, .webm or .gif)\n"
    "      --format=NAME     the container of --video whatever its name: mp4, webm, mkv, gif\n"
    "      --size=WxH        size of the video (default the demo's); whole multiples\n"
    "                        repeat pixels, other sizes are smoothed\n"
    "      --crf=N           quality of .mp4 (0..51, default 20) and .webm (0..63,\n"
    "                        default 31); lower is better and larger\n"
    "  -j, --jobs=N          threads compressing PNG frames and encoding video\n"
    "                        (default the number of processors, at most 8)\n"
    "  -h, --help            this text\n"
    "  -V, --version         the program's version\n";

struct RenderOptions {
  std::string player;
  int64_t frames = 300;
  double seconds = -1;
  std::string outDirectory = "frames";
  int every = -1;  // -1: not given (1 with --out or without --wav and --video, else 0)
  bool sequenceNames = false;
  bool hasSeed = false;
  uint32_t seed = 0;
  std::vector<ScriptedKey> presses;
  int desktopWidth = 1920;
  int desktopHeight = 1080;
  std::string desktopPicturePath;
  bool outGiven = false;
  std::string wavPath;
  std::string videoPath;  // "-": standard output
  const VideoFormat* videoFormat = nullptr;  // --format; nullptr: by the extension
  int videoWidth = 0, videoHeight = 0;  // 0: the demo's size
  int crf = -1;                         // -1: the codec's default
  int jobs = 0;                         // 0: from the number of processors
  std::vector<std::string> playerOptions;
};

enum class ParseResult { Run, Help, Version, Error };

// A key by name or number; -1 when unknown.
int ParseKeyName(const std::string& name);

// Parses the arguments after the program name, getopt_long style: "--opt value", "--opt=value",
// short forms, options and the player file in any order, "--" before the player's own options.
// On Error, error names the rejected argument and the reason.
ParseResult ParseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options,
                               std::string& error);

}  // namespace brontavel
