#include "machine/memory_bus.h"

#include "vdp/vdp.h"

namespace tivaloren {

uint8_t LowRom[LowRomSize];
uint16_t RomImage[RomImageSize / 2];
uint16_t OnChipRam[OnChipRamSize / 2];

// The top two address bits pick a 16 KB quarter, then the range within it decides.
uint8_t ReadByte(uint16_t address) {
  switch (address >> 14) {
    case 0:
      return address < 0x1000 ? LowRom[address] : 0;
    case 1:
      return ByteOf(RomImage, address - 0x4000);
    case 2:
      return (address >= 0x8800 && address < 0x9000) ? VdpReadPort(address) : 0;
    default:
      return InOnChipRam(address) ? ByteOf(OnChipRam, address & 0xFF) : 0;
  }
}

// The data port (even addresses 8C00-8FFF with bit 1 clear) is tested first: it is the usual write
// outside the workspace.
void WriteByte(uint16_t address, uint8_t value) {
  if ((address & 0xFC03) == 0x8C00) {
    VdpWriteData(value);
  } else if (address >= 0x8800 && address < 0x9000) {
    VdpWritePort(address, value);
  } else if (InOnChipRam(address)) {
    ByteOf(OnChipRam, address & 0xFF) = value;
  }
}

uint16_t PeekWord(uint16_t address) {
  address &= 0xFFFE;
  if (address >= 0x8800 && address < 0x9000) return static_cast<uint16_t>(VdpPeekPort(address) << 8);
  return ReadWord(address);
}

uint16_t ReadWordSlow(uint16_t word_address) {
  const uint8_t low = ReadByte(word_address + 1);
  const uint8_t high = ReadByte(word_address);
  return static_cast<uint16_t>(high << 8 | low);
}

void WriteWordSlow(uint16_t word_address, uint16_t value) {
  WriteByte(word_address, static_cast<uint8_t>(value >> 8));
  WriteByte(word_address + 1, static_cast<uint8_t>(value));
}

}  // namespace tivaloren
