// The command line of brontavel-render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace brontavel {

inline constexpr const char* kRenderUsage =
    "usage: brontavel-render PLAYER [options] [-- player options]\n"
    "  --frames N        frames to render (default 300)\n"
    "  --seconds S       render S seconds (frames = S x the demo's frame rate)\n"
    "  --out DIR         folder of the PNG frames (default frames/)\n"
    "  --every K         write every K-th frame, 0 for none (default 1)\n"
    "  --seed N          seed of the random generator (default from the clock)\n"
    "  --press FRAME:KEY press KEY after frame FRAME; KEY a virtual-key number or a name\n"
    "                    (F1..F10, BACKSPACE, ESCAPE, RETURN, SPACE, LBUTTON, LEFT, A, 7, ...)\n"
    "  --desktop WxH     desktop size (default 1920x1080)\n"
    "  --wav FILE        write the music as the demo plays it (44.1 kHz stereo 16-bit)\n"
    "  --help, --version\n";

struct RenderOptions {
  std::string player;
  int64_t frames = 300;
  double seconds = -1;
  std::string outDirectory = "frames";
  int every = 1;
  bool hasSeed = false;
  uint32_t seed = 0;
  std::vector<ScriptedKey> presses;
  int desktopWidth = 1920;
  int desktopHeight = 1080;
  std::string wavPath;
  std::vector<std::string> playerOptions;
};

enum class ParseResult { Run, Help, Version, Error };

// A key by name or number; -1 when unknown.
int ParseKeyName(const std::string& name);

ParseResult ParseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options,
                               std::string& error);

}  // namespace brontavel
