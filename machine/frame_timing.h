// Scanline and frame pacing of the emulation loop.
#pragma once

#include <cstdint>

namespace tivaloren {

inline constexpr int InstructionsPerLine = 22;
inline constexpr int LinesPerFrame = 262;
inline constexpr int VblankLine = 244;
// Real time: the frame rate the machine's programs are written for.
inline constexpr int FramesPerSecond = 60;

struct FrameTiming {
  uint16_t scanline = 0;       // 0-261
  uint16_t line_position = 0;  // instructions executed since the last scanline tick

  friend bool operator==(const FrameTiming&, const FrameTiming&) = default;
};

}  // namespace tivaloren
