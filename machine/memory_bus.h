// The emulated 64 KB address space: three stores and the VDP ports.
#pragma once

#include <cstdint>

namespace tivaloren {

inline constexpr int LowRomSize = 4096;     // 0000-0FFF
inline constexpr int RomImageSize = 16384;  // 4000-7FFF
inline constexpr int OnChipRamSize = 256;   // F000-F0F9 and FFFC-FFFF, by the low 8 address bits

extern uint8_t LowRom[LowRomSize];
extern uint8_t RomImage[RomImageSize];
extern uint8_t OnChipRam[OnChipRamSize];

uint8_t ReadByte(uint16_t address);
void WriteByte(uint16_t address, uint8_t value);
uint16_t ReadWordSlow(uint16_t word_address);
// A word as ReadWord would give it, without touching the VDP's state (for tracing and dumps).
uint16_t PeekWord(uint16_t address);
void WriteWordSlow(uint16_t word_address, uint16_t value);

inline bool InOnChipRam(uint16_t address) {
  return (address >= 0xF000 && address <= 0xF0F9) || address >= 0xFFFC;
}

// A word is two byte accesses at the even address: low byte read first, high byte written first.
// The plain stores have no side effects, so their words are read and written in one step.
inline uint16_t ReadWord(uint16_t address) {
  address &= 0xFFFE;
  if ((address & 0xC000) == 0x4000) {
    const uint8_t* p = &RomImage[address - 0x4000];
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  if (InOnChipRam(address)) {
    const uint8_t* p = &OnChipRam[address & 0xFF];
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  return ReadWordSlow(address);
}

inline void WriteWord(uint16_t address, uint16_t value) {
  address &= 0xFFFE;
  if (InOnChipRam(address)) {
    uint8_t* p = &OnChipRam[address & 0xFF];
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
    return;
  }
  WriteWordSlow(address, value);
}

}  // namespace tivaloren
