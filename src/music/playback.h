// The music: the player library mapped from its slot, the module (or music pack) handed
// to it, the track keys F1..F10 and the restart watch.
#pragma once

#include <cstdint>
#include <memory>

#include "music/library_loader.h"
#include "music/system_libraries.h"

namespace brontavel {

struct Engine;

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

// Offsets of the music slot's fields in its payload.
namespace MusicField {
constexpr size_t songNumber = 0;
constexpr size_t length = 4;
constexpr size_t data = 8;
}  // namespace MusicField

constexpr int kTrackCount = 10;
constexpr size_t kTrackEntryWidth = 260;

// The system libraries of the run, made when the first carried library is mapped.
BuiltInSystemLibraries& SystemLibraries(Engine& engine);
void LoadPlayer(Engine& engine);
void StartMusic(Engine& engine);
void StopMusic(Engine& engine);
void FreePlayer(Engine& engine);
void RestartMusic(Engine& engine);
// F1..F10 index k was pressed: switches to the track of VELQKEY entry k when it has one.
// True when the track was switched.
bool SelectTrack(Engine& engine, int k);
// Once per schedule step while the spectrum library's watch flag is set.
void RestartWatch(Engine& engine);

}  // namespace brontavel
