// The page's files, built into the program from tools/studio/web.
#pragma once

#include <cstddef>

namespace brontavel::studio {

struct WebFile {
  const char* name;  // e.g. "studio.js"
  const unsigned char* bytes;
  size_t size;
};

extern const WebFile kWebFiles[];
extern const size_t kWebFileCount;

}  // namespace brontavel::studio
