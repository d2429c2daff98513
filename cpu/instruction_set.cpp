#include "cpu/instruction_set.h"

#include <array>

#include "cpu/instructions.h"

namespace tivaloren {
namespace {

// The formats' names stay inside the table's own namespace: the handlers' files, compiled with this
// one in the WebAssembly build, use some of them for their templates.
namespace table {

using enum InstructionFormat;

// The status bits an instruction may change.
constexpr uint16_t Lae = StCompareBits;
constexpr uint16_t LaeCo = StCompareBits | StCarryBits;

// Ordered by opcode, as the decode map reads.
constexpr std::array<InstructionInfo, 69> Instructions{{
    // 02xx-03xx: immediates, workspace and status, control
    {"LI", 0x0200, Immediate, OpLI, Lae},
    {"AI", 0x0220, Immediate, OpAI, LaeCo},
    {"ANDI", 0x0240, Immediate, OpANDI, Lae},
    {"ORI", 0x0260, Immediate, OpORI, Lae},
    {"CI", 0x0280, Immediate, OpCI, Lae},
    {"STWP", 0x02A0, StoreRegister, OpSTWP, 0},
    {"STST", 0x02C0, StoreRegister, OpSTST, 0},
    {"LWPI", 0x02E0, ImmediateOnly, OpLWPI, 0},
    {"LIMI", 0x0300, ImmediateOnly, OpLIMI, StInterruptMask},
    {"IDLE", 0x0340, NoOperand, OpIDLE, 0},
    {"RSET", 0x0360, NoOperand, OpRSET, StInterruptMask},
    {"RTWP", 0x0380, NoOperand, OpRTWP, 0xFFFF},
    {"CKON", 0x03A0, NoOperand, OpCKON, 0},
    {"CKOF", 0x03C0, NoOperand, OpCKOF, 0},
    {"LREX", 0x03E0, NoOperand, OpLREX, 0},
    // 04xx-07xx: single operand
    {"BLWP", 0x0400, SingleOperand, OpBLWP, 0, true},
    {"B", 0x0440, SingleOperand, OpB, 0, true},
    {"X", 0x0480, SingleOperand, OpX, 0, true},
    {"CLR", 0x04C0, SingleOperand, OpCLR, 0},
    {"NEG", 0x0500, SingleOperand, OpNEG, Lae | StOverflow},
    {"INV", 0x0540, SingleOperand, OpINV, Lae},
    {"INC", 0x0580, SingleOperand, OpINC, LaeCo},
    {"INCT", 0x05C0, SingleOperand, OpINCT, LaeCo},
    {"DEC", 0x0600, SingleOperand, OpDEC, LaeCo},
    {"DECT", 0x0640, SingleOperand, OpDECT, LaeCo},
    {"BL", 0x0680, SingleOperand, OpBL, 0, true},
    {"SWPB", 0x06C0, SingleOperand, OpSWPB, 0},
    {"SETO", 0x0700, SingleOperand, OpSETO, 0},
    {"ABS", 0x0740, SingleOperand, OpABS, Lae | StOverflow},
    // 08xx-0Bxx: shifts
    {"SRA", 0x0800, Shift, OpSRA, Lae | StCarry},
    {"SRL", 0x0900, Shift, OpSRL, Lae | StCarry},
    {"SLA", 0x0A00, Shift, OpSLA, LaeCo},
    {"SRC", 0x0B00, Shift, OpSRC, Lae | StCarry},
    // 10xx-1Fxx: jumps and CRU bits
    {"JMP", 0x1000, Jump, OpJMP, 0},
    {"JLT", 0x1100, Jump, OpJLT, 0},
    {"JLE", 0x1200, Jump, OpJLE, 0},
    {"JEQ", 0x1300, Jump, OpJEQ, 0},
    {"JHE", 0x1400, Jump, OpJHE, 0},
    {"JGT", 0x1500, Jump, OpJGT, 0},
    {"JNE", 0x1600, Jump, OpJNE, 0},
    {"JNC", 0x1700, Jump, OpJNC, 0},
    {"JOC", 0x1800, Jump, OpJOC, 0},
    {"JNO", 0x1900, Jump, OpJNO, 0},
    {"JL", 0x1A00, Jump, OpJL, 0},
    {"JH", 0x1B00, Jump, OpJH, 0},
    {"JOP", 0x1C00, Jump, OpJOP, 0},
    {"SBO", 0x1D00, CruBit, OpSBO, 0},
    {"SBZ", 0x1E00, CruBit, OpSBZ, 0},
    {"TB", 0x1F00, CruBit, OpTB, StEqual},
    // 20xx-3Fxx: register-destination forms
    {"COC", 0x2000, RegisterSource, OpCOC, StEqual},
    {"CZC", 0x2400, RegisterSource, OpCZC, StEqual},
    {"XOR", 0x2800, RegisterSource, OpXOR, Lae},
    {"XOP", 0x2C00, Xop, OpXOP, StXop, true},
    {"LDCR", 0x3000, CruMultiple, OpLDCR, Lae | StOddParity},
    {"STCR", 0x3400, CruMultiple, OpSTCR, Lae | StOddParity},
    {"MPY", 0x3800, RegisterSource, OpMPY, 0},
    {"DIV", 0x3C00, RegisterSource, OpDIV, StOverflow},
    // 4xxx-Fxxx: two operands
    {"SZC", 0x4000, TwoOperand, OpSZC, Lae},
    {"SZCB", 0x5000, TwoOperand, OpSZCB, Lae | StOddParity},
    {"S", 0x6000, TwoOperand, OpS, LaeCo},
    {"SB", 0x7000, TwoOperand, OpSB, LaeCo | StOddParity},
    {"C", 0x8000, TwoOperand, OpC, Lae},
    {"CB", 0x9000, TwoOperand, OpCB, Lae | StOddParity},
    {"A", 0xA000, TwoOperand, OpA, LaeCo},
    {"AB", 0xB000, TwoOperand, OpAB, LaeCo | StOddParity},
    {"MOV", 0xC000, TwoOperand, OpMOV, Lae},
    {"MOVB", 0xD000, TwoOperand, OpMOVB, Lae | StOddParity},
    {"SOC", 0xE000, TwoOperand, OpSOC, Lae},
    {"SOCB", 0xF000, TwoOperand, OpSOCB, Lae | StOddParity},
}};

}  // namespace table

using table::Instructions;

bool HasExtensionWord(unsigned mode_and_register) { return (mode_and_register >> 4) == 2; }

}  // namespace

int InstructionWordCount(const InstructionInfo& info, uint16_t word) {
  using enum InstructionFormat;
  switch (info.format) {
    case TwoOperand:
      return 1 + HasExtensionWord(word & 0x3F) + HasExtensionWord((word >> 6) & 0x3F);
    case RegisterSource:
    case Xop:
    case CruMultiple:
    case SingleOperand:
      return 1 + HasExtensionWord(word & 0x3F);
    case Immediate:
    case ImmediateOnly:
      return 2;
    default:
      return 1;
  }
}

std::span<const InstructionInfo> InstructionSet() { return Instructions; }

const InstructionInfo* FindInstruction(uint16_t word) {
  for (const InstructionInfo& info : Instructions) {
    if (word >= info.opcode && uint32_t{word} - info.opcode < FormatSpan(info.format)) return &info;
  }
  return nullptr;
}

}  // namespace tivaloren
