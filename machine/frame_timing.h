// Scanline and frame pacing shared by the emulation loop and the VDP status read.
#pragma once

#include <cstdint>

namespace tivaloren {

inline constexpr int InstructionsPerLine = 22;
inline constexpr int LinesPerFrame = 262;
inline constexpr int VblankLine = 244;

extern uint16_t ScanlineCounter;  // 0-261
extern uint8_t FramePending;      // set at the vertical blank, cleared by the status read

}  // namespace tivaloren
