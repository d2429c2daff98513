#include "bus/memory_bus.h"

namespace tivaloren {

namespace {

// The top two address bits pick a 16 KB quarter, then the range within it decides. A read and a
// peek differ only in how they reach the VDP's ports; the bus decodes the read window, the chip the
// port within it.
template <typename VdpPort>
uint8_t ByteAt(const Bus& bus, uint16_t address, VdpPort vdp_port) {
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

}  // namespace

uint8_t Bus::ReadByte(uint16_t address) {
  return ByteAt(*this, address, [this](uint16_t port) { return VdpReadPort(Vdp, port); });
}

// The data port (even addresses of the write window with bit 1 clear) is tested first: it is the
// usual write outside the workspace.
void Bus::WriteByte(uint16_t address, uint8_t value) {
  constexpr unsigned data_port_bits = (0xFFFFu & ~(VdpPortWindowSize - 1)) | VdpControlPortBit | 1u;
  if ((address & data_port_bits) == VdpWritePorts) {
    VdpWriteData(Vdp, value);
  } else if (address - VdpWritePorts < VdpPortWindowSize) {
    VdpWritePort(Vdp, address, value);
  } else if (InOnChipRam(address)) {
    ByteOf(OnChipRam, address % OnChipRamSize) = value;
  }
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
  const uint8_t low = ReadByte(word_address + 1);
  const uint8_t high = ReadByte(word_address);
  return static_cast<uint16_t>(high << 8 | low);
}

void Bus::WriteWordSlow(uint16_t word_address, uint16_t value) {
  WriteByte(word_address, static_cast<uint8_t>(value >> 8));
  WriteByte(word_address + 1, static_cast<uint8_t>(value));
}

}  // namespace tivaloren
