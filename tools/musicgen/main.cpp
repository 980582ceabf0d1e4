// brontavel-musicgen: writes the music made here.
//   brontavel-musicgen tune OUTPUT.mod        the default demo's tune (about a minute, loops)
//   brontavel-musicgen tune-xm OUTPUT.xm      the same tune as an XM
//   brontavel-musicgen showcase OUTPUT.xm     the showcase demo's tune (76.8 s, loops)
//   brontavel-musicgen tone-mod OUTPUT.mod    a held sine note (A-2, about 436 Hz)
//   brontavel-musicgen tone-xm OUTPUT.xm      a held sine note (C-5, about 523 Hz)
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "showcase_tune.h"
#include "tracker_music.h"

using namespace brontavel::musicgen;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s tune|tune-xm|showcase|tone-mod|tone-xm OUTPUT\n", argv[0]);
    return 2;
  }
  std::string kind = argv[1];
  std::vector<uint8_t> bytes;
  if (kind == "tune") {
    bytes = WriteMod(DemoTune());
  } else if (kind == "tune-xm") {
    bytes = WriteXm(DemoTune());
  } else if (kind == "showcase") {
    bytes = WriteXm(ShowcaseTune());
  } else if (kind == "tone-mod") {
    bytes = ToneMod(21);
  } else if (kind == "tone-xm") {
    bytes = ToneXm(kXmMiddleNote + 12);
  } else {
    std::fprintf(stderr, "%s: unknown kind '%s' (tune, tune-xm, showcase, tone-mod or tone-xm)\n", argv[0], argv[1]);
    return 2;
  }
  std::string path = argv[2];
  std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      std::remove(partial.c_str());
      std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], path.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    std::fprintf(stderr, "%s: cannot write '%s': %s\n", argv[0], path.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
