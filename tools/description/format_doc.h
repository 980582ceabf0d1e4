// The demo format document (docs/demo-format.md), written from the slot layout so that it
// cannot fall behind the table the player and the editor use.
#pragma once

#include <string>
#include <string_view>

namespace brontavel::pack {

// The whole document, or with a table name (velqsta) only that table's section; a name that
// is no table is a PackError with the closest one.
std::string DemoFormatDocument(std::string_view onlyTable = {});

}  // namespace brontavel::pack
