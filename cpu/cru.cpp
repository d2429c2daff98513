// CRU bit instructions. Nothing is attached: outputs land in the CPU's CruBits, every input reads 1.
#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {

void WriteCruBit(Cpu& cpu, uint16_t address, unsigned value) { cpu.CruBits[address & 0x0FFF] = value != 0; }

unsigned ReadCruBit(uint16_t /*address*/) { return 1; }

namespace {

// R12 bit 0 is ignored; the sum wraps at 4,096 cells in WriteCruBit.
uint16_t CruBase(const auto& ws) { return ws.Read(12) >> 1; }

uint16_t BitAddress(const auto& ws, unsigned ir) {
  return static_cast<uint16_t>(CruBase(ws) + static_cast<int8_t>(ir & 0xFF));
}

unsigned TransferCount(unsigned ir) {
  const unsigned count = (ir >> 6) & 15;
  return count == 0 ? 16 : count;
}

// The compare bits of the operand moved, and for a byte its parity.
void SetTransferFlags(Cpu& cpu, uint16_t value, unsigned count) {
  if (count <= 8) {
    UpdateStatus(cpu, StByteBits, ByteResultAndParityFlags(cpu, static_cast<uint8_t>(value)));
  } else {
    SetResultFlags(cpu, value);
  }
}

// 1 to 8 bits move a byte, 9 to 16 a word; the flags come from the whole operand.
template <unsigned Ts>
[[gnu::flatten]] void LoadCommunicationRegister(unsigned ir, Cpu& cpu) {
  WithWorkspace<Ts == 2>(cpu, [&cpu, ir](const auto& ws) {
    const uint16_t address = EffectiveAddress<Ts>(ws, ir & 15, 2);
    const unsigned count = TransferCount(ir);
    const uint16_t value = count <= 8 ? cpu.bus.ReadByte(address) : cpu.bus.ReadWord(address);
    for (unsigned i = 0; i < count; ++i) {
      WriteCruBit(cpu, static_cast<uint16_t>(CruBase(ws) + i), (value >> i) & 1);
    }
    SetTransferFlags(cpu, value, count);
  });
}

// The operand is written without being read first; bits at and above the count are 0.
template <unsigned Ts>
[[gnu::flatten]] void StoreCommunicationRegister(unsigned ir, Cpu& cpu) {
  WithWorkspace<Ts == 2>(cpu, [&cpu, ir](const auto& ws) {
    const uint16_t address = EffectiveAddress<Ts>(ws, ir & 15, 2);
    const unsigned count = TransferCount(ir);
    uint16_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (ReadCruBit(static_cast<uint16_t>(CruBase(ws) + i))) value |= static_cast<uint16_t>(1u << i);
    }
    if (count <= 8) {
      cpu.bus.WriteByte(address, static_cast<uint8_t>(value));
    } else {
      cpu.bus.WriteWord(address, value);
    }
    SetTransferFlags(cpu, value, count);
  });
}

}  // namespace

void OpSBO(unsigned ir, Cpu& cpu) {
  WithWorkspace(cpu, [&cpu, ir](const auto& ws) { WriteCruBit(cpu, BitAddress(ws, ir), 1); });
}

void OpSBZ(unsigned ir, Cpu& cpu) {
  WithWorkspace(cpu, [&cpu, ir](const auto& ws) { WriteCruBit(cpu, BitAddress(ws, ir), 0); });
}

void OpTB(unsigned ir, Cpu& cpu) {
  WithWorkspace(cpu, [&cpu, ir](const auto& ws) {
    const bool bit = ReadCruBit(BitAddress(ws, ir)) != 0;
    cpu.ST = (cpu.ST & ~StEqual) | (bit ? StEqual : 0);
  });
}

constinit const SourceHandlers OpLDCR =
    OnBothPaths<4>({LoadCommunicationRegister<0>, LoadCommunicationRegister<1>, LoadCommunicationRegister<2>,
                    LoadCommunicationRegister<3>});
constinit const SourceHandlers OpSTCR =
    OnBothPaths<4>({StoreCommunicationRegister<0>, StoreCommunicationRegister<1>,
                    StoreCommunicationRegister<2>, StoreCommunicationRegister<3>});

}  // namespace tivaloren
