/*
 * Turns a demo description into a finished player. PackDemo fills one slot block in memory,
 * PlayerHolding sets it into the bytes of the template, and the outcome is written only after the
 * checks on inputs and warnings. A PackError thrown before that last step therefore leaves the
 * output as it was.
 */
#include "pack_demo.h"

#include <cstring>
#include <vector>

#include "messages.h"
#include "core/slots.h"
#include "demo_warnings.h"
#include "output_files.h"
#include "pack_error.h"
#include "player_file.h"
#include "web_page_file.h"

namespace brontavel::pack {

InputFile PlayerHolding(const uint8_t* block, const std::string& templatePath) {
  InputFile player = ReadPlayerFile(templatePath);
  // An empty page means the template is searched for its slot tags instead.
  if (std::vector<uint8_t> page = PageHolding(block, player); !page.empty()) {
    player.bytes = std::move(page);
    return player;
  }
  const size_t blockStart = FindSlotBlock(player.bytes, templatePath);
  std::memcpy(player.bytes.data() + blockStart, block, kSlotBlockSize);
  return player;
}

void PackDemo(const PackRequest& request, DemoInputs& inputs) {
  std::vector<uint8_t> block(kSlotBlockSize, 0);
  // The copy in PlayerHolding covers the template's tags too, so the block must bring its own, or
  // FindSlotBlock would refuse the packed player.
  writeSlotTags(block.data());
  ReadDemo(request.demo, block.data(), inputs);
  const InputFile player = PlayerHolding(block.data(), request.player);
  inputs.read.emplace_back(request.player, player.identity);

  FileIdentity output;
  // Compared before writing, because the rename would replace the input; the template is already
  // in the list.
  if (IdentityOf(request.output, output)) {
    for (const auto& [path, identity] : inputs.read) {
      if (identity == output) {
        throw PackError(request.output + ": is " + path +
                        ", an input of this pack; name another output with -o");
      }
    }
  }
  for (const std::string& note : inputs.notes) Note(note);
  std::vector<PackWarning> warnings = WarningsFor(block.data());
  if (NamesWebPage(request.output)) CheckForWebPage(block.data(), request.demo, warnings);
  for (const PackWarning& warning : warnings) {
    if (request.strict) std::fprintf(stderr, "brontavel-pack: error: %s\n", WarningLine(warning).c_str());
    else Warn(WarningLine(warning));
  }
  // Thrown after the loop, so that every warning is printed first.
  if (request.strict && !warnings.empty()) {
    throw PackError(request.demo + ": " + std::to_string(warnings.size()) +
                    (warnings.size() == 1 ? " warning" : " warnings") +
                    " with --strict: nothing written");
  }
  WriteFileAtomically(request.output, player.bytes, !NamesWebPage(request.output));
  Detail("wrote " + request.output + " (" + std::to_string(inputs.read.size()) +
         " files read: " + request.demo + ", its assets and the template " + request.player + ")");
}

}  // namespace brontavel::pack
