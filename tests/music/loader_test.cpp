/*
 * Builds small PE images in memory, maps them with MapLibraryImage and checks what the loader did
 * to them or that it refused them. playerImage describes an image, WritePe turns it into file
 * bytes, some tests then damage those bytes, and the fixture's map hands them to the loader
 * together with a TestSystem that stands in for the Windows modules. Machine code inside the image
 * calls back through its bound import into RecordReason, which writes to the global entryCalls. A
 * test therefore sees both the mapped memory and the entry point calls. SetUp resets that global
 * and TearDown compares module loads with releases, so a test must unmap what it mapped before it
 * ends.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "music/library_loader.h"
#include "music/pe_writer.h"

namespace brontavel {
namespace {

using test::PeImage;
using test::PeSection;

// The sections lie a page apart. The counter function shares the code section at offset 0x10, and
// its variable lies at offset 0x30 of the data section, behind the last pointer slot, which ends
// at 0x28.
constexpr uint32_t kCodeRva = 0x1000;
constexpr uint32_t kCounterRva = 0x1010;
constexpr uint32_t kDataRva = 0x2000;
constexpr uint32_t kCounterDataRva = 0x2030;
constexpr uint32_t kImportRva = 0x3000;
constexpr uint32_t kExportRva = 0x4000;
constexpr uint32_t kRelocationRva = 0x5000;

// Pointer slots in the data section, each holding imageBase + kPointedRva before relocation.
constexpr uint32_t kPointedRva = 0x2100;
// The first four slots are named after the relocation type that playerImage lists for them; the
// unlisted one gets no entry there. They are 8 bytes apart because a 64-bit value is stored in
// each, even in a PE32 image.
constexpr uint32_t kHighLowSlot = kDataRva + 0x00;
constexpr uint32_t kDir64Slot = kDataRva + 0x08;
constexpr uint32_t kAbsoluteSlot = kDataRva + 0x10;
constexpr uint32_t kHighSlot = kDataRva + 0x18;
constexpr uint32_t kUnlistedSlot = kDataRva + 0x20;

// What the entry point saw: it passes its reason on to RecordReason through an import.
struct EntryCalls {
  std::vector<uint32_t> reasons;
  // Becomes the return value of the image's entry point. The non-zero default accepts the attach,
  // so a test sets it only to try another answer.
  int result = 1;
};
// Global because RecordReason is reached from machine code in the mapped image, which has no way
// to pass a context pointer.
EntryCalls entryCalls;

// The caller is image code that follows the Windows x64 convention and puts the first argument in
// ecx. Without ms_abi the function would look for it in edi and record garbage.
int __attribute__((ms_abi)) RecordReason(uint32_t reason) {
  entryCalls.reasons.push_back(reason);
  return entryCalls.result;
}
// Stands in for imports that are bound but not called; OrdinalImport compares its address with the
// slot the loader filled.
int __attribute__((ms_abi)) Harmless() { return 0; }

// KERNEL32.dll and WINMM.dll, any case; RecordReason and Harmless by name, anything by ordinal.
class TestSystem : public SystemLibraries {
 public:
  // Lowercases the name first, so that "winmm.DLL" and "WINMM.dll" give the same handle. A failed
  // load is not counted, because there is nothing to release for it; a repeated load counts again
  // and needs its own release.
  void* loadModule(const std::string& name) override {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower != "kernel32.dll" && lower != "winmm.dll") return nullptr;
    ++loads;
    return &handles[lower == "winmm.dll"];
  }
  // Notes the request before resolving it, so lookups also holds requests that fail. An import by
  // ordinal arrives with an empty name and resolves to Harmless whatever the ordinal is.
  void* findFunction(void* module, const std::string& name, uint16_t ordinal) override {
    EXPECT_TRUE(module == &handles[0] || module == &handles[1]);
    lookups.push_back({name, ordinal});
    if (name.empty() || name == "Harmless") return reinterpret_cast<void*>(&Harmless);
    if (name == "RecordReason") return reinterpret_cast<void*>(&RecordReason);
    return nullptr;
  }
  void releaseModule(void* module) override {
    EXPECT_TRUE(module == &handles[0] || module == &handles[1]);
    ++releases;
  }

  int loads = 0;
  int releases = 0;
  std::vector<std::pair<std::string, uint16_t>> lookups;

 private:
  // Just the addresses matter: element 0 is the handle of KERNEL32 and element 1 that of WINMM.
  char handles[2] = {};
};

// Lowest byte first, as x86 expects displacements: 0x12345678 is appended as 78 56 34 12.
void appendU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// mov ecx, edx; jmp [rip + import]: DllMain(module, reason, reserved) -> RecordReason(reason).
std::vector<uint8_t> entryCode(uint32_t entryRva, uint32_t importRva) {
  // The reason is DllMain's second argument and arrives in edx, while RecordReason takes it as its
  // first in ecx. The jump leaves the return address alone, so RecordReason returns straight to
  // the loader and its result counts as the entry point's.
  std::vector<uint8_t> code = {0x89, 0xD1, 0xFF, 0x25};
  // The displacement counts from the end of the jump, which is 2 + 6 = 8 bytes into the code. For
  // code at 0x1000 and an import slot at 0x3040 it would be 0x3040 - 0x1008 = 0x2038.
  appendU32(code, importRva - (entryRva + 8));
  return code;
}

// mov eax, [rip + counter]; inc eax; mov [rip + counter], eax; ret
std::vector<uint8_t> counterCode(uint32_t codeRva, uint32_t counterRva) {
  std::vector<uint8_t> code = {0x8B, 0x05};
  // The load is 6 bytes long, so its displacement counts from codeRva + 6: with code at 0x1010 and
  // the counter at 0x2030 that is 0x2030 - 0x1016 = 0x101A.
  appendU32(code, counterRva - (codeRva + 6));
  code.insert(code.end(), {0xFF, 0xC0, 0x89, 0x05});
  // The store ends after 6 + 2 + 6 = 14 bytes, which gives 0x2030 - 0x101E = 0x1012 for the same
  // addresses. Changing an instruction above changes this 14 as well.
  appendU32(code, counterRva - (codeRva + 14));
  code.push_back(0xC3);
  return code;
}

// The defaults describe an image that loads and runs its entry point; a test names just what it
// changes. Designated initialisers must keep the order of these fields.
struct PlayerOptions {
  bool pe32Plus = true;
  uint16_t machine = test::kMachineX64;
  uint64_t imageBase = 0x10000000;
  bool withEntryPoint = true;
  bool withRelocations = true;
};

// Code (entry point and a counter export), data with pointer slots, an import of
// KERNEL32.dll!RecordReason, exports VELQ_Play and VELQ_Stop, and discardable relocations.
PeImage playerImage(const PlayerOptions& options) {
  PeImage image;
  image.pe32Plus = options.pe32Plus;
  image.machine = options.machine;
  image.imageBase = options.imageBase;

  // Has to come before the code, because the entry point's jump needs the RVA of the address slot
  // the loader will fill. addressRvas is indexed by module, then by function.
  const test::ImportTable imports =
      test::BuildImports(kImportRva, {{"KERNEL32.dll", {{"RecordReason"}}}}, options.pe32Plus);
  // The filler 0xCC is int3, so execution that strays out of the two functions traps. The entry
  // code takes 8 bytes at offset 0 and the counter 15 bytes at 0x10, which fits into 0x20.
  std::vector<uint8_t> code(0x20, 0xCC);
  const std::vector<uint8_t> entry = entryCode(kCodeRva, imports.addressRvas[0][0]);
  const std::vector<uint8_t> counter = counterCode(kCounterRva, kCounterDataRva);
  std::copy(entry.begin(), entry.end(), code.begin());
  std::copy(counter.begin(), counter.end(), code.begin() + (kCounterRva - kCodeRva));

  std::vector<uint8_t> data(0x40, 0);
  for (uint32_t slot : {kHighLowSlot, kDir64Slot, kAbsoluteSlot, kHighSlot, kUnlistedSlot}) {
    // A 64-bit value even for PE32, so that the upper half shows whether a HIGHLOW relocation
    // stayed within its 4 bytes.
    test::putU64(data, slot - kDataRva, options.imageBase + kPointedRva);
  }

  // Tests reach the sections by index, so this order is fixed: 0 code, 1 data, 2 imports, 3
  // exports, 4 relocations when present.
  image.sections.push_back({kCodeRva, code, test::kSectionCode});
  image.sections.push_back({kDataRva, data, test::kSectionData});
  image.sections.push_back({kImportRva, imports.bytes, test::kSectionData});
  image.directories[test::kDirectoryImport] = {imports.descriptorsRva, imports.descriptorsSize};
  // VELQ_Stop is the second export and points at the entry point's code; the tests look it up but
  // do not call it.
  const std::vector<uint8_t> exports =
      test::BuildExports(kExportRva, {{"VELQ_Play", kCounterRva}, {"VELQ_Stop", kCodeRva}});
  image.sections.push_back({kExportRva, exports, test::kSectionReadOnly});
  image.directories[test::kDirectoryExport] = {kExportRva, static_cast<uint32_t>(exports.size())};
  if (options.withRelocations) {
    // The first number of a pair is the PE relocation type: 3 is HIGHLOW, 10 is DIR64, 0 is
    // ABSOLUTE and 1 is HIGH. The last two are listed to show that the loader passes over them.
    const std::vector<uint8_t> relocations =
        test::BuildRelocations({{3, kHighLowSlot}, {10, kDir64Slot}, {0, kAbsoluteSlot}, {1, kHighSlot}});
    image.sections.push_back({kRelocationRva, relocations, test::kSectionDiscardable});
    image.directories[test::kDirectoryRelocation] = {kRelocationRva, static_cast<uint32_t>(relocations.size())};
  }
  if (options.withEntryPoint) image.entryPointRva = kCodeRva;
  return image;
}

// An address nothing is mapped at, below 4 GB when the image is PE32.
uint64_t freeAddress(bool below4G) {
  // One megabyte leaves ample room for the test images, whose sections start below 0x6000 in the
  // tests that use this address.
  const size_t size = 1 << 20;
  // A PE32 header has a 4-byte ImageBase field, so the address must fit into 32 bits.
  // MAP_FIXED_NOREPLACE makes the probe fail when something already lies there, instead of
  // replacing it.
  void* hint = below4G ? reinterpret_cast<void*>(0x20000000) : nullptr;
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (below4G ? MAP_FIXED_NOREPLACE : 0);
  void* at = mmap(hint, size, PROT_NONE, flags, -1, 0);
  // Zero stands for failure, since 0 is not a base the loader could get.
  if (at == MAP_FAILED) return 0;
  // The probe has to go again, or the loader would find its preferred base taken by the test
  // itself.
  munmap(at, size);
  return reinterpret_cast<uintptr_t>(at);
}

// Reads 8 bytes at an RVA of the mapped image. It works by plain addition because the sections lie
// at codeBase plus their RVA.
uint64_t slotValue(const MappedLibrary* library, uint32_t rva) { return test::getU64(library->codeBase + rva); }

// Common base of the test suites here. The parameterised ones inherit from it as well, so the
// release check in TearDown covers them too.
class LibraryLoader : public ::testing::Test {
 protected:
  // A new fixture object, and so a new TestSystem, comes with each test; the global entryCalls
  // outlives it and would carry reasons over.
  void SetUp() override { entryCalls = EntryCalls{}; }
  // Holds for refused images too: a loader that bound one module and then gave up on the next must
  // still give the first one back.
  void TearDown() override { EXPECT_EQ(system.loads, system.releases) << "every loaded module is released"; }

  // Many tests pass a temporary vector, so a mapped library has to work after the file bytes are
  // gone.
  MappedLibrary* map(const std::vector<uint8_t>& bytes, bool callEntry = true) {
    return MapLibraryImage(bytes.data(), bytes.size(), system, callEntry);
  }

  TestSystem system;
};

// The parameter is true for PE32+ and false for PE32.
class Relocation : public LibraryLoader, public ::testing::WithParamInterface<bool> {};

// The first map gets the free preferred base and is not relocated; the second finds it
// taken, moves, and only its HIGHLOW and DIR64 slots change.
TEST_P(Relocation, OnlyAMovedImageIsRelocatedAndOnlyHighLowAndDir64) {
  const bool pe32Plus = GetParam();
  const uint64_t base = freeAddress(!pe32Plus);
  ASSERT_NE(base, 0u);
  const std::vector<uint8_t> bytes =
      test::WritePe(playerImage({.pe32Plus = pe32Plus, .imageBase = base, .withEntryPoint = false}));
  MappedLibrary* first = map(bytes);
  // The first copy must still be mapped here, since its occupying the base is what forces the
  // second one to move.
  MappedLibrary* second = map(bytes);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first->codeBase), base);
  EXPECT_NE(second->codeBase, first->codeBase);

  const uint64_t original = base + kPointedRva;
  for (uint32_t slot : {kHighLowSlot, kDir64Slot, kAbsoluteSlot, kHighSlot, kUnlistedSlot}) {
    EXPECT_EQ(slotValue(first, slot), original) << std::hex << slot;
  }
  // Unsigned, so the arithmetic also holds when the second copy lies below the preferred base: the
  // difference wraps and adding it wraps back.
  const uint64_t delta = reinterpret_cast<uintptr_t>(second->codeBase) - base;
  // HIGHLOW adds the low 32 bits and must not carry into the upper half. With base 0x20000000 the
  // slot holds 0x20002100; if the copy moves to 0x7F0000100000, the full sum is 0x7F0000102100 and
  // the slot becomes 0x00102100.
  const uint64_t highLow = (original & ~0xFFFFFFFFull) | static_cast<uint32_t>(original + delta);
  EXPECT_EQ(slotValue(second, kHighLowSlot), highLow);
  // Expected for PE32 as well: the relocation type decides the width, not the format of the image.
  EXPECT_EQ(slotValue(second, kDir64Slot), original + delta);
  for (uint32_t slot : {kAbsoluteSlot, kHighSlot, kUnlistedSlot}) {
    EXPECT_EQ(slotValue(second, slot), original) << std::hex << slot;
  }
  // The mapped headers carry the base the image really got.
  for (const MappedLibrary* library : {first, second}) {
    // ImageBase is an 8-byte field at offset 24 of the PE32+ optional header and a 4-byte field at
    // offset 28 in PE32. A PE32 image may have moved above 4 GB, so just the low half is compared
    // for it.
    const uint8_t* field = library->codeBase + test::kPeOptionalOffset + (pe32Plus ? 24 : 28);
    const uint64_t base = reinterpret_cast<uintptr_t>(library->codeBase);
    EXPECT_EQ(pe32Plus ? test::getU64(field) : test::getU32(field), pe32Plus ? base : static_cast<uint32_t>(base));
  }
  UnmapLibraryImage(first);
  UnmapLibraryImage(second);
}

INSTANTIATE_TEST_SUITE_P(Formats, Relocation, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pe32Plus" : "Pe32"; });

// A missing relocation table is no reason to refuse an image that had to move; its pointers keep
// their old values.
TEST_F(LibraryLoader, MovedImageWithoutRelocationsIsMappedUnrelocated) {
  const uint64_t base = freeAddress(false);
  const std::vector<uint8_t> bytes =
      test::WritePe(playerImage({.imageBase = base, .withEntryPoint = false, .withRelocations = false}));
  MappedLibrary* first = map(bytes);
  MappedLibrary* second = map(bytes);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Without this the unchanged slots below would prove nothing, because an image at its preferred
  // base needs no relocation.
  EXPECT_NE(second->codeBase, first->codeBase);
  EXPECT_EQ(slotValue(second, kHighLowSlot), base + kPointedRva);
  EXPECT_EQ(slotValue(second, kDir64Slot), base + kPointedRva);
  UnmapLibraryImage(first);
  UnmapLibraryImage(second);
}

struct WalkCase {
  const char* name;
  bool zeroBlockBetween;      // an all-zero block header between the two blocks
  bool directoryCoversBoth;   // else the directory ends after the first block
  // Whether the block for kUnlistedSlot is expected to take effect.
  bool secondApplied;
};

class RelocationWalk : public LibraryLoader, public ::testing::WithParamInterface<WalkCase> {};

// Two blocks: the first relocates the HIGHLOW slot, the second the unlisted one. The walk
// ends at a zero page or at the end of the directory, whichever comes first.
TEST_P(RelocationWalk, EndsAtAZeroPageOrTheDirectoryEnd) {
  const WalkCase& c = GetParam();
  // With a preferred base of 0 the slots hold plain 0x2100, and the relocation delta equals the
  // address the image was mapped at.
  PeImage image = playerImage({.imageBase = 0, .withEntryPoint = false});
  std::vector<uint8_t> blocks = test::BuildRelocations({{3, kHighLowSlot}});
  const uint32_t firstSize = static_cast<uint32_t>(blocks.size());
  // Eight bytes are one block header, page RVA and block size, here both zero.
  if (c.zeroBlockBetween) blocks.resize(blocks.size() + 8, 0);
  const std::vector<uint8_t> second = test::BuildRelocations({{3, kUnlistedSlot}});
  blocks.insert(blocks.end(), second.begin(), second.end());
  // Index 4 is the relocation section that playerImage appends last.
  image.sections[4].data = blocks;
  // In the shortened case the second block is still present in the section, so just the directory
  // size can stop the walk before it.
  image.directories[test::kDirectoryRelocation] = {
      kRelocationRva, c.directoryCoversBoth ? static_cast<uint32_t>(blocks.size()) : firstSize};
  MappedLibrary* library = map(test::WritePe(image));
  ASSERT_NE(library, nullptr);
  // The low 32 bits are enough, because both blocks hold HIGHLOW entries.
  const uint32_t delta = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(library->codeBase));
  EXPECT_EQ(static_cast<uint32_t>(slotValue(library, kHighLowSlot)), kPointedRva + delta);
  EXPECT_EQ(static_cast<uint32_t>(slotValue(library, kUnlistedSlot)), kPointedRva + (c.secondApplied ? delta : 0));
  UnmapLibraryImage(library);
}

INSTANTIATE_TEST_SUITE_P(Cases, RelocationWalk,
                         ::testing::Values(WalkCase{"BothBlocks", false, true, true},
                                           WalkCase{"DirectoryEndsAfterTheFirst", false, false, false},
                                           WalkCase{"ZeroPageBetween", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The headers are copied as long as SizeOfHeaders says and no further: the file bytes after
// them are section data and do not belong before the first section.
TEST_F(LibraryLoader, HeadersAreCopiedNoFurtherThanSizeOfHeaders) {
  PeImage image;
  image.sections.push_back({0x1000, std::vector<uint8_t>(0x100, 0xAA), test::kSectionData});
  const std::vector<uint8_t> bytes = test::WritePe(image);
  // Offset 60 of the optional header is SizeOfHeaders.
  const uint32_t sizeOfHeaders = test::getU32(bytes.data() + test::kPeOptionalOffset + 60);
  // If the byte behind the headers were zero in the file, copying too much would go unnoticed
  // below.
  ASSERT_EQ(bytes[sizeOfHeaders], 0xAA) << "section data follows the headers in the file";
  MappedLibrary* library = map(bytes);
  ASSERT_NE(library, nullptr);
  const size_t imageBaseField = test::kPeOptionalOffset + 24;  // rewritten with the real base
  // The comparison leaves out the 8 bytes of ImageBase and covers the headers on both sides of it.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + imageBaseField, library->codeBase));
  EXPECT_TRUE(std::equal(bytes.begin() + imageBaseField + 8, bytes.begin() + sizeOfHeaders,
                         library->codeBase + imageBaseField + 8));
  // The window is as long as the NT header offset, so a copy length that added this offset to
  // SizeOfHeaders would leave 0xAA bytes here.
  for (uint32_t rva = sizeOfHeaders; rva < sizeOfHeaders + test::kPeNtOffset; ++rva) {
    ASSERT_EQ(library->codeBase[rva], 0) << std::hex << rva;
  }
  UnmapLibraryImage(library);
}

// The reasons are the values Windows passes to DllMain: 1 for process attach and 0 for process
// detach.
struct EntryCase {
  const char* name;
  bool withEntryPoint;
  int entryResult;
  bool loads;
  std::vector<uint32_t> reasonsAfterMap;
  std::vector<uint32_t> reasonsAfterUnmap;
};

class EntryPoint : public LibraryLoader, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryPoint, AttachDecidesTheLoadAndDetachFollowsOnlyAnAttach) {
  const EntryCase& c = GetParam();
  entryCalls.result = c.entryResult;
  MappedLibrary* library = map(test::WritePe(playerImage({.withEntryPoint = c.withEntryPoint})));
  EXPECT_EQ(library != nullptr, c.loads);
  // Also expected when the entry point refuses, because the imports must be bound before its jump
  // through them can work.
  EXPECT_EQ(system.loads, 1);
  EXPECT_EQ(entryCalls.reasons, c.reasonsAfterMap);
  if (library) {
    EXPECT_EQ(library->initialised, c.withEntryPoint);
  }
  // The library is null in the refused case, so unmapping null must do nothing and add no detach.
  UnmapLibraryImage(library);
  EXPECT_EQ(entryCalls.reasons, c.reasonsAfterUnmap);
}

// The result -7 shows that any non-zero value accepts, not just 1. A refused attach is followed by
// no detach, hence {1} both before and after.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryPoint,
    ::testing::Values(EntryCase{"Accepts", true, 1, true, {1}, {1, 0}},
                      EntryCase{"AcceptsWithAnyNonZero", true, -7, true, {1}, {1, 0}},
                      EntryCase{"Refuses", true, 0, false, {1}, {1}},
                      EntryCase{"None", false, 1, true, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryLoader, EntryPointIsNotCalledWhenTheCallerSaysSo) {
  // The image does have an entry point; the false argument alone keeps it from running. Unmapping
  // must then send no detach, since there was no attach.
  MappedLibrary* library = map(test::WritePe(playerImage({})), false);
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(library->initialised);
  UnmapLibraryImage(library);
  EXPECT_TRUE(entryCalls.reasons.empty());
}

// Relocation loads PE32 images with the x64 machine value, so it is the machine field that gets
// these refused, not the format. One case has no entry point, to show that the refusal does not
// depend on having code to call.
struct MachineCase {
  const char* name;
  bool pe32Plus;
  uint16_t machine;
  bool withEntryPoint;
};

class ForeignMachine : public LibraryLoader, public ::testing::WithParamInterface<MachineCase> {};

// Bound like any image, then refused before any of its code could run, and given back.
TEST_P(ForeignMachine, ImageIsBoundThenRefusedWithoutRunningCode) {
  const MachineCase& c = GetParam();
  const PeImage image = playerImage({.pe32Plus = c.pe32Plus, .machine = c.machine, .withEntryPoint = c.withEntryPoint});
  EXPECT_EQ(map(test::WritePe(image)), nullptr);
  // One load and one lookup show that binding came before the refusal; TearDown then demands the
  // release.
  EXPECT_EQ(system.loads, 1);
  EXPECT_EQ(system.lookups.size(), 1u);
  EXPECT_TRUE(entryCalls.reasons.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignMachine,
                         ::testing::Values(MachineCase{"I386Pe32", false, test::kMachineI386, true},
                                           MachineCase{"I386Pe32NoEntryPoint", false, test::kMachineI386, false},
                                           MachineCase{"Arm64Pe32Plus", true, 0xAA64, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// lookupEntry is the raw entry of the import lookup table. Its top bit, 31 in PE32 and 63 in
// PE32+, marks an import by ordinal, and the low 16 bits hold the ordinal.
struct OrdinalCase {
  const char* name;
  bool pe32Plus;
  uint64_t lookupEntry;
  uint16_t ordinal;
};

class OrdinalImport : public LibraryLoader, public ::testing::WithParamInterface<OrdinalCase> {};

TEST_P(OrdinalImport, PassesTheLow16BitsAndStoresTheAddress) {
  const OrdinalCase& c = GetParam();
  PeImage image = playerImage({.pe32Plus = c.pe32Plus, .withEntryPoint = false});
  const test::ImportTable imports =
      test::BuildImports(kImportRva, {{"winmm.DLL", {{"", c.lookupEntry}}}}, c.pe32Plus);
  // Replaces the import section that playerImage built. The entry code still refers to the old
  // slot, which is harmless here because the image has no entry point set.
  image.sections[2].data = imports.bytes;
  image.directories[test::kDirectoryImport] = {imports.descriptorsRva, imports.descriptorsSize};
  MappedLibrary* library = map(test::WritePe(image));
  ASSERT_NE(library, nullptr);
  ASSERT_EQ(system.lookups.size(), 1u);
  // An empty name tells the system to go by the ordinal.
  EXPECT_EQ(system.lookups[0], std::make_pair(std::string(), c.ordinal));
  const uint8_t* slot = library->codeBase + imports.addressRvas[0][0];
  const uint64_t harmless = reinterpret_cast<uintptr_t>(&Harmless);
  if (c.pe32Plus) {
    EXPECT_EQ(test::getU64(slot), harmless);
  } else {
    // The PE32 slot has room for 4 bytes, so the low half of the address is what can be checked;
    // nothing calls through it.
    EXPECT_EQ(test::getU32(slot), static_cast<uint32_t>(harmless));
  }
  UnmapLibraryImage(library);
}

// 0x80012345 has bit 16 set besides the ordinal flag and must still give 0x2345. In
// 0x80000000FFFF0007 bits 16 to 31 are set and the ordinal is 7.
INSTANTIATE_TEST_SUITE_P(Cases, OrdinalImport,
                         ::testing::Values(OrdinalCase{"Pe32", false, 0x80012345, 0x2345},
                                           OrdinalCase{"Pe32Plus", true, 0x8000000000012345, 0x2345},
                                           OrdinalCase{"Pe32PlusHighBits", true, 0x80000000FFFF0007, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// An import descriptor is 20 bytes long and holds the RVA of the module name at offset 12. The
// other fields stay zero.
std::vector<uint8_t> descriptorNamed(uint32_t nameRva) {
  std::vector<uint8_t> descriptor(20, 0);
  test::putU32(descriptor, 12, nameRva);
  return descriptor;
}

struct ImportCase {
  const char* name;
  std::vector<test::ImportedModule> modules;
  // Whether an all-zero descriptor closes the table.
  bool terminated;
  std::vector<uint8_t> after;  // bytes following the descriptors, up to the end of the image
  bool loads;
  // Successful loads, including those undone again when a later import fails.
  int modulesLoaded;
  bool lastNameWithoutNul = false;  // then one more descriptor names two bytes ending the image
};

class ImportTable : public LibraryLoader, public ::testing::WithParamInterface<ImportCase> {};

// The import section is the last thing in the image, so an unterminated table runs into
// whatever follows it, or into the end of the image.
TEST_P(ImportTable, BindsOrRefusesAndGivesBackWhatItLoaded) {
  const ImportCase& c = GetParam();
  PeImage image = playerImage({.withEntryPoint = false, .withRelocations = false});
  // The small alignments let the image end right behind the import bytes, without padding up to a
  // page whose zeros would act as a terminator.
  image.sectionAlignment = 4;
  image.fileAlignment = 4;
  // 0x6000 lies behind the sections playerImage made. Its own import section stays in the image,
  // but the directory set below no longer points to it.
  test::ImportTable imports = test::BuildImports(0x6000, c.modules, true, c.terminated);
  imports.bytes.insert(imports.bytes.end(), c.after.begin(), c.after.end());
  if (c.lastNameWithoutNul) {
    // The name RVA points just behind this descriptor. If the table so far took 0x80 bytes, the
    // descriptor lies at 0x6080 and the name at 0x6094; its two bytes end at 0x6096, the end of
    // the image, with no NUL in between.
    const std::vector<uint8_t> descriptor = descriptorNamed(0x6000 + static_cast<uint32_t>(imports.bytes.size()) + 20);
    imports.bytes.insert(imports.bytes.end(), descriptor.begin(), descriptor.end());
    imports.bytes.insert(imports.bytes.end(), {'A', 'B'});
  }
  image.sections.push_back({0x6000, imports.bytes, test::kSectionData});
  // Exact to the byte, so that reading on past the import bytes means leaving the image.
  image.sizeOfImage = 0x6000 + static_cast<uint32_t>(imports.bytes.size());
  image.directories[test::kDirectoryImport] = {imports.descriptorsRva, imports.descriptorsSize};
  MappedLibrary* library = map(test::WritePe(image));
  EXPECT_EQ(library != nullptr, c.loads);
  // Checked for refused images as well; together with TearDown it shows that modules loaded before
  // the failure were given back.
  EXPECT_EQ(system.loads, c.modulesLoaded);
  UnmapLibraryImage(library);
}

const std::vector<test::ImportedModule> kTwoModules = {{"KERNEL32.dll", {{"RecordReason"}, {"Harmless"}}},
                                                       {"WINMM.dll", {{"Harmless"}}}};

// The image end, or a rest shorter than 20 bytes, closes an unterminated table, whereas a whole
// descriptor there is taken as an import and must be valid. In UnknownModule KERNEL32 loads before
// GDI32 fails, hence one load; in UnknownFunction the module loads and its second function fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportTable,
    ::testing::Values(
        ImportCase{"Terminated", kTwoModules, true, {}, true, 2},
        ImportCase{"UnterminatedEndsAtImageEnd", kTwoModules, false, {}, true, 2},
        ImportCase{"UnterminatedEndsAtAPartialDescriptor", kTwoModules, false, {1, 2, 3, 4, 5, 6, 7, 8}, true, 2},
        ImportCase{"UnterminatedRunsIntoANameOutsideTheImage", kTwoModules, false, descriptorNamed(0x7FFFFFFF),
                   false, 2},
        ImportCase{"UnknownModule", {{"KERNEL32.dll", {{"Harmless"}}}, {"GDI32.dll", {{"Harmless"}}}}, true, {},
                   false, 1},
        ImportCase{"UnknownFunction", {{"KERNEL32.dll", {{"Harmless"}, {"CreateFileA"}}}}, true, {}, false, 1},
        ImportCase{"ModuleNameWithoutNulAtImageEnd", kTwoModules, false, {}, false, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExportCase {
  const char* name;
  uint32_t rva;  // 0: not found
};

class ExportLookup : public LibraryLoader, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportLookup, MatchesTheWholeNameExactly) {
  MappedLibrary* library = map(test::WritePe(playerImage({.withEntryPoint = false})));
  ASSERT_NE(library, nullptr);
  void* found = FindImageExport(library, GetParam().name);
  // An export is found at the image base plus its RVA. The cases try other letter case, a prefix,
  // a longer name and an empty one.
  EXPECT_EQ(found, GetParam().rva ? library->codeBase + GetParam().rva : nullptr);
  UnmapLibraryImage(library);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportLookup,
                         ::testing::Values(ExportCase{"VELQ_Play", kCounterRva}, ExportCase{"VELQ_Stop", kCodeRva},
                                           ExportCase{"velq_play", 0}, ExportCase{"VELQ_PLAY", 0},
                                           ExportCase{"VELQ_Pla", 0}, ExportCase{"VELQ_PlayX", 0},
                                           ExportCase{"", 0}),
                         [](const auto& info) {
                           // gtest does not accept an empty test name, so the empty export name is
                           // spelled out.
                           return std::string(info.param.name[0] ? info.param.name : "Empty") +
                                  (info.param.rva ? "_Found" : "_NotFound");
                         });

// Sixteen-byte alignment puts code, data and the discardable relocations on one page: the
// code must stay executable, the data writable, and each instance keeps its own counter.
TEST_F(LibraryLoader, InstancesOnSharedPagesKeepSeparateData) {
  PeImage image;
  image.sectionAlignment = 16;
  image.fileAlignment = 16;
  image.imageBase = 0;  // never free: both instances are relocated
  // The code reaches its counter relative to rip, so it needs no relocation wherever the image
  // lands; the first displacement is 0x240 - 0x206 = 0x3A.
  const std::vector<uint8_t> counter = counterCode(0x200, 0x240);
  image.sections.push_back({0x200, counter, test::kSectionCode});
  image.sections.push_back({0x240, std::vector<uint8_t>(16, 0), test::kSectionData});
  const std::vector<uint8_t> exports = test::BuildExports(0x260, {{"VELQ_Play", 0x200}});
  image.sections.push_back({0x260, exports, test::kSectionReadOnly});
  image.directories[test::kDirectoryExport] = {0x260, static_cast<uint32_t>(exports.size())};
  // The relocations follow at the next multiple of 16. Exports of 0x4A bytes, for example, would
  // end at 0x2AA and put them at 0x2B0.
  const uint32_t relocationRva = test::alignUp(0x260 + static_cast<uint32_t>(exports.size()), 16);
  // Type 0 changes nothing. The entry is there so that the image has a relocation table, and with
  // it a discardable section on the shared page.
  const std::vector<uint8_t> relocations = test::BuildRelocations({{0, 0x248}});
  image.sections.push_back({relocationRva, relocations, test::kSectionDiscardable});
  image.directories[test::kDirectoryRelocation] = {relocationRva, static_cast<uint32_t>(relocations.size())};
  const std::vector<uint8_t> bytes = test::WritePe(image);

  MappedLibrary* first = map(bytes);
  MappedLibrary* second = map(bytes);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->codeBase, second->codeBase);
  using Counter = int(__attribute__((ms_abi)) *)();
  const auto countFirst = reinterpret_cast<Counter>(FindImageExport(first, "VELQ_Play"));
  const auto countSecond = reinterpret_cast<Counter>(FindImageExport(second, "VELQ_Play"));
  ASSERT_NE(countFirst, nullptr);
  ASSERT_NE(countSecond, nullptr);
  // The calls alternate between the instances on purpose: with a shared counter countSecond would
  // return 3 instead of 1. They also fail if the page has lost its execute or its write
  // permission.
  EXPECT_EQ(countFirst(), 1);
  EXPECT_EQ(countFirst(), 2);
  EXPECT_EQ(countSecond(), 1);
  EXPECT_EQ(countFirst(), 3);
  UnmapLibraryImage(first);
  UnmapLibraryImage(second);
}

// The parameter is the section alignment in bytes.
class ZeroBlock : public LibraryLoader, public ::testing::WithParamInterface<uint32_t> {};

// The zero block of a section without raw data is exactly SectionAlignment long: it clears
// the middle of an overlapping section copied before it and nothing past that.
TEST_P(ZeroBlock, SectionWithoutRawDataGetsExactlySectionAlignmentZeros) {
  const uint32_t alignment = GetParam();
  PeImage image;
  image.sectionAlignment = alignment;
  image.fileAlignment = 0x20;
  // For alignment 0x20 this gives 0x200, and for the two larger ones the alignment itself.
  const uint32_t start = test::alignUp(0x200, alignment);
  image.sections.push_back({start, std::vector<uint8_t>(3 * alignment, 0xAA), test::kSectionData});
  // Begins one alignment unit into the filled section. With 0x20 the filled bytes span 0x200 to
  // 0x25F and just 0x220 to 0x23F may turn zero; the larger 4 * alignment given here must not
  // widen that range. The order of the two sections matters, because the clearing has to come
  // after the copy.
  image.sections.push_back({start + alignment, {}, test::kSectionUninitialised, 4 * alignment});
  MappedLibrary* library = map(test::WritePe(image));
  ASSERT_NE(library, nullptr);
  const uint8_t* bytes = library->codeBase;
  for (uint32_t rva = start; rva < start + 3 * alignment; ++rva) {
    ASSERT_EQ(bytes[rva], rva >= start + alignment && rva < start + 2 * alignment ? 0 : 0xAA) << std::hex << rva;
  }
  UnmapLibraryImage(library);
}

// Within a page, and whole pages.
INSTANTIATE_TEST_SUITE_P(Alignments, ZeroBlock, ::testing::Values(0x20u, 0x1000u, 0x4000u));

// Export tables placed where they cannot be read are not found, and nothing crashes.
TEST_F(LibraryLoader, ExportsInADiscardedSectionAreNotFound) {
  PeImage image = playerImage({.withEntryPoint = false});
  // Index 3 is the export section. The export directory still points into it, so the lookup has to
  // notice that its memory is gone rather than read it.
  image.sections[3].characteristics = test::kSectionDiscardable;
  MappedLibrary* library = map(test::WritePe(image));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(FindImageExport(library, "VELQ_Play"), nullptr);
  UnmapLibraryImage(library);
}

// File offset of the byte at an RVA, through the written section table.
size_t fileOffset(const std::vector<uint8_t>& bytes, uint32_t rva) {
  // The section count is a 16-bit field behind the 4-byte signature and the 2-byte machine field.
  const uint16_t count = static_cast<uint16_t>(bytes[test::kPeNtOffset + 6] | (bytes[test::kPeNtOffset + 7] << 8));
  for (uint16_t i = 0; i < count; ++i) {
    // Assumes a PE32+ file, whose section table lies further back than that of PE32. A section
    // header is 40 bytes long.
    const uint8_t* entry = bytes.data() + test::sectionTableOffset(true) + 40 * i;
    const uint32_t virtualAddress = test::getU32(entry + 12), rawSize = test::getU32(entry + 16);
    // Goes by the raw size, since bytes beyond it are not in the file. With a section at 0x5000
    // stored at file offset 0x1200, RVA 0x5004 gives 0x1204.
    if (rva >= virtualAddress && rva < virtualAddress + rawSize) return test::getU32(entry + 20) + rva - virtualAddress;
  }
  // Marks the test as failed but does not stop it; the caller goes on with offset 0.
  ADD_FAILURE() << "no section holds rva " << std::hex << rva;
  return 0;
}

using Mutation = std::function<void(std::vector<uint8_t>&)>;

// mutate works on the finished file bytes, so it can produce headers that the image writer is not
// asked for.
struct MalformedCase {
  const char* name;
  Mutation mutate;
};

constexpr size_t kSectionTable = test::sectionTableOffset(true);
constexpr size_t kOptional = test::kPeOptionalOffset;
// The data directories start at offset 112 of the PE32+ optional header, 8 bytes apart, RVA first
// and then size. The import directory, index 1, is thus at offset 120.
size_t directoryAt(int index) { return kOptional + 112 + 8 * index; }
// Fields used here are 12 for the virtual address, 16 for the raw size and 20 for the raw data
// offset. Section 1 is the data section.
size_t sectionField(int section, size_t field) { return kSectionTable + 40 * section + field; }

void setU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { test::putU32(bytes, at, value); }
void setU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) { test::putU16(bytes, at, value); }

// File offset 60 holds the NT header offset; in the optional header 16 is the entry point, 56
// SizeOfImage and 60 SizeOfHeaders. In an import descriptor 0, 12 and 16 are the lookup table,
// name and address table. Values just below 2^32 would wrap in 32-bit sums and seem in range. A
// relocation block of size zero on a non-zero page differs from the zero page that ends the walk:
// it would not advance it.
const MalformedCase kMalformed[] = {
    {"NoMz", [](auto& b) { b[0] = 'X'; }},
    {"Truncated", [](auto& b) { b.resize(100); }},
    {"NtHeadersPastTheEnd", [](auto& b) { setU32(b, 60, static_cast<uint32_t>(b.size()) - 10); }},
    {"NtOffsetOverflows", [](auto& b) { setU32(b, 60, 0xFFFFFFF0); }},
    {"NoPeSignature", [](auto& b) { b[test::kPeNtOffset + 1] = 'F'; }},
    {"OptionalHeaderPastTheEnd", [](auto& b) { setU16(b, test::kPeNtOffset + 20, 0xFFFF); }},
    {"OptionalHeaderTooShort", [](auto& b) { setU16(b, test::kPeNtOffset + 20, 64); }},
    {"UnknownMagic", [](auto& b) { setU16(b, kOptional, 0x107); }},
    {"SectionTablePastTheHeaders", [](auto& b) { setU16(b, test::kPeNtOffset + 6, 200); }},
    {"HeadersLongerThanTheFile", [](auto& b) { setU32(b, kOptional + 60, static_cast<uint32_t>(b.size()) + 1); }},
    {"HeadersLongerThanTheImage", [](auto& b) { setU32(b, kOptional + 56, 0x100); }},
    {"ZeroSizeOfImage", [](auto& b) { setU32(b, kOptional + 56, 0); }},
    {"HugeSizeOfImage", [](auto& b) { setU32(b, kOptional + 56, 0xFFFFFFFF); }},
    {"EntryPointOutsideTheImage", [](auto& b) { setU32(b, kOptional + 16, 0x7FFFFFFF); }},
    {"EntryPointNotExecutable", [](auto& b) { setU32(b, kOptional + 16, kDataRva); }},
    {"RawDataPastTheFile", [](auto& b) { setU32(b, sectionField(1, 20), static_cast<uint32_t>(b.size()) - 8); }},
    {"RawDataOffsetOverflows", [](auto& b) { setU32(b, sectionField(1, 20), 0xFFFFFFF0); }},
    {"SectionPastTheImage", [](auto& b) { setU32(b, sectionField(1, 12), 0xFFFFF000); }},
    {"ZeroBlockPastTheImage",
     [](auto& b) {
       // Without raw data the section becomes a zero block, which is one SectionAlignment long.
       setU32(b, sectionField(1, 16), 0);
       // Starts 8 bytes before SizeOfImage, so the start is inside the image and the end of the
       // block is not.
       setU32(b, sectionField(1, 12), test::getU32(b.data() + kOptional + 56) - 8);
     }},
    {"DirectoryPastTheImage",
     [](auto& b) {
       // Added in 32 bits, 0xFFFFFFF0 + 0x20 gives 0x10, which would look like an end inside the
       // image.
       setU32(b, directoryAt(test::kDirectoryImport), 0xFFFFFFF0);
       setU32(b, directoryAt(test::kDirectoryImport) + 4, 0x20);
     }},
    {"RelocationBlockShorterThanItsHeader", [](auto& b) { setU32(b, fileOffset(b, kRelocationRva) + 4, 4); }},
    {"RelocationBlockOfSizeZero", [](auto& b) { setU32(b, fileOffset(b, kRelocationRva) + 4, 0); }},
    {"RelocationBlockPastTheDirectory", [](auto& b) { setU32(b, fileOffset(b, kRelocationRva) + 4, 0x1000); }},
    {"RelocationTargetPastTheImage", [](auto& b) { setU32(b, fileOffset(b, kRelocationRva), 0x7FFFF000); }},
    {"ImportNameOutsideTheImage",
     [](auto& b) { setU32(b, fileOffset(b, test::getU32(b.data() + directoryAt(1))) + 12, 0x7FFFFFFF); }},
    {"ImportLookupTableOutsideTheImage",
     [](auto& b) { setU32(b, fileOffset(b, test::getU32(b.data() + directoryAt(1))), 0xFFFFFFF8); }},
    {"HintNameOutsideTheImage", [](auto& b) { setU32(b, fileOffset(b, kImportRva), 0x7FFFFFF0); }},
    {"AddressTableOutsideTheImage",
     [](auto& b) { setU32(b, fileOffset(b, test::getU32(b.data() + directoryAt(1))) + 16, 0xFFFFFFFC); }},
};

class MalformedImage : public LibraryLoader, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedImage, IsRefused) {
  // Preferred base 0 is never granted, so every image is relocated.
  std::vector<uint8_t> bytes = test::WritePe(playerImage({.imageBase = 0}));
  // Control run: it shows that the image loads as written, so the refusal below is due to the
  // mutation.
  MappedLibrary* unmodified = map(bytes);
  ASSERT_NE(unmodified, nullptr) << "the unmodified image loads";
  UnmapLibraryImage(unmodified);
  GetParam().mutate(bytes);
  // The control run left an attach and a detach behind, which would hide whether the mutated image
  // ran any code.
  entryCalls = EntryCalls{};
  EXPECT_EQ(map(bytes), nullptr);
  EXPECT_TRUE(entryCalls.reasons.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedImage, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes of the image's first occurrence of text, changed in place.
void renameInImage(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to) {
  const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  // ASSERT_NE leaves just this helper; the test continues with the bytes unchanged and the failure
  // on record.
  ASSERT_NE(at, bytes.end()) << from;
  // Overwrites without moving what follows, so the new text must be as long as the old one.
  std::copy(to.begin(), to.end(), at);
}

// Keeps the length, so the loss shows in the content and not in the file size.
void zeroFrom(std::vector<uint8_t>& bytes, size_t from) { std::fill(bytes.begin() + from, bytes.end(), 0); }

struct HostileCase {
  const char* name;
  Mutation mutate;
  const char* refusal;  // words the check names the fault with; empty: the image maps and runs
};

// With the import directory size at 0 and its address kept, the imports still count: the first
// case needs them bound to run its entry point, and the second must be refused over a function
// that does not resolve. The code section is built from 0x20 bytes, so 0x100 and 0x80 past its
// start lie behind them.
const HostileCase kHostile[] = {
    {"ImportSizeZeroAddressKept", [](auto& b) { setU32(b, directoryAt(test::kDirectoryImport) + 4, 0); }, ""},
    {"ImportSizeZeroAndAnImportThatDoesNotBind",
     [](auto& b) {
       setU32(b, directoryAt(test::kDirectoryImport) + 4, 0);
       renameInImage(b, "RecordReason", "RecordRea5on");
     },
     "imports RecordRea5on of KERNEL32.dll"},
    {"ImportThatDoesNotBind", [](auto& b) { renameInImage(b, "KERNEL32", "KERNEL64"); },
     "imports the module KERNEL64.dll"},
    {"ImportDirectoryInNoSectionData",
     [](auto& b) { setU32(b, directoryAt(test::kDirectoryImport), kCodeRva + 0x100); }, "import directory"},
    {"ZeroedAfter512Bytes", [](auto& b) { zeroFrom(b, 512); }, "cut short"},
    {"ZeroedAfterTheHeaders", [](auto& b) { zeroFrom(b, test::getU32(b.data() + kOptional + 60)); }, "cut short"},
    {"RawDataPointerZero", [](auto& b) { setU32(b, sectionField(0, 20), 0); }, "inside the headers"},
    {"EntryPointPastItsSectionsRawData", [](auto& b) { setU32(b, kOptional + 16, kCodeRva + 0x80); },
     "outside the raw data it holds"},
};

class HostileImage : public LibraryLoader, public ::testing::WithParamInterface<HostileCase> {};

// Each image lies in a slot-sized field padded with zeros, as the player finds it. A refused
// image is refused before any of its code runs, and the check names the fault.
TEST_P(HostileImage, IsRefusedBeforeItsCodeRunsOrMapsAndRuns) {
  const HostileCase& c = GetParam();
  std::vector<uint8_t> bytes = test::WritePe(playerImage({}));
  c.mutate(bytes);
  // The padding comes after the mutation, so offsets and sizes taken from the vector refer to the
  // image itself and not to the field around it.
  bytes.resize(0x10000, 0);
  const bool maps = c.refusal[0] == 0;
  // Uses the same system as the mapping below, so modules loaded for the check must be released
  // too.
  const std::string problem = CheckLibraryImage(bytes.data(), bytes.size(), system);
  EXPECT_TRUE(entryCalls.reasons.empty()) << "the check runs nothing";
  if (maps) {
    EXPECT_EQ(problem, "");
  } else {
    // Looks for a fragment, which leaves the rest of the wording free to change.
    EXPECT_NE(problem.find(c.refusal), std::string::npos) << problem;
  }
  // Mapped even when the check found a problem, because the loader has to refuse the image on its
  // own.
  MappedLibrary* library = map(bytes);
  EXPECT_EQ(library != nullptr, maps);
  // The entry point reaches RecordReason only through its bound import.
  EXPECT_EQ(entryCalls.reasons, maps ? std::vector<uint32_t>{kDllProcessAttach} : std::vector<uint32_t>{});
  UnmapLibraryImage(library);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileImage, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// directoryField is a byte offset into the export directory: 20 and 24 hold the numbers of
// functions and names, 28, 32 and 36 the RVAs of the function, name and ordinal tables.
struct BadExportCase {
  const char* name;
  size_t directoryField;
  uint32_t value;
};

class MalformedExports : public LibraryLoader, public ::testing::WithParamInterface<BadExportCase> {};

TEST_P(MalformedExports, AreNotFound) {
  std::vector<uint8_t> bytes = test::WritePe(playerImage({.withEntryPoint = false}));
  setU32(bytes, fileOffset(bytes, kExportRva) + GetParam().directoryField, GetParam().value);
  // Damaged exports do not keep an image from loading; they show when a name is looked up.
  MappedLibrary* library = map(bytes);
  ASSERT_NE(library, nullptr);
  // VELQ_Stop is the second function, index 1. With the function count cut to 1 that index is just
  // out of range, while VELQ_Play at index 0 would still be valid.
  EXPECT_EQ(FindImageExport(library, "VELQ_Stop"), nullptr);
  UnmapLibraryImage(library);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedExports,
                         ::testing::Values(BadExportCase{"NoFunctions", 20, 0}, BadExportCase{"NoNames", 24, 0},
                                           BadExportCase{"IndexPastTheFunctions", 20, 1},
                                           BadExportCase{"FunctionTableOutsideTheImage", 28, 0xFFFFFFF0},
                                           BadExportCase{"NameTableOutsideTheImage", 32, 0x7FFFFFF0},
                                           BadExportCase{"OrdinalTableOutsideTheImage", 36, 0xFFFFFFFE}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brontavel
