// OPENMPT.dll and SIDPLAY.dll: the host's music decoders, as three C functions each.
#include "music/system_state.h"

namespace brontavel {
namespace {

using Opener = std::unique_ptr<MusicDecoder> (*)(const uint8_t* data, size_t size);

// The handle given out is the entry's own address, used only as a key into state->decoders, so
// render and close look it up before touching the entry. Null comes back for absent state or data,
// a length of zero or less, or bytes the opener rejects.
void* OpenDecoder(Opener open, const void* data, int32_t length) {
  SystemState* state = ServingSystemState();
  if (!state || !data || length <= 0) return nullptr;
  auto entry = std::make_shared<DecoderEntry>();
  // Opening runs before the state mutex is taken, so a slow parse does not hold up calls on other
  // decoders.
  entry->decoder = open(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
  if (!entry->decoder) return nullptr;
  // Taken before the move below, which leaves entry empty.
  void* handle = entry.get();
  std::lock_guard<std::mutex> lock(state->mutex);
  state->decoders.emplace(handle, std::move(entry));
  return handle;
}

// Returns the frames written, or 0 for an unknown handle; the player fills the rest of its buffer
// with silence, so 512 of 2048 frames leaves 1536 silent.
int32_t RenderDecoder(void* handle, int16_t* frames, int32_t frameCount) {
  SystemState* state = ServingSystemState();
  if (!state || !frames || frameCount <= 0) return 0;
  std::shared_ptr<DecoderEntry> entry;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto found = state->decoders.find(handle);
    if (found == state->decoders.end()) return 0;
    // This second reference keeps the entry alive if CloseDecoder erases it once the state mutex
    // is released.
    entry = found->second;
  }
  // Renders on one decoder take turns, while other decoders stay free to run.
  std::lock_guard<std::mutex> lock(entry->mutex);
  return static_cast<int32_t>(entry->decoder->render(frames, static_cast<size_t>(frameCount)));
}

void CloseDecoder(void* handle) {
  SystemState* state = ServingSystemState();
  if (!state) return;
  std::shared_ptr<DecoderEntry> entry;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto found = state->decoders.find(handle);
    if (found == state->decoders.end()) return;
    // Moving the reference out lets the decoder be destroyed after the state mutex is released,
    // not inside erase.
    entry = std::move(found->second);
    state->decoders.erase(found);
  }
  // A render still running on another thread keeps the decoder until it returns.
}

WINDOWS_CALL void* OpenModule(const void* data, int32_t length) {
  return OpenDecoder(OpenModuleDecoder, data, length);
}
WINDOWS_CALL int32_t RenderModule(void* module, int16_t* frames, int32_t frameCount) {
  return RenderDecoder(module, frames, frameCount);
}
WINDOWS_CALL void CloseModule(void* module) { CloseDecoder(module); }

WINDOWS_CALL void* OpenSid(const void* data, int32_t length) {
  return OpenDecoder(OpenSidDecoder, data, length);
}
WINDOWS_CALL int32_t RenderSid(void* sid, int16_t* frames, int32_t frameCount) {
  return RenderDecoder(sid, frames, frameCount);
}
WINDOWS_CALL void CloseSid(void* sid) { CloseDecoder(sid); }

// The strings must match the names the player imports, letter for letter.
const SystemFunction kModuleFunctions[] = {
    {"OpenModule", FunctionAddress(OpenModule)},
    {"RenderModule", FunctionAddress(RenderModule)},
    {"CloseModule", FunctionAddress(CloseModule)},
};

const SystemFunction kSidFunctions[] = {
    {"OpenSid", FunctionAddress(OpenSid)},
    {"RenderSid", FunctionAddress(RenderSid)},
    {"CloseSid", FunctionAddress(CloseSid)},
};

}  // namespace

const SystemModule kModuleDecoderModule = {"OPENMPT.dll", kModuleFunctions, std::size(kModuleFunctions)};
const SystemModule kSidDecoderModule = {"SIDPLAY.dll", kSidFunctions, std::size(kSidFunctions)};

}  // namespace brontavel
