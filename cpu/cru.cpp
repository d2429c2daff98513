// CRU bit instructions. Nothing is attached: outputs land in the CPU's CruBits, every input reads 1.
#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {

void WriteCruBit(Cpu& cpu, uint16_t address, unsigned value) { cpu.CruBits[address & 0x0FFF] = value != 0; }

unsigned ReadCruBit(uint16_t /*address*/) { return 1; }

namespace {

// R12 bit 0 is ignored; the sum wraps at 4,096 cells in WriteCruBit. LDCR and STCR read R12 again
// for every bit they move: with the workspace on the VDP's ports each read is a port access.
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
    SetByteResultFlags(cpu, static_cast<uint8_t>(value));
  } else {
    SetResultFlags(cpu, value);
  }
}

// 1 to 8 bits move a byte, 9 to 16 a word; the flags come from the whole operand.
struct LoadCommunicationRegister {
  template <unsigned Ts>
  static void Apply(const auto& ws, unsigned ir) {
    const uint16_t address = EffectiveAddress<Ts>(ws, ir & 15, 2);
    const unsigned count = TransferCount(ir);
    const uint16_t value = count <= 8 ? ws.ReadMemoryByte(address) : ws.ReadMemoryWord(address);
    for (unsigned i = 0; i < count; ++i)
      WriteCruBit(ws.cpu, static_cast<uint16_t>(CruBase(ws) + i), (value >> i) & 1);
    SetTransferFlags(ws.cpu, value, count);
  }
};

// The operand is written without being read first; bits at and above the count are 0.
struct StoreCommunicationRegister {
  template <unsigned Ts>
  static void Apply(const auto& ws, unsigned ir) {
    const uint16_t address = EffectiveAddress<Ts>(ws, ir & 15, 2);
    const unsigned count = TransferCount(ir);
    uint16_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (ReadCruBit(static_cast<uint16_t>(CruBase(ws) + i))) value |= static_cast<uint16_t>(1u << i);
    }
    if (count <= 8) {
      ws.WriteMemoryByte(address, static_cast<uint8_t>(value));
    } else {
      ws.WriteMemoryWord(address, value);
    }
    SetTransferFlags(ws.cpu, value, count);
  }
};

struct SetBitToOne {
  template <unsigned>
  static void Apply(const auto& ws, unsigned ir) {
    WriteCruBit(ws.cpu, BitAddress(ws, ir), 1);
  }
};

struct SetBitToZero {
  template <unsigned>
  static void Apply(const auto& ws, unsigned ir) {
    WriteCruBit(ws.cpu, BitAddress(ws, ir), 0);
  }
};

struct TestBit {
  template <unsigned>
  static void Apply(const auto& ws, unsigned ir) {
    const bool bit = ReadCruBit(BitAddress(ws, ir)) != 0;
    SetEqual(ws.cpu, bit);
  }
};

}  // namespace

constexpr SingleVariantHandlers OpSBO = RegisterFormVariants<SetBitToOne>();
constexpr SingleVariantHandlers OpSBZ = RegisterFormVariants<SetBitToZero>();
constexpr SingleVariantHandlers OpTB = RegisterFormVariants<TestBit>();
constexpr SourceHandlers OpLDCR = SourceFormVariants<LoadCommunicationRegister>();
constexpr SourceHandlers OpSTCR = SourceFormVariants<StoreCommunicationRegister>();

}  // namespace tivaloren
