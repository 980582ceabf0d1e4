/*
 * Describes an asset as JSON by trying decoders in turn. Size and type are given first; a picture
 * then adds its width and height, and anything else is tried as a music module for title and
 * length.
 */
#include "asset_info.h"

#include <libopenmpt/libopenmpt.h>

#include "asset_checks.h"
#include "platform/picture.h"

namespace brontavel::studio {

nlohmann::json AssetInfo(const std::vector<uint8_t>& bytes) {
  const std::string extension = pack::AssetExtension(bytes);
  nlohmann::json info = {{"bytes", bytes.size()}, {"type", extension.substr(1)}};
  Surface picture;
  if (DecodePicture(bytes.data(), bytes.size(), picture)) {
    info["width"] = picture.width;
    info["height"] = picture.height;
    return info;
  }
  openmpt_module* module = openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
      nullptr, nullptr, nullptr, nullptr);
  // Bytes that are neither are no error.
  if (!module) return info;
  const char* title = openmpt_module_get_metadata(module, "title");
  info["title"] = title ? title : "";
  // The library allocated this string; the JSON has its own copy by now.
  openmpt_free_string(title);
  info["seconds"] = openmpt_module_get_duration_seconds(module);
  openmpt_module_destroy(module);
  return info;
}

}  // namespace brontavel::studio
