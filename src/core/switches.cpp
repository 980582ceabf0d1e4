#include "core/switches.h"

namespace brontavel {

Switches ReadSwitches(const Slots& slots) {
  int32_t values[kSwitchCount];
  for (int i = 0; i < kSwitchCount; ++i) values[i] = slots.int32(SlotId::DAT, 4 * i);
  Switches switches;
  static_assert(sizeof values == sizeof switches);
  __builtin_memcpy(&switches, values, sizeof switches);
  return switches;
}

}  // namespace brontavel
