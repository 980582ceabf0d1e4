// Where the parts of a built DLL file image lie, for tests that damage or re-seal the carried
// libraries: a section's raw data by name, and the optional header's CheckSum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brontavel::test {

struct RawData {
  size_t offset = 0;
  size_t size = 0;  // 0: no such section
};

RawData SectionRawData(const std::vector<uint8_t>& image, const std::string& name);

// The file offset of the CheckSum field.
size_t CheckSumOffset(const std::vector<uint8_t>& image);

// What x86_64-w64-mingw32-objdump -p says the file's CheckSum is; -1 when it says nothing.
int64_t CheckSumByObjdump(const std::string& path);

}  // namespace brontavel::test
