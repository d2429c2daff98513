// The emulated 64 KB address space: three stores and the VDP's ports.
#pragma once

#include <bit>
#include <cstdint>

#include "bus/memory_map.h"
#include "vdp/vdp.h"

namespace tivaloren {

inline constexpr unsigned ByteLane = std::endian::native == std::endian::little ? 1 : 0;

// The byte at offset (counted as the machine counts addresses) of a store of host-order words.
[[gnu::always_inline]] inline uint8_t& ByteOf(uint16_t* words, unsigned offset) {
  return reinterpret_cast<uint8_t*>(words)[offset ^ ByteLane];
}
[[gnu::always_inline]] inline uint8_t ByteOf(const uint16_t* words, unsigned offset) {
  return reinterpret_cast<const uint8_t*>(words)[offset ^ ByteLane];
}

// The low window of the on-chip RAM, where workspaces and most variables lie.
[[gnu::always_inline]] inline bool InLowOnChipWindow(uint16_t address) {
  return (address & 0xFFFEu) - OnChipLowBase < OnChipLowSize;
}
[[gnu::always_inline]] inline bool InOnChipRam(uint16_t address) {
  return static_cast<uint16_t>(address - OnChipLowBase) < OnChipLowSize || address >= OnChipHighBase;
}

// The stores and the VDP as the CPU reaches them. The ROM image and the on-chip RAM keep each word
// in the host's byte order, so words are read and written without swapping; a byte access picks
// its lane within the word.
struct Bus {
  uint16_t OnChipRam[OnChipRamSize / 2];
  uint16_t RomImage[RomImageSize / 2];
  uint8_t LowRom[LowRomSize];
  VdpChip Vdp;

#if defined(__wasm__)
  // A call costs WebAssembly more than most reads: there the handlers have the read inlined.
  uint8_t ReadByte(uint16_t address) { return ReadByteInline(address); }
#else
  uint8_t ReadByte(uint16_t address);
#endif
  inline uint8_t ReadByteInline(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);
  uint16_t ReadWordSlow(uint16_t word_address);
  void WriteWordSlow(uint16_t word_address, uint16_t value);
  // As ReadByte, WriteByte and ReadWord/WriteWord, telling observer what the VDP did with each
  // byte that reached its ports (the debugger's path).
  uint8_t ReadByteWatched(uint16_t address, VdpPortObserver& observer);
  void WriteByteWatched(uint16_t address, uint8_t value, VdpPortObserver& observer);
  uint16_t ReadWordWatched(uint16_t address, VdpPortObserver& observer);
  void WriteWordWatched(uint16_t address, uint16_t value, VdpPortObserver& observer);
  // A byte or word as a read would give it, without touching the VDP's state (for tracing, dumps
  // and debuggers).
  uint8_t PeekByte(uint16_t address) const;
  uint16_t PeekWord(uint16_t address) const;

  // A word is two byte accesses at the even address: low byte read first, high byte written
  // first. The plain stores have no side effects, so their words are read and written in one
  // step. Data accesses test the low on-chip window (workspaces) first, instruction fetches the
  // ROM image.
  [[gnu::always_inline]] uint16_t ReadWord(uint16_t address) {
    if (InLowOnChipWindow(address)) [[likely]]
      return OnChipWordAt(address);
    const unsigned even = address & 0xFFFEu;
    if (even - RomBase < RomImageSize) return RomImage[(even - RomBase) >> 1];
    return ReadWordSlow(static_cast<uint16_t>(even));
  }

  [[gnu::always_inline]] uint16_t FetchInstructionWord(uint16_t address) {
    const unsigned offset = address - RomBase;  // an odd address lies in the ROM image with its word
    if (offset < RomImageSize) [[likely]]
      return RomImage[offset >> 1];
    return ReadWord(address);
  }

  // The word or byte at an address known to lie in the low on-chip window.
  [[gnu::always_inline]] uint16_t& OnChipWordAt(uint16_t address) {
    return OnChipRam[((address & 0xFFFEu) - OnChipLowBase) >> 1];
  }
  [[gnu::always_inline]] uint8_t& OnChipByteAt(uint16_t address) {
    return ByteOf(OnChipRam, address - OnChipLowBase);
  }
  [[gnu::always_inline]] void WriteWord(uint16_t address, uint16_t value) {
    if (InLowOnChipWindow(address)) {
      OnChipWordAt(address) = value;
      return;
    }
    WriteWordSlow(static_cast<uint16_t>(address & 0xFFFEu), value);
  }

  friend bool operator==(const Bus&, const Bus&) = default;
};

// The top two address bits pick a 16 KB quarter, then the range within it decides. A read and a
// peek differ only in how they reach the VDP's ports; the bus decodes the read window, the chip the
// port within it.
template <typename VdpPort>
[[gnu::always_inline]] inline uint8_t ByteAt(const Bus& bus, uint16_t address, VdpPort vdp_port) {
  switch (address >> 14) {
    case 0:
      return address < LowRomSize ? bus.LowRom[address] : 0;
    case 1:
      return ByteOf(bus.RomImage, address - RomBase);
    case 2:
      return address - VdpReadPorts < VdpPortWindowSize ? vdp_port(address) : 0;
    default:
      return InOnChipRam(address) ? ByteOf(bus.OnChipRam, address % OnChipRamSize) : 0;
  }
}

[[gnu::always_inline]] inline uint8_t Bus::ReadByteInline(uint16_t address) {
  return ByteAt(*this, address, [this](uint16_t port) { return VdpReadPort(Vdp, port); });
}

}  // namespace tivaloren
