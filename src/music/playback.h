// The music: the player library mapped from its slot, the module (or music pack) handed
// to it, the track keys F1..F10 and the restart watch.
#pragma once

#include <cstdint>
#include <memory>

#include "core/arena.h"
#include "core/slot_data.h"
#include "core/slot_fields.h"
#include "core/slots.h"
#include "core/switches.h"
#include "music/library_loader.h"
#include "music/system_libraries.h"

namespace brontavel {

class Backend;
struct SpectrumState;

// What the music uses of the run.
struct MusicContext {
  Backend& backend;  // its audio device serves the carried libraries
  // The music pack writes the track table and points the music slot at a file.
  const Slots& slots;
  SlotDataState& slotData;
  MemoryArena& arena;
  Switches& switches;  // music on; a music pack switches the function keys on
};

using PlayFunction = int(__attribute__((ms_abi)) *)(const void* data, int32_t length);
using StopFunction = void(__attribute__((ms_abi)) *)();

struct MusicState {
  // Serves the imports of both carried libraries for the whole run.
  std::unique_ptr<BuiltInSystemLibraries> systemLibraries;
  MappedLibrary* playerLibrary = nullptr;
  PlayFunction playFunction = nullptr;
  StopFunction stopFunction = nullptr;
  const uint8_t* musicData = nullptr;  // set exactly while music plays
  int16_t restartCounter = 0;
};

constexpr int kTrackCount = static_cast<int>(KEYFields::path.count);
constexpr size_t kTrackEntryWidth = KEYFields::path.width;

// The system libraries of the run, made when the first carried library is mapped.
BuiltInSystemLibraries& SystemLibraries(MusicState& music, Backend& backend);
void LoadPlayer(MusicState& music, const MusicContext& context);
void StartMusic(MusicState& music, const MusicContext& context);
void StopMusic(MusicState& music, const MusicContext& context);
void FreePlayer(MusicState& music, const MusicContext& context);
void RestartMusic(MusicState& music, const MusicContext& context);
// F1..F10 index k was pressed: switches to the track of VELQKEY entry k when it has one.
// True when the track was switched.
bool SelectTrack(MusicState& music, const MusicContext& context, int k);
// Once per schedule step while the spectrum library's watch flag is set.
void RestartWatch(MusicState& music, SpectrumState& spectrum, const MusicContext& context);

}  // namespace brontavel
