// SDL key codes to the virtual-key codes the demo's settings name keys by.
#pragma once

#include <SDL2/SDL_keycode.h>

namespace brontavel {

// 0 for keys without a virtual-key code. sidedCode gets the left/right variant of a
// modifier (160..165), else 0.
int VirtualKeyFromSdl(SDL_Keycode key, int* sidedCode);

}  // namespace brontavel
