// The live preview: pack, then pack again whenever the description or an asset it names
// changes, and show each good pack. A bad edit is reported and the last good player stays.
#pragma once

#include <string>

#include "pack_demo.h"

namespace brontavel::pack {

enum class WatchAction {
  PackOnly,
  Run,      // run the packed player, restarted after each good pack
  Preview,  // render its first seconds as PNG frames into a folder with brontavel-render
};

// Returns 0 when a stop signal (Ctrl-C) ends the watch.
int WatchDemo(const PackRequest& request, WatchAction action, const std::string& previewFolder,
              double previewSeconds);

}  // namespace brontavel::pack
