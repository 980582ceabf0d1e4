// Builds small PE32 and PE32+ DLL file images in memory for the loader tests: headers,
// sections, and the import, export and base-relocation tables that go into sections.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brontavel::test {

// Turns a description of a DLL into file bytes that a loader can map. The Build functions produce
// section contents with RVAs already baked in, so a caller passes them the same RVA it then gives
// PeSection::virtualAddress. The caller also enters the table's RVA and size in
// PeImage::directories, because WritePe does not look inside sections. WritePe works out file
// offsets, header size and image size itself, and writes the other fields as given, without
// checking that they agree.
constexpr uint32_t kPeNtOffset = 64;  // e_lfanew of every written image
constexpr uint32_t kPeOptionalOffset = kPeNtOffset + 24;
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMachineX64 = 0x8664;

constexpr uint32_t kSectionCode = 0x60000020;         // code, execute, read
constexpr uint32_t kSectionData = 0xC0000040;         // initialised data, read, write
constexpr uint32_t kSectionReadOnly = 0x40000040;     // initialised data, read
constexpr uint32_t kSectionUninitialised = 0xC0000080;
constexpr uint32_t kSectionDiscardable = 0x42000040;  // read, discardable

constexpr int kDirectoryExport = 0;
constexpr int kDirectoryImport = 1;
constexpr int kDirectoryRelocation = 5;

struct PeSection {
  uint32_t virtualAddress = 0;
  std::vector<uint8_t> data;  // empty: SizeOfRawData 0
  uint32_t characteristics = kSectionData;
  // A value above the data's size describes a tail that exists in memory but not in the file.
  uint32_t virtualSize = 0;   // 0: the data's size
};

// pe32Plus and machine are independent, so a 32-bit image needs both changed.
struct PeImage {
  bool pe32Plus = true;
  uint16_t machine = kMachineX64;
  uint64_t imageBase = 0x10000000;
  uint32_t sectionAlignment = 0x1000;
  uint32_t fileAlignment = 0x200;
  uint32_t entryPointRva = 0;
  uint32_t sizeOfImage = 0;  // 0: the end of the last section, aligned
  uint32_t sizeOfInitializedData = 0;
  uint32_t sizeOfUninitializedData = 0;
  // Indexed by the kDirectory constants; an entry left at zero means the table is absent.
  std::array<std::pair<uint32_t, uint32_t>, 16> directories{};  // rva, size
  std::vector<PeSection> sections;
};

// Writes low byte first whatever the host's order. The buffer must already reach past the value,
// since nothing here grows it.
inline void putU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void putU64(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// Each byte is widened before its shift: a plain uint8_t would become a signed int, and 0x80
// shifted by 24 would not fit in it.
inline uint32_t getU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t getU64(const uint8_t* p) { return getU32(p) | (static_cast<uint64_t>(getU32(p + 4)) << 32); }

// Divides instead of masking, so the alignment need not be a power of two. With 0x200, 0x201
// becomes 0x400 while 0 and 0x200 stay as they are.
inline uint32_t alignUp(uint32_t value, uint32_t alignment) {
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// Sixteen directories of 8 bytes take 128 bytes, after 112 bytes of fixed fields in PE32+ or 96 in
// PE32.
constexpr uint32_t optionalHeaderSize(bool pe32Plus) { return pe32Plus ? 240 : 224; }
constexpr uint32_t sectionTableOffset(bool pe32Plus) { return kPeOptionalOffset + optionalHeaderSize(pe32Plus); }

inline std::vector<uint8_t> WritePe(const PeImage& image) {
  const uint32_t optionalSize = optionalHeaderSize(image.pe32Plus);
  // A section header is 40 bytes. One PE32+ section gives 64 + 24 + 240 + 40 = 368, which file
  // alignment 0x200 rounds up to 512.
  const uint32_t tableEnd = sectionTableOffset(image.pe32Plus) + 40 * static_cast<uint32_t>(image.sections.size());
  const uint32_t sizeOfHeaders = alignUp(tableEnd, image.fileAlignment);
  std::vector<uint32_t> rawOffsets;
  uint32_t fileSize = sizeOfHeaders;
  // The headers are mapped too, so an image without sections still spans them.
  uint32_t imageEnd = alignUp(sizeOfHeaders, image.sectionAlignment);
  // This first pass settles file offsets and the image end, so that the buffer can be allocated
  // once at its final size.
  for (const PeSection& section : image.sections) {
    // An empty section has no place in the file, and since 0 aligns to 0 the next section takes
    // the offset it would have had.
    rawOffsets.push_back(section.data.empty() ? 0 : fileSize);
    fileSize += alignUp(static_cast<uint32_t>(section.data.size()), image.fileAlignment);
    const uint32_t virtualSize = section.virtualSize ? section.virtualSize : static_cast<uint32_t>(section.data.size());
    const uint32_t end = alignUp(section.virtualAddress + virtualSize, image.sectionAlignment);
    // Keeps the largest end, so sections may be listed in any address order.
    if (end > imageEnd) imageEnd = end;
  }
  // Zero filling supplies the padding between sections and the header fields not written below.
  std::vector<uint8_t> bytes(fileSize, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  putU32(bytes, 60, kPeNtOffset);
  // Stored low byte first this is 'P', 'E', 0, 0.
  putU32(bytes, kPeNtOffset, 0x4550);
  putU16(bytes, kPeNtOffset + 4, image.machine);
  putU16(bytes, kPeNtOffset + 6, static_cast<uint16_t>(image.sections.size()));
  putU16(bytes, kPeNtOffset + 20, static_cast<uint16_t>(optionalSize));
  putU16(bytes, kPeNtOffset + 22, 0x2102);  // executable, DLL
  const uint32_t o = kPeOptionalOffset;
  putU16(bytes, o, image.pe32Plus ? 0x20B : 0x10B);
  putU32(bytes, o + 8, image.sizeOfInitializedData);
  putU32(bytes, o + 12, image.sizeOfUninitializedData);
  putU32(bytes, o + 16, image.entryPointRva);
  // PE32 has an extra 4-byte field at 24, so its base is 4 bytes at 28 while PE32+ has 8 bytes at
  // 24. Both end at 32, and the offsets that follow are shared up to 60.
  if (image.pe32Plus) {
    putU64(bytes, o + 24, image.imageBase);
  } else {
    putU32(bytes, o + 28, static_cast<uint32_t>(image.imageBase));
  }
  putU32(bytes, o + 32, image.sectionAlignment);
  putU32(bytes, o + 36, image.fileAlignment);
  putU32(bytes, o + 56, image.sizeOfImage ? image.sizeOfImage : imageEnd);
  putU32(bytes, o + 60, sizeOfHeaders);
  // Four stack and heap sizes are 8 bytes wide in PE32+ instead of 4, which moves the directories
  // by 16. Their count sits right before them.
  const uint32_t directoriesAt = o + (image.pe32Plus ? 112 : 96);
  putU32(bytes, directoriesAt - 4, 16);
  for (size_t i = 0; i < image.directories.size(); ++i) {
    putU32(bytes, directoriesAt + 8 * i, image.directories[i].first);
    putU32(bytes, directoriesAt + 8 * i + 4, image.directories[i].second);
  }
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const PeSection& section = image.sections[i];
    const size_t at = sectionTableOffset(image.pe32Plus) + 40 * i;
    bytes[at] = '.';
    bytes[at + 1] = static_cast<uint8_t>('a' + i);
    // Uses the same fallback as the first pass; if the two differed, the computed image size could
    // fall short of the section.
    putU32(bytes, at + 8, section.virtualSize ? section.virtualSize : static_cast<uint32_t>(section.data.size()));
    putU32(bytes, at + 12, section.virtualAddress);
    // The exact data size, not the aligned space that the section takes in the file.
    putU32(bytes, at + 16, static_cast<uint32_t>(section.data.size()));
    putU32(bytes, at + 20, rawOffsets[i]);
    putU32(bytes, at + 36, section.characteristics);
    // An empty section has offset 0 here, but copies nothing, so the DOS header stays intact.
    std::copy(section.data.begin(), section.data.end(), bytes.begin() + rawOffsets[i]);
  }
  return bytes;
}

// A function to import: by name, or (name empty) the raw lookup entry, ordinal flag included.
struct ImportedFunction {
  std::string name;
  // Written as given, cut to 32 bits for PE32, so the ordinal flag must be the top bit of the
  // entry size in use.
  uint64_t lookupEntry = 0;
};
struct ImportedModule {
  std::string name;
  std::vector<ImportedFunction> functions;
};
struct ImportTable {
  std::vector<uint8_t> bytes;  // the section holding the table, placed at the given RVA
  uint32_t descriptorsRva = 0;
  uint32_t descriptorsSize = 0;
  // Indexed by module, then function, in the order passed in; these are the slots a loader fills
  // with addresses.
  std::vector<std::vector<uint32_t>> addressRvas;  // the address-table entry of each function
};

// Lookup tables, address tables and names first, the descriptors last: a table without its
// terminating entry can then end exactly at the end of the image.
inline ImportTable BuildImports(uint32_t rva, const std::vector<ImportedModule>& modules, bool pe32Plus,
                                bool terminated = true) {
  const uint32_t thunk = pe32Plus ? 8 : 4;
  ImportTable table;
  std::vector<uint8_t>& bytes = table.bytes;
  // Returns an offset, not a pointer, because a later append may move the buffer.
  auto append = [&bytes](size_t count) {
    const size_t at = bytes.size();
    bytes.resize(at + count, 0);
    return static_cast<uint32_t>(at);
  };
  struct Placed {
    uint32_t lookup, address, name;
  };
  std::vector<Placed> placed;
  for (const ImportedModule& module : modules) {
    // One extra zero entry ends each table.
    const uint32_t count = static_cast<uint32_t>(module.functions.size()) + 1;
    // Braces fix the order: lookup first, then address. Two PE32+ functions take 24 bytes per
    // table, so the first module gets offsets 0 and 24.
    Placed p{append(count * thunk), append(count * thunk), 0};
    std::vector<uint32_t> addresses;
    for (size_t i = 0; i < module.functions.size(); ++i) {
      const ImportedFunction& function = module.functions[i];
      uint64_t entry = function.lookupEntry;
      if (!function.name.empty()) {
        // Two bytes of hint, left zero, then the name, its terminator and a spare zero.
        const uint32_t hintName = append(2 + function.name.size() + 1 + 1);
        std::copy(function.name.begin(), function.name.end(), bytes.begin() + hintName + 2);
        entry = rva + hintName;
      }
      // Both tables start out equal; the loader overwrites the address table and the lookup table
      // keeps the names.
      for (uint32_t at : {p.lookup, p.address}) {
        if (pe32Plus) {
          putU64(bytes, at + i * thunk, entry);
        } else {
          putU32(bytes, at + i * thunk, static_cast<uint32_t>(entry));
        }
      }
      addresses.push_back(rva + p.address + static_cast<uint32_t>(i) * thunk);
    }
    p.name = append(module.name.size() + 1);
    std::copy(module.name.begin(), module.name.end(), bytes.begin() + p.name);
    placed.push_back(p);
    table.addressRvas.push_back(addresses);
  }
  // Aligns the descriptors to 4. The outer remainder turns a padding of 4 into 0 when the size
  // already fits.
  append((4 - bytes.size() % 4) % 4);
  const uint32_t descriptors = append(20 * (modules.size() + (terminated ? 1 : 0)));
  for (size_t i = 0; i < placed.size(); ++i) {
    // A descriptor is 20 bytes; the two fields between the lookup table and the name stay zero.
    putU32(bytes, descriptors + 20 * i, rva + placed[i].lookup);
    putU32(bytes, descriptors + 20 * i + 12, rva + placed[i].name);
    putU32(bytes, descriptors + 20 * i + 16, rva + placed[i].address);
  }
  table.descriptorsRva = rva + descriptors;
  table.descriptorsSize = static_cast<uint32_t>(bytes.size()) - descriptors;
  return table;
}

// The export directory with its tables and names, placed at the given RVA.
inline std::vector<uint8_t> BuildExports(uint32_t rva, const std::vector<std::pair<std::string, uint32_t>>& exports) {
  const uint32_t count = static_cast<uint32_t>(exports.size());
  // For two exports the functions start at 40, the names at 48, the ordinals at 56 and the strings
  // at 60.
  const uint32_t functions = 40, names = functions + 4 * count, ordinals = names + 4 * count;
  std::vector<uint8_t> bytes(ordinals + 2 * count, 0);
  putU32(bytes, 20, count);
  putU32(bytes, 24, count);
  putU32(bytes, 28, rva + functions);
  putU32(bytes, 32, rva + names);
  putU32(bytes, 36, rva + ordinals);
  // Names keep the caller's order, so a reader that searches them by halves needs a sorted list.
  for (uint32_t i = 0; i < count; ++i) {
    putU32(bytes, functions + 4 * i, exports[i].second);
    // Read before the name is appended, so the size is the offset where the name will start.
    putU32(bytes, names + 4 * i, rva + static_cast<uint32_t>(bytes.size()));
    putU16(bytes, ordinals + 2 * i, static_cast<uint16_t>(i));
    bytes.insert(bytes.end(), exports[i].first.begin(), exports[i].first.end());
    bytes.push_back(0);
  }
  return bytes;
}

// Base-relocation blocks, one per 4 KB page in the order given: (type, rva) entries.
inline std::vector<uint8_t> BuildRelocations(const std::vector<std::pair<int, uint32_t>>& entries) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  while (i < entries.size()) {
    const uint32_t page = entries[i].second & ~0xFFFu;
    const size_t block = bytes.size();
    // Room for the page and block size, filled in below once the entries are counted.
    bytes.resize(block + 8, 0);
    // Takes a run of neighbours on one page; returning to a page later starts another block for
    // it.
    while (i < entries.size() && (entries[i].second & ~0xFFFu) == page) {
      const size_t at = bytes.size();
      bytes.resize(at + 2);
      // Type in the top 4 bits, page offset in the low 12: type 3 at 0x1234 becomes 0x3234 in page
      // 0x1000.
      putU16(bytes, at, static_cast<uint16_t>((entries[i].first << 12) | (entries[i].second & 0xFFF)));
      ++i;
    }
    // An odd count needs one zero entry, which loaders skip as padding: three entries make 14
    // bytes, padded to 16. The size written below includes it.
    if (bytes.size() % 4) bytes.resize(bytes.size() + 2, 0);
    putU32(bytes, block, page);
    putU32(bytes, block + 4, static_cast<uint32_t>(bytes.size() - block));
  }
  return bytes;
}

}  // namespace brontavel::test
