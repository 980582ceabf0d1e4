// brontavel-pack: writes a demo described in TOML into the slots of a copy of a player, and
// dumps the demo of a player back to TOML. Bad input ends the program with exit code 2, one
// message on stderr and no output file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/slots.h"
#include "demo_dump.h"
#include "demo_reader.h"
#include "format_doc.h"
#include "player_file.h"

namespace {

using namespace brontavel;
using namespace brontavel::pack;

constexpr int kBadInput = 2;

const char kUsage[] =
    "usage: brontavel-pack DEMO.toml -o OUTPUT [--player TEMPLATE]\n"
    "       brontavel-pack --dump PLAYER DIR\n"
    "       brontavel-pack --format-doc   (the demo format as Markdown)\n"
    "The dump of a blank player lists every slot table and every key.\n";

void packDemo(const std::string& demoPath, const std::string& outputPath,
              const std::string& playerPath) {
  std::vector<uint8_t> player = ReadWholeFile(playerPath);
  const size_t blockStart = FindSlotBlock(player, playerPath);
  std::vector<uint8_t> block(kSlotBlockSize, 0);
  writeSlotTags(block.data());
  ReadDemo(demoPath, block.data());
  std::memcpy(player.data() + blockStart, block.data(), block.size());
  WriteFileAtomically(outputPath, player, true);
}

int run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--format-doc") {
    std::fputs(DemoFormatDocument().c_str(), stdout);
    return 0;
  }
  if (args.size() == 3 && args[0] == "--dump") {
    DumpDemo(args[1], args[2]);
    return 0;
  }
  std::string demo, output, player;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "-o" && hasValue) {
      output = args[++i];
    } else if (args[i] == "--player" && hasValue) {
      player = args[++i];
    } else if (demo.empty() && !args[i].starts_with("-")) {
      demo = args[i];
    } else {
      std::fputs(kUsage, stderr);
      return kBadInput;
    }
  }
  if (demo.empty() || output.empty()) {
    std::fputs(kUsage, stderr);
    return kBadInput;
  }
  packDemo(demo, output, player.empty() ? DefaultPlayerPath() : player);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brontavel-pack: %s\n", error.what());
  }
  return kBadInput;
}
