// A machine's whole state as a value, and the save-state file that holds one.
//
// The file is a 20-byte header and the state, all numbers little-endian:
//   8 bytes  "TIVALSAV"
//   4 bytes  format version (SaveStateVersion)
//   4 bytes  size of the state that follows
//   4 bytes  FNV-1a checksum of the state
// The state is a run of sections, each a 4-byte tag, the 4-byte size of its body and the body:
//   "CPU "  PC, WP, ST, IR and the X flag (words)
//   "TIME"  the scanline and the instructions since its tick (words)
//   "VDP "  VR0-VR7, the status, the pending frame, the VRAM address (a word) and the latch
//   "LROM"  the low ROM           "ROM "  the ROM image           "RAM "  the on-chip RAM
//   "CRU "  the CRU cells, eight to a byte, cell 0 in bit 0
//   "VRAM"  VRAM                   "FRAM"  the frame last drawn, RGB555 words
// Only what defines the machine is kept: the renderers' caches are not, and the VDP's table bases
// are read from its registers wherever they are used.
//
// How the format grows: a later version appends fields to the end of a section, or adds sections,
// and keeps reading every earlier file. Every field records the version that added it (see
// save_state_format.h): a section is accepted when it holds at least the fields of the version that
// added it, and a field or a section that the file's version did not write reads as 0. A reader
// skips the bytes after the fields it knows and a section whose tag it does not know, and refuses a
// file that lacks a section its version wrote, holds one twice, or has a version above its own.
// Version 1 (written by 0.2.0) is one block of fixed layout; it is still read.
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

inline constexpr uint32_t SaveStateVersion = 2;
inline constexpr uint32_t OldestSaveStateVersion = 1;

std::vector<uint8_t> EncodeSaveState(const Snapshot& snapshot);
// Fills snapshot from a whole file's bytes; returns why they are refused, or an empty string. On a
// refusal the snapshot is untouched. What a file does not hold (the renderers' caches) is cleared,
// so the result does not depend on what the snapshot held before; the blit path stays.
std::string DecodeSaveState(std::span<const uint8_t> file, Snapshot& snapshot);
// The size of the file EncodeSaveState writes, header included.
size_t SaveStateFileSize();

}  // namespace tivaloren
