// The web page runs no library image (library_loader_web.cpp), so its KERNEL32.dll and
// WINMM.dll (with VELQAUD.dll beside the wave device), whose threads and wave device need
// threads of the system, offer no functions.
#include "music/system_state.h"

namespace brontavel {

const SystemModule kKernel32Module = {"KERNEL32.dll", nullptr, 0};
const SystemModule kWinmmModule = {"WINMM.dll", nullptr, 0};
const SystemModule kLatestSamplesModule = {"VELQAUD.dll", nullptr, 0};

}  // namespace brontavel
