// The command line of brontavel-render: its option table, which --help, the manual page and
// the completions are written from, and its parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/option_table.h"
#include "platform/headless/headless_backend.h"

namespace brontavel {

// RenderOptions keeps only a pointer to a format, so this declaration is enough and the export's
// header stays out of this one.
struct VideoFormat;

// Long options without a short form get codes above any character.
enum RenderLongOnly {
  // A character ends at 255, so codes counted from 256 cannot meet a short letter such as 'n' or
  // 'V'. The names number themselves in order, from 256 up to 265 for kCrfOption.
  kSequenceOption = 256, kSeedOption, kPressOption, kDesktopOption, kDesktopPictureOption,
  kWavOption, kVideoOption, kFormatOption, kSizeOption, kCrfOption,
};

inline constexpr const char* kRenderUsage[] = {"PLAYER [options] [-- player options]"};

// A row holds the long name, the short letter or 0, the placeholder of the value (nullptr for a
// plain switch) and the help text. Rows without a letter add their code from RenderLongOnly; "out"
// has a letter and passes 0 there only to reach the completion behind it. The defaults named in
// these texts are set elsewhere, 300 frames and 1920x1080 in RenderOptions, the crf defaults and
// limits in the export's format table, so a change has to be made in both places.
inline constexpr OptionRow kRenderOptionTable[] = {
    {"frames", 'n', "N", "frames to render (default 300)"},
    {"seconds", 's', "S", "render S seconds (frames = S x the demo's frame rate)"},
    {"out", 'o', "DIR", "folder of the PNG frames (default frames/)", 0, Completion::Folder},
    {"every", 'e', "K", "write every K-th frame as PNG, 0 for none (default 1; 0 when --wav or --video is given without --out)"},
    {"sequence", 0, nullptr,
     "name the PNG frames 000000, 000001, ... in the order written, for video tools "
     "(default: by frame number)", kSequenceOption},
    {"seed", 0, "N", "seed of the random generator (default from the clock)", kSeedOption},
    {"press", 0, "FRAME:KEY",
     "press KEY after frame FRAME; KEY a virtual-key number or a name (F1..F10, BACKSPACE, "
     "ESCAPE, RETURN, SPACE, LBUTTON, LEFT, A, ...)", kPressOption},
    {"desktop", 0, "WxH", "desktop size (default 1920x1080)", kDesktopOption},
    {"desktop-picture", 0, "FILE",
     "what the desktop shows from its top-left corner, for a mask over the desktop (BMP, PNG, "
     "JPEG or GIF; default black)", kDesktopPictureOption, Completion::File},
    {"wav", 0, "FILE", "write the music as the demo plays it (44.1 kHz stereo 16-bit); - for standard output", kWavOption, Completion::File},
    {"video", 0, "FILE",
     "write a video with the music; the container from the extension: .mp4 (H.264, AAC), "
     ".webm (VP9, Opus), .mkv (FFV1, FLAC, lossless), .gif (short clips, at most 50 frames/s, "
     "no sound); - for standard output with --format (mkv, webm or gif)", kVideoOption, Completion::File},
    {"format", 0, "NAME", "the container of --video whatever its name: mp4, webm, mkv, gif", kFormatOption,
     Completion::Words, "mp4 webm mkv gif"},
    {"size", 0, "WxH",
     "size of the video (default the demo's); whole multiples repeat pixels, other sizes are "
     "smoothed", kSizeOption},
    {"crf", 0, "N",
     "quality of .mp4 (0..51, default 20) and .webm (0..63, default 31); lower is better and "
     "larger", kCrfOption},
    {"jobs", 'j', "N",
     "threads compressing PNG frames and encoding video (default the number of processors, "
     "at most 8) and drawing the frames (default one per 640x480 of the frame, as many at "
     "most); the frames are the same whatever the count"},
    {"quiet", 'q', nullptr, "say nothing but errors: no progress, no summary, no encoder warnings"},
    {"verbose", 'v', nullptr, "say more: the encoders' own messages and each file written"},
    {"help", 'h', nullptr, "this text"},
    {"version", 'V', nullptr, "the program's version"},
};

// The second and third commands name no --out, so by the rule of --every they write no PNG frames;
// the first names a folder and picks every tenth frame itself.
inline constexpr ExampleRow kRenderExamples[] = {
    {"brontavel-render /usr/bin/brontavel --seconds 20 --every 10 --seed 1 --out frames",
     "every tenth frame of the first 20 seconds of the default demo as PNG files"},
    {"brontavel-render mydemo/player --seconds 60 --video demo.mp4", "a minute with its music as a video"},
    {"brontavel-render mydemo/player -s 10 --wav - | aplay", "plays the music of 10 seconds"},
};

// The values are matched to the fields of ProgramOptions by position alone, so texts of the same
// type must not change places. In the exit status, an interrupt (signal 2) gives 130 and a
// termination request (signal 15) gives 143.
inline constexpr ProgramOptions kRenderProgram = {
    "brontavel-render",
    "render a demo player's frames, music or video headless",
    kRenderUsage,
    "Plays the demo of PLAYER headless, on a virtual clock, and writes its frames, music or a "
    "video. Options and PLAYER may come in any order; what follows -- goes to the player as its "
    "own command line.",
    kRenderOptionTable,
    "Progress goes to stderr: a bar redrawn in place on a terminal, a line every few seconds "
    "otherwise. The encoders' messages are shown from warnings up (errors only with --quiet), "
    "without colour when NO_COLOR is set or stderr is no terminal.",
    "0 when every output is written (a carried library the player refuses is named on stderr, "
    "and the demo plays without it); 2 for bad arguments, an output that cannot be written or a "
    "demo that shows no frame, with one message, and no unfinished file left; 128 + the "
    "signal's number after a stop signal, with the finished frames kept.",
    kRenderExamples,
    "The demos installed with the tools are in share/brontavel/demos/ under the installation "
    "prefix (/usr/share/brontavel/demos/ for the package); the player carrying the default demo "
    "is bin/brontavel.",
};

// The initial values are what holds when an option is absent. Where the real default depends on
// other options, on the demo or on the format, the field starts with a mark that no valid value
// uses, and the choice is left until those are known.
struct RenderOptions {
  std::string player;
  int64_t frames = 300;
  // Kept in seconds because the number of frames needs the demo's own rate: 20 seconds at 50
  // frames/s are 1000 frames. Negative means not given.
  double seconds = -1;
  std::string outDirectory = "frames";
  int every = -1;  // -1: not given (1 with --out or without --wav and --video, else 0)
  bool sequenceNames = false;
  // Tells a seed of 0 given by hand from no seed at all, since seed starts at 0 too.
  bool hasSeed = false;
  uint32_t seed = 0;
  std::vector<ScriptedKey> presses;
  int desktopWidth = 1920;
  int desktopHeight = 1080;
  std::string desktopPicturePath;
  // outDirectory holds a name in either case, so only this flag shows that --out was given, which
  // decides the default of every.
  bool outGiven = false;
  std::string wavPath;
  std::string videoPath;  // "-": standard output
  const VideoFormat* videoFormat = nullptr;  // --format; nullptr: by the extension
  int videoWidth = 0, videoHeight = 0;  // 0: the demo's size
  // 0 is a real quality, the best of the range, so the mark for "not given" has to be negative.
  int crf = -1;                         // -1: the codec's default
  int jobs = 0;                         // 0: from the number of processors
  Verbosity verbosity = Verbosity::Normal;
  std::vector<std::string> playerOptions;
};

// Help and Version are no errors, yet leave nothing to render, so a plain success flag would not
// do.
enum class ParseResult { Run, Help, Version, Error };

// A key by name or number; -1 when unknown.
int ParseKeyName(const std::string& name);

// Parses the arguments after the program name, getopt_long style: "--opt value", "--opt=value",
// short forms, options and the player file in any order, "--" before the player's own options.
// On Error, error names the rejected argument and the reason.
ParseResult ParseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options,
                               std::string& error);

}  // namespace brontavel
