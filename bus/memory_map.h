// The 64 KB address space as programs see it: where each store, window and port lies. Every
// address the core, the tools and the front ends decode comes from here.
#pragma once

namespace tivaloren {

// 0000-0FFF: the low ROM, which holds the reset vector.
inline constexpr unsigned LowRomBase = 0x0000;
inline constexpr int LowRomSize = 0x1000;

// 4000-7FFF: the ROM image, the first RomImageSize bytes of the file loaded. A longer file is cut
// there; no file read for it is ever larger than the hosts' input limit.
inline constexpr unsigned RomBase = 0x4000;
inline constexpr int RomImageSize = 0x4000;
inline constexpr unsigned RomEnd = RomBase + RomImageSize;  // one past the last ROM byte

// 8800-8BFF: the VDP's read ports, 8C00-8FFF its write ports. Each window repeats its two ports:
// address bit 1 picks data (clear) or status/control (set), and only even addresses act.
inline constexpr unsigned VdpReadPorts = 0x8800;   // data at 8800, status at 8802
inline constexpr unsigned VdpWritePorts = 0x8C00;  // data at 8C00, address and registers at 8C02
inline constexpr unsigned VdpPortWindowSize = 0x400;
inline constexpr unsigned VdpPortsEnd = VdpWritePorts + VdpPortWindowSize;
inline constexpr unsigned VdpControlPortBit = 2;

// The on-chip RAM: F000-F0F9 (the low window, where workspaces lie) and FFFC-FFFF. Both windows
// index one 256-byte store by the low 8 address bits.
inline constexpr unsigned OnChipLowBase = 0xF000;
inline constexpr unsigned OnChipLowSize = 0xFA;  // F000-F0F9
inline constexpr unsigned OnChipHighBase = 0xFFFC;
inline constexpr int OnChipRamSize = 256;

// The reset vector at 0000: the first workspace lies on chip, the program starts at the ROM's
// first word.
inline constexpr unsigned ResetWorkspace = OnChipLowBase;
inline constexpr unsigned ResetProgramCounter = RomBase;

}  // namespace tivaloren
