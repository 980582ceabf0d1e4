/*
 * Plays tracker modules through a libopenmpt handle, which the open function creates and
 * configures before handing it to a decoder that owns and destroys it.
 */
#include <libopenmpt/libopenmpt.h>

#include "music/decoder_music.h"

namespace brontavel {
namespace {

class ModuleDecoder : public MusicDecoder {
 public:
  explicit ModuleDecoder(openmpt_module* module) : module_(module) {}
  ~ModuleDecoder() override { openmpt_module_destroy(module_); }

  size_t render(int16_t* frames, size_t frameCount) override {
    // libopenmpt counts in stereo frames here, as render() does, so neither count needs
    // converting.
    return openmpt_module_read_interleaved_stereo(module_, kSampleRate, frameCount, frames);
  }

 private:
  openmpt_module* module_;
};

}  // namespace

std::unique_ptr<MusicDecoder> OpenModuleDecoder(const uint8_t* data, size_t size) {
  if (!data || size == 0) return nullptr;
  openmpt_module* module =
      openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                         openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
  if (!module) return nullptr;
  // -1 repeats forever; with the default of 0 the module would play once and render() would then
  // fall short.
  openmpt_module_set_repeat_count(module, -1);
  // Dithering draws on a random source; without it a module renders the same every time.
  openmpt_module_ctl_set_integer(module, "dither", 0);
  return std::make_unique<ModuleDecoder>(module);
}

}  // namespace brontavel
