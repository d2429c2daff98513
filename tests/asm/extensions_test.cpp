// The features of real ROM sources beyond TI's own assembler: source -> bytes from >4000 per feature,
// and the errors for what this machine has no use for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/bytes_case.h"
#include "tools/asm/assembler.h"

namespace tivaloren::assembler {
namespace {

TEST(Extensions, LocalLabels) {
  // A plain ! looks forward and -! looks back, and each further ! goes one label on. In the DATA
  // !,!! case the labels are at >4004 and >4008; the last line's -!! counts its own label first
  // and so reaches >4004. In the first case JNE at >4002 jumps from >4004 back to >4000, two
  // words, hence >FE.
  ExpectBytes({
      {"!  DEC R1\n   JNE -!", {0x06, 0x01, 0x16, 0xFE}},
      {"   JMP !\n   NOP\n!  NOP", {0x10, 0x01, 0x10, 0x00, 0x10, 0x00}},
      {"!  JMP -!", {0x10, 0xFF}},  // the line's own label is behind it
      {"   DATA !,!!\n!  DATA -!,!\n!  DATA -!!",
       {0x40, 0x04, 0x40, 0x08, 0x40, 0x04, 0x40, 0x08, 0x40, 0x04}},
      {"!a DATA !b,-!a\n!b DATA !a\n!a DATA 0", {0x40, 0x04, 0x40, 0x00, 0x40, 0x06, 0x00, 0x00}},
      {"   BYTE 1\n!\n   DATA -!", {0x01, 0x00, 0x40, 0x01}},   // alone, its own location, odd or not
      {"   BYTE 1\n!:\n   DATA -!", {0x01, 0x00, 0x40, 0x02}},  // with a colon, the next statement
  });
  // A reference backwards does not fall forward to a later label: the only ! comes after the jump,
  // so -! is undefined.
  const AssemblyResult result = Assemble("t.asm", "   JMP -!\n!  NOP\n");
  EXPECT_EQ(Diagnostics(result.errors), "t.asm:1:8: error: undefined symbol '-!'\n");
  EXPECT_TRUE(result.symbols.empty());  // local labels are not symbols
}

TEST(Extensions, BesDxopTextAndStri) {
  // BES puts its label after the block and BSS before it: BES 4 at >4002 gives E = >4006. DXOP
  // makes CALL a name for XOP with number 5, so the first word is >2C00 + 5 * >40 + >20 = >2D60. A
  // minus before a string negates its last byte only, >42 to >BE, and leaves the length byte of
  // STRI as it is.
  ExpectBytes({
      {"   DATA 1\nE  BES 4\n   DATA E", {0x00, 0x01, 0, 0, 0, 0, 0x40, 0x06}},
      {"B  BSS 2\n   DATA B", {0, 0, 0x40, 0x00}},
      {"S\nE  BES 2\n   DATA S,E", {0, 0, 0x40, 0x00, 0x40, 0x02}},
      {"   DXOP CALL,5\n   CALL @>1234\n   call *R2+", {0x2D, 0x60, 0x12, 0x34, 0x2D, 0x72}},
      {"   TEXT -'AB'", {0x41, 0xBE}},
      {"   TEXT >183C7EFF", {0x18, 0x3C, 0x7E, 0xFF}},
      {"   STRI 'Hi'\n   STRI ''", {0x02, 0x48, 0x69, 0x00}},
      {"   STRI -'Hi'", {0x02, 0x48, 0x97}},
  });
}

TEST(Extensions, ConditionalAssemblyWithCommandLineSymbols) {
  // "level" is given in lower case and used as LEVEL in the sources, so defined names must match
  // regardless of case. SLOW is deliberately not among them.
  const AssemblyOptions options{
      .include_dirs = {}, .library_dir = {}, .defines = {{"FAST", 1}, {"level", 3}}};
  // With one operand the comparison is against 0: .IFNE LEVEL holds because LEVEL is 3. In the
  // nested case the first .ELSE belongs to .IFDEF SLOW, and the skipped outer branch holds a
  // condition of its own, whose .ENDIF must not close the outer one.
  ExpectBytes(
      {
          {" .IFDEF FAST\n DATA 1\n .ELSE\n DATA 2\n .ENDIF", {0x00, 0x01}},
          {" .IFNDEF FAST\n DATA 1\n .ELSE\n DATA 2\n .ENDIF", {0x00, 0x02}},
          {".ifdef slow\n DATA 1\n.endif\n DATA 2", {0x00, 0x02}},  // written from column 1
          {" .IFEQ LEVEL,3\n DATA 1\n .ENDIF\n .IFNE LEVEL\n DATA 2\n .ENDIF", {0x00, 0x01, 0x00, 0x02}},
          {" .IFGT LEVEL,3\n DATA 1\n .ENDIF\n .IFGE LEVEL,3\n DATA 2\n .ENDIF", {0x00, 0x02}},
          {" .IFGT -1\n DATA 1\n .ELSE\n DATA 2\n .ENDIF", {0x00, 0x02}},  // signed
          {" .IFDEF FAST\n .IFDEF SLOW\n DATA 1\n .ELSE\n DATA 2\n .ENDIF\n .ELSE\n .IFDEF FAST\n DATA 3\n"
           " .ENDIF\n .ENDIF",
           {0x00, 0x02}},
          {"N EQU 2\n .IFEQ N,2\n DATA N\n .ENDIF", {0x00, 0x02}},
      },
      options);
  std::pair<std::string, int32_t> define;
  std::string error;
  EXPECT_TRUE(ParseDefine("N=>1F", define, error));
  EXPECT_EQ(define, (std::pair<std::string, int32_t>{"N", 0x1F}));
  // A name without a value is defined as 1.
  EXPECT_TRUE(ParseDefine("FAST", define, error));
  EXPECT_EQ(define, (std::pair<std::string, int32_t>{"FAST", 1}));
  EXPECT_FALSE(ParseDefine("N=x", define, error));
  EXPECT_EQ(error, "'x' is not a number (write 12, >C or :1100)");
  // R1 already means a register, so it is refused as a symbol name.
  EXPECT_FALSE(ParseDefine("R1=2", define, error));
  EXPECT_EQ(error, "'R1' is not a symbol name");
}

TEST(Extensions, MacrosAndRepetition) {
  // Parameters are replaced as text, so #2 can be a whole operand such as *R2+. In the wait case
  // both expansions hold a ! label, and each JNE finds the nearest one. TWICE may use ONE before
  // it is defined, because the name is looked up on expansion. The label on .X takes the address
  // after alignment, >4002, since DATA follows a single byte. $ is evaluated anew on each
  // repetition, giving 00, 01, 02.
  ExpectBytes({
      {" .DEFM CLR2\n CLR #1\n CLR #2\n .ENDM\n .CLR2 R1, *R2+", {0x04, 0xC1, 0x04, 0xF2}},
      {" .defm wait\n li r2,#1\n! dec r2\n jne -!\n .endm\n .wait 3\n .wait 4",
       {0x02, 0x02, 0x00, 0x03, 0x06, 0x02, 0x16, 0xFE, 0x02, 0x02, 0x00, 0x04, 0x06, 0x02, 0x16, 0xFE}},
      {" .DEFM TWICE\n .ONE #1\n .ONE #1\n .ENDM\n .DEFM ONE\n BYTE #1\n .ENDM\n .TWICE 'A'", {0x41, 0x41}},
      {" .DEFM T\n TEXT #1\n .ENDM\n .T 'a,b'", {0x61, 0x2C, 0x62}},  // a comma inside quotes stays
      {"L .DEFM X\n DATA 9\n .ENDM\n BYTE 1\nL .X\n DATA L", {0x01, 0x00, 0x00, 0x09, 0x40, 0x02}},
      {" .REPT 3\n BYTE $&>FF\n .ENDR", {0x00, 0x01, 0x02}},
      {" .REPT 2\n .REPT 2\n BYTE 1\n .ENDR\n BYTE 2\n .ENDR", {0x01, 0x01, 0x02, 0x01, 0x01, 0x02}},
      {" .REPT 0\n DATA 1\n .ENDR\n DATA 2", {0x00, 0x02}},
      {" .DEFM STOP\n BYTE 1\n END\n BYTE 2\n .ENDM\n .STOP\n BYTE 3", {0x01}},  // END inside a macro
  });
}

// A macro whose expansion copies a file that defines it again goes on with the body it started with.
TEST(Extensions, AMacroRedefinedWhileItExpands) {
  // The callback serves the same text for every COPY. The first .M copies it, which redefines M
  // and emits 1, then finishes its old body with 3; the second .M uses the new body and emits 2.
  const AssemblyResult result = Assemble("main.asm", " .DEFM M\n COPY 'b.asm'\n BYTE 3\n .ENDM\n .M\n .M\n",
                                         [](const std::string&, std::string& text, std::string&) {
                                           text = " .DEFM M\n BYTE 2\n .ENDM\n BYTE 1\n";
                                           return IncludeStatus::Found;
                                         });
  EXPECT_EQ(Diagnostics(result.errors), "");
  EXPECT_EQ(result.image, (std::vector<uint8_t>{0x01, 0x03, 0x02}));
}

// Diagnostics inside a macro point at the line of its body (columns of the line as expanded).
TEST(Extensions, MacroErrorsPointIntoTheBody) {
  const AssemblyResult result = Assemble("t.asm", " .DEFM M\n MOV #1\n .ENDM\n .M R1\n");
  EXPECT_EQ(Diagnostics(result.errors), "t.asm:2:8: error: missing operand\n");
}

// An expression's value checks are the same whoever evaluates it, a directive or a condition: each
// problem is reported once, at its column, and a wrap is a warning everywhere. The expression
// starts at column 9 in every user.
TEST(Extensions, ConditionsCheckExpressionsAsEquAndDataDo) {
  const struct {
    const char* expression;
    const char* error;    // the only error, empty when the value is usable
    const char* warning;  // the first warning
  } problems[] = {
      {"1/0", "t.asm:1:10: error: division by zero", ""},
      {"7%(1-1)", "t.asm:1:10: error: remainder of a division by zero", ""},
      {">FFFF*2", "", "t.asm:1:14: warning: value wrapped modulo >10000: 131070 wraps to >FFFE"},
  };
  // Each "before" text is exactly eight characters long, which puts the expression at column 9 and
  // lets one expected message serve every user; a new entry must keep that width. The "after" text
  // closes the condition, so that a missing .ENDIF does not add an error.
  const struct {
    const char* before;
    const char* after;
  } users[] = {
      {"X  EQU  ", ""},
      {"   DATA ", ""},
      {"   BYTE ", ""},
      {" .IFEQ  ", "\n .ENDIF"},
      {" .IFNE  ", ",1\n .ENDIF"},
      {" .IFGT  ", "\n .ENDIF"},
      {" .IFGE  ", ",0\n .ENDIF"},
  };
  for (const auto& problem : problems) {
    for (const auto& user : users) {
      const std::string source = std::string(user.before) + problem.expression + user.after;
      SCOPED_TRACE(source);
      const AssemblyResult result = Assemble("t.asm", source);
      // The whole error list is compared, so a problem reported twice fails here, as does an
      // unexpected extra error.
      EXPECT_EQ(Diagnostics(result.errors), *problem.error ? std::string(problem.error) + "\n" : "");
      EXPECT_EQ(result.warnings.empty() ? "" : FormatDiagnostic(result.warnings.front()), problem.warning);
    }
  }
}

// A source that must fail, with the full text of its first message, position included.
struct ErrorCase {
  const char* source;
  const char* error;  // the first error
};

const ErrorCase BadExtensions[] = {
    {"   TEXT >123", "t.asm:1:12: error: TEXT >hex needs pairs of hexadecimal digits"},
    {"   TEXT >12G0", "t.asm:1:12: error: TEXT >hex needs pairs of hexadecimal digits"},
    {"   STRI 5", "t.asm:1:9: error: STRI expects a quoted string"},
    {"   DXOP MOV,1", "t.asm:1:9: error: DXOP name 'MOV' is already an instruction or directive"},
    {"   DXOP CALL,16", "t.asm:1:14: error: XOP number out of range: 16 (0 to 15)"},
    {"   CALL R1\n   DXOP CALL,1", "t.asm:1:4: error: unknown mnemonic 'CALL'"},
    {"!1x DATA 0", "t.asm:1:1: error: bad local label '!1x'"},
    {"   RORG 0",
     "t.asm:1:4: error: RORG is for relocatable sections, which needs a loader; this machine has none: it "
     "runs "
     "the ROM image at >4000 as assembled, so place code with AORG and bring in other sources with COPY"},
    {"   LOAD X",
     "t.asm:1:4: error: LOAD is for REF/DEF linking, which needs a loader; this machine has none: it runs "
     "the "
     "ROM image at >4000 as assembled, so place code with AORG and bring in other sources with COPY"},
    {" .IFDEF X\n DATA 1", "t.asm:1:2: error: condition without .ENDIF"},
    {" .ELSE", "t.asm:1:2: error: .ELSE without .IFDEF, .IFNDEF, .IFEQ, .IFNE, .IFGT or .IFGE"},
    {" .IFDEF X\n .ELSE\n .ELSE\n .ENDIF", "t.asm:3:2: error: a second .ELSE for one condition"},
    {" .IFEQ LATER\n .ENDIF\nLATER EQU 1",
     "t.asm:1:8: error: undefined symbol 'LATER': .IFEQ may use only symbols defined above it"},
    {" .DEFM M\n DATA 1", "t.asm:1:2: error: .DEFM without .ENDM"},
    {" .REPT 2\n DATA 1", "t.asm:1:2: error: .REPT without .ENDR"},
    {" .ENDR", "t.asm:1:2: error: .ENDR without .REPT"},
    {" .NOPE 1", "t.asm:1:2: error: unknown macro or preprocessor command '.NOPE'"},
    {" .E:", "t.asm:1:2: error: unknown macro or preprocessor command '.E:'"},
    {" .M\n .DEFM M\n .ENDM", "t.asm:1:2: error: unknown macro or preprocessor command '.M'"},
    {" .DEFM M\n .M\n .ENDM\n .M",
     "t.asm:2:2: error: macros and .REPT nested more than 16 deep (does a macro use itself?)"},
    {"   AORG >6000,1",
     "t.asm:1:9: error: AORG with a bank: this machine has one 16 KB ROM window at >4000 and no bank "
     "switching"},
};

TEST(Extensions, LoaderOnlyFeaturesAndBadUsesAreErrors) {
  for (const ErrorCase& c : BadExtensions) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source);
    // Must be fatal: front() on an empty list is undefined. Errors after the first are not
    // compared, so a source may produce more than one.
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(FormatDiagnostic(result.errors.front()), c.error);
  }
}

}  // namespace
}  // namespace tivaloren::assembler
