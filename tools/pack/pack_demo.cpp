#include "pack_demo.h"

#include <cstring>
#include <vector>

#include "messages.h"
#include "core/slots.h"
#include "demo_warnings.h"
#include "output_files.h"
#include "pack_error.h"
#include "player_file.h"

namespace brontavel::pack {

void PackDemo(const PackRequest& request, DemoInputs& inputs) {
  std::vector<uint8_t> block(kSlotBlockSize, 0);
  writeSlotTags(block.data());
  ReadDemo(request.demo, block.data(), inputs);
  InputFile player = ReadPlayerFile(request.player);
  const size_t blockStart = FindSlotBlock(player.bytes, request.player);
  inputs.read.emplace_back(request.player, player.identity);

  FileIdentity output;
  if (IdentityOf(request.output, output)) {
    for (const auto& [path, identity] : inputs.read) {
      if (identity == output) {
        throw PackError(request.output + ": is " + path +
                        ", an input of this pack; name another output with -o");
      }
    }
  }
  const std::vector<PackWarning> warnings = WarningsFor(block.data());
  for (const PackWarning& warning : warnings) {
    if (request.strict) std::fprintf(stderr, "brontavel-pack: error: %s\n", WarningLine(warning).c_str());
    else Warn(WarningLine(warning));
  }
  if (request.strict && !warnings.empty()) {
    throw PackError(request.demo + ": " + std::to_string(warnings.size()) +
                    (warnings.size() == 1 ? " warning" : " warnings") +
                    " with --strict: nothing written");
  }
  std::memcpy(player.bytes.data() + blockStart, block.data(), block.size());
  WriteFileAtomically(request.output, player.bytes, true);
  Detail("wrote " + request.output + " (" + std::to_string(inputs.read.size()) +
         " files read: " + request.demo + ", its assets and the template " + request.player + ")");
}

}  // namespace brontavel::pack
