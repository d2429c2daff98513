#include "bus/memory_bus.h"

namespace tivaloren {

namespace {

// The data port (even addresses of the write window with bit 1 clear) is tested first on the plain
// path: it is the usual write outside the workspace.
template <bool DataPortFirst, typename WritePort>
void WriteByteTo(Bus& bus, uint16_t address, uint8_t value, WritePort write_port) {
  constexpr unsigned data_port_bits = (0xFFFFu & ~(VdpPortWindowSize - 1)) | VdpControlPortBit | 1u;
  if (DataPortFirst && (address & data_port_bits) == VdpWritePorts) {
    VdpWriteData(bus.Vdp, value);
  } else if (address - VdpWritePorts < VdpPortWindowSize) {
    write_port(address, value);
  } else if (InOnChipRam(address)) {
    ByteOf(bus.OnChipRam, address % OnChipRamSize) = value;
  }
}

// A word is two byte accesses at the even address: low byte read first, high byte written first.
template <typename ReadByteAt>
uint16_t WordOfBytes(uint16_t word_address, ReadByteAt read) {
  const uint8_t low = read(static_cast<uint16_t>(word_address + 1));
  const uint8_t high = read(word_address);
  return static_cast<uint16_t>(high << 8 | low);
}

template <typename WriteByteAt>
void BytesOfWord(uint16_t word_address, uint16_t value, WriteByteAt write) {
  write(word_address, static_cast<uint8_t>(value >> 8));
  write(static_cast<uint16_t>(word_address + 1), static_cast<uint8_t>(value));
}

}  // namespace

#if !defined(__wasm__)
uint8_t Bus::ReadByte(uint16_t address) { return ReadByteInline(address); }
#endif

void Bus::WriteByte(uint16_t address, uint8_t value) {
  WriteByteTo<true>(*this, address, value,
                    [this](uint16_t port, uint8_t byte) { VdpWritePort(Vdp, port, byte); });
}

uint8_t Bus::ReadByteWatched(uint16_t address, VdpPortObserver& observer) {
  return ByteAt(*this, address,
                [this, &observer](uint16_t port) { return VdpReadPortWatched(Vdp, port, observer); });
}

void Bus::WriteByteWatched(uint16_t address, uint8_t value, VdpPortObserver& observer) {
  WriteByteTo<false>(*this, address, value, [this, &observer](uint16_t port, uint8_t byte) {
    VdpWritePortWatched(Vdp, port, byte, observer);
  });
}

uint16_t Bus::ReadWordWatched(uint16_t address, VdpPortObserver& observer) {
  return WordOfBytes(address & 0xFFFE,
                     [this, &observer](uint16_t a) { return ReadByteWatched(a, observer); });
}

void Bus::WriteWordWatched(uint16_t address, uint16_t value, VdpPortObserver& observer) {
  BytesOfWord(address & 0xFFFE, value,
              [this, &observer](uint16_t a, uint8_t byte) { WriteByteWatched(a, byte, observer); });
}

// As ReadByte, with the VDP's ports peeked.
uint8_t Bus::PeekByte(uint16_t address) const {
  return ByteAt(*this, address, [this](uint16_t port) { return VdpPeekPort(Vdp, port); });
}

uint16_t Bus::PeekWord(uint16_t address) const {
  const uint16_t even = address & 0xFFFE;
  return static_cast<uint16_t>(PeekByte(even) << 8 | PeekByte(even + 1));
}

uint16_t Bus::ReadWordSlow(uint16_t word_address) {
  return WordOfBytes(word_address, [this](uint16_t a) { return ReadByte(a); });
}

void Bus::WriteWordSlow(uint16_t word_address, uint16_t value) {
  BytesOfWord(word_address, value, [this](uint16_t a, uint8_t byte) { WriteByte(a, byte); });
}

}  // namespace tivaloren
