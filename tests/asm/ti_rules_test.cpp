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

const BytesCase LabelAlone[] = {
    {"  BYTE 1\nL2:\n  DATA 4\n  DATA L2", {0x01, 0x00, 0x00, 0x04, 0x40, 0x02}},
    {"  BYTE 1\nL2\n  MOV R1,R2\n  DATA L2", {0x01, 0x00, 0xC0, 0x81, 0x40, 0x02}},
    {"  BYTE 1\n  L2:\n\n* comment\n  DATA L2", {0x01, 0x00, 0x40, 0x02}},
    {"  BYTE 1\nA\nB:\n  DATA A,B", {0x01, 0x00, 0x40, 0x02, 0x40, 0x02}},
    {"  BYTE 1\nL\n  BYTE L&>FF", {0x01, 0x01}},  // BYTE is not aligned
    {"L\n  AORG >4004\n  DATA L", {0, 0, 0, 0, 0x40, 0x04}},
    {"L\nN EQU 5\n  DATA L,N", {0x40, 0x00, 0x00, 0x05}},
    {"  DATA E\n  BYTE 1\nE", {0x40, 0x03, 0x01}},  // at the end: the address after the last byte
};

TEST(TiRules, ALabelAloneTakesTheNextStatementsAlignedAddress) { ExpectBytes(LabelAlone); }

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

// The operand field ends at a blank; a comment that starts like more of the expression is an error,
// never a shorter operand.
const DiagnosticCase OperandBlanks[] = {
    {"  AI R2,'@ ' - '9 '",
     "t.asm:1:13: error: blank inside the operand field: '- '9 '...' would be read as a comment (remove the "
     "blank, or start a comment with ';')\n"},
    {"  DATA 1 ,2",
     "t.asm:1:9: error: blank inside the operand field: ',2...' would be read as a comment (remove the "
     "blank, "
     "or start a comment with ';')\n"},
    {"  LI R1,>10 +1",
     "t.asm:1:12: error: blank inside the operand field: '+1...' would be read as a comment (remove the "
     "blank, or start a comment with ';')\n"},
    {"  AI R2,'@ '-'9 '  the difference", ""},
    {"  DATA 1 ; +2", ""},
    {"  DATA 1, 2   two words", ""},
};

TEST(TiRules, BlanksInsideAnOperandFieldAreAnError) {
  for (const DiagnosticCase& c : OperandBlanks) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Diagnostics(Assemble("t.asm", c.source).errors), c.diagnostics);
  }
}

}  // namespace
}  // namespace tivaloren::assembler
