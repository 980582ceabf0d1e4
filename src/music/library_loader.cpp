#include "music/library_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/fields.h"
#include "platform/library_memory.h"

namespace brontavel {
namespace {

constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;

constexpr uint32_t kScnContainsInitializedData = 0x00000040;
constexpr uint32_t kScnContainsUninitializedData = 0x00000080;
constexpr uint32_t kScnMemDiscardable = 0x02000000;
constexpr uint32_t kScnMemExecute = 0x20000000;
constexpr uint32_t kScnMemRead = 0x40000000;
constexpr uint32_t kScnMemWrite = 0x80000000;

constexpr int kRelocationHighLow = 3;
constexpr int kRelocationDir64 = 10;

constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kImportDescriptorSize = 20;
constexpr uint32_t kExportDirectorySize = 40;
// Where the optional header keeps CheckSum, in PE32 and PE32+ alike.
constexpr uint32_t kCheckSumOffset = 64;

// Slot libraries are a few hundred kilobytes; a larger image is taken as malformed, so that
// a bad header cannot make the loader fill gigabytes with zeros.
constexpr uint32_t kMaxImageSize = 64u << 20;

// Indexed by the execute, read and write bits. Copy-on-write has no meaning for a private
// mapping, so it is plain write; there is no uncached memory for user code here.
constexpr int kSectionProtections[8] = {
    kPageNone,
    kPageRead | kPageWrite,
    kPageRead,
    kPageRead | kPageWrite,
    kPageExecute,
    kPageExecute | kPageRead | kPageWrite,
    kPageExecute | kPageRead,
    kPageExecute | kPageRead | kPageWrite,
};

struct DataDirectory {
  uint32_t rva = 0;
  uint32_t size = 0;
};

struct ImageHeaders {
  uint32_t ntOffset = 0;
  uint16_t machine = 0;
  bool pe32Plus = false;
  uint32_t optionalOffset = 0;
  uint64_t imageBase = 0;
  uint32_t entryPointRva = 0;
  uint32_t sizeOfInitializedData = 0;
  uint32_t sizeOfUninitializedData = 0;
  uint32_t sectionAlignment = 0;
  uint32_t sizeOfImage = 0;
  uint32_t sizeOfHeaders = 0;
  uint32_t checkSum = 0;
  uint32_t symbolTableOffset = 0;  // a COFF symbol table after the sections, 0 when none
  uint32_t symbolCount = 0;
  uint32_t sectionTableOffset = 0;
  uint16_t sectionCount = 0;
  DataDirectory exports;
  DataDirectory imports;
  DataDirectory relocations;
  DataDirectory certificates;  // its address is a file offset, not an RVA
};

struct SectionHeader {
  std::string name;
  uint32_t virtualAddress = 0;
  uint32_t sizeOfRawData = 0;
  uint32_t pointerToRawData = 0;
  uint32_t characteristics = 0;
};

uint64_t readUint64(const uint8_t* p) {
  return readUint32(p) | (static_cast<uint64_t>(readUint32(p + 4)) << 32);
}
void writeUint64(uint8_t* p, uint64_t value) {
  writeInt32(p, static_cast<int32_t>(static_cast<uint32_t>(value)));
  writeInt32(p + 4, static_cast<int32_t>(static_cast<uint32_t>(value >> 32)));
}

// Whether [offset, offset + length) lies within [0, limit), without overflow.
bool fits(uint64_t offset, uint64_t length, uint64_t limit) {
  return offset <= limit && length <= limit - offset;
}

size_t pageSize() { return MemoryPageSize(); }

// Records why an image is refused, for the editor's message; the player only sees the null.
bool refuse(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

DataDirectory readDirectory(const uint8_t* image, uint32_t directoryTableOffset, uint32_t directoryCount,
                            uint32_t index) {
  DataDirectory directory;
  if (index < directoryCount) {
    const uint8_t* entry = image + directoryTableOffset + index * 8;
    directory.rva = readUint32(entry);
    directory.size = readUint32(entry + 4);
  }
  return directory;
}

// Every value the loader uses, checked against the stored bytes; false for a malformed image.
bool readHeaders(const uint8_t* image, size_t size, ImageHeaders& headers, std::string& why) {
  if (size < 64 || readUint16(image) != 0x5A4D) return refuse(why, "is not a DLL image (no MZ header)");
  headers.ntOffset = readUint32(image + 60);
  if (!fits(headers.ntOffset, 24, size) || readUint32(image + headers.ntOffset) != 0x4550)
    return refuse(why, "is not a DLL image (no PE signature)");

  const uint8_t* fileHeader = image + headers.ntOffset + 4;
  headers.machine = readUint16(fileHeader);
  headers.sectionCount = readUint16(fileHeader + 2);
  headers.symbolTableOffset = readUint32(fileHeader + 8);
  headers.symbolCount = readUint32(fileHeader + 12);
  const uint16_t optionalSize = readUint16(fileHeader + 16);
  headers.optionalOffset = headers.ntOffset + 24;
  if (!fits(headers.optionalOffset, optionalSize, size) || optionalSize < 2)
    return refuse(why, "has an optional header outside its bytes");

  const uint8_t* optional = image + headers.optionalOffset;
  const uint16_t magic = readUint16(optional);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) return refuse(why, "is neither PE32 nor PE32+");
  headers.pe32Plus = magic == kMagicPe32Plus;
  const uint32_t directoriesAt = headers.pe32Plus ? 112 : 96;
  if (optionalSize < directoriesAt) return refuse(why, "has an optional header too short for its kind");

  headers.sizeOfInitializedData = readUint32(optional + 8);
  headers.sizeOfUninitializedData = readUint32(optional + 12);
  headers.entryPointRva = readUint32(optional + 16);
  headers.imageBase = headers.pe32Plus ? readUint64(optional + 24) : readUint32(optional + 28);
  headers.sectionAlignment = readUint32(optional + 32);
  headers.sizeOfImage = readUint32(optional + 56);
  headers.sizeOfHeaders = readUint32(optional + 60);
  headers.checkSum = readUint32(optional + kCheckSumOffset);
  const uint32_t declaredDirectories = readUint32(optional + directoriesAt - 4);
  const uint32_t roomForDirectories = (optionalSize - directoriesAt) / 8;
  const uint32_t directoryCount = declaredDirectories < roomForDirectories ? declaredDirectories : roomForDirectories;

  if (headers.sizeOfImage == 0 || headers.sizeOfImage > kMaxImageSize)
    return refuse(why, "has a SizeOfImage of " + hex(headers.sizeOfImage) + " (0 or above 64 MB)");
  if (headers.sizeOfHeaders > size || headers.sizeOfHeaders > headers.sizeOfImage)
    return refuse(why, "has headers larger than its bytes or its SizeOfImage");
  headers.sectionTableOffset = headers.optionalOffset + optionalSize;
  if (!fits(headers.sectionTableOffset, uint64_t{headers.sectionCount} * kSectionHeaderSize, headers.sizeOfHeaders))
    return refuse(why, "has a section table outside its headers");
  if (headers.entryPointRva >= headers.sizeOfImage)
    return refuse(why, "has its entry point " + hex(headers.entryPointRva) + " outside its SizeOfImage");

  const uint32_t directoryTable = headers.optionalOffset + directoriesAt;
  headers.exports = readDirectory(image, directoryTable, directoryCount, 0);
  headers.imports = readDirectory(image, directoryTable, directoryCount, 1);
  headers.relocations = readDirectory(image, directoryTable, directoryCount, 5);
  headers.certificates = readDirectory(image, directoryTable, directoryCount, 4);
  for (const DataDirectory* directory : {&headers.exports, &headers.imports, &headers.relocations}) {
    if (directory->size != 0 && !fits(directory->rva, directory->size, headers.sizeOfImage))
      return refuse(why, "has a data directory outside its SizeOfImage");
  }
  return true;
}

std::vector<SectionHeader> readSections(const uint8_t* image, const ImageHeaders& headers) {
  std::vector<SectionHeader> sections(headers.sectionCount);
  for (uint32_t i = 0; i < headers.sectionCount; ++i) {
    const uint8_t* entry = image + headers.sectionTableOffset + i * kSectionHeaderSize;
    for (int c = 0; c < 8 && entry[c] >= 0x20 && entry[c] < 0x7F; ++c) sections[i].name += static_cast<char>(entry[c]);
    sections[i].virtualAddress = readUint32(entry + 12);
    sections[i].sizeOfRawData = readUint32(entry + 16);
    sections[i].pointerToRawData = readUint32(entry + 20);
    sections[i].characteristics = readUint32(entry + 36);
  }
  return sections;
}

// A NUL-terminated name that lies wholly inside the mapped image.
bool readImageName(const MappedLibrary& library, uint64_t rva, std::string& name) {
  if (rva >= library.imageSize) return false;
  const char* start = reinterpret_cast<const char*>(library.codeBase + rva);
  const void* nul = std::memchr(start, 0, library.imageSize - rva);
  if (!nul) return false;
  name.assign(start, static_cast<const char*>(nul));
  return true;
}

// Fresh pages are dropped rather than written, so a bad header asking for many large zero
// blocks costs no memory and little time.
void zeroRange(uint8_t* start, size_t length) {
  const uintptr_t page = pageSize();
  const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
  const uintptr_t end = begin + length;
  const uintptr_t firstWhole = (begin + page - 1) / page * page;
  const uintptr_t lastWhole = end / page * page;
  if (firstWhole >= lastWhole) {
    std::memset(start, 0, length);
    return;
  }
  std::memset(start, 0, firstWhole - begin);
  DiscardLibraryPages(reinterpret_cast<void*>(firstWhole), lastWhole - firstWhole);
  std::memset(reinterpret_cast<void*>(lastWhole), 0, end - lastWhole);
}

// The stored image comes in a slot with no length of its own: the slot's zero bytes after
// the last byte written are not the image's. Trailing zeros of the image itself cannot be
// told from them, so a section only has to begin within what the slot holds.
size_t heldSize(const uint8_t* image, size_t size) {
  while (size > 0 && image[size - 1] == 0) --size;
  return size;
}

// Every section's raw data lies after the headers, inside the stored bytes and inside the
// image, and begins within what the slot holds: a cut-short image is refused, not run over
// zeros or header bytes.
bool checkSections(const std::vector<SectionHeader>& sections, const ImageHeaders& headers, size_t size,
                   size_t held, std::string& why) {
  for (const SectionHeader& section : sections) {
    const std::string name = "section " + (section.name.empty() ? std::string("without a name") : section.name);
    if (section.sizeOfRawData == 0) {
      if (headers.sectionAlignment != 0 &&
          !fits(section.virtualAddress, headers.sectionAlignment, headers.sizeOfImage))
        return refuse(why, "has " + name + " outside its SizeOfImage");
      continue;
    }
    if (!fits(section.virtualAddress, section.sizeOfRawData, headers.sizeOfImage))
      return refuse(why, "has " + name + " outside its SizeOfImage");
    if (section.pointerToRawData < headers.sizeOfHeaders)
      return refuse(why, "has the raw data of " + name + " at " + hex(section.pointerToRawData) +
                             ", inside the headers");
    if (!fits(section.pointerToRawData, section.sizeOfRawData, size) || section.pointerToRawData >= held)
      return refuse(why, "is cut short: the raw data of " + name + " at " + hex(section.pointerToRawData) +
                             " lies past the " + std::to_string(held) + " bytes held");
  }
  return true;
}

// Where the entry point lies in the stored bytes, if inside some section's raw data.
bool entryPointHeld(const std::vector<SectionHeader>& sections, uint32_t entryRva, size_t held) {
  for (const SectionHeader& section : sections) {
    if (entryRva < section.virtualAddress || entryRva - section.virtualAddress >= section.sizeOfRawData) continue;
    if (uint64_t{section.pointerToRawData} + (entryRva - section.virtualAddress) < held) return true;
  }
  return false;
}

// A descriptor table in no section's data would read as zeros, that is as "no imports",
// and leave the address tables unbound.
bool insideRawData(const std::vector<SectionHeader>& sections, uint32_t rva) {
  for (const SectionHeader& section : sections) {
    if (rva >= section.virtualAddress && rva - section.virtualAddress < section.sizeOfRawData) return true;
  }
  return false;
}

// Where the file the image was ends: after its headers, the last section's raw data, and what
// may follow them in a file (the symbol table of a library left unstripped, with its string
// table, and the certificates). The slot's zeros after it are not the image's, and zeros
// ending a section or a string table are, so the image's own figures tell, not the bytes.
// Bounded by size: a file longer than the bytes held has its sum taken over those. Only after
// checkSections.
size_t fileLength(const uint8_t* image, size_t size, const ImageHeaders& headers,
                  const std::vector<SectionHeader>& sections) {
  uint64_t end = headers.sizeOfHeaders;
  for (const SectionHeader& section : sections) {
    if (section.sizeOfRawData != 0)
      end = std::max(end, uint64_t{section.pointerToRawData} + section.sizeOfRawData);
  }
  if (headers.symbolTableOffset != 0) {
    constexpr uint64_t kSymbolSize = 18;
    const uint64_t strings = headers.symbolTableOffset + uint64_t{headers.symbolCount} * kSymbolSize;
    end = std::max(end, fits(strings, 4, size) ? strings + readUint32(image + strings) : strings);
  }
  if (headers.certificates.size != 0)
    end = std::max(end, uint64_t{headers.certificates.rva} + headers.certificates.size);
  return static_cast<size_t>(std::min<uint64_t>(end, size));
}

// CheckSum as the system computes it: the file's 16-bit little-endian words (an odd last byte
// as a word of its own) added with every carry folded back in, the four bytes of the field
// itself taken as zeros, and the file's length added to the 16-bit sum.
uint32_t checksumOf(const uint8_t* image, size_t length, size_t fieldAt) {
  auto byteAt = [&](size_t at) -> uint32_t {
    return at >= length || (at >= fieldAt && at - fieldAt < 4) ? 0 : image[at];
  };
  uint32_t sum = 0;
  for (size_t at = 0; at < length; at += 2) {
    sum += byteAt(at) | byteAt(at + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<uint32_t>(sum + length);
}

// The headers and sections of an image, checked against its bytes: what every use of an
// image starts from.
bool readLayout(const uint8_t* image, size_t size, ImageHeaders& headers,
                std::vector<SectionHeader>& sections, size_t& held, std::string& why) {
  if (!image || !readHeaders(image, size, headers, why)) return false;
  sections = readSections(image, headers);
  held = heldSize(image, size);
  return checkSections(sections, headers, size, held, why);
}

uint32_t layoutChecksum(const uint8_t* image, size_t size, const ImageHeaders& headers,
                        const std::vector<SectionHeader>& sections) {
  return checksumOf(image, fileLength(image, size, headers, sections),
                    headers.optionalOffset + kCheckSumOffset);
}

// Checked by checkSections before anything is mapped.
void copySections(MappedLibrary& library, const uint8_t* image, const ImageHeaders& headers,
                  const std::vector<SectionHeader>& sections) {
  for (const SectionHeader& section : sections) {
    uint8_t* destination = library.codeBase + section.virtualAddress;
    if (section.sizeOfRawData == 0) {
      if (headers.sectionAlignment != 0) zeroRange(destination, headers.sectionAlignment);
    } else {
      std::memcpy(destination, image + section.pointerToRawData, section.sizeOfRawData);
    }
  }
}

bool relocate(MappedLibrary& library, const ImageHeaders& headers, std::string& why) {
  const uint64_t delta = reinterpret_cast<uintptr_t>(library.codeBase) - headers.imageBase;
  if (delta == 0 || headers.relocations.size == 0) return true;
  uint8_t* base = library.codeBase;
  // The walk stays inside the directory: bytes after it are not relocation blocks.
  uint32_t at = headers.relocations.rva;
  const uint32_t end = headers.relocations.rva + headers.relocations.size;
  while (end - at >= 8) {
    const uint32_t pageRva = readUint32(base + at);
    const uint32_t blockSize = readUint32(base + at + 4);
    if (pageRva == 0) break;
    if (blockSize < 8 || blockSize > end - at) return refuse(why, "has a relocation block of a wrong size");
    for (uint32_t entryAt = at + 8; entryAt + 2 <= at + blockSize; entryAt += 2) {
      const uint16_t entry = readUint16(base + entryAt);
      const uint64_t target = uint64_t{pageRva} + (entry & 0xFFF);
      const int type = entry >> 12;
      if (type == kRelocationHighLow) {
        if (!fits(target, 4, library.imageSize)) return refuse(why, "relocates an address outside itself");
        writeInt32(base + target, static_cast<int32_t>(readUint32(base + target) + static_cast<uint32_t>(delta)));
      } else if (type == kRelocationDir64) {
        if (!fits(target, 8, library.imageSize)) return refuse(why, "relocates an address outside itself");
        writeUint64(base + target, readUint64(base + target) + delta);
      }
    }
    at += blockSize;
  }
  return true;
}

// The descriptors are walked from the directory's address whatever its size says: a size of
// 0 with the address kept still has imports, and skipping them would leave every imported
// call a jump through an unbound table.
bool bindImports(MappedLibrary& library, const ImageHeaders& headers, std::string& why) {
  if (headers.imports.rva == 0) return true;
  uint8_t* base = library.codeBase;
  const uint32_t thunkSize = headers.pe32Plus ? 8 : 4;
  const uint64_t ordinalFlag = headers.pe32Plus ? uint64_t{1} << 63 : uint64_t{1} << 31;
  const std::string outside = "has an import name or table outside itself";
  // A table without its all-zero entry ends where the image ends.
  for (uint64_t at = headers.imports.rva; fits(at, kImportDescriptorSize, library.imageSize);
       at += kImportDescriptorSize) {
    const uint32_t lookupRva = readUint32(base + at);
    const uint32_t nameRva = readUint32(base + at + 12);
    const uint32_t addressRva = readUint32(base + at + 16);
    if (nameRva == 0) break;
    std::string moduleName;
    if (!readImageName(library, nameRva, moduleName)) return refuse(why, outside);
    void* module = library.system->loadModule(moduleName);
    if (!module) return refuse(why, "imports the module " + moduleName + ", which the system libraries lack");
    library.libraryHandles.push_back(module);

    const uint64_t namesRva = lookupRva != 0 ? lookupRva : addressRva;
    for (uint64_t index = 0;; ++index) {
      const uint64_t nameEntryAt = namesRva + index * thunkSize;
      const uint64_t addressEntryAt = uint64_t{addressRva} + index * thunkSize;
      if (!fits(nameEntryAt, thunkSize, library.imageSize)) return refuse(why, outside);
      const uint64_t entry = headers.pe32Plus ? readUint64(base + nameEntryAt) : readUint32(base + nameEntryAt);
      if (entry == 0) break;
      if (!fits(addressEntryAt, thunkSize, library.imageSize)) return refuse(why, outside);
      void* function;
      std::string functionName;
      if (entry & ordinalFlag) {
        const uint16_t ordinal = static_cast<uint16_t>(entry & 0xFFFF);
        function = library.system->findFunction(module, std::string(), ordinal);
        functionName = "ordinal " + std::to_string(ordinal);
      } else {
        // An empty name would read as an ordinal lookup.
        if (!readImageName(library, entry + 2, functionName) || functionName.empty()) return refuse(why, outside);
        function = library.system->findFunction(module, functionName, 0);
      }
      if (!function)
        return refuse(why, "imports " + functionName + " of " + moduleName + ", which the system libraries lack");
      const uint64_t address = reinterpret_cast<uintptr_t>(function);
      if (headers.pe32Plus) {
        writeUint64(base + addressEntryAt, address);
      } else {
        writeInt32(base + addressEntryAt, static_cast<int32_t>(static_cast<uint32_t>(address)));
      }
    }
  }
  return true;
}

// The bytes a section's protection covers: its raw data, or for a section without raw data
// the image's figure for its kind of data.
uint32_t protectedSize(const SectionHeader& section, const ImageHeaders& headers) {
  if (section.sizeOfRawData != 0) return section.sizeOfRawData;
  if (section.characteristics & kScnContainsInitializedData) return headers.sizeOfInitializedData;
  if (section.characteristics & kScnContainsUninitializedData) return headers.sizeOfUninitializedData;
  return 0;
}

// With section alignments below the page size, sections share pages: a page gets the union
// of its sections' rights, and only pages that no kept section or the headers touch are
// given back for discardable sections.
void protectSections(MappedLibrary& library, const ImageHeaders& headers, const std::vector<SectionHeader>& sections) {
  const size_t page = pageSize();
  const size_t pageCount = library.reservedSize / page;
  constexpr int kUntouched = -1;
  std::vector<int> rights(pageCount, kUntouched);
  std::vector<bool> discard(pageCount, false);
  for (const SectionHeader& section : sections) {
    const bool discardable = section.characteristics & kScnMemDiscardable;
    const uint32_t size = discardable ? section.sizeOfRawData : protectedSize(section, headers);
    // A range outside the reservation is a failing protection call, which is ignored.
    if (size == 0 || !fits(section.virtualAddress, size, library.reservedSize)) continue;
    const size_t first = section.virtualAddress / page;
    const size_t last = (uint64_t{section.virtualAddress} + size - 1) / page;
    const uint32_t characteristics = section.characteristics;
    const int index = ((characteristics & kScnMemExecute) ? 4 : 0) | ((characteristics & kScnMemRead) ? 2 : 0) |
                      ((characteristics & kScnMemWrite) ? 1 : 0);
    for (size_t p = first; p <= last; ++p) {
      if (discardable) {
        discard[p] = true;
      } else {
        rights[p] = (rights[p] == kUntouched ? 0 : rights[p]) | kSectionProtections[index];
      }
    }
  }
  const size_t headerPages = (headers.sizeOfHeaders + page - 1) / page;
  library.pageProtections.assign(pageCount, kPageRead | kPageWrite);
  for (size_t p = 0; p < pageCount; ++p) {
    uint8_t* address = library.codeBase + p * page;
    if (rights[p] != kUntouched) {
      library.pageProtections[p] = rights[p];
      ProtectLibraryPages(address, page, rights[p]);
    } else if (discard[p] && p >= headerPages) {
      library.pageProtections[p] = kPageNone;
      DiscardLibraryPages(address, page);
      ProtectLibraryPages(address, page, kPageNone);
    }
  }
}

// Only pages left readable may be read once the protections are set.
bool readable(const MappedLibrary& library, uint64_t rva, uint64_t length) {
  if (!fits(rva, length, library.imageSize)) return false;
  if (length == 0) return true;
  const size_t page = pageSize();
  for (uint64_t p = rva / page; p <= (rva + length - 1) / page; ++p) {
    if (!(library.pageProtections[p] & kPageRead)) return false;
  }
  return true;
}

bool executable(const MappedLibrary& library, uint32_t rva) {
  return rva < library.imageSize && (library.pageProtections[rva / pageSize()] & kPageExecute);
}

int callEntryPoint(const MappedLibrary& library, uint32_t reason) {
  const auto entry = reinterpret_cast<LibraryEntryPoint>(library.codeBase + library.entryPointRva);
  return entry(library.codeBase, reason, nullptr);
}

// Everything of the image that can be checked without running it is checked before any of
// it runs; why says what was wrong when the result is null.
MappedLibrary* mapImage(const uint8_t* image, size_t size, SystemLibraries& system, bool callEntry,
                        std::string& why) {
  ImageHeaders headers;
  std::vector<SectionHeader> sections;
  size_t held = 0;
  if (!readLayout(image, size, headers, sections, held, why)) return nullptr;
  // A damaged image may be well formed and only wrong in its code; its sum tells. An image
  // linked without a CheckSum has 0 there and is taken as it is.
  if (headers.checkSum != 0) {
    const uint32_t sum = layoutChecksum(image, size, headers, sections);
    if (sum != headers.checkSum) {
      why = "is damaged: its CheckSum is " + hex(headers.checkSum) + ", but its " +
            std::to_string(fileLength(image, size, headers, sections)) +
            " bytes sum to " + hex(sum);
      return nullptr;
    }
  }
  if (headers.entryPointRva != 0 && !entryPointHeld(sections, headers.entryPointRva, held)) {
    why = "has its entry point " + hex(headers.entryPointRva) + " outside the raw data it holds";
    return nullptr;
  }
  if (headers.imports.rva != 0 && !insideRawData(sections, headers.imports.rva)) {
    why = "has its import directory " + hex(headers.imports.rva) + " in no section's raw data";
    return nullptr;
  }

  const size_t page = pageSize();
  const size_t reservedSize = (size_t{headers.sizeOfImage} + page - 1) / page * page;
  void* preferred = nullptr;
  if (headers.imageBase != 0 && headers.imageBase % page == 0) preferred = reinterpret_cast<void*>(headers.imageBase);
  void* base = ReserveLibraryMemory(preferred, reservedSize);
  if (base == nullptr) {
    why = "finds no memory for its SizeOfImage";
    return nullptr;
  }

  auto* library = new MappedLibrary;
  library->codeBase = static_cast<uint8_t*>(base);
  library->reservedSize = reservedSize;
  library->imageSize = headers.sizeOfImage;
  library->system = &system;

  // SizeOfHeaders counts from the start of the file, so it already holds the DOS header.
  std::memcpy(library->codeBase, image, headers.sizeOfHeaders);
  uint8_t* imageBaseField = library->codeBase + headers.optionalOffset + (headers.pe32Plus ? 24 : 28);
  if (headers.pe32Plus) {
    writeUint64(imageBaseField, reinterpret_cast<uintptr_t>(base));
  } else {
    writeInt32(imageBaseField, static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base))));
  }

  copySections(*library, image, headers, sections);
  if (!relocate(*library, headers, why) || !bindImports(*library, headers, why)) {
    UnmapLibraryImage(library);
    return nullptr;
  }
  protectSections(*library, headers, sections);

  library->entryPointRva = headers.entryPointRva;
  library->exportRva = headers.exports.rva;
  library->exportSize = headers.exports.size;

  // Code of another machine is never run, by its entry point or through its exports.
  if (headers.machine != kMachineAmd64) {
    why = "is built for the machine " + hex(headers.machine) + ", not for x86-64";
    UnmapLibraryImage(library);
    return nullptr;
  }
  if (library->entryPointRva != 0 && !executable(*library, library->entryPointRva)) {
    why = "has its entry point " + hex(library->entryPointRva) + " in memory that does not execute";
    UnmapLibraryImage(library);
    return nullptr;
  }
  if (library->entryPointRva == 0 || !callEntry) return library;
  if (callEntryPoint(*library, kDllProcessAttach) == 0) {
    why = "refuses to attach (its entry point returned 0)";
    UnmapLibraryImage(library);
    return nullptr;
  }
  library->initialised = true;
  return library;
}

}  // namespace

MappedLibrary* MapLibraryImage(const uint8_t* image, size_t size, SystemLibraries& system, bool callEntry) {
  std::string why;
  return mapImage(image, size, system, callEntry, why);
}

uint32_t LibraryImageChecksum(const uint8_t* image, size_t size) {
  ImageHeaders headers;
  std::vector<SectionHeader> sections;
  size_t held = 0;
  std::string why;
  if (!readLayout(image, size, headers, sections, held, why)) return 0;
  return layoutChecksum(image, size, headers, sections);
}

bool FillLibraryImageChecksum(uint8_t* image, size_t size) {
  ImageHeaders headers;
  std::vector<SectionHeader> sections;
  size_t held = 0;
  std::string why;
  if (!readLayout(image, size, headers, sections, held, why) || headers.checkSum != 0) return false;
  const uint32_t sum = layoutChecksum(image, size, headers, sections);
  writeInt32(image + headers.optionalOffset + kCheckSumOffset, static_cast<int32_t>(sum));
  return true;
}

std::string CheckLibraryImage(const uint8_t* image, size_t size, SystemLibraries& system) {
  std::string why;
  MappedLibrary* library = mapImage(image, size, system, false, why);
  UnmapLibraryImage(library);
  return why;
}

void* FindImageExport(const MappedLibrary* library, const char* name) {
  if (!library || !name || library->exportSize == 0) return nullptr;
  const uint8_t* base = library->codeBase;
  const uint32_t directory = library->exportRva;
  if (!readable(*library, directory, kExportDirectorySize)) return nullptr;
  const uint32_t functionCount = readUint32(base + directory + 20);
  const uint32_t nameCount = readUint32(base + directory + 24);
  const uint32_t functionsRva = readUint32(base + directory + 28);
  const uint32_t namesRva = readUint32(base + directory + 32);
  const uint32_t ordinalsRva = readUint32(base + directory + 36);
  if (functionCount == 0 || nameCount == 0) return nullptr;

  const size_t wantedLength = std::strlen(name) + 1;
  for (uint64_t i = 0; i < nameCount; ++i) {
    const uint64_t nameEntryAt = namesRva + i * 4;
    if (!readable(*library, nameEntryAt, 4)) return nullptr;
    const uint32_t nameRva = readUint32(base + nameEntryAt);
    if (!readable(*library, nameRva, wantedLength) || std::memcmp(base + nameRva, name, wantedLength) != 0)
      continue;
    const uint64_t ordinalAt = ordinalsRva + i * 2;
    if (!readable(*library, ordinalAt, 2)) return nullptr;
    const uint16_t index = readUint16(base + ordinalAt);
    const uint64_t functionAt = functionsRva + uint64_t{index} * 4;
    if (index >= functionCount || !readable(*library, functionAt, 4)) return nullptr;
    const uint32_t functionRva = readUint32(base + functionAt);
    // An address outside the image would be a call into nowhere.
    if (functionRva >= library->imageSize) return nullptr;
    return library->codeBase + functionRva;
  }
  return nullptr;
}

void UnmapLibraryImage(MappedLibrary* library) {
  if (!library) return;
  if (library->initialised) {
    callEntryPoint(*library, kDllProcessDetach);
    library->initialised = false;
  }
  for (void* module : library->libraryHandles) library->system->releaseModule(module);
  library->libraryHandles.clear();
  if (library->codeBase) ReleaseLibraryMemory(library->codeBase, library->reservedSize);
  delete library;
}

}  // namespace brontavel
