// CRU bit instructions. Nothing is attached: outputs land in CruBits, every input reads 1.
#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {

void WriteCruBit(uint16_t address, unsigned value) { CruBits[address & 0x0FFF] = value != 0; }

unsigned ReadCruBit(uint16_t /*address*/) { return 1; }

namespace {

// R12 bit 0 is ignored; the sum wraps at 4,096 cells in WriteCruBit.
uint16_t CruBase() { return ReadRegister(12) >> 1; }

uint16_t BitAddress() { return static_cast<uint16_t>(CruBase() + static_cast<int8_t>(Cpu.IR & 0xFF)); }

unsigned TransferCount() {
  const unsigned count = (Cpu.IR >> 6) & 15;
  return count == 0 ? 16 : count;
}

// The compare bits of the operand moved, and for a byte its parity.
void SetTransferFlags(uint16_t value, unsigned count) {
  if (count <= 8) {
    UpdateStatus(StByteBits, ByteResultAndParityFlags(static_cast<uint8_t>(value)));
  } else {
    SetResultFlags(value);
  }
}

// 1 to 8 bits move a byte, 9 to 16 a word; the flags come from the whole operand.
template <unsigned Ts>
void LoadCommunicationRegister(unsigned) {
  const uint16_t address = ResolveSource<Ts>();
  const unsigned count = TransferCount();
  const uint16_t value = count <= 8 ? ReadByte(address) : ReadWord(address);
  for (unsigned i = 0; i < count; ++i) {
    WriteCruBit(static_cast<uint16_t>(CruBase() + i), (value >> i) & 1);
  }
  SetTransferFlags(value, count);
}

// The operand is written without being read first; bits at and above the count are 0.
template <unsigned Ts>
void StoreCommunicationRegister(unsigned) {
  const uint16_t address = ResolveSource<Ts>();
  const unsigned count = TransferCount();
  uint16_t value = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (ReadCruBit(static_cast<uint16_t>(CruBase() + i))) value |= static_cast<uint16_t>(1u << i);
  }
  if (count <= 8) {
    WriteByte(address, static_cast<uint8_t>(value));
  } else {
    WriteWord(address, value);
  }
  SetTransferFlags(value, count);
}

}  // namespace

void OpSBO(unsigned) { WriteCruBit(BitAddress(), 1); }
void OpSBZ(unsigned) { WriteCruBit(BitAddress(), 0); }

void OpTB(unsigned) {
  const bool bit = ReadCruBit(BitAddress()) != 0;
  Cpu.ST = (Cpu.ST & ~StEqual) | (bit ? StEqual : 0);
}

constinit const SourceHandlers OpLDCR =
    OnBothPaths<4>({LoadCommunicationRegister<0>, LoadCommunicationRegister<1>, LoadCommunicationRegister<2>,
                    LoadCommunicationRegister<3>});
constinit const SourceHandlers OpSTCR =
    OnBothPaths<4>({StoreCommunicationRegister<0>, StoreCommunicationRegister<1>,
                    StoreCommunicationRegister<2>, StoreCommunicationRegister<3>});

}  // namespace tivaloren
