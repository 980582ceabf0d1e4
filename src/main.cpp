#include "core/embedded_slots.h"

int main() { return brontavel::EmbeddedSlotBlock() ? 0 : 0; }
