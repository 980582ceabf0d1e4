/*
 * Turns an SDL key code into the virtual-key number for that key. Runs of neighbouring keys are
 * mapped by their offset from the first key of the run, and the switch takes the rest one by one.
 * A key found in neither gives 0.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/platform.h"

namespace brontavel {

// sidedCode must point to a valid int, since it is written for every key, before any lookup.
int VirtualKeyFromSdl(SDL_Keycode key, int* sidedCode) {
  *sidedCode = 0;
  // SDL's letter codes are the lowercase characters, while the result is the capital: SDLK_c gives
  // 'A' + 2, which is 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VirtualKey::F1 + (key - SDLK_F1);
  // SDL numbers keypad 0 after keypad 9, so this run starts at 1 (97 to 105) and the switch
  // handles keypad 0.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_BACKSPACE: return VirtualKey::Backspace;
    case SDLK_TAB: return VirtualKey::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VirtualKey::Return;
    // Both Shift keys return the same code; only sidedCode tells left from right. Control and Alt
    // work alike.
    case SDLK_LSHIFT: *sidedCode = 160; return VirtualKey::Shift;
    case SDLK_RSHIFT: *sidedCode = 161; return VirtualKey::Shift;
    case SDLK_LCTRL: *sidedCode = 162; return VirtualKey::Control;
    case SDLK_RCTRL: *sidedCode = 163; return VirtualKey::Control;
    case SDLK_LALT: *sidedCode = 164; return 18;
    case SDLK_RALT: *sidedCode = 165; return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return VirtualKey::Escape;
    case SDLK_SPACE: return VirtualKey::Space;
    case SDLK_PAGEUP: return VirtualKey::PageUp;
    case SDLK_PAGEDOWN: return VirtualKey::PageDown;
    case SDLK_END: return VirtualKey::End;
    case SDLK_HOME: return VirtualKey::Home;
    case SDLK_LEFT: return VirtualKey::Left;
    case SDLK_UP: return VirtualKey::Up;
    case SDLK_RIGHT: return VirtualKey::Right;
    case SDLK_DOWN: return VirtualKey::Down;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return VirtualKey::Insert;
    case SDLK_DELETE: return VirtualKey::Delete;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}

}  // namespace brontavel
