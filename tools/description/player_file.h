// A player executable as the editor sees it: its bytes, where its slot block lies, and where
// the template and the other programs are found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "input_file.h"

namespace brontavel::pack {

// A template or player read to be packed or dumped (a regular file of a sane size).
InputFile ReadPlayerFile(const std::string& path);

// The offset of the slot block: every tag found exactly once, each at its slot, in order.
// Throws PackError naming the file otherwise.
size_t FindSlotBlock(const std::vector<uint8_t>& file, const std::string& path);

// The folder this program runs from.
std::filesystem::path ProgramFolder();

// A program of this project, looked for beside this program (the installed bin/ folder, or
// the build tree's tools/) and then in ../src/ beside it (where the build tree keeps the
// players); empty when in neither.
std::string FindProgram(const std::string& name);

// The template players are packed into: brontavel-blank, else brontavel (with windows their
// .exe), as FindProgram finds them. Throws PackError saying where it looked when neither is
// there.
std::string DefaultPlayerPath(bool windows = false);

// True for a path whose name ends in ".exe", in any case.
bool NamesWindowsProgram(const std::string& path);

}  // namespace brontavel::pack
