#include "cpu/instruction_set.h"

#include <array>

#include "cpu/instructions.h"

namespace tivaloren {
namespace {

// The formats' names stay inside the table's own namespace: the handlers' files, compiled with this
// one in the WebAssembly build, use some of them for their templates.
namespace table {

using enum InstructionFormat;

// Ordered by opcode, as the decode map reads.
constexpr std::array<InstructionInfo, 69> Instructions{{
    // 02xx-03xx: immediates, workspace and status, control
    {"LI", 0x0200, Immediate, OpLI},
    {"AI", 0x0220, Immediate, OpAI},
    {"ANDI", 0x0240, Immediate, OpANDI},
    {"ORI", 0x0260, Immediate, OpORI},
    {"CI", 0x0280, Immediate, OpCI},
    {"STWP", 0x02A0, StoreRegister, OpSTWP},
    {"STST", 0x02C0, StoreRegister, OpSTST},
    {"LWPI", 0x02E0, ImmediateOnly, OpLWPI},
    {"LIMI", 0x0300, ImmediateOnly, OpLIMI},
    {"IDLE", 0x0340, NoOperand, OpIDLE},
    {"RSET", 0x0360, NoOperand, OpRSET},
    {"RTWP", 0x0380, NoOperand, OpRTWP},
    {"CKON", 0x03A0, NoOperand, OpCKON},
    {"CKOF", 0x03C0, NoOperand, OpCKOF},
    {"LREX", 0x03E0, NoOperand, OpLREX},
    // 04xx-07xx: single operand
    {"BLWP", 0x0400, SingleOperand, OpBLWP, true},
    {"B", 0x0440, SingleOperand, OpB, true},
    {"X", 0x0480, SingleOperand, OpX, true},
    {"CLR", 0x04C0, SingleOperand, OpCLR},
    {"NEG", 0x0500, SingleOperand, OpNEG},
    {"INV", 0x0540, SingleOperand, OpINV},
    {"INC", 0x0580, SingleOperand, OpINC},
    {"INCT", 0x05C0, SingleOperand, OpINCT},
    {"DEC", 0x0600, SingleOperand, OpDEC},
    {"DECT", 0x0640, SingleOperand, OpDECT},
    {"BL", 0x0680, SingleOperand, OpBL, true},
    {"SWPB", 0x06C0, SingleOperand, OpSWPB},
    {"SETO", 0x0700, SingleOperand, OpSETO},
    {"ABS", 0x0740, SingleOperand, OpABS},
    // 08xx-0Bxx: shifts
    {"SRA", 0x0800, Shift, OpSRA},
    {"SRL", 0x0900, Shift, OpSRL},
    {"SLA", 0x0A00, Shift, OpSLA},
    {"SRC", 0x0B00, Shift, OpSRC},
    // 10xx-1Fxx: jumps and CRU bits
    {"JMP", 0x1000, Jump, OpJMP},
    {"JLT", 0x1100, Jump, OpJLT},
    {"JLE", 0x1200, Jump, OpJLE},
    {"JEQ", 0x1300, Jump, OpJEQ},
    {"JHE", 0x1400, Jump, OpJHE},
    {"JGT", 0x1500, Jump, OpJGT},
    {"JNE", 0x1600, Jump, OpJNE},
    {"JNC", 0x1700, Jump, OpJNC},
    {"JOC", 0x1800, Jump, OpJOC},
    {"JNO", 0x1900, Jump, OpJNO},
    {"JL", 0x1A00, Jump, OpJL},
    {"JH", 0x1B00, Jump, OpJH},
    {"JOP", 0x1C00, Jump, OpJOP},
    {"SBO", 0x1D00, CruBit, OpSBO},
    {"SBZ", 0x1E00, CruBit, OpSBZ},
    {"TB", 0x1F00, CruBit, OpTB},
    // 20xx-3Fxx: register-destination forms
    {"COC", 0x2000, RegisterSource, OpCOC},
    {"CZC", 0x2400, RegisterSource, OpCZC},
    {"XOR", 0x2800, RegisterSource, OpXOR},
    {"XOP", 0x2C00, Xop, OpXOP, true},
    {"LDCR", 0x3000, CruMultiple, OpLDCR},
    {"STCR", 0x3400, CruMultiple, OpSTCR},
    {"MPY", 0x3800, RegisterSource, OpMPY},
    {"DIV", 0x3C00, RegisterSource, OpDIV},
    // 4xxx-Fxxx: two operands
    {"SZC", 0x4000, TwoOperand, OpSZC},
    {"SZCB", 0x5000, TwoOperand, OpSZCB},
    {"S", 0x6000, TwoOperand, OpS},
    {"SB", 0x7000, TwoOperand, OpSB},
    {"C", 0x8000, TwoOperand, OpC},
    {"CB", 0x9000, TwoOperand, OpCB},
    {"A", 0xA000, TwoOperand, OpA},
    {"AB", 0xB000, TwoOperand, OpAB},
    {"MOV", 0xC000, TwoOperand, OpMOV},
    {"MOVB", 0xD000, TwoOperand, OpMOVB},
    {"SOC", 0xE000, TwoOperand, OpSOC},
    {"SOCB", 0xF000, TwoOperand, OpSOCB},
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
