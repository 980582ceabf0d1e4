#include "pack_demo.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "built_effects.h"
#include "core/slots.h"
#include "output_files.h"
#include "pack_error.h"
#include "player_file.h"

namespace brontavel::pack {

InputFile PlayerHolding(const uint8_t* block, const std::string& templatePath) {
  InputFile player = ReadPlayerFile(templatePath);
  const size_t blockStart = FindSlotBlock(player.bytes, templatePath);
  std::memcpy(player.bytes.data() + blockStart, block, kSlotBlockSize);
  return player;
}

void PackDemo(const PackRequest& request, DemoInputs& inputs) {
  std::vector<uint8_t> block(kSlotBlockSize, 0);
  writeSlotTags(block.data());
  ReadDemo(request.demo, block.data(), inputs);
  const InputFile player = PlayerHolding(block.data(), request.player);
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
    std::fprintf(stderr, "brontavel-pack: warning: %s\n", warning.c_str());
  }
  WriteFileAtomically(request.output, player.bytes, true);
}

}  // namespace brontavel::pack
