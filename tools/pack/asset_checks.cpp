/*
 * Judges an asset by trying it out instead of by its name or header. A picture goes through the
 * decoder, while a library image is mapped by the loader, with its imports looked up through a
 * recorder, and then asked for the exports its field needs. The answer is a phrase that completes
 * a sentence about the asset, and an empty string means that no problem was found.
 */
#include "asset_checks.h"

#include <map>

#include "music/library_loader.h"
#include "music/system_libraries.h"
#include "platform/audio.h"
#include "platform/picture.h"
#include "platform/surface.h"

namespace brontavel::pack {
namespace {

// Passes every request on to the real system libraries and remembers the first one they
// could not serve, so a refused image can be explained.
class ImportRecorder : public SystemLibraries {
 public:
  explicit ImportRecorder(SystemLibraries& system) : system_(system) {}

  void* loadModule(const std::string& name) override {
    void* module = system_.loadModule(name);
    if (module) {
      // findFunction is handed just the module pointer, so the name is kept here for its message.
      moduleNames_[module] = name;
    } else if (missing.empty()) {
      // The first failure stays: a later one must not overwrite it.
      missing = "the module " + name;
    }
    return module;
  }

  void* findFunction(void* module, const std::string& name, uint16_t ordinal) override {
    void* function = system_.findFunction(module, name, ordinal);
    if (!function && missing.empty()) {
      const std::string what = name.empty() ? "ordinal " + std::to_string(ordinal) : name;
      // An import without a name is reported by number, as in "ordinal 17 of" the module.
      missing = what + " of " + moduleNames_[module];
    }
    return function;
  }

  void releaseModule(void* module) override { system_.releaseModule(module); }

  std::string missing;

 private:
  SystemLibraries& system_;
  std::map<void*, std::string> moduleNames_;
};

// The image is mapped and bound but none of its code runs: the editor never executes an
// asset it is given.
std::string libraryProblem(const std::vector<uint8_t>& image,
                           std::initializer_list<const char*> exports) {
  AudioStream audio;
  BuiltInSystemLibraries system(audio);
  ImportRecorder recorder(system);
  MappedLibrary* library = MapLibraryImage(image.data(), image.size(), recorder, false);
  if (!library) {
    // An empty record means that mapping failed without a refused import, so the image itself gets
    // the blame.
    if (!recorder.missing.empty()) {
      return "imports " + recorder.missing + ", which the system libraries lack";
    }
    return "does not map on this host (not a well-formed DLL image built for x86-64)";
  }
  std::string problem;
  for (const char* name : exports) {
    // Once a problem is set the remaining names are skipped, so the message names the first
    // missing export in list order.
    if (problem.empty() && !FindImageExport(library, name)) {
      problem = std::string("lacks the export ") + name;
    }
  }
  UnmapLibraryImage(library);
  return problem;
}

}  // namespace

std::string AssetProblem(const std::vector<uint8_t>& bytes, DataContent content) {
  switch (content) {
    case DataContent::Picture: {
      Surface picture;
      if (DecodePicture(bytes.data(), bytes.size(), picture)) return {};
      return "is not a picture that decodes (BMP, PNG, JPEG or GIF)";
    }
    case DataContent::PlayerLibrary: return libraryProblem(bytes, {"VELQ_Play", "VELQ_Stop"});
    case DataContent::SpectrumLibrary: return libraryProblem(bytes, {"VELQ_GetFFT"});
    // These fields take bytes of whatever kind, so nothing is checked.
    case DataContent::Any:
    case DataContent::PictureUnlessMovie: return {};
  }
  return {};
}

}  // namespace brontavel::pack
