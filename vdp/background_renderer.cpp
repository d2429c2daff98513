#include "vdp/renderer.h"
#include "vdp/vdp.h"

namespace tivaloren {

uint16_t FrameBuffer[FrameWidth * FrameHeight];
uint8_t PatternCache[8][2048];

// Frame drawing arrives with the renderers; until then a vertical blank only refreshes the bases.
void RenderFrame() { VdpUpdateTableBases(); }

}  // namespace tivaloren
