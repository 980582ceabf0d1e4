#include "pack_demo.h"

#include <cstring>
#include <vector>

#include "built_effects.h"
#include "messages.h"
#include "core/slots.h"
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
  for (const std::string& warning : UnbuiltEffectWarnings(block.data())) {
    Warn(warning);
  }
  std::memcpy(player.bytes.data() + blockStart, block.data(), block.size());
  WriteFileAtomically(request.output, player.bytes, true);
  Detail("wrote " + request.output + " (" + std::to_string(inputs.read.size()) +
         " files read: " + request.demo + ", its assets and the template " + request.player + ")");
}

}  // namespace brontavel::pack
