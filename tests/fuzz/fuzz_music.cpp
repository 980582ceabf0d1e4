// The music slot over hostile bytes, down to the decoders the carried player library calls.
// The input is the slot's song number (byte 0) and its payload (the rest, the length field
// its size): StartMusic fetches it (unpacking a packed block), writes a music pack's tracks
// to their files and plays the first from its file, and sets the song of a PSID or MDAT
// module. What it hands to VELQ_Play goes to a stand-in for the player library that does
// what the library does short of the wave output: opens the data through SIDPLAY.dll (a
// SID tune by its signature) or OPENMPT.dll (anything else), as bound for the library by
// the system libraries, renders a little of it and closes it again. Any crash,
// sanitizer report or hang is a finding, and so is a decoder rendering more than asked or
// left open.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/slot_fields.h"
#include "music/playback.h"
#include "music/system_libraries.h"
#include "platform/headless/headless_backend.h"
#include "support/slot_image.h"

namespace {

using namespace brontavel;

#define WINDOWS_CALL __attribute__((ms_abi))

using OpenFunction = void*(WINDOWS_CALL*)(const void* data, int32_t length);
using RenderFunction = int32_t(WINDOWS_CALL*)(void* decoder, int16_t* frames, int32_t frameCount);
using CloseFunction = void(WINDOWS_CALL*)(void* decoder);

struct DecoderFunctions {
  OpenFunction open;
  RenderFunction render;
  CloseFunction close;
};

// 23 ms of music: a SID tune's init and its first call of the play routine. Rendering is
// most of the time an input takes, so no more than that.
constexpr int32_t kRenderFrames = 1024;

struct Host {
  HeadlessBackend backend;
  BuiltInSystemLibraries system{backend.audio()};
  test::SlotImage image;
  DecoderFunctions sid{}, module{};
  size_t payloadWritten = 0;  // how much of the music slot the last input dirtied
};

Host* host = nullptr;
std::string trackFolder;

DecoderFunctions Bind(const char* library, const char* kind) {
  void* handle = host->system.loadModule(library);
  auto find = [&](const char* verb) {
    void* address = host->system.findFunction(handle, std::string(verb) + kind, 0);
    if (!address) __builtin_trap();
    return address;
  };
  return {reinterpret_cast<OpenFunction>(find("Open")),
          reinterpret_cast<RenderFunction>(find("Render")),
          reinterpret_cast<CloseFunction>(find("Close"))};
}

int WINDOWS_CALL Play(const void* data, int32_t length) {
  if (!data || length <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const bool sid = length >= 4 && (bytes[0] == 'P' || bytes[0] == 'R') && bytes[1] == 'S' &&
                   bytes[2] == 'I' && bytes[3] == 'D';
  const DecoderFunctions& decoder = sid ? host->sid : host->module;
  void* opened = decoder.open(data, length);
  if (!opened) return 0;
  static int16_t frames[2 * kRenderFrames];
  const int32_t rendered = decoder.render(opened, frames, kRenderFrames);
  if (rendered < 0 || rendered > kRenderFrames) __builtin_trap();
  decoder.close(opened);
  return 1;
}

void WINDOWS_CALL Stop() {}

void RemoveTrackFolder() { std::filesystem::remove_all(trackFolder); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A pack's track files go to a folder of this process's own: parallel workers would
  // otherwise write over each other's tracks.
  std::string folder = (std::filesystem::temp_directory_path() / "fuzz_music.XXXXXX").string();
  if (!mkdtemp(folder.data())) __builtin_trap();
  trackFolder = folder;
  setenv("TMPDIR", folder.c_str(), 1);
  std::atexit(RemoveTrackFolder);
  host = new Host;
  host->sid = Bind("SIDPLAY.dll", "Sid");
  host->module = Bind("OPENMPT.dll", "Module");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Slots slots = host->image.slots();
  const size_t payloadSize = std::min<size_t>(size - 1, MUSFields::data.width);
  // A music pack points the slot at its first track, and a pack's tracks fill the table.
  uint8_t* payload = slots.data(MUSFields::data);
  std::memset(payload, 0, std::max(host->payloadWritten, payloadSize));
  host->payloadWritten = std::max(payloadSize, size_t{kTrackEntryWidth});
  std::memset(slots.textBytes(KEYFields::path), 0, kTrackEntryWidth * kTrackCount);
  std::memcpy(payload, data + 1, payloadSize);
  slots.setInt32(MUSFields::songNumber, data[0]);
  slots.setInt32(MUSFields::length, static_cast<int32_t>(payloadSize));

  MemoryArena arena;
  SlotDataState slotData;
  Switches switches{};
  switches.musicEnabled = 1;
  const MusicContext context{host->backend, slots, slotData, arena, switches};
  MusicState music;
  music.playFunction = Play;
  music.stopFunction = Stop;
  StartMusic(music, context);
  StopMusic(music, context);
  if (host->system.liveObjectCount() != 0) __builtin_trap();
  return 0;
}
