// The features of real ROM sources beyond TI's own assembler: source -> bytes from >4000 per feature,
// and the errors for what this machine has no use for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace tivaloren::assembler {
namespace {

struct BytesCase {
  const char* source;
  std::vector<uint8_t> bytes;
};

std::string Diagnostics(const std::vector<Diagnostic>& list) {
  std::string text;
  for (const Diagnostic& diagnostic : list) text += FormatDiagnostic(diagnostic) + "\n";
  return text;
}

void ExpectBytes(const std::vector<BytesCase>& cases, const AssemblyOptions& options = {}) {
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source, ReadSourceFile, options);
    ASSERT_EQ(Diagnostics(result.errors), "");
    EXPECT_EQ(result.image, c.bytes);
  }
}

TEST(Extensions, LocalLabels) {
  ExpectBytes({
      {"!  DEC R1\n   JNE -!", {0x06, 0x01, 0x16, 0xFE}},
      {"   JMP !\n   NOP\n!  NOP", {0x10, 0x01, 0x10, 0x00, 0x10, 0x00}},
      {"!  JMP -!", {0x10, 0xFF}},  // the line's own label is behind it
      {"   DATA !,!!\n!  DATA -!,!\n!  DATA -!!",
       {0x40, 0x04, 0x40, 0x08, 0x40, 0x04, 0x40, 0x08, 0x40, 0x04}},
      {"!a DATA !b,-!a\n!b DATA !a\n!a DATA 0", {0x40, 0x04, 0x40, 0x00, 0x40, 0x06, 0x00, 0x00}},
      {"   BYTE 1\n!\n   DATA -!", {0x01, 0x00, 0x40, 0x02}},  // alone, it names the next statement
  });
  const AssemblyResult result = Assemble("t.asm", "   JMP -!\n!  NOP\n");
  EXPECT_EQ(Diagnostics(result.errors), "t.asm:1:8: error: undefined symbol '-!'\n");
  EXPECT_TRUE(result.symbols.empty());  // local labels are not symbols
}

TEST(Extensions, BesDxopTextAndStri) {
  ExpectBytes({
      {"   DATA 1\nE  BES 4\n   DATA E", {0x00, 0x01, 0, 0, 0, 0, 0x40, 0x06}},
      {"B  BSS 2\n   DATA B", {0, 0, 0x40, 0x00}},
      {"   DXOP CALL,5\n   CALL @>1234\n   call *R2+", {0x2D, 0x60, 0x12, 0x34, 0x2D, 0x72}},
      {"   TEXT -'AB'", {0x41, 0xBE}},
      {"   TEXT >183C7EFF", {0x18, 0x3C, 0x7E, 0xFF}},
      {"   STRI 'Hi'\n   STRI ''", {0x02, 0x48, 0x69, 0x00}},
      {"   STRI -'Hi'", {0x02, 0x48, 0x97}},
  });
}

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
    {"   AORG >6000,1",
     "t.asm:1:9: error: AORG with a bank: this machine has one 16 KB ROM window at >4000 and no bank "
     "switching"},
};

TEST(Extensions, LoaderOnlyFeaturesAndBadUsesAreErrors) {
  for (const ErrorCase& c : BadExtensions) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(FormatDiagnostic(result.errors.front()), c.error);
  }
}

}  // namespace
}  // namespace tivaloren::assembler
