#include "vdp/renderer.h"

namespace tivaloren {

uint8_t SpriteBuffer[16 * 16];

void RenderSprites() {}

}  // namespace tivaloren
