/*
 * Finds parts of a PE file image by following its headers from the offset stored at byte 60, and
 * reads the checksum a second way by running objdump. The image must be a whole PE file, since its
 * offsets are used as they stand.
 */
#include "support/pe_image_parts.h"

#include <cstring>
#include <regex>

#include "platform/fields.h"
#include "support/run_program.h"

namespace brontavel::test {

namespace {
size_t NtOffset(const std::vector<uint8_t>& image) { return readUint32(image.data() + 60); }
}  // namespace

RawData SectionRawData(const std::vector<uint8_t>& image, const std::string& name) {
  const size_t fileHeader = NtOffset(image) + 4;
  const int sections = readUint16(image.data() + fileHeader + 2);
  // The section table starts after the 4-byte signature, the 20-byte file header and the optional
  // header, whose size the file header gives.
  const size_t table = fileHeader + 20 + readUint16(image.data() + fileHeader + 16);
  for (int i = 0; i < sections; ++i) {
    const uint8_t* entry = image.data() + table + i * 40;
    // A name of 8 characters fills its field without a NUL.
    if (std::strncmp(reinterpret_cast<const char*>(entry), name.c_str(), 8) == 0)
      return {readUint32(entry + 20), readUint32(entry + 16)};
  }
  return {};
}

size_t CheckSumOffset(const std::vector<uint8_t>& image) { return NtOffset(image) + 24 + 64; }

int64_t CheckSumByObjdump(const std::string& path) {
  const ProgramResult result = RunProgram(BRONTAVEL_MINGW_OBJDUMP, {"-p", path});
  std::smatch match;
  static const std::regex line("CheckSum\\s+([0-9a-fA-F]{8})");
  if (result.exitCode != 0 || !std::regex_search(result.output, match, line)) return -1;
  return std::stoll(match[1].str(), nullptr, 16);
}

}  // namespace brontavel::test
