/*
 * Checks how machine words turn into assembly text and instruction lengths. A table supplies an
 * address, a first word and extension words to Disassemble, and InstructionLength must agree with
 * the same word count. DisassembleAt is given a read function that records the addresses it asks
 * for, and IgnoredBits is compared with masks of the bits that do not affect decoding.
 */
#include "cpu/disassembler.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tivaloren {
namespace {

struct DisassemblyCase {
  // Matters for jumps, whose target is address + 2 + 2 * the signed low byte: >1007 at >4000 gives
  // >4010, >1C80 gives >4002 - >100 = >3F02, and >1300 at >FFFE wraps to >0000.
  uint16_t address;
  uint16_t word;
  // The words after the first, the source operand's before the destination's.
  std::vector<uint16_t> extension;
  const char* text;
  int words;
};

// One or more cases per format, with the edges of each field.
const DisassemblyCase Cases[] = {
    {0x4000, 0xC8B1, {0x8C00}, "MOV  *R1+,@>8C00(R2)", 2},
    {0x4000, 0xA822, {0x1111, 0x2222}, "A    @>1111(R2),@>2222", 3},
    {0x4000, 0xD060, {0x8800}, "MOVB @>8800,R1", 2},
    {0x4000, 0x4491, {}, "SZC  *R1,*R2", 1},
    {0x4000, 0x2081, {}, "COC  R1,R2", 1},
    {0x4000, 0x3FFF, {}, "DIV  *R15+,R15", 1},
    {0x4000, 0x2CA0, {0x1234}, "XOP  @>1234,2", 2},
    {0x4000, 0x3001, {}, "LDCR R1,16", 1},
    {0x4000, 0x3441, {}, "STCR R1,1", 1},
    {0x4000, 0x1007, {}, "JMP  >4010", 1},
    {0x4000, 0x10FF, {}, "JMP  >4000", 1},
    {0x4000, 0x1C80, {}, "JOP  >3F02", 1},
    {0xFFFE, 0x1300, {}, "JEQ  >0000", 1},
    {0x4000, 0x1D05, {}, "SBO  5", 1},
    {0x4000, 0x1EFF, {}, "SBZ  -1", 1},
    {0x4000, 0x1F80, {}, "TB   -128", 1},
    {0x4000, 0x0803, {}, "SRA  R3,0", 1},
    {0x4000, 0x0BFF, {}, "SRC  R15,15", 1},
    {0x4000, 0x045B, {}, "B    *R11", 1},
    {0x4000, 0x0420, {0x6000}, "BLWP @>6000", 2},
    {0x4000, 0x0200, {0x1234}, "LI   R0,>1234", 2},
    {0x4000, 0x0210, {0x1234}, "LI   R0,>1234", 2},  // bit 4 is not looked at
    {0x4000, 0x029F, {0xFFFF}, "CI   R15,>FFFF", 2},
    {0x4000, 0x02E0, {0xF0C0}, "LWPI >F0C0", 2},
    {0x4000, 0x031F, {0x0002}, "LIMI >0002", 2},
    {0x4000, 0x02B3, {}, "STWP R3", 1},
    {0x4000, 0x02CF, {}, "STST R15", 1},
    {0x4000, 0x0380, {}, "RTWP", 1},
    {0x4000, 0x03FF, {}, "LREX", 1},
    {0x4000, 0x0000, {}, "DATA >0000", 1},
    {0x4000, 0x0320, {}, "DATA >0320", 1},
    {0x4000, 0x07FF, {}, "DATA >07FF", 1},
    {0x4000, 0x0C00, {}, "DATA >0C00", 1},
    {0x4000, 0x0200, {}, "LI   R0,>0000", 2},  // a missing extension word reads as 0000
};

TEST(Disassembler, TextAndLengthOfEachFormat) {
  for (const DisassemblyCase& c : Cases) {
    SCOPED_TRACE(c.text);
    const Disassembly result = Disassemble(c.address, c.word, c.extension);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.words, c.words);
    // InstructionLength sees only the first word, so the length must follow from the opcode and
    // addressing modes alone, even where the extension word is absent.
    EXPECT_EQ(InstructionLength(c.word), c.words);
  }
}

// DisassembleAt reads exactly the words the instruction uses, in order from its address.
TEST(Disassembler, ReadsOnlyTheWordsTheInstructionUses) {
  // >C820 has a memory address for both operands and so takes three words. The fourth entry is
  // there so that reading too far shows up in the recorded list; an address outside the map would
  // throw.
  const std::map<uint16_t, uint16_t> memory{
      {0x6000, 0xC820}, {0x6002, 0x1234}, {0x6004, 0x5678}, {0x6006, 0xFFFF}};
  std::vector<uint16_t> reads;
  const Disassembly result = DisassembleAt(0x6000, [&](uint16_t address) {
    reads.push_back(address);
    return memory.at(address);
  });
  EXPECT_EQ(result.text, "MOV  @>1234,@>5678");
  EXPECT_EQ(result.words, 3);
  EXPECT_EQ(reads, (std::vector<uint16_t>{0x6000, 0x6002, 0x6004}));
}

TEST(Disassembler, IgnoredBitsFollowTheDecode) {
  EXPECT_EQ(IgnoredBits(0x0210), 0x0010);  // LI: register in bits 3-0
  EXPECT_EQ(IgnoredBits(0x02A0), 0x0010);  // STWP
  // LWPI names no register, so all five low bits are ignored, not just bit 4.
  EXPECT_EQ(IgnoredBits(0x02E5), 0x001F);  // LWPI
  EXPECT_EQ(IgnoredBits(0x0391), 0x001F);  // RTWP
  EXPECT_EQ(IgnoredBits(0xC8B1), 0x0000);
  // A word that is no instruction is shown as DATA with its full value, so no bit counts as
  // ignored.
  EXPECT_EQ(IgnoredBits(0x0000), 0x0000);
}

}  // namespace
}  // namespace tivaloren
