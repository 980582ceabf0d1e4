#include "music/playback.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/paths.h"
#include "music/system_libraries.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

constexpr int32_t kPsidSongCount = 15, kPsidStartSong = 17, kPsidMinimumSize = 18;
constexpr int32_t kMdatTables[3] = {264, 328, 392};
constexpr int32_t kMdatSongs = 32, kMdatMinimumSize = 456;
constexpr int32_t kPackDirectory = 8;
constexpr int kTrackSwitchDelay = 120;

bool HasMagic(const uint8_t* data, int32_t size, const char (&magic)[5]) {
  return data && size >= 4 && std::memcmp(data, magic, 4) == 0;
}

int16_t ReadInt16(const uint8_t* p) { return static_cast<int16_t>(readUint16(p)); }

// Writes the tracks of a music pack as files; the first written track's path, or empty.
std::string UnpackMusicPack(Engine& engine, const uint8_t* pack, int32_t packSize) {
  engine.switches.functionKeys = 1;
  std::string firstTrack;
  uint8_t* trackTable = engine.slots.payload(SlotId::KEY);
  for (int i = 0; i < kTrackCount; ++i) {
    if (packSize < kPackDirectory + 8 * (i + 1)) break;
    const int32_t offset = readInt32(pack + kPackDirectory + 8 * i);
    const int32_t size = readInt32(pack + kPackDirectory + 8 * i + 4);
    // A track whose bytes lie outside the pack counts as no track.
    if (size <= 0 || offset < 0 || offset > packSize || size > packSize - offset) continue;
    const std::string path = TemporaryFilePath(std::to_string(i) + ".tmp");
    if (path.empty() || path.size() >= kTrackEntryWidth) continue;
    const int file = CreateTemporaryFile(path);
    if (file < 0) continue;
    const bool written = write(file, pack + offset, static_cast<size_t>(size)) == size;
    close(file);
    if (!written) continue;
    uint8_t* entry = trackTable + kTrackEntryWidth * i;
    std::memset(entry, 0, kTrackEntryWidth);
    std::memcpy(entry, path.data(), path.size());
    if (firstTrack.empty()) firstTrack = path;
  }
  return firstTrack;
}

// The music slot then names a file to play, for the rest of the run.
void PointMusicSlotAtFile(Engine& engine, const std::string& path) {
  uint8_t* payload = engine.slots.payload(SlotId::MUS);
  const size_t room = payload + payloadCapacity(SlotId::MUS) - (payload + MusicField::data);
  const size_t length = std::min(path.size(), room - 1);
  std::memcpy(payload + MusicField::data, path.data(), length);
  payload[MusicField::data + length] = 0;
  writeInt32(payload + MusicField::length, -1);
}

void SelectSong(uint8_t* data, int32_t size, int8_t song) {
  if (HasMagic(data, size, "PSID") && size >= kPsidMinimumSize) {
    const int8_t songs = static_cast<int8_t>(data[kPsidSongCount]);
    if (song >= 1 && song <= songs) data[kPsidStartSong] = static_cast<uint8_t>(song);
  } else if (HasMagic(data, size, "MDAT") && size >= kMdatMinimumSize) {
    int songs = 0;
    for (int k = 0; k < kMdatSongs; ++k) {
      if (ReadInt16(data + kMdatTables[0] + 2 * k) != ReadInt16(data + kMdatTables[1] + 2 * k)) ++songs;
    }
    if (song < 1 || song > songs) return;
    for (int32_t table : kMdatTables) {
      std::memcpy(data + table, data + table + 2 * (song - 1), 2);
    }
  }
}

}  // namespace

BuiltInSystemLibraries& SystemLibraries(Engine& engine) {
  MusicState& music = engine.music;
  if (!music.systemLibraries) {
    music.systemLibraries = std::make_unique<BuiltInSystemLibraries>(engine.backend.audio());
  }
  return *music.systemLibraries;
}

void LoadPlayer(Engine& engine) {
  MusicState& music = engine.music;
  if (!engine.switches.musicEnabled || music.musicData) return;
  music.playerLibrary = MapLibraryImage(engine.slots.payload(SlotId::MDL),
                                        payloadCapacity(SlotId::MDL), SystemLibraries(engine));
  music.playFunction =
      reinterpret_cast<PlayFunction>(FindImageExport(music.playerLibrary, "VELQ_Play"));
  music.stopFunction =
      reinterpret_cast<StopFunction>(FindImageExport(music.playerLibrary, "VELQ_Stop"));
}

void StartMusic(Engine& engine) {
  MusicState& music = engine.music;
  if (!engine.switches.musicEnabled || music.musicData) return;
  const int32_t lengthField = engine.slots.int32(SlotId::MUS, MusicField::length);
  const uint8_t* fetched = GetSlotData(engine, SlotId::MUS, MusicField::data, lengthField);
  int32_t size = engine.slotData.lastDataSize;
  if (lengthField < 0 && size < 0) return;
  // Data left in place is never longer than the slot that holds it.
  const uint8_t* inPlace = engine.slots.payload(SlotId::MUS) + MusicField::data;
  const int32_t room = static_cast<int32_t>(engine.slots.bytesFrom(SlotId::MUS, MusicField::data));
  if (fetched == inPlace && size > room) size = room;
  if (size < 0) return;

  if (HasMagic(fetched, size, "MPAK")) {
    const std::string firstTrack = UnpackMusicPack(engine, fetched, size);
    if (firstTrack.empty()) return;
    PointMusicSlotAtFile(engine, firstTrack);
    engine.arena.release(fetched);  // the tracks are in their files now
    fetched = GetSlotData(engine, SlotId::MUS, MusicField::data, -1);
    size = engine.slotData.lastDataSize;
    if (size < 0) return;
  }
  // The song number patches the module where it lies: in the writable slot or in a block
  // of the arena.
  uint8_t* data = const_cast<uint8_t*>(fetched);
  const int8_t song = static_cast<int8_t>(engine.slots.payload(SlotId::MUS)[MusicField::songNumber]);
  SelectSong(data, size, song);
  // Without VELQ_Stop the data could never be taken back from the player.
  if (!music.playFunction || !music.stopFunction) {
    engine.arena.release(data);
    return;
  }
  music.musicData = data;
  music.playFunction(data, size);
}

void StopMusic(Engine& engine) {
  MusicState& music = engine.music;
  if (!engine.switches.musicEnabled || !music.musicData) return;
  music.stopFunction();
  // Also an unpacked module: each restart unpacks it again. Data in the slot stays.
  engine.arena.release(music.musicData);
  music.musicData = nullptr;
}

void FreePlayer(Engine& engine) {
  MusicState& music = engine.music;
  if (!engine.switches.musicEnabled) return;
  if (music.musicData) StopMusic(engine);
  UnmapLibraryImage(music.playerLibrary);
  music.playerLibrary = nullptr;
  music.playFunction = nullptr;
  music.stopFunction = nullptr;
}

void RestartMusic(Engine& engine) {
  FreePlayer(engine);
  LoadPlayer(engine);
  StartMusic(engine);
}

bool SelectTrack(Engine& engine, int k) {
  const uint8_t* entry = engine.slots.payload(SlotId::KEY) + kTrackEntryWidth * k;
  if (readInt32(entry) <= 0 || engine.switches.musicEnabled <= 0) return false;
  FreePlayer(engine);
  LoadPlayer(engine);
  PointMusicSlotAtFile(engine, readText(entry, kTrackEntryWidth));
  StartMusic(engine);
  engine.functionKeyDelay += kTrackSwitchDelay;
  return true;
}

void RestartWatch(Engine& engine) {
  SpectrumState& spectrum = engine.spectrum;
  if (!engine.switches.spectrumDisplay && spectrum.getSpectrum) {
    spectrum.buffer = spectrum.getSpectrum();
  }
  if (!spectrum.buffer) return;
  if (spectrum.buffer[0] > 0) {
    if (++engine.music.restartCounter > 16) {
      engine.music.restartCounter = 0;
      RestartMusic(engine);
    }
  } else {
    engine.music.restartCounter = 0;
  }
}

}  // namespace brontavel
