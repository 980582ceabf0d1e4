#include "music/playback.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "core/paths.h"
#include "core/slot_fields.h"
#include "music/analyser.h"
#include "music/system_libraries.h"
#include "platform/platform.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

constexpr int32_t kPsidSongCount = 15, kPsidStartSong = 17, kPsidMinimumSize = 18;
constexpr int32_t kMdatTables[3] = {264, 328, 392};
constexpr int32_t kMdatSongs = 32, kMdatMinimumSize = 456;
constexpr int32_t kPackDirectory = 8;

bool HasMagic(const uint8_t* data, int32_t size, const char (&magic)[5]) {
  return data && size >= 4 && std::memcmp(data, magic, 4) == 0;
}

int16_t ReadInt16(const uint8_t* p) { return static_cast<int16_t>(readUint16(p)); }

// Writes the tracks of a music pack as files; the first written track's path, or empty.
std::string UnpackMusicPack(const MusicContext& context, const uint8_t* pack, int32_t packSize) {
  context.switches.functionKeys = 1;
  std::string firstTrack;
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
    uint8_t* entry = context.slots.textBytes(KEYFields::path, static_cast<uint32_t>(i));
    std::memset(entry, 0, kTrackEntryWidth);
    std::memcpy(entry, path.data(), path.size());
    if (firstTrack.empty()) firstTrack = path;
  }
  return firstTrack;
}

// The music slot then names a file to play, for the rest of the run.
void PointMusicSlotAtFile(const MusicContext& context, const std::string& path) {
  uint8_t* data = context.slots.data(MUSFields::data);
  const size_t length = std::min<size_t>(path.size(), MUSFields::data.width - 1);
  std::memcpy(data, path.data(), length);
  data[length] = 0;
  context.slots.setInt32(MUSFields::length, -1);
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

BuiltInSystemLibraries& SystemLibraries(MusicState& music, Backend& backend) {
  if (!music.systemLibraries) {
    music.systemLibraries = std::make_unique<BuiltInSystemLibraries>(backend.audio());
  }
  return *music.systemLibraries;
}

void LoadPlayer(MusicState& music, const MusicContext& context) {
  if (!context.switches.musicEnabled || music.musicData) return;
  music.playerLibrary = MapLibraryImage(context.slots.data(MDLFields::image), MDLFields::image.width,
                                        SystemLibraries(music, context.backend));
  music.playFunction =
      reinterpret_cast<PlayFunction>(FindImageExport(music.playerLibrary, "VELQ_Play"));
  music.stopFunction =
      reinterpret_cast<StopFunction>(FindImageExport(music.playerLibrary, "VELQ_Stop"));
}

void StartMusic(MusicState& music, const MusicContext& context) {
  if (!context.switches.musicEnabled || music.musicData) return;
  const int32_t lengthField = context.slots.int32(MUSFields::length);
  const uint8_t* fetched =
      GetSlotData(context.slotData, context.arena, context.slots, MUSFields::data, lengthField);
  int32_t size = context.slotData.lastDataSize;
  if (lengthField < 0 && size < 0) return;
  // Data left in place is never longer than the slot that holds it.
  const uint8_t* inPlace = context.slots.data(MUSFields::data);
  const int32_t room = static_cast<int32_t>(MUSFields::data.width);
  if (fetched == inPlace && size > room) size = room;
  if (size < 0) return;

  if (HasMagic(fetched, size, "MPAK")) {
    const std::string firstTrack = UnpackMusicPack(context, fetched, size);
    if (firstTrack.empty()) return;
    PointMusicSlotAtFile(context, firstTrack);
    context.arena.release(fetched);  // the tracks are in their files now
    fetched = GetSlotData(context.slotData, context.arena, context.slots, MUSFields::data, -1);
    size = context.slotData.lastDataSize;
    if (size < 0) return;
  }
  // The song number patches the module where it lies: in the writable slot or in a block
  // of the arena.
  uint8_t* data = const_cast<uint8_t*>(fetched);
  // Only the low byte of the song number counts.
  const int8_t song = static_cast<int8_t>(context.slots.int32(MUSFields::songNumber) & 0xFF);
  SelectSong(data, size, song);
  // Without VELQ_Stop the data could never be taken back from the player.
  if (!music.playFunction || !music.stopFunction) {
    context.arena.release(data);
    return;
  }
  music.musicData = data;
  music.playFunction(data, size);
}

void StopMusic(MusicState& music, const MusicContext& context) {
  if (!context.switches.musicEnabled || !music.musicData) return;
  music.stopFunction();
  // Also an unpacked module: each restart unpacks it again. Data in the slot stays.
  context.arena.release(music.musicData);
  music.musicData = nullptr;
}

void FreePlayer(MusicState& music, const MusicContext& context) {
  if (!context.switches.musicEnabled) return;
  if (music.musicData) StopMusic(music, context);
  UnmapLibraryImage(music.playerLibrary);
  music.playerLibrary = nullptr;
  music.playFunction = nullptr;
  music.stopFunction = nullptr;
}

void RestartMusic(MusicState& music, const MusicContext& context) {
  FreePlayer(music, context);
  LoadPlayer(music, context);
  StartMusic(music, context);
}

bool SelectTrack(MusicState& music, const MusicContext& context, int k) {
  if (k < 0 || k >= kTrackCount) return false;
  const uint32_t track = static_cast<uint32_t>(k);
  // The entry's first four bytes read as a number tell whether it names a track.
  if (readInt32(context.slots.textBytes(KEYFields::path, track)) <= 0 ||
      context.switches.musicEnabled <= 0)
    return false;
  FreePlayer(music, context);
  LoadPlayer(music, context);
  PointMusicSlotAtFile(context, context.slots.text(KEYFields::path, track));
  StartMusic(music, context);
  return true;
}

void RestartWatch(MusicState& music, SpectrumState& spectrum, const MusicContext& context) {
  if (!context.switches.spectrumDisplay && spectrum.getSpectrum) {
    spectrum.buffer = spectrum.getSpectrum();
  }
  if (!spectrum.buffer) return;
  if (spectrum.buffer[0] > 0) {
    if (++music.restartCounter > 16) {
      music.restartCounter = 0;
      RestartMusic(music, context);
    }
  } else {
    music.restartCounter = 0;
  }
}

}  // namespace brontavel
