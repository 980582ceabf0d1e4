// One pack: a demo description written into the slots of a copy of a template player.
#pragma once

#include <string>

#include "demo_reader.h"

namespace brontavel::pack {

struct PackRequest {
  std::string demo;    // the TOML description
  std::string output;  // the player written
  std::string player;  // the template
  bool strict = false;  // warnings are errors: nothing is written when there is one
};

// Writes the output, or throws PackError and writes nothing. inputs receives the files the
// description names even when the pack fails, so that a watch can follow them. Warnings
// (what the demo would not show, demo_warnings.h) go to stderr.
void PackDemo(const PackRequest& request, DemoInputs& inputs);

// The template player's bytes with block (kSlotBlockSize bytes) in place of its slot block.
// Throws PackError when the template is unreadable or holds no slot block.
InputFile PlayerHolding(const uint8_t* block, const std::string& templatePath);

}  // namespace brontavel::pack
