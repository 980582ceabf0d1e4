// The player's own slot block: the 32 slots back to back in a section of their own (named by
// the build: PE images keep only 8 characters of the name), each opening with its tag. These initialisers are the only place in the program where a whole
// tag stands, so an outside editor finds every slot by searching for its tag.
#include "player/embedded_slots.h"

#include "core/slots.h"

namespace brontavel {
namespace {

struct EmbeddedSlots {
  uint8_t slotDAT[108];
  uint8_t slotSCR[76];
  uint8_t slotSTA[10280];
  uint8_t slotRAS[5136];
  uint8_t slotCOP[88];
  uint8_t slotTXT[40968];
  uint8_t slotSIN[10248];
  uint8_t slotRGI[360];
  uint8_t slotMUS[1048592];
  uint8_t slotF08[65544];
  uint8_t slotF16[65544];
  uint8_t slotF32[65544];
  uint8_t slotFXT[5128];
  uint8_t slotLG0[524348];
  uint8_t slotBAK[262176];
  uint8_t slotMSK[262152];
  uint8_t slotSKW[262168];
  uint8_t slotRUN[268];
  uint8_t slotKEY[2608];
  uint8_t slotPGE[10296];
  uint8_t slotZIN[72];
  uint8_t slotT3D[52];
  uint8_t slotVEC[10296];
  uint8_t slotFBB[16432];
  uint8_t slotFGL[32];
  uint8_t slotC64[5144];
  uint8_t slotR3D[262224];
  uint8_t slotSPC[8244];
  uint8_t slot3DO[16432];
  uint8_t slot3DB[81928];
  uint8_t slotMDL[282632];
  uint8_t slotFIN[20];
};

static_assert(sizeof(EmbeddedSlots) == kSlotBlockSize);

__attribute__((section(BRONTAVEL_SLOT_SECTION), used, aligned(16))) EmbeddedSlots embeddedSlots = {
    {'V','E','L','Q','D','A','T', 0},
    {'V','E','L','Q','S','C','R', 0},
    {'V','E','L','Q','S','T','A', 0},
    {'V','E','L','Q','R','A','S', 0},
    {'V','E','L','Q','C','O','P', 0},
    {'V','E','L','Q','T','X','T', 0},
    {'V','E','L','Q','S','I','N', 0},
    {'V','E','L','Q','R','G','I', 0},
    {'V','E','L','Q','M','U','S', 0},
    {'V','E','L','Q','F','0','8', 0},
    {'V','E','L','Q','F','1','6', 0},
    {'V','E','L','Q','F','3','2', 0},
    {'V','E','L','Q','F','X','T', 0},
    {'V','E','L','Q','L','G','0', 0},
    {'V','E','L','Q','B','A','K', 0},
    {'V','E','L','Q','M','S','K', 0},
    {'V','E','L','Q','S','K','W', 0},
    {'V','E','L','Q','R','U','N', 0},
    {'V','E','L','Q','K','E','Y', 0},
    {'V','E','L','Q','P','G','E', 0},
    {'V','E','L','Q','Z','I','N', 0},
    {'V','E','L','Q','T','3','D', 0},
    {'V','E','L','Q','V','E','C', 0},
    {'V','E','L','Q','F','B','B', 0},
    {'V','E','L','Q','F','G','L', 0},
    {'V','E','L','Q','C','6','4', 0},
    {'V','E','L','Q','R','3','D', 0},
    {'V','E','L','Q','S','P','C', 0},
    {'V','E','L','Q','3','D','O', 0},
    {'V','E','L','Q','3','D','B', 0},
    {'V','E','L','Q','M','D','L', 0},
    {'V','E','L','Q','F','I','N', 0},
};

}  // namespace

uint8_t* EmbeddedSlotBlock() { return reinterpret_cast<uint8_t*>(&embeddedSlots); }

}  // namespace brontavel
