// A machine's whole state as a value, and the save-state file that holds one.
//
// The file is a 20-byte header and the state, all numbers little-endian:
//   8 bytes  "TIVALSAV"
//   4 bytes  format version (SaveStateVersion)
//   4 bytes  size of the state that follows
//   4 bytes  FNV-1a checksum of the state
// then the CPU registers, the frame timing, the VDP registers, the low ROM, the ROM image, the
// on-chip RAM, the CRU cells, VRAM, the frame and the renderers' buffers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cpu/cpu_state.h"
#include "machine/frame_timing.h"
#include "vdp/renderer.h"

namespace tivaloren {

struct Snapshot {
  CpuRegisters registers;
  uint8_t cru_bits[CruBitCount];
  Bus bus;  // the stores and the VDP
  Screen screen;
  FrameTiming timing;

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

inline constexpr uint32_t SaveStateVersion = 1;

std::vector<uint8_t> EncodeSaveState(const Snapshot& snapshot);
// Fills snapshot from a whole file's bytes; returns why they are refused, or an empty string.
std::string DecodeSaveState(std::span<const uint8_t> file, Snapshot& snapshot);
// The size of a version-1 file, header included.
size_t SaveStateFileSize();

}  // namespace tivaloren
