// Music control over the built player library: music packs and their track files, the song
// number of PSID and MDAT modules, the track keys F1..F10 and the restart watch.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/musicgen/tracker_music.h"
#include "core/paths.h"
#include "core/slot_fields.h"
#include "loop/engine.h"
#include "music/analyser.h"
#include "music/playback.h"
#include "platform/fields.h"
#include "platform/headless/headless_backend.h"
#include "support/headless_run.h"
#include "support/programs.h"
#include "support/scratch.h"
#include "support/unsafe_sid.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// Plays modules, packs and files through the built player library and compares the bytes being
// played with the expected ones. SetMusic fills the MUS slot, Start builds an engine on the image,
// loads the player and starts the music, and Playing copies out what plays; Stop frees the
// libraries and the engine so that the next case can start. Track paths and start songs are
// written back into the image's slots, where the tests look for them. The tests of key timing and
// of the schedule use RunHeadless instead and watch the engine's counters after each frame.
constexpr size_t kMusicEnabled = 24, kFunctionKeys = 80;
// The length field also tells the form of the data: a byte count for a module lying in the slot, 0
// for packed data, -1 for a file path held as text.
constexpr size_t kSongNumber = 0, kLength = 4, kData = 8;
// Key code of F1. The codes follow one another, so kF1 + 2 is F3 and kF1 + 4 is F5.
constexpr int kF1 = 112;

std::array<int16_t, 256> fakeSpectrum{};
int fakeSpectrumCalls = 0;

int16_t* __attribute__((ms_abi)) FakeGetSpectrum() {
  ++fakeSpectrumCalls;
  return fakeSpectrum.data();
}

struct Track {
  int32_t offset;
  int32_t size;
};

// A pack directory of ten entries followed by the tracks' bytes; an empty track gets size 0.
std::vector<uint8_t> MusicPack(const std::vector<std::vector<uint8_t>>& tracks) {
  std::vector<uint8_t> pack(8 + 8 * 10);
  std::memcpy(pack.data(), "MPAK", 4);
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].empty()) continue;
    // The size before the insert is the offset at which the track will start, 88 for the first
    // one. data() is read afresh for each track because insert may move the bytes.
    writeInt32(pack.data() + 8 + 8 * i, static_cast<int32_t>(pack.size()));
    writeInt32(pack.data() + 12 + 8 * i, static_cast<int32_t>(tracks[i].size()));
    pack.insert(pack.end(), tracks[i].begin(), tracks[i].end());
  }
  return pack;
}

// Writes offsets and sizes as given, without checking them against the pack, so a test can build a
// broken directory. Entries that aren't listed stay 0, and the data from byte 88 on is 0x41.
std::vector<uint8_t> PackWithDirectory(const std::vector<Track>& directory, size_t dataBytes) {
  std::vector<uint8_t> pack(8 + 8 * 10 + dataBytes, 0x41);
  std::memcpy(pack.data(), "MPAK", 4);
  std::memset(pack.data() + 4, 0, 8 * 10 + 4);
  for (size_t i = 0; i < directory.size(); ++i) {
    writeInt32(pack.data() + 8 + 8 * i, directory[i].offset);
    writeInt32(pack.data() + 12 + 8 * i, directory[i].size);
  }
  return pack;
}

// The tone PSID with a song count of `songs`, starting song 1.
std::vector<uint8_t> PsidWithSongs(int songs) {
  std::vector<uint8_t> psid = musicgen::ToneSid(musicgen::SidFrequencyRegister(440.0));
  // A PSID holds its song count in bytes 14 and 15, high byte first, so songs must be at most 255.
  // Bytes 16 and 17 hold the start song.
  psid[15] = static_cast<uint8_t>(songs);
  return psid;
}

void PutInt16(std::vector<uint8_t>& data, size_t at, int value) {
  data[at] = static_cast<uint8_t>(value);
  data[at + 1] = static_cast<uint8_t>(value >> 8);
}

// MDAT tables whose first table differs from the second in entries 0..2: three songs.
std::vector<uint8_t> MdatWithThreeSongs() {
  // Three tables of 32 little-endian 16-bit entries start at bytes 264, 328 and 392, and the last
  // ends with byte 455. Entries 3 to 31 are 7 in both of the first two tables, so just the entries
  // 10, 11 and 12 against 7 count as songs.
  std::vector<uint8_t> mdat(600, 0);
  std::memcpy(mdat.data(), "MDAT", 4);
  for (int k = 0; k < 32; ++k) {
    PutInt16(mdat, 264 + 2 * k, k < 3 ? 10 + k : 7);
    PutInt16(mdat, 328 + 2 * k, 7);
    PutInt16(mdat, 392 + 2 * k, 30 + k);
  }
  return mdat;
}

std::vector<uint8_t> BuiltPlayer() {
  return test::ReadFileBytes(test::kPlayerLibrary);
}

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    image.setInt32(SlotId::DAT, kMusicEnabled, 1).setBytes(SlotId::MDL, 0, BuiltPlayer());
  }

  void TearDown() override {
    Stop();
  }

  void SetMusic(const std::vector<uint8_t>& music, int32_t song = 0) {
    image.setInt32(SlotId::MUS, kSongNumber, song)
        .setInt32(SlotId::MUS, kLength, static_cast<int32_t>(music.size()))
        .setBytes(SlotId::MUS, kData, music);
  }

  Engine& Start() {
    // Assigning over an earlier engine would destroy it without the calls in Stop, so loops over
    // cases call Stop first. The player is loaded before StartMusic, because without a play
    // function musicData stays null.
    engine = std::make_unique<Engine>(image.data(), backend);
    engine->switches.musicEnabled = 1;
    LoadPlayer(engine->music, MusicContextOf(*engine));
    StartMusic(engine->music, MusicContextOf(*engine));
    return *engine;
  }

  // Frees both libraries while the engine still exists, then drops it. The early return lets
  // TearDown follow a test that has already stopped.
  void Stop() {
    if (!engine) return;
    FreePlayer(engine->music, MusicContextOf(*engine));
    FreeSpectrumLibrary(engine->spectrum, engine->switches);
    engine.reset();
  }

  // Returns a copy, so a result stays usable after a restart, and an empty vector when nothing
  // plays. The length comes from lastDataSize, which must still describe the module.
  std::vector<uint8_t> Playing() const {
    const uint8_t* data = engine->music.musicData;
    if (!data) return {};
    return {data, data + engine->slotData.lastDataSize};
  }

  std::string TrackEntry(int i) {
    return readText(image.slots().payload(SlotId::KEY) + kTrackEntryWidth * i, kTrackEntryWidth);
  }

  // Declaration order matters: the folder exists before TMPDIR points to it, and on destruction
  // the engine goes first, while the image, the backend and the folder are still there.
  test::TemporaryFolder scratch{"music-test"};
  const fs::path root = scratch.path();
  test::ScopedEnvironment tmpdir{"TMPDIR", root.string()};
  test::SlotImage image = test::MinimalDemo();
  HeadlessBackend backend;
  std::unique_ptr<Engine> engine;
};

TEST_F(Music, PackStartsWithItsFirstPresentTrack) {
  const std::vector<uint8_t> second = musicgen::ToneMod(21), third = musicgen::ToneXm(50);
  SetMusic(MusicPack({{}, {}, second, third}));
  image.setText(SlotId::KEY, 0, "old zero", kTrackEntryWidth)
      .setText(SlotId::KEY, kTrackEntryWidth, "old one", kTrackEntryWidth);
  Engine& e = Start();

  EXPECT_EQ(e.switches.functionKeys, 1);
  EXPECT_EQ(Playing(), second);
  // Entries without a track keep their earlier text, while those of present tracks are overwritten
  // with the path of the file written for them.
  EXPECT_EQ(TrackEntry(0), "old zero");
  EXPECT_EQ(TrackEntry(1), "old one");
  EXPECT_EQ(TrackEntry(2), TemporaryFilePath("2.tmp"));
  EXPECT_EQ(TrackEntry(3), TemporaryFilePath("3.tmp"));
  for (int i = 4; i < kTrackCount; ++i) EXPECT_EQ(TrackEntry(i), "") << i;
  EXPECT_EQ(test::ReadFileBytes(TemporaryFilePath("3.tmp")), third);
  EXPECT_FALSE(fs::exists(TemporaryFilePath("0.tmp")));
  EXPECT_FALSE(fs::exists(TemporaryFilePath("1.tmp")));
  EXPECT_EQ(e.slots.int32(MUSFields::length), -1);
  EXPECT_EQ(readText(e.slots.payload(SlotId::MUS) + kData, 260), TemporaryFilePath("2.tmp"));

  // The slot names the first track's file from now on: a restart plays it, not the pack.
  RestartMusic(e.music, MusicContextOf(e));
  EXPECT_EQ(Playing(), second);
  EXPECT_NE(e.music.playerLibrary, nullptr);
}

// A temporary folder left open to others, with a FIFO and a symlink planted where the tracks
// go: the folder is made private, both are replaced by the tracks, and start-up never blocks.
TEST_F(Music, PlantedTrackFilesInAnOpenFolderAreReplaced) {
  const std::vector<uint8_t> first = musicgen::ToneMod(21), second = musicgen::ToneXm(50);
  SetMusic(MusicPack({first, second}));
  const fs::path folder = root / "Brontavel", elsewhere = root / "elsewhere";
  fs::create_directory(folder);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  // Opening a FIFO for writing would wait for a reader, and writing through the link would create
  // elsewhere; the checks below show that neither happens.
  ASSERT_EQ(mkfifo((folder / "0.tmp").c_str(), 0666), 0);
  fs::create_symlink(elsewhere, folder / "1.tmp");
  Start();

  EXPECT_EQ(Playing(), first);
  EXPECT_EQ(test::ReadFileBytes(TemporaryFilePath("1.tmp")), second);
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  for (const char* track : {"0.tmp", "1.tmp"}) {
    // symlink_status looks at the entry itself, so a link left in place would fail even if it led
    // to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / track))) << track;
  }
}

TEST_F(Music, PackEntriesOutsideThePackAreSkipped) {
  // The pack is 88 + 10 = 98 bytes long, so an entry of 20 bytes at 88 would end at 108. The last
  // entry's end, 4000000000, would wrap to -294967296 in int32_t and look smaller than the pack.
  const std::vector<Track> directories[] = {
      {{88, 20}},                  // runs past the end of the 10 bytes of track data
      {{-4, 8}},                   // starts before the pack
      {{90, -3}},                  // negative size
      {{2000000000, 2000000000}},  // the end lies beyond 32 bits
  };
  for (const auto& directory : directories) {
    SCOPED_TRACE(directory[0].offset);
    SetMusic(PackWithDirectory(directory, 10));
    Engine& e = Start();
    EXPECT_EQ(e.music.musicData, nullptr);
    // The data is still recognised as a pack, so the track keys are on although no track can play.
    EXPECT_EQ(e.switches.functionKeys, 1);
    EXPECT_TRUE(fs::is_empty(fs::path(TemporaryFolder())));
    Stop();
  }
}

TEST_F(Music, SongNumberSelectsTheSongOfPsidAndMdatModules) {
  const std::vector<uint8_t> psid = PsidWithSongs(2), mdat = MdatWithThreeSongs();
  std::vector<uint8_t> psidSecond = psid;
  psidSecond[17] = 2;
  std::vector<uint8_t> mdatSecond = mdat;
  // Song 2 is entry 1 of each table, copied over entry 0: 11, 7 and 31.
  PutInt16(mdatSecond, 264, 11);
  PutInt16(mdatSecond, 328, 7);
  PutInt16(mdatSecond, 392, 31);
  std::vector<uint8_t> shortPsid(psid.begin(), psid.begin() + 17), shortMdat(mdat.begin(), mdat.begin() + 455);
  struct Case {
    const char* name;
    std::vector<uint8_t> module;
    int32_t song;
    std::vector<uint8_t> played;
  };
  // Just the low byte of the song number counts, read as signed: 0x1FF gives 0xFF = -1 and 0x7F02
  // gives 2. Numbers below 1 or above the song count leave the module unchanged.
  const Case cases[] = {
      {"psid song 2 of 2", psid, 2, psidSecond},
      {"psid song 3 of 2", psid, 3, psid},
      {"psid song 0", psid, 0, psid},
      {"psid song -1 from the first byte only", psid, 0x1FF, psid},
      {"psid song 2 in the first byte", psid, 0x7F02, psidSecond},
      {"psid too short to patch", shortPsid, 1, shortPsid},
      {"mdat song 1 copies entry 0 onto itself", mdat, 1, mdat},
      {"mdat song 2", mdat, 2, mdatSecond},
      {"mdat song 4 of 3", mdat, 4, mdat},
      {"mdat too short to patch", shortMdat, 1, shortMdat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMusic(c.module, c.song);
    Start();
    EXPECT_EQ(Playing(), c.played);
    Stop();
  }
}

// A SID tune whose header sends the decoder far past its end goes to the player library as
// it is; the library's decoder refuses it, so nothing plays (no decoder, wave device or
// thread is left), and the demo runs on. In a pack, the next track's key still brings music.
TEST_F(Music, SidTuneWhoseDataLiesPastItsEndPlaysNothingAndTheDemoRunsOn) {
  auto liveObjects = [&](Engine& e) { return SystemLibraries(e.music, backend).liveObjectCount(); };
  for (uint16_t offset : {0xF000, 0xFFFF}) {
    SCOPED_TRACE(offset);
    const std::vector<uint8_t> tune = test::PsidWithDataOffset(offset);
    SetMusic(tune, 1);
    Engine& e = Start();
    EXPECT_EQ(Playing(), tune);
    EXPECT_EQ(liveObjects(e), 0u);
    RestartMusic(e.music, MusicContextOf(e));
    EXPECT_EQ(liveObjects(e), 0u);
    Stop();

    test::HeadlessRun run;
    run.frames = 30;
    EXPECT_EQ(test::RunHeadless(image, run).shownFrames, 30);
  }
  SetMusic(MusicPack({test::PsidWithDataOffset(0xF000), musicgen::ToneMod(21)}));
  Engine& e = Start();
  EXPECT_EQ(liveObjects(e), 0u);
  ASSERT_TRUE(SelectTrack(e.music, MusicContextOf(e), 1));
  EXPECT_EQ(Playing(), musicgen::ToneMod(21));
  EXPECT_GT(liveObjects(e), 0u);
}

TEST_F(Music, WithoutAPlayerNothingPlays) {
  const std::vector<uint8_t> notAPlayer[] = {
      std::vector<uint8_t>(4096, 0),
      test::ReadFileBytes(test::kSpectrumLibrary),
  };
  for (const auto& library : notAPlayer) {
    SetMusic(musicgen::ToneMod(21));
    image.setBytes(SlotId::MDL, 0, library);
    Engine& e = Start();
    EXPECT_EQ(e.music.playFunction, nullptr);
    EXPECT_EQ(e.music.musicData, nullptr);
    // Stopping and restarting must also cope with a player that was never found.
    StopMusic(e.music, MusicContextOf(e));
    RestartMusic(e.music, MusicContextOf(e));
    EXPECT_EQ(e.music.musicData, nullptr);
    Stop();
  }
}

// Every restart fetches the module again; the copy it replaces must not stay behind.
TEST_F(Music, RestartsKeepNoOldCopiesOfTheModule) {
  const std::vector<uint8_t> tone = musicgen::ToneMod(21);
  const fs::path file = root / "tone.mod";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(tone.data(), 1, tone.size(), out);
    std::fclose(out);
  }
  const std::string path = file.string();
  const std::vector<uint8_t> pathText(path.c_str(), path.c_str() + path.size() + 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool packed;
    int32_t length;
  };
  const Case cases[] = {
      {"module in the slot", tone, false, static_cast<int32_t>(tone.size())},
      {"packed module", tone, true, 0},
      {"packed music pack", MusicPack({tone}), true, 0},
      {"module file", pathText, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image.setInt32(SlotId::MUS, kSongNumber, 0)
        .setInt32(SlotId::MUS, kLength, c.length)
        .setBytes(SlotId::MUS, kData, c.data, c.packed);
    Engine& e = Start();
    ASSERT_EQ(Playing(), tone);
    // Counted after the first start, so the first copy belongs to the baseline; one copy kept per
    // restart would raise it by 5.
    const size_t blocks = e.arena.blockCount();
    for (int restart = 0; restart < 5; ++restart) RestartMusic(e.music, MusicContextOf(e));
    EXPECT_EQ(Playing(), tone);
    EXPECT_EQ(e.arena.blockCount(), blocks);
    Stop();
  }
}

TEST_F(Music, SelectTrackPlaysTheEntrysFileWhenTheEntryIsSet) {
  const std::vector<uint8_t> tone = musicgen::ToneMod(21), other = musicgen::ToneXm(40);
  const fs::path file = root / "other.xm";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(other.data(), 1, other.size(), out);
    std::fclose(out);
  }
  SetMusic(tone);
  image.setText(SlotId::KEY, kTrackEntryWidth * 3, file.string(), kTrackEntryWidth)
      .setText(SlotId::KEY, kTrackEntryWidth * 4, "ab\xC3\xA9.mod", kTrackEntryWidth);
  Engine& e = Start();
  const MusicContext context = MusicContextOf(e);
  ASSERT_EQ(Playing(), tone);
  EXPECT_FALSE(SelectTrack(e.music, context, 0));  // empty entry
  // The bytes 61 62 C3 A9 are 0xA9C36261 as a little-endian int32_t, with the top bit set. An
  // empty entry reads as 0, and neither is accepted, so the music plays on.
  EXPECT_FALSE(SelectTrack(e.music, context, 4));  // its first four bytes read as a number are negative
  EXPECT_EQ(Playing(), tone);
  EXPECT_TRUE(SelectTrack(e.music, context, 3));
  EXPECT_EQ(Playing(), other);
}

// 16 positive steps and a step at 0 restart nothing; the 17th positive one does. A restart
// fetches the module again, which sets its start song from the song number; the test then
// puts the start song back so that every restart shows.
TEST_F(Music, RestartWatchRestartsAfterSeventeenPositiveSteps) {
  struct Case {
    const char* name;
    std::vector<int16_t> values;
    int restarts;
  };
  auto repeat = [](std::vector<int16_t> values, int16_t value, int times) {
    values.insert(values.end(), times, value);
    return values;
  };
  // A restart needs a run of 17: 34 steps give two, 33 give one with 16 left over, and 10 on each
  // side of a negative value give none although they add up to 20.
  const Case cases[] = {
      {"16 then 0", repeat(repeat({}, 5, 16), 0, 1), 0},
      {"16, 0, 16", repeat(repeat(repeat({}, 5, 16), 0, 1), 1, 16), 0},
      {"negative resets", repeat(repeat(repeat({}, 5, 10), -3, 1), 1, 10), 0},
      {"17", repeat({}, 5, 17), 1},
      {"34", repeat({}, 5, 34), 2},
      {"33", repeat({}, 5, 33), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMusic(PsidWithSongs(2), 0);
    Engine& e = Start();
    e.spectrum.getSpectrum = FakeGetSpectrum;
    uint8_t* startSong = e.slots.payload(SlotId::MUS) + kData + 17;
    // Set after Start, so the first fetch, with song 0, leaves the start song at 1 and a restart
    // patches it to 2 in the slot, where startSong points.
    e.slots.payload(SlotId::MUS)[kSongNumber] = 2;
    int restarts = 0;
    for (int16_t value : c.values) {
      fakeSpectrum[0] = value;
      RestartWatch(e.music, e.spectrum, MusicContextOf(e));
      if (*startSong == 2) {
        ++restarts;
        *startSong = 1;
        EXPECT_NE(e.music.musicData, nullptr);
      }
    }
    EXPECT_EQ(restarts, c.restarts);
    Stop();
  }
}

TEST_F(Music, RestartWatchUsesTheAnalysersBufferWhileItIsShown) {
  SetMusic(musicgen::ToneMod(21));
  Engine& e = Start();
  e.spectrum.getSpectrum = FakeGetSpectrum;
  fakeSpectrumCalls = 0;
  e.switches.spectrumDisplay = 1;
  RestartWatch(e.music, e.spectrum, MusicContextOf(e));  // no buffer fetched yet
  EXPECT_EQ(e.music.restartCounter, 0);
  const std::array<int16_t, 256> shown = {7};
  // The watch now counts a step from this buffer and leaves getSpectrum alone, as the call count
  // of 0 confirms.
  e.spectrum.buffer = shown.data();
  RestartWatch(e.music, e.spectrum, MusicContextOf(e));
  EXPECT_EQ(e.music.restartCounter, 1);
  EXPECT_EQ(fakeSpectrumCalls, 0);
}

// Frames at which a track switch had just happened (the key delay is then 8 + 120) or a
// key without a track had been seen (8).
struct KeyEvents {
  std::vector<int> switched, blocked;
};

KeyEvents WatchKeyDelay(test::SlotImage& image, const std::vector<ScriptedKey>& keys, int frames) {
  KeyEvents events;
  test::HeadlessRun run;
  run.frames = frames;
  run.settings.keys = keys;
  int previous = 0;
  run.onFrame = [&](const Surface&, int frame, Engine& engine) {
    const int delay = engine.functionKeyDelay;
    if (delay == 128 && previous != 128) events.switched.push_back(frame);
    // After a switch the delay also counts down through 8, but it comes from 9 then; asking for a
    // previous 0 keeps that from being taken for a blocked key.
    if (delay == 8 && previous == 0) events.blocked.push_back(frame);
    previous = delay;
  };
  test::RunHeadless(image, run);
  return events;
}

TEST_F(Music, HeldTrackKeySwitchesEvery129FramesAndAnEmptyKeyBlocksForEight) {
  // Entry 2 belongs to F3. Held until about frame 312, it switches at f5 + 9, f5 + 138 and f5 +
  // 267; a fourth switch at f5 + 396 would lie past the 340 frames.
  SetMusic(MusicPack({{}, {}, musicgen::ToneMod(21)}));
  // F5 has no track; F3 is held from two frames later for 300 frames.
  const KeyEvents events = WatchKeyDelay(image, {{10, kF1 + 4, 1}, {12, kF1 + 2, 300}}, 340);
  ASSERT_EQ(events.blocked.size(), 1u);
  const int f5 = events.blocked[0];
  // 8 frames in which no key is looked at, then F3 switches; then 128 frames blocked.
  EXPECT_EQ(events.switched, (std::vector<int>{f5 + 9, f5 + 9 + 129, f5 + 9 + 258}));
}

TEST_F(Music, TrackKeysNeedTheSwitchOrAPack) {
  struct Case {
    const char* name;
    bool pack;
    int32_t functionKeys;
    size_t switches;
  };
  const Case cases[] = {
      {"module with the keys off", false, 0, 0},
      {"module with the keys on", false, 1, 1},
      {"pack with the keys off", true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> tone = musicgen::ToneMod(21);
    SetMusic(c.pack ? MusicPack({tone}) : tone);
    image.setInt32(SlotId::DAT, kFunctionKeys, c.functionKeys);
    // The file doesn't exist, yet a switch is expected: an entry with text is enough to start the
    // long delay.
    if (!c.pack) image.setText(SlotId::KEY, 0, TemporaryFolder() + "missing.mod", kTrackEntryWidth);
    const KeyEvents events = WatchKeyDelay(image, {{5, kF1, 1}}, 20);
    EXPECT_EQ(events.switched.size(), c.switches);
  }
}

// The schedule asks the watch once per step, and only while the watch flag is set.
TEST_F(Music, ScheduleCallsTheWatchOncePerStep) {
  for (int32_t watch : {1, 0}) {
    SCOPED_TRACE(watch);
    test::SlotImage demo = test::MinimalDemo();
    demo.setInt32(SlotId::RGI, 4, 2)  // 50 ms steps at 10 ms frames
        .setInt32(SlotId::SPC, SPCFields::watchFlag.offset, watch);
    fakeSpectrum[0] = 0;
    int stepsBefore = 0, stepsAfter = 0;
    test::HeadlessRun run;
    run.frames = 200;
    run.onFrame = [&](const Surface&, int frame, Engine& engine) {
      // The fake goes in at frame 0 and both counts start from the same point, so steps taken
      // before that don't matter.
      if (frame == 0) {
        engine.spectrum.getSpectrum = FakeGetSpectrum;
        fakeSpectrumCalls = 0;
        stepsBefore = engine.schedule.stepCounter;
      }
      stepsAfter = engine.schedule.stepCounter;
    };
    test::RunHeadless(demo, run);
    // 200 frames of 10 ms make about 40 steps of 50 ms. Asking for more than 30 leaves some room
    // and keeps the next check from comparing 0 with 0.
    EXPECT_GT(stepsAfter - stepsBefore, 30);
    EXPECT_EQ(fakeSpectrumCalls, watch ? stepsAfter - stepsBefore : 0);
  }
}

}  // namespace
}  // namespace brontavel
