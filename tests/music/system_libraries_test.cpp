// The built-in system libraries as a carried DLL sees them: looked up by module and function
// name, called with the Windows x64 convention.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "music/system_libraries.h"
#include "platform/audio.h"

namespace brontavel {
namespace {

// The looked-up functions take their arguments in the registers of the Windows x64 convention,
// which differ from those of the System V one. Every function pointer type and every callback
// handed to the libraries needs this mark, or arguments arrive in the wrong registers.
#define WINDOWS_CALL __attribute__((ms_abi))

constexpr uint32_t kWaitSignaled = 0;
constexpr uint32_t kWaitTimedOut = 0x102;
// The same bits as kWaitForever, but this one is a result and the other a timeout argument.
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kWaitForever = 0xFFFFFFFF;

// The order and widths of the fields are the binary layout shared with the wave functions, 48
// bytes on x64. Reordering or resizing a field would make the device read the wrong memory.
struct WaveHeader {
  char* data;
  // In bytes, not samples or frames: three stereo 16-bit frames are 12.
  uint32_t bufferLength;
  uint32_t bytesRecorded;
  uintptr_t user;
  uint32_t flags;
  uint32_t loops;
  WaveHeader* next;
  uintptr_t reserved;
};
// Bits of WaveHeader::flags. A prepared header that waits in the queue has 0x12; once played it
// has 0x03.
constexpr uint32_t kHeaderDone = 0x01;
constexpr uint32_t kHeaderPrepared = 0x02;
constexpr uint32_t kHeaderQueued = 0x10;

// The defaults describe the one format the device takes, with 4 bytes a frame and so 176,400 bytes
// a second. Tests change a single field and leave the derived ones as they are.
struct Format {
  uint16_t tag = 1, channels = 2;
  uint32_t rate = 44100, bytesPerSecond = 44100 * 4;
  uint16_t blockAlign = 4, bits = 16, extra = 0;
};

// The test framework builds this fixture anew for each test, so live object counts begin at zero
// and nothing made by one test reaches the next.
class SystemLibrariesTest : public ::testing::Test {
 protected:
  // The caller supplies the function's type, and nothing checks it against the real signature: a
  // wrong parameter list or a missing WINDOWS_CALL compiles and fails only when called.
  template <typename Function>
  Function find(const char* module, const char* name) {
    void* handle = system.loadModule(module);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // one.
    EXPECT_NE(handle, nullptr) << module;
    void* address = system.findFunction(handle, name, 0);
    EXPECT_NE(address, nullptr) << name;
    // The address is used long after this release, so the tests count on functions staying
    // callable without a module handle being held.
    system.releaseModule(handle);
    return reinterpret_cast<Function>(address);
  }

  // Must be declared before system, which is built from it; members are destroyed in reverse
  // order, so the libraries end while the stream still exists.
  AudioStream audio;
  BuiltInSystemLibraries system{audio};
};

TEST_F(SystemLibrariesTest, ModulesMatchAnyCaseAndFunctionsOnlyExactly) {
  struct Case {
    const char* module;
    const char* function;
    bool found;
  };
  const Case cases[] = {
      {"KERNEL32.dll", "CreateThread", true},   {"kernel32.DLL", "HeapAlloc", true},
      {"WinMM.dll", "waveOutWrite", true},      {"winmm.dll", "WaveOutWrite", false},
      {"KERNEL32.dll", "createthread", false},  {"OPENMPT.dll", "RenderModule", true},
      {"sidplay.dll", "OpenSid", true},         {"VELQAUD.dll", "GetLatestSamples", true},
      {"KERNEL32.dll", "ExitProcess", false},   {"KERNEL32", "Sleep", false},
      {"USER32.dll", "MessageBoxA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + c.function);
    void* module = system.loadModule(c.module);
    // A module that does not load counts as not found, the same as a missing function, so the
    // false rows cover both.
    void* function = module ? system.findFunction(module, c.function, 0) : nullptr;
    EXPECT_EQ(function != nullptr, c.found);
    if (module) system.releaseModule(module);
  }
  int notAModule = 0;
  // A pointer that loadModule did not return is refused, even with a function name that exists.
  EXPECT_EQ(system.findFunction(&notAModule, "Sleep", 0), nullptr);
}

using ThreadStart = uint32_t(WINDOWS_CALL*)(void*);
using GetHeap = void*(WINDOWS_CALL*)();

// Carries the function into the started thread and the heap it saw back out.
struct HeapSeen {
  GetHeap getHeap;
  void* heap = nullptr;
};

// Runs on the thread made by CreateThread, so GetProcessHeap is asked from there and not from the
// creating thread.
WINDOWS_CALL uint32_t SeeHeap(void* parameter) {
  auto* seen = static_cast<HeapSeen*>(parameter);
  seen->heap = seen->getHeap();
  return 0;
}

// Each engine's thread has its own object: its heap, also in the threads its libraries
// start, while another object serves another thread at the same time.
TEST_F(SystemLibrariesTest, EachObjectServesTheThreadThatMadeIt) {
  auto getHeap = find<GetHeap>("KERNEL32.dll", "GetProcessHeap");
  auto create = find<void*(WINDOWS_CALL*)(void*, size_t, ThreadStart, void*, uint32_t, uint32_t*)>(
      "KERNEL32.dll", "CreateThread");
  auto wait = find<uint32_t(WINDOWS_CALL*)(void*, uint32_t)>("KERNEL32.dll", "WaitForSingleObject");
  auto close = find<int32_t(WINDOWS_CALL*)(void*)>("KERNEL32.dll", "CloseHandle");
  // The heap of the fixture's own object, since this thread made it.
  void* mine = getHeap();
  ASSERT_NE(mine, nullptr);
  void* otherHeap = nullptr;
  void* otherStarted = nullptr;
  std::thread other([&] {
    AudioStream otherAudio;
    BuiltInSystemLibraries second(otherAudio);
    EXPECT_NE(second.loadModule("KERNEL32.dll"), nullptr);
    // This getHeap was looked up through the fixture's object, yet it must answer for the second
    // one: the calling thread decides, not the object that gave out the address.
    otherHeap = getHeap();
    HeapSeen seen{getHeap};
    void* thread = create(nullptr, 0, SeeHeap, &seen, 0, nullptr);
    // The wait must end before seen.heap is read, and before seen goes out of scope, because the
    // started thread writes into it.
    EXPECT_EQ(wait(thread, kWaitForever), kWaitSignaled);
    close(thread);
    otherStarted = seen.heap;
  });
  // Joining makes the lambda's writes visible here. The second object is gone by now, so its heap
  // serves only as a value to compare.
  other.join();
  EXPECT_NE(otherHeap, nullptr);
  // Both objects were alive when the heaps were taken, so the addresses cannot match through
  // reuse.
  EXPECT_NE(otherHeap, mine);
  EXPECT_EQ(otherStarted, otherHeap) << "a library's thread serves as its maker";
  // The second object's end must not disturb the service of this thread.
  EXPECT_EQ(getHeap(), mine);
  // Starts as a non-null pointer, so the check below passes only if the thread really stored null.
  void* unserved = &mine;
  std::thread([&] { unserved = getHeap(); }).join();
  EXPECT_EQ(unserved, nullptr) << "a thread no object made";
}

TEST_F(SystemLibrariesTest, HeapGivesBackOnlyItsOwnBlocks) {
  auto getHeap = find<void*(WINDOWS_CALL*)()>("KERNEL32.dll", "GetProcessHeap");
  auto alloc = find<void*(WINDOWS_CALL*)(void*, uint32_t, size_t)>("KERNEL32.dll", "HeapAlloc");
  auto release = find<int32_t(WINDOWS_CALL*)(void*, uint32_t, void*)>("KERNEL32.dll", "HeapFree");
  void* heap = getHeap();
  // Flag 0x8 asks for zeroed memory.
  auto* zeroed = static_cast<uint8_t*>(alloc(heap, 0x8, 64));
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(zeroed, zeroed + 64), std::vector<uint8_t>(64, 0));
  // The address of the variable that holds the handle, not the handle itself.
  EXPECT_EQ(alloc(&heap, 0, 64), nullptr) << "not a heap";
  int local = 0;
  // The wrong frees come first: neither a foreign address nor one inside the block may succeed,
  // and the correct free afterwards shows that they left the block alone.
  EXPECT_EQ(release(heap, 0, &local), 0);
  EXPECT_EQ(release(heap, 0, zeroed + 1), 0);
  EXPECT_EQ(release(heap, 0, zeroed), 1);
  EXPECT_EQ(release(heap, 0, zeroed), 0) << "freed twice";
  alloc(heap, 0, 10);  // left behind: freed with the system libraries
  // Only the 10-byte block is left; the freed one of 64 bytes no longer counts.
  EXPECT_EQ(system.liveObjectCount(), 1u);
}

TEST_F(SystemLibrariesTest, EventsResetAsTheyWereMade) {
  auto create = find<void*(WINDOWS_CALL*)(void*, int32_t, int32_t, const char*)>("KERNEL32.dll", "CreateEventA");
  auto set = find<int32_t(WINDOWS_CALL*)(void*)>("KERNEL32.dll", "SetEvent");
  auto reset = find<int32_t(WINDOWS_CALL*)(void*)>("KERNEL32.dll", "ResetEvent");
  auto wait = find<uint32_t(WINDOWS_CALL*)(void*, uint32_t)>("KERNEL32.dll", "WaitForSingleObject");
  auto close = find<int32_t(WINDOWS_CALL*)(void*)>("KERNEL32.dll", "CloseHandle");

  // The second argument selects manual reset and the third the starting state: this event resets
  // itself and starts set, so exactly one wait succeeds.
  void* automatic = create(nullptr, 0, 1, nullptr);
  EXPECT_EQ(wait(automatic, 0), kWaitSignaled);
  EXPECT_EQ(wait(automatic, 0), kWaitTimedOut) << "the wait took the signal";
  set(automatic);
  EXPECT_EQ(wait(automatic, kWaitForever), kWaitSignaled);

  // Manual reset, starting unset: waits leave the signal in place until ResetEvent takes it away.
  void* manual = create(nullptr, 1, 0, nullptr);
  EXPECT_EQ(wait(manual, 0), kWaitTimedOut);
  set(manual);
  EXPECT_EQ(wait(manual, 0), kWaitSignaled);
  EXPECT_EQ(wait(manual, 0), kWaitSignaled) << "stays set";
  reset(manual);
  EXPECT_EQ(wait(manual, 0), kWaitTimedOut);

  // Named events are refused with null.
  EXPECT_EQ(create(nullptr, 0, 0, "shared"), nullptr);
  EXPECT_EQ(close(automatic), 1);
  // A closed handle fails in each call's own way: 0 from CloseHandle and SetEvent, kWaitFailed
  // from the wait.
  EXPECT_EQ(close(automatic), 0);
  EXPECT_EQ(wait(automatic, 0), kWaitFailed);
  EXPECT_EQ(set(automatic), 0);
  close(manual);
  EXPECT_EQ(system.liveObjectCount(), 0u);
}

// Atomic, because started threads add to it while the test's thread reads it.
std::atomic<int> threadRuns{0};
uint32_t WINDOWS_CALL CountRun(void* parameter) {
  // Adds the parameter's value rather than 1, so a total of 3 shows both that the thread ran and
  // that its argument arrived.
  threadRuns += *static_cast<int*>(parameter);
  return 0;
}

TEST_F(SystemLibrariesTest, ThreadsRunAndCanBeWaitedFor) {
  using ThreadStart = uint32_t(WINDOWS_CALL*)(void*);
  auto create = find<void*(WINDOWS_CALL*)(void*, size_t, ThreadStart, void*, uint32_t, uint32_t*)>(
      "KERNEL32.dll", "CreateThread");
  auto wait = find<uint32_t(WINDOWS_CALL*)(void*, uint32_t)>("KERNEL32.dll", "WaitForSingleObject");
  auto close = find<int32_t(WINDOWS_CALL*)(void*)>("KERNEL32.dll", "CloseHandle");
  // The counter is global, so it is cleared here for runs repeated in the same process.
  threadRuns = 0;
  int step = 3;
  uint32_t id = 0;
  void* thread = create(nullptr, 0, CountRun, &step, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  // The count may be read only after this wait; before it the thread might not have run.
  EXPECT_EQ(wait(thread, kWaitForever), kWaitSignaled);
  EXPECT_EQ(threadRuns.load(), 3);
  // Unlike an event that resets itself, a thread's signal is not used up by the first wait.
  EXPECT_EQ(wait(thread, 0), kWaitSignaled) << "an ended thread stays signalled";
  EXPECT_EQ(close(thread), 1);

  void* closedEarly = create(nullptr, 0, CountRun, &step, 0, nullptr);
  EXPECT_EQ(close(closedEarly), 1);  // the thread runs on and is joined at the end
  // Flag 0x4 asks for a suspended start, which gives null instead of a thread; so does a missing
  // start function.
  EXPECT_EQ(create(nullptr, 0, CountRun, &step, 0x4, nullptr), nullptr) << "suspended";
  EXPECT_EQ(create(nullptr, 0, nullptr, &step, 0, nullptr), nullptr);
}

TEST_F(SystemLibrariesTest, CriticalSectionsAreReentrant) {
  using SectionCall = void(WINDOWS_CALL*)(void*);
  auto init = find<SectionCall>("KERNEL32.dll", "InitializeCriticalSection");
  auto enter = find<SectionCall>("KERNEL32.dll", "EnterCriticalSection");
  auto leave = find<SectionCall>("KERNEL32.dll", "LeaveCriticalSection");
  auto remove = find<SectionCall>("KERNEL32.dll", "DeleteCriticalSection");
  // The size and alignment of a CRITICAL_SECTION on x64. The caller owns this memory, as with the
  // Windows calls.
  alignas(8) uint8_t section[40] = {};
  init(section);
  enter(section);
  // The same thread enters again. A lock that is not reentrant would hang here, so each enter has
  // its own leave below.
  enter(section);
  leave(section);
  leave(section);
  // Entering twice adds nothing to the count: one section is one object until it is deleted.
  EXPECT_EQ(system.liveObjectCount(), 1u);
  remove(section);
  EXPECT_EQ(system.liveObjectCount(), 0u);
  enter(section);  // deleted: nothing happens
}

// The wave device's done callback, with what it was called with.
struct DoneCalls {
  // Grows in step with headers, one entry in each per call.
  std::vector<uint32_t> messages;
  std::vector<uintptr_t> headers;
};
void WINDOWS_CALL RecordWaveMessage(void*, uint32_t message, uintptr_t instance, uintptr_t header, uintptr_t) {
  // The instance value is whatever was given to waveOutOpen, here the address of the test's
  // DoneCalls, which must outlive the device.
  auto* calls = reinterpret_cast<DoneCalls*>(instance);
  calls->messages.push_back(message);
  calls->headers.push_back(header);
}

// The member initialisers call find, which works because the base fixture and its system are built
// before them.
class WaveOutTest : public SystemLibrariesTest {
 protected:
  using Open = uint32_t(WINDOWS_CALL*)(void**, uint32_t, const void*, uintptr_t, uintptr_t, uint32_t);
  using HeaderCall = uint32_t(WINDOWS_CALL*)(void*, void*, uint32_t);
  using DeviceCall = uint32_t(WINDOWS_CALL*)(void*);
  Open open = find<Open>("WINMM.dll", "waveOutOpen");
  HeaderCall prepare = find<HeaderCall>("WINMM.dll", "waveOutPrepareHeader");
  HeaderCall unprepare = find<HeaderCall>("WINMM.dll", "waveOutUnprepareHeader");
  HeaderCall write = find<HeaderCall>("WINMM.dll", "waveOutWrite");
  DeviceCall reset = find<DeviceCall>("WINMM.dll", "waveOutReset");
  DeviceCall close = find<DeviceCall>("WINMM.dll", "waveOutClose");
};

TEST_F(WaveOutTest, OpensOnlyTheStreamsFormat) {
  struct Case {
    const char* name;
    Format format;
    uint32_t device;
    uint32_t expected;
  };
  // Each variant differs from the accepted format in one field, so a refusal can be traced to that
  // field.
  Format mono;
  mono.channels = 1;
  Format slow;
  slow.rate = 22050;
  Format eightBit;
  eightBit.bits = 8;
  Format floating;
  floating.tag = 3;
  // Device 0xFFFFFFFF lets the system choose. The results are the Windows codes: 0 for success, 32
  // for a bad format, 2 for a bad device number.
  const Case cases[] = {
      {"stereo 16-bit 44,100 Hz", Format{}, 0xFFFFFFFF, 0},
      {"first device", Format{}, 0, 0},
      {"mono", mono, 0xFFFFFFFF, 32},
      {"22,050 Hz", slow, 0xFFFFFFFF, 32},
      {"8-bit", eightBit, 0xFFFFFFFF, 32},
      {"float", floating, 0xFFFFFFFF, 32},
      {"second device", Format{}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* device = nullptr;
    EXPECT_EQ(open(&device, c.device, &c.format, 0, 0, 0), c.expected);
    // Flag 1 only asks whether the format would open, so no place for a handle is needed. In the
    // accepted rows the device from the call before is still open, and the query must succeed all
    // the same.
    EXPECT_EQ(open(nullptr, c.device, &c.format, 0, 0, 1), c.expected) << "format query";
    if (device) {
      // Without this close the next accepted row would find the device taken and get 4 instead of
      // 0.
      EXPECT_EQ(close(device), 0u);
    }
  }
  EXPECT_EQ(system.liveObjectCount(), 0u);
}

TEST_F(WaveOutTest, BuffersPlayThroughTheStreamAndComeBackDone) {
  DoneCalls calls;
  void* device = nullptr;
  Format format;
  // Flag 0x30000 says that the callback is a function; the value after it comes back as that
  // function's instance argument.
  ASSERT_EQ(open(&device, 0xFFFFFFFF, &format, reinterpret_cast<uintptr_t>(RecordWaveMessage),
                 reinterpret_cast<uintptr_t>(&calls), 0x30000),
            0u);
  void* busy = nullptr;
  EXPECT_EQ(open(&busy, 0xFFFFFFFF, &format, 0, 0, 0), 4u) << "one device at a time";

  std::vector<int16_t> samples = {1, -1, 2, -2, 3, -3};
  // Six samples of 2 bytes make 12 bytes, or three stereo frames.
  WaveHeader header{reinterpret_cast<char*>(samples.data()), 12, 0, 0, 0, 0, nullptr, 0};
  EXPECT_EQ(write(device, &header, sizeof header), 34u) << "not prepared";
  ASSERT_EQ(prepare(device, &header, sizeof header), 0u);
  // The size argument is checked even for a header that is already prepared.
  EXPECT_EQ(prepare(device, &header, 8), 11u) << "short header";
  ASSERT_EQ(write(device, &header, sizeof header), 0u);
  EXPECT_EQ(header.flags, kHeaderPrepared | kHeaderQueued);
  EXPECT_EQ(write(device, &header, sizeof header), 33u) << "already queued";
  // While the buffer is queued neither the header nor the device can be let go; both calls answer
  // 33, still playing.
  EXPECT_EQ(unprepare(device, &header, sizeof header), 33u);
  EXPECT_EQ(close(device), 33u);

  std::vector<int16_t> out(4 * 2);
  // Asks for one frame more than is queued: the count says 3 and the fourth frame is filled with
  // silence.
  EXPECT_EQ(audio.read(out.data(), 4), 3u);
  EXPECT_EQ(out, (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 0, 0}));
  EXPECT_EQ(header.flags, kHeaderPrepared | kHeaderDone);
  // 0x3BB reports the open and 0x3BD a finished buffer. The lists are read right after audio.read,
  // so the callback must have run by the time it returns.
  EXPECT_EQ(calls.messages, (std::vector<uint32_t>{0x3BB, 0x3BD}));
  EXPECT_EQ(calls.headers.back(), reinterpret_cast<uintptr_t>(&header));

  // A finished header is still prepared, so it can be queued again as it is.
  ASSERT_EQ(write(device, &header, sizeof header), 0u);
  // Nothing reads the stream this time, so it is the reset itself that has to empty the queue and
  // mark the buffer done.
  ASSERT_EQ(reset(device), 0u);
  EXPECT_EQ(header.flags, kHeaderPrepared | kHeaderDone) << "reset returns the buffer";
  EXPECT_EQ(audio.queuedFrames(), 0u);
  EXPECT_EQ(unprepare(device, &header, sizeof header), 0u);
  // Unprepare takes away only the prepared bit: 0x03 becomes 0x01.
  EXPECT_EQ(header.flags, kHeaderDone);
  EXPECT_EQ(close(device), 0u);
  // The second 0x3BD comes from the reset, and 0x3BC reports the close.
  EXPECT_EQ(calls.messages, (std::vector<uint32_t>{0x3BB, 0x3BD, 0x3BD, 0x3BC}));
  EXPECT_EQ(close(device), 5u) << "closed twice";
  EXPECT_EQ(write(device, &header, sizeof header), 5u);
  EXPECT_EQ(system.liveObjectCount(), 0u);
}

TEST_F(WaveOutTest, EventCallbackIsSetWhenABufferIsDone) {
  auto createEvent = find<void*(WINDOWS_CALL*)(void*, int32_t, int32_t, const char*)>("KERNEL32.dll", "CreateEventA");
  auto wait = find<uint32_t(WINDOWS_CALL*)(void*, uint32_t)>("KERNEL32.dll", "WaitForSingleObject");
  auto closeHandle = find<int32_t(WINDOWS_CALL*)(void*)>("KERNEL32.dll", "CloseHandle");
  void* event = createEvent(nullptr, 0, 0, nullptr);
  void* device = nullptr;
  Format format;
  int notAnEvent = 0;
  // With flag 0x50000 the callback value must be an event handle. The refusal must also leave no
  // device behind, or the open below would get 4.
  EXPECT_EQ(open(&device, 0, &format, reinterpret_cast<uintptr_t>(&notAnEvent), 0, 0x50000), 11u);
  ASSERT_EQ(open(&device, 0, &format, reinterpret_cast<uintptr_t>(event), 0, 0x50000), 0u);
  // This wait also uses up the signal of the open, so a later one can only come from the buffer.
  EXPECT_EQ(wait(event, 0), kWaitSignaled) << "set on open";

  std::vector<int16_t> samples(2 * 16, 5);
  WaveHeader header{reinterpret_cast<char*>(samples.data()), 64, 0, 0, 0, 0, nullptr, 0};
  prepare(device, &header, sizeof header);
  write(device, &header, sizeof header);
  // Queuing a buffer does not set the event; reading all of its 16 frames does.
  EXPECT_EQ(wait(event, 0), kWaitTimedOut);
  std::vector<int16_t> out(2 * 16);
  audio.read(out.data(), 16);
  EXPECT_EQ(wait(event, 0), kWaitSignaled);
  unprepare(device, &header, sizeof header);
  close(device);
  closeHandle(event);
  EXPECT_EQ(system.liveObjectCount(), 0u);
}

TEST_F(SystemLibrariesTest, LatestSamplesComeFromTheStream) {
  auto latest = find<void(WINDOWS_CALL*)(int16_t*, int32_t)>("VELQAUD.dll", "GetLatestSamples");
  std::vector<int16_t> samples = {7, 8, 9, 10};
  audio.write(samples.data(), 2, nullptr);
  std::vector<int16_t> out(4);
  audio.read(out.data(), 2);
  // Filled with -1, so that zeros written by the call can be told from samples it left alone.
  std::vector<int16_t> seen(6, -1);
  // Three frames are asked for but only two have been played, so the missing one is zeros at the
  // front and the newest frame ends the buffer.
  latest(seen.data(), 3);
  EXPECT_EQ(seen, (std::vector<int16_t>{0, 0, 7, 8, 9, 10}));
  latest(seen.data(), -4);  // nothing asked, nothing written
  latest(nullptr, 3);
  // Still the earlier answer: neither a negative count nor a null buffer changed anything.
  EXPECT_EQ(seen[2], 7);
}

}  // namespace
}  // namespace brontavel
