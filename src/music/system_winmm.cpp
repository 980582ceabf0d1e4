// WINMM.dll: the waveOut family, played through the platform's audio stream; and VELQAUD.dll,
// which hands the most recent output to the spectrum library. One wave device at a time:
// resetting it empties the whole stream.
#include <cstring>

#include "music/system_state.h"
#include "platform/audio.h"

namespace brontavel {
namespace {

// The wave header as the libraries lay it out (x64; in the web page the same libraries
// compiled for wasm32, where the pointers are 4 bytes and the two 64-bit fields stay 8).
struct WaveHeader {
  char* data;
  uint32_t bufferLength;
  uint32_t bytesRecorded;
  uint64_t user;
  uint32_t flags;
  uint32_t loops;
  WaveHeader* next;
  uint64_t reserved;
};
// Both layouts reach 48 bytes. With 8-byte pointers the fields fit without gaps. With 4-byte
// pointers, the 8-byte alignment of user and reserved puts 4 bytes of padding before each, so
// flags stays at offset 24 either way.
static_assert(sizeof(WaveHeader) == 48);

using WaveCallback = void(WINDOWS_CALL*)(void* device, uint32_t message, uintptr_t instance,
                                         uintptr_t first, uintptr_t second);

// Results, messages and flag bits have their Windows values, which the libraries were compiled
// against, so they cannot be renumbered.
constexpr uint32_t kOk = 0;
constexpr uint32_t kBadDevice = 2;
constexpr uint32_t kAllocated = 4;
constexpr uint32_t kInvalidHandle = 5;
constexpr uint32_t kInvalidFlag = 10;
constexpr uint32_t kInvalidParameter = 11;
constexpr uint32_t kBadFormat = 32;
constexpr uint32_t kStillPlaying = 33;
constexpr uint32_t kUnprepared = 34;

constexpr uint32_t kAnyDevice = 0xFFFFFFFF;
constexpr uint32_t kFormatQuery = 0x00000001;
// Masks out the callback field of the open flags, whose values are compared as a whole, not tested
// bit by bit.
constexpr uint32_t kCallbackKind = 0x00070000;
constexpr uint32_t kCallbackNone = 0x00000000;
constexpr uint32_t kCallbackFunction = 0x00030000;
constexpr uint32_t kCallbackEvent = 0x00050000;

constexpr uint32_t kMessageOpen = 0x3BB;
constexpr uint32_t kMessageClose = 0x3BC;
constexpr uint32_t kMessageDone = 0x3BD;

constexpr uint32_t kHeaderDone = 0x01;
constexpr uint32_t kHeaderPrepared = 0x02;
constexpr uint32_t kHeaderQueued = 0x10;

constexpr size_t kBytesPerFrame = AudioStream::kChannels * sizeof(int16_t);

// Returns a share of the device taken under the lock, so the caller can go on using it even if
// another thread closes it meanwhile. An unknown handle gives null.
std::shared_ptr<WaveDevice> FindDevice(SystemState& state, void* handle) {
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.waveDevices.find(handle);
  return found == state.waveDevices.end() ? nullptr : found->second;
}

// The library's thread reads the flags while the audio device's thread changes them (the
// compiler's atomics: the web page's C++ library has no std::atomic_ref).
struct Flags {
  // Only points at the header's own field, so a temporary Flags(header) acts directly on the
  // memory the library sees.
  explicit Flags(WaveHeader* header) : flags(&header->flags) {}
  uint32_t load() const { return __atomic_load_n(flags, __ATOMIC_SEQ_CST); }
  void store(uint32_t value) { __atomic_store_n(flags, value, __ATOMIC_SEQ_CST); }
  void fetch_or(uint32_t bits) { __atomic_fetch_or(flags, bits, __ATOMIC_SEQ_CST); }
  void fetch_and(uint32_t bits) { __atomic_fetch_and(flags, bits, __ATOMIC_SEQ_CST); }
  uint32_t* flags;
};

// A larger size is accepted, a smaller one is not. The alignment matters because Flags does atomic
// operations inside the header.
bool IsUsableHeader(const WaveHeader* header, uint32_t headerSize) {
  return header && headerSize >= sizeof(WaveHeader) &&
         reinterpret_cast<uintptr_t>(header) % alignof(WaveHeader) == 0;
}

// The function gets the message and the header. The event is only signalled, so its waiter cannot
// tell open, done and close apart and must look at the header's flags. With neither set, nothing
// happens.
void Notify(WaveDevice& device, void* handle, uint32_t message, WaveHeader* header) {
  if (device.doneFunction) {
    reinterpret_cast<WaveCallback>(device.doneFunction)(handle, message, device.instance,
                                                        reinterpret_cast<uintptr_t>(header), 0);
  } else if (device.doneEvent) {
    std::lock_guard<std::mutex> lock(device.doneEvent->mutex);
    device.doneEvent->signaled = true;
    device.doneEvent->changed.notify_all();
  }
}

// Reads 16 bytes at fixed offsets, byte by byte or through memcpy, so the pointer needs no
// alignment. Only the stream's own format passes, as nothing here converts samples.
bool IsPlayableFormat(const uint8_t* format) {
  auto word = [&](size_t at) { return static_cast<uint32_t>(format[at] | format[at + 1] << 8); };
  uint32_t rate;
  std::memcpy(&rate, format + 4, 4);
  return word(0) == 1 && word(2) == AudioStream::kChannels && rate == AudioStream::kSampleRate &&
         word(12) == kBytesPerFrame && word(14) == 16;
}

WINDOWS_CALL uint32_t waveOutOpen(void** handle, uint32_t deviceId, const void* formatBytes,
                                  uintptr_t callback, uintptr_t instance, uint32_t flags) {
  const auto* format = static_cast<const uint8_t*>(formatBytes);
  SystemState* state = ServingSystemState();
  if (!state) return kBadDevice;
  if (deviceId != kAnyDevice && deviceId != 0) return kBadDevice;
  if (!format) return kInvalidParameter;
  if (!IsPlayableFormat(format)) return kBadFormat;
  // A query ends here, before the handle is needed and before any device is made.
  if (flags & kFormatQuery) return kOk;
  if (!handle) return kInvalidParameter;

  auto device = std::make_shared<WaveDevice>();
  device->instance = instance;
  switch (flags & kCallbackKind) {
    case kCallbackNone:
      break;
    case kCallbackFunction:
      if (!callback) return kInvalidParameter;
      device->doneFunction = reinterpret_cast<void*>(callback);
      break;
    case kCallbackEvent: {
      // This lock ends with the case block. The same mutex is taken again below, which would
      // deadlock if it were still held.
      std::lock_guard<std::mutex> lock(state->mutex);
      auto found = state->handles.find(reinterpret_cast<void*>(callback));
      if (found != state->handles.end())
        device->doneEvent = std::dynamic_pointer_cast<EventObject>(found->second);
      // A handle that is unknown and one that is no event both leave doneEvent null and are
      // refused alike.
      if (!device->doneEvent) return kInvalidParameter;
      break;
    }
    default:
      return kInvalidFlag;
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    // The test and the insertion share one lock, so two threads opening at once cannot both
    // succeed.
    if (!state->waveDevices.empty()) return kAllocated;
    state->waveDevices.emplace(device.get(), device);
  }
  state->audio.attachProducer();
  *handle = device.get();
  // The handle is stored before the message goes out, and no lock is held, so the callback can
  // already use the device.
  Notify(*device, device.get(), kMessageOpen, nullptr);
  return kOk;
}

WINDOWS_CALL uint32_t waveOutPrepareHeader(void* handle, void* headerBytes, uint32_t headerSize) {
  auto* header = static_cast<WaveHeader*>(headerBytes);
  SystemState* state = ServingSystemState();
  if (!state || !FindDevice(*state, handle)) return kInvalidHandle;
  if (!IsUsableHeader(header, headerSize) || !header->data) return kInvalidParameter;
  // A queued header still belongs to the stream, so its state is left alone until its done
  // callback has run.
  if (Flags(header).load() & kHeaderQueued) return kStillPlaying;
  Flags(header).fetch_or(kHeaderPrepared);
  return kOk;
}

WINDOWS_CALL uint32_t waveOutUnprepareHeader(void* handle, void* headerBytes, uint32_t headerSize) {
  auto* header = static_cast<WaveHeader*>(headerBytes);
  SystemState* state = ServingSystemState();
  if (!state || !FindDevice(*state, handle)) return kInvalidHandle;
  if (!IsUsableHeader(header, headerSize)) return kInvalidParameter;
  if (Flags(header).load() & kHeaderQueued) return kStillPlaying;
  Flags(header).fetch_and(~kHeaderPrepared);
  return kOk;
}

// Queues the header's samples without copying them, so header and data must stay in place until
// the done flag is set. Over one round the flags go from 0x02 (prepared) to 0x12 (queued) to 0x03
// (done), and the header can then be written again without a new prepare. A length that is no
// multiple of 4 loses its remainder: 10 bytes play as 2 frames.
WINDOWS_CALL uint32_t waveOutWrite(void* handle, void* headerBytes, uint32_t headerSize) {
  auto* header = static_cast<WaveHeader*>(headerBytes);
  SystemState* state = ServingSystemState();
  std::shared_ptr<WaveDevice> device = state ? FindDevice(*state, handle) : nullptr;
  if (!device) return kInvalidHandle;
  if (!IsUsableHeader(header, headerSize)) return kInvalidParameter;
  uint32_t flags = Flags(header).load();
  if (!(flags & kHeaderPrepared)) return kUnprepared;
  if (flags & kHeaderQueued) return kStillPlaying;
  // Marked before the samples are handed over, because the reading thread may finish the buffer
  // before write returns. Marking it afterwards could wipe out the done flag.
  Flags(header).store((flags & ~kHeaderDone) | kHeaderQueued);
  {
    std::lock_guard<std::mutex> lock(device->mutex);
    // Counted before the write for the same reason: the callback's decrement must find this buffer
    // in the count.
    ++device->buffersQueued;
  }
  // The callback keeps the device: a close may come between the count and the notification.
  state->audio.write(reinterpret_cast<const int16_t*>(header->data), header->bufferLength / kBytesPerFrame,
                     [device, header, state] {
                       ServingOnThisThread serving(state);  // the reading thread's own
                       uint32_t now = Flags(header).load();
                       // The flags change first, then the count, then the notification, so whoever
                       // is notified finds the header free and this buffer no longer holding up a
                       // close.
                       Flags(header).store((now & ~kHeaderQueued) | kHeaderDone);
                       {
                         std::lock_guard<std::mutex> lock(device->mutex);
                         --device->buffersQueued;
                       }
                       Notify(*device, device.get(), kMessageDone, header);
                     });
  return kOk;
}

WINDOWS_CALL uint32_t waveOutReset(void* handle) {
  SystemState* state = ServingSystemState();
  if (!state || !FindDevice(*state, handle)) return kInvalidHandle;
  // The callbacks of dropped buffers run on this thread before reset returns, so the library gets
  // its done messages during this call and the headers come back marked done.
  state->audio.reset();
  return kOk;
}

WINDOWS_CALL uint32_t waveOutClose(void* handle) {
  SystemState* state = ServingSystemState();
  std::shared_ptr<WaveDevice> device = state ? FindDevice(*state, handle) : nullptr;
  if (!device) return kInvalidHandle;
  {
    std::lock_guard<std::mutex> lock(device->mutex);
    // The library has to reset the device or let its buffers play out before it can close.
    if (device->buffersQueued > 0) return kStillPlaying;
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->waveDevices.erase(handle);
  }
  state->audio.detachProducer();
  // The handle is already gone from the map, so calls made with it from the callback fail. The
  // local share keeps the device alive until the message has been delivered.
  Notify(*device, handle, kMessageClose, nullptr);
  return kOk;
}

WINDOWS_CALL void GetLatestSamples(int16_t* frames, int32_t frameCount) {
  SystemState* state = ServingSystemState();
  if (!frames || frameCount <= 0) return;
  size_t count = static_cast<size_t>(frameCount);
  // A thread that serves no system state gets silence instead of stale memory.
  if (!state) {
    std::memset(frames, 0, count * kBytesPerFrame);
    return;
  }
  state->audio.latestOutput(frames, count);
}

const SystemFunction kWaveFunctions[] = {
    {"waveOutOpen", FunctionAddress(waveOutOpen)},
    {"waveOutPrepareHeader", FunctionAddress(waveOutPrepareHeader)},
    {"waveOutWrite", FunctionAddress(waveOutWrite)},
    {"waveOutUnprepareHeader", FunctionAddress(waveOutUnprepareHeader)},
    {"waveOutReset", FunctionAddress(waveOutReset)},
    {"waveOutClose", FunctionAddress(waveOutClose)},
};

const SystemFunction kLatestSamplesFunctions[] = {
    {"GetLatestSamples", FunctionAddress(GetLatestSamples)},
};

}  // namespace

// The length comes from the table itself, so a new function needs only its entry there.
const SystemModule kWinmmModule = {"WINMM.dll", kWaveFunctions, std::size(kWaveFunctions)};
const SystemModule kLatestSamplesModule = {"VELQAUD.dll", kLatestSamplesFunctions,
                                           std::size(kLatestSamplesFunctions)};

}  // namespace brontavel
