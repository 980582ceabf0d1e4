// The demo format document (docs/demo-format.md), written from the slot layout so that it
// cannot fall behind the table the player and the editor use.
#pragma once

#include <string>

namespace brontavel::pack {

std::string DemoFormatDocument();

}  // namespace brontavel::pack
