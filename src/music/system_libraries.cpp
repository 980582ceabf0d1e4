/*
 * Answers the imports of the carried libraries from static function tables and keeps, for each
 * thread, the state those functions work on. The loader gets a table from loadModule and addresses
 * from findFunction; once called, a function reaches its state through ServingSystemState. The
 * destructor depends on its order: threads are joined while the state still serves, then queued
 * audio is taken back, and only then are leftover heap blocks freed.
 */
#include "music/system_libraries.h"

#include <cstdlib>
#include <strings.h>

#include "music/system_state.h"
#include "platform/audio.h"

namespace brontavel {
namespace {

const SystemModule* const kModules[] = {&kKernel32Module, &kWinmmModule, &kModuleDecoderModule,
                                        &kSidDecoderModule, &kLatestSamplesModule};

// Starts as nullptr on every thread, so a function called on a thread without a
// ServingOnThisThread finds no state.
thread_local SystemState* servingState = nullptr;

// Compares addresses only, so a foreign pointer is refused without being read.
bool IsModule(const void* module) {
  for (const SystemModule* known : kModules) {
    if (known == module) return true;
  }
  return false;
}

}  // namespace

SystemState* ServingSystemState() { return servingState; }

// Lifetimes on one thread must nest: ended out of order, an object would put back the wrong state.
ServingOnThisThread::ServingOnThisThread(SystemState* state) : previous_(servingState) {
  servingState = state;
}

ServingOnThisThread::~ServingOnThisThread() { servingState = previous_; }

BuiltInSystemLibraries::BuiltInSystemLibraries(AudioStream& audio)
    : state_(std::make_unique<SystemState>(audio)),
      serving_(std::make_unique<ServingOnThisThread>(state_.get())) {}

BuiltInSystemLibraries::~BuiltInSystemLibraries() {
  SystemState& state = *state_;
  // Threads of the libraries may still need the services on their way out.
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    threads = std::move(state.closedThreads);
    for (auto& [handle, object] : state.handles) {
      if (auto* thread = dynamic_cast<ThreadObject*>(object.get()); thread && thread->thread.joinable())
        threads.push_back(std::move(thread->thread));
    }
  }
  // Joined with the mutex released, because a thread on its way out may need it for a last
  // HeapFree or CloseHandle.
  for (std::thread& thread : threads) thread.join();
  serving_.reset();
  // Buffers still queued point into the libraries' memory: hand them back first.
  if (!state.waveDevices.empty()) state.audio.reset();
  for (size_t i = 0; i < state.waveDevices.size(); ++i) state.audio.detachProducer();
  for (auto& [block, size] : state.heapBlocks) std::free(block);
}

void* BuiltInSystemLibraries::loadModule(const std::string& name) {
  for (const SystemModule* module : kModules) {
    if (strcasecmp(module->name, name.c_str()) == 0) return const_cast<SystemModule*>(module);
  }
  return nullptr;
}

void* BuiltInSystemLibraries::findFunction(void* module, const std::string& name, uint16_t ordinal) {
  if (!IsModule(module)) return nullptr;
  const auto* table = static_cast<const SystemModule*>(module);
  for (size_t i = 0; i < table->functionCount; ++i) {
    const SystemFunction& function = table->functions[i];
    // An empty name means an import by ordinal, counted from 1: ordinal 3 is functions[2].
    // Function names must match in case, unlike module names.
    bool matches = name.empty() ? ordinal == i + 1 : name == function.name;
    if (matches) return function.address;
  }
  return nullptr;
}

// The modules are static tables: there is nothing to give back.
void BuiltInSystemLibraries::releaseModule(void*) {}

size_t BuiltInSystemLibraries::liveObjectCount() const {
  SystemState& state = *state_;
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.heapBlocks.size() + state.handles.size() + state.criticalSections.size() +
         state.waveDevices.size() + state.decoders.size();
}

}  // namespace brontavel
