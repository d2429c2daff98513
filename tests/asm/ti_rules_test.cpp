// The rules where this assembler gives TI's bytes: one table per rule, source -> bytes from >4000, and
// the warnings and errors that go with them. Each silent case of the past is a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/bytes_case.h"
#include "tools/asm/assembler.h"

namespace tivaloren::assembler {
namespace {

const BytesCase SignedDivision[] = {
    {"  DATA >E000/2", {0xF0, 0x00}},
    {"  DATA >8000/>100", {0xFF, 0x80}},
    {"  DATA 65535/256", {0x00, 0x00}},
    {"  DATA >F000/>10", {0xFF, 0x00}},
    {"  DATA -7/2, 7/-2, -7%2, 7%3", {0xFF, 0xFD, 0xFF, 0xFD, 0xFF, 0xFF, 0x00, 0x01}},
};

TEST(TiRules, DivisionIsSigned16Bit) { ExpectBytes(SignedDivision); }

const BytesCase DollarPerItem[] = {
    {"  DATA $,$,$", {0x40, 0x00, 0x40, 0x02, 0x40, 0x04}},
    {"T BYTE $-T,$-T,$-T", {0x00, 0x01, 0x02}},
    {"  BYTE 0\n  DATA $", {0x00, 0x00, 0x40, 0x02}},  // after the alignment
    {"  LI R1,$", {0x02, 0x01, 0x40, 0x00}},           // an instruction's $ is its own address
};

TEST(TiRules, DollarIsTheAddressOfEachDataAndByteItem) { ExpectBytes(DollarPerItem); }

// Without a colon a lone label takes the location where it stands, odd or not; with one it names the
// next statement, after that statement's alignment.
const BytesCase LabelAlone[] = {
    {"  BYTE 1\nL2:\n  DATA 4\n  DATA L2", {0x01, 0x00, 0x00, 0x04, 0x40, 0x02}},
    {"  BYTE 1\nL2\n  MOV R1,R2\n  DATA L2", {0x01, 0x00, 0xC0, 0x81, 0x40, 0x01}},
    {"  BYTE 1\n  L2:\n\n* comment\n  DATA L2", {0x01, 0x00, 0x40, 0x02}},
    {"  BYTE 1\nA\nB:\n  DATA A,B", {0x01, 0x00, 0x40, 0x01, 0x40, 0x02}},
    {"  BYTE 1\nL\n  BYTE L&>FF", {0x01, 0x01}},
    {"L\n  AORG >4004\n  DATA L", {0, 0, 0, 0, 0x40, 0x00}},
    {"L:\n  AORG >4004\n  DATA L", {0, 0, 0, 0, 0x40, 0x04}},
    {"L\nN EQU 5\n  DATA L,N", {0x40, 0x00, 0x00, 0x05}},
    {"  DATA E,F\n  BYTE 1\nE\nF:", {0x40, 0x05, 0x40, 0x05, 0x01}},  // at the end: the address after
};

TEST(TiRules, ALabelAloneTakesItsLocationOrWithAColonTheNextStatements) { ExpectBytes(LabelAlone); }

const BytesCase Wrapping[] = {
    {"  DATA >FFFF+1", {0x00, 0x00}},
    {"  DATA ->FFFF", {0x00, 0x01}},
    {"  DATA >8000*2, >4000+>C001", {0x00, 0x00, 0x00, 0x01}},
    {"  LI R1,65535+1", {0x02, 0x01, 0x00, 0x00}},
    {"  BYTE 256,-129,>1234,-1", {0x00, 0x7F, 0x34, 0xFF}},
    {"  DATA '', 'A'", {0x00, 0x00, 0x00, 0x41}},
    {"  LDCR R1,0\n  LDCR R1,16\n  STCR *R2,0", {0x30, 0x01, 0x30, 0x01, 0x34, 0x12}},
};

TEST(TiRules, ValuesWrapModulo10000AndBytesKeepTheLowByte) { ExpectBytes(Wrapping); }

const BytesCase Operators[] = {
    {"  DATA ~0, ~>00FF, >F0F0^>FF00", {0xFF, 0xFF, 0xFF, 0x00, 0x0F, 0xF0}},
    {"  DATA 1<<4, >8000>>15, -1>>8, 1<<16", {0x00, 0x10, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x00}},
    {"  DATA 1+2<<1, 2*3%4", {0x00, 0x06, 0x00, 0x02}},  // equal precedence, left to right
};

TEST(TiRules, OperatorsNotXorRemainderAndShifts) { ExpectBytes(Operators); }

struct DiagnosticCase {
  const char* source;
  const char* diagnostics;  // every error or warning, formatted
};

const DiagnosticCase Warnings[] = {
    {"  DATA >FFFF+1", "t.asm:1:13: warning: value wrapped modulo >10000: 65536 wraps to >0000\n"},
    {"  DATA ->FFFF", "t.asm:1:8: warning: value wrapped modulo >10000: -65535 wraps to >0001\n"},
    {"N EQU >8000*2", "t.asm:1:12: warning: value wrapped modulo >10000: 65536 wraps to >0000\n"},
    {"  BYTE 1,>1234",
     "t.asm:1:10: warning: byte value 4660 does not fit in a byte; its low byte >34 is kept\n"},
    {"  DATA -1, >FFFF, -32768, 1<<15", ""},
    {"RTWP\n  DATA 1",
     "t.asm:1:1: warning: 'RTWP' in column 1 is read as a label: indent an instruction by at least one "
     "blank\n"},
};

TEST(TiRules, WrappedValuesAreWarnedAbout) {
  for (const DiagnosticCase& c : Warnings) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source);
    EXPECT_EQ(Diagnostics(result.errors), "");
    EXPECT_EQ(Diagnostics(result.warnings), c.diagnostics);
  }
}

// Lines from sources written for the community's assembler, as it reads them: a lone label, $ in an
// instruction after an odd byte count, and comments after the operand field that start with any
// character. A blank inside an expression is read only as " operator term"; what is still ambiguous
// is an error, never a shorter operand.
struct SourceCase {
  const char* source;
  std::vector<uint8_t> bytes;  // from >4000, when there is no error
  const char* error = "";
};

std::vector<uint8_t> Zeros(size_t count, std::vector<uint8_t> then) {
  then.insert(then.begin(), count, 0);
  return then;
}

const char* const Ambiguous =
    "could be more of the operand or a comment (write the operand without blanks, or with one blank on "
    "each side of the operator, or put two blanks or ';' before a comment)\n";

const SourceCase CommunitySources[] = {
    {"  BYTE 1\nL1\n  DATA 2\n  DATA L1", {0x01, 0x00, 0x00, 0x02, 0x40, 0x01}},
    {"  BYTE 1\nL2:\n  DATA 2\n  DATA L2", {0x01, 0x00, 0x00, 0x02, 0x40, 0x02}},
    {"  AORG >4018\n  BYTE 1\n  JMP $+4", Zeros(0x18, {0x01, 0x00, 0x10, 0x01})},
    {"  BYTE 1\n  JMP $", {0x01, 0x00, 0x10, 0xFF}},
    {"  BYTE 1\n  LI R1,$\n  DATA $", {0x01, 0x00, 0x02, 0x01, 0x40, 0x02, 0x40, 0x06}},
    {"VDPWD  EQU  >8C00        * VDP write data\n  DATA VDPWD", {0x8C, 0x00}},
    {"E50 EQU 2\nE51  EQU  2*E50        * == 4, != 3\n  DATA E51", {0x00, 0x04}},
    {"  MOV R1,R2 copy it", {0xC0, 0x81}},
    {"  AI R2,'@ ' - '9 '", {0x02, 0x22, 0x07, 0x00}},
    {"  DATA 1 << 4 + 1 a comment", {0x00, 0x11}},
    {"  DATA 1, 2 - 1   + 2", {0x00, 0x01, 0x00, 0x01}},
    {"  DATA 1\t- 1", {0x00, 0x01}},
    {"  MOV R1,R2 (copy) -it", {0xC0, 0x81}},
    {"  DATA 1 ; +2", {0x00, 0x01}},
    {"  DATA 1 -2", {}, "t.asm:1:9: error: blank inside the operand field: '-2...' "},
    {"  DATA 1 ,2", {}, "t.asm:1:9: error: blank inside the operand field: ',2...' "},
    {"  LI R1,>10 +", {}, "t.asm:1:12: error: blank inside the operand field: '+...' "},
    {"  LI R1,>10 *comment", {}, "t.asm:1:12: error: blank inside the operand field: '*comment...' "},
    {"  LI R1,>10 * VDP write data", {}, "t.asm:1:15: error: undefined symbol 'VDP'\n"},
};

TEST(TiRules, SourcesWrittenForTheCommunityAssembler) {
  for (const SourceCase& c : CommunitySources) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source);
    const std::string errors = Diagnostics(result.errors);
    if (*c.error == '\0') {
      EXPECT_EQ(errors, "");
      EXPECT_EQ(result.image, c.bytes);
    } else {
      const std::string expected =
          std::string(c.error).ends_with("\n") ? c.error : c.error + std::string(Ambiguous);
      EXPECT_EQ(errors, expected);
    }
  }
}

}  // namespace
}  // namespace tivaloren::assembler
