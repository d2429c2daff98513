#include "tools/asm/assembler.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace tivaloren::assembler {
namespace {

std::vector<uint16_t> Words(const std::vector<uint8_t>& image) {
  std::vector<uint16_t> words;
  for (size_t i = 0; i < image.size(); i += 2) {
    words.push_back(static_cast<uint16_t>(image[i] << 8 | (i + 1 < image.size() ? image[i + 1] : 0)));
  }
  return words;
}

std::string Errors(const AssemblyResult& result) {
  std::string text;
  for (const Diagnostic& error : result.errors) text += FormatDiagnostic(error) + "\n";
  return text;
}

struct EncodingCase {
  const char* source;
  std::vector<uint16_t> words;  // the image from 4000
};

const EncodingCase Encodings[] = {
    // addressing modes, source and destination
    {"  MOV R1,R2", {0xC081}},
    {"  MOV *R1,*R2", {0xC491}},
    {"  MOV *R1+,*R2+", {0xCCB1}},
    {"  MOV @>1234,@>5678", {0xC820, 0x1234, 0x5678}},
    {"  MOV @2(R3),@-4(R15)", {0xCBE3, 0x0002, 0xFFFC}},
    {"  MOVB 1,15", {0xD3C1}},
    {"  movb *r1+,@>8c00", {0xD831, 0x8C00}},
    {"  SOCB @T(R2),R3\nT EQU 6", {0xF0E2, 0x0006}},
    // register source forms, XOP and CRU
    {"  COC @>10,R3", {0x20E0, 0x0010}},
    {"  CZC R1,R2", {0x2481}},
    {"  XOR R1,R2", {0x2881}},
    {"  MPY R1,R2", {0x3881}},
    {"  DIV *R1,R2", {0x3C91}},
    {"  XOP *R2,15", {0x2FD2}},
    {"  LDCR *R3+,8", {0x3233}},
    {"  STCR R0,16", {0x3400}},
    {"  STCR R0,1", {0x3440}},
    {"  SBO 0", {0x1D00}},
    {"  SBZ -128", {0x1E80}},
    {"  TB 127", {0x1F7F}},
    // shifts
    {"  SRA R1,15", {0x08F1}},
    {"  SRL R2,1", {0x0912}},
    {"  SLA R3,0", {0x0A03}},
    {"  SRC R15,8", {0x0B8F}},
    // single operand
    {"  BLWP @>6000", {0x0420, 0x6000}},
    {"  B *R11", {0x045B}},
    {"  X R1", {0x0481}},
    {"  CLR *R1+", {0x04F1}},
    {"  SWPB R0", {0x06C0}},
    {"  ABS @2(R4)", {0x0764, 0x0002}},
    // immediates, workspace and control
    {"  LI R5,-1", {0x0205, 0xFFFF}},
    {"  AI R1,2", {0x0221, 0x0002}},
    {"  ANDI R2,>FF00", {0x0242, 0xFF00}},
    {"  ORI R3,1", {0x0263, 0x0001}},
    {"  CI R4,>8000", {0x0284, 0x8000}},
    {"  LWPI >F0C0", {0x02E0, 0xF0C0}},
    {"  LIMI 2", {0x0300, 0x0002}},
    {"  STWP R3", {0x02A3}},
    {"  STST R15", {0x02CF}},
    {"  IDLE\n  RSET\n  RTWP\n  CKON\n  CKOF\n  LREX", {0x0340, 0x0360, 0x0380, 0x03A0, 0x03C0, 0x03E0}},
    {"  NOP\n  RT", {0x1000, 0x045B}},
    // jumps: to a label, $, and the ends of the reach
    {"L JMP L", {0x10FF}},
    {"  JEQ NEXT\n  NOP\nNEXT", {0x1301, 0x1000}},
    {"  JNE $+2", {0x1600}},
    // expressions: equal precedence left to right, parentheses, every operator and literal
    {"  DATA 1+2*3, 1+(2*3), 10/3, -10/3", {0x0009, 0x0007, 0x0003, 0xFFFD}},
    {"  DATA >F0F0&>0FF0|1, :1010, -(2-5)", {0x00F1, 0x000A, 0x0003}},
    {"  DATA 'A', 'AB', ''''", {0x0041, 0x4142, 0x0027}},
    {"  DATA $, $+2", {0x4000, 0x4004}},
    {"A EQU 5\nB EQU A*2\n  DATA B, A-B", {0x000A, 0xFFFB}},
    {"  DATA LATER\nLATER DATA 7", {0x4002, 0x0007}},
    {"Loop: DATA loop\n  Again: DATA AGAIN", {0x4000, 0x4002}},
    {"  LI R1,R2+R3", {0x0201, 0x0005}},
    // directives
    {"  AORG >4008\n  DATA 1", {0, 0, 0, 0, 0x0001}},
    {"  BYTE 1,-1,>80\n  DATA 2", {0x01FF, 0x8000, 0x0002}},
    {"  TEXT 'Hi'\n  TEXT \"It's\"", {0x4869, 0x4974, 0x2773}},
    {"  DATA 1\n  BSS 4\n  DATA 2", {0x0001, 0x0000, 0x0000, 0x0002}},
    {"  BYTE 1\n  EVEN\nL DATA L", {0x0100, 0x4002}},
    {"  BYTE 1\nL DATA L", {0x0100, 0x4002}},     // a label on DATA takes the aligned address
    {"  BYTE 1\nL BYTE L&>FF", {0x0101}},         // a label on BYTE does not
    {"  BYTE 1\n  MOV R1,R2", {0x0100, 0xC081}},  // instructions are aligned
    {"  DATA 1\n  END\n  DATA 2", {0x0001}},
    {"  DEF START\n  REF X\n  IDT 'X'\n  TITL 'T'\n  PAGE\n  LIST\n  UNL\n  DATA 1", {0x0001}},
    {"* comment\n; another\n  DATA 1 a comment\n  DATA 2 ; another\n\n\t DATA 3", {0x0001, 0x0002, 0x0003}},
    {"  MOV R1, R2\r\n  A R1,  R2", {0xC081, 0xA081}},
};

TEST(Assembler, EncodingsOfEachModeFormatExpressionAndDirective) {
  for (const EncodingCase& c : Encodings) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source);
    ASSERT_EQ(Errors(result), "");
    EXPECT_EQ(Words(result.image), c.words);
  }
}

// A jump reaches from 254 bytes back to 256 bytes forward of its own address (one more is an error,
// see the bad sources).
TEST(Assembler, JumpsReachTheEndsOfTheirRange) {
  const AssemblyResult back = Assemble("t.asm", "T JMP $\n  BSS 252\n  JH T");
  ASSERT_EQ(Errors(back), "");
  ASSERT_EQ(back.image.size(), 256u);
  EXPECT_EQ(Words(back.image).back(), 0x1B80);
  const AssemblyResult forward = Assemble("t.asm", "  JL T\n  BSS 254\nT");
  ASSERT_EQ(Errors(forward), "");
  EXPECT_EQ(Words(forward.image), std::vector<uint16_t>{0x1A7F});
}

TEST(Assembler, ImageRunsFromRomStartToTheHighestBytePlaced) {
  EXPECT_EQ(Assemble("t.asm", "  AORG >4100\n  BYTE 1").image.size(), 0x101u);
  EXPECT_EQ(Assemble("t.asm", "  AORG >7FFF\n  BYTE 1").image.size(), 0x4000u);
  EXPECT_TRUE(Assemble("t.asm", "* nothing placed\nX EQU 1\n  BSS 10").image.empty());
  // BSS at the end reserves but places nothing
  EXPECT_EQ(Assemble("t.asm", "  DATA 1\n  BSS 100").image.size(), 2u);
}

TEST(Assembler, ListingShowsAddressWordsAndSourceLine) {
  const AssemblyResult result = Assemble("t.asm",
                                         "* demo\n"
                                         "START LI R0,>1234\n"
                                         "      DATA 1,2,3,4\n"
                                         "      TEXT 'ABCDEFG'\n"
                                         "N     EQU 7\n");
  ASSERT_EQ(Errors(result), "");
  EXPECT_EQ(result.listing,
            "                      * demo\n"
            "4000  0200 1234       START LI R0,>1234\n"
            "4004  0001 0002 0003        DATA 1,2,3,4\n"
            "400A  0004\n"
            "400C  41 42 43 44 45        TEXT 'ABCDEFG'\n"
            "4011  46 47\n"
            "      =0007           N     EQU 7\n"
            "\n"
            "Symbols\n"
            "N >0007 t.asm:5\n"
            "START >4000 t.asm:2\n");
}

// A debugger's way from a source line to an address: only lines that place bytes are listed, each
// with its first byte (after the alignment a word needs); labels alone, EQU and BSS place none.
TEST(Assembler, LineAddressesGiveEachLineThatPlacesBytesItsFirstByte) {
  const AssemblyResult result = Assemble("t.asm",
                                         "* demo\n"
                                         "START LI R0,>1234\n"
                                         "      BYTE 1\n"
                                         "LOOP:\n"
                                         "      DATA 7\n"
                                         "N     EQU 7\n"
                                         "      BSS 4\n"
                                         "      JMP LOOP\n");
  ASSERT_EQ(Errors(result), "");
  std::vector<std::pair<int, uint16_t>> lines;
  for (const LineAddress& placed : result.line_addresses) {
    EXPECT_EQ(placed.file, "t.asm");
    lines.emplace_back(placed.line, placed.address);
  }
  const std::vector<std::pair<int, uint16_t>> expected = {{2, 0x4000}, {3, 0x4004}, {5, 0x4006}, {8, 0x400C}};
  EXPECT_EQ(lines, expected);
}

// Files named by COPY are found beside the file that copies them.
class CopyTest : public ::testing::Test {
 protected:
  AssemblyResult Run(const std::string& path, const AssemblyOptions& options = {}) {
    return Assemble(
        path, files.at(path),
        [this](const std::string& name, std::string& text, std::string&) {
          requested.push_back(name);
          auto it = files.find(name);
          if (it == files.end()) return IncludeStatus::NotFound;
          text = it->second;
          return IncludeStatus::Found;
        },
        options);
  }
  std::map<std::string, std::string> files;
  std::vector<std::string> requested;
};

TEST_F(CopyTest, IncludesRelativeToTheIncludingFile) {
  files["src/main.asm"] = "  DATA 1\n  COPY 'lib/font.asm'\n  DATA FONT\n";
  files["src/lib/font.asm"] = "FONT DATA 2\n  COPY \"more.asm\"\n";
  files["src/lib/more.asm"] = "  DATA 3\n";
  const AssemblyResult result = Run("src/main.asm");
  ASSERT_EQ(Errors(result), "");
  EXPECT_EQ(Words(result.image), (std::vector<uint16_t>{1, 2, 3, 0x4002}));
  EXPECT_EQ(requested, (std::vector<std::string>{"src/lib/font.asm", "src/lib/more.asm"}));
}

TEST_F(CopyTest, ErrorsNameTheIncludedFile) {
  files["main.asm"] = "  COPY 'a.asm'\n  COPY 'gone.asm'\n  COPY 'main.asm'\n";
  files["a.asm"] = "\n  BOGUS\n";
  const AssemblyResult result = Run("main.asm");
  EXPECT_EQ(Errors(result),
            "main.asm:2:8: error: cannot COPY 'gone.asm': no such file in '.' (add the folder that holds it "
            "with -I DIR)\n"
            "a.asm:2:3: error: unknown mnemonic 'BOGUS'\n"
            "main.asm:3:8: error: COPY of 'main.asm' inside itself\n");
  EXPECT_TRUE(result.image.empty());
}

// COPY looks beside the copying file, then in each -I folder, then in the library folder; the first
// folder holding the name wins, and each file is asked for once.
TEST_F(CopyTest, SearchesBesideTheFileThenIncludeFoldersThenTheLibrary) {
  const AssemblyOptions options{.include_dirs = {"inc1", "inc2"}, .library_dir = "/lib", .defines = {}};
  files["src/main.asm"] = "  COPY 'a.asm'\n  COPY 'b.asm'\n  COPY 'c.asm'\n  COPY 'd.asm'\n";
  files["src/a.asm"] = "  DATA 1\n";
  files["inc1/a.asm"] = "  DATA 99\n";
  files["inc2/b.asm"] = "  DATA 2\n";
  files["/lib/b.asm"] = "  DATA 99\n";
  files["/lib/c.asm"] = "  DATA 3\n  COPY 'd.asm'\n";
  files["inc1/d.asm"] = "  DATA 4\n";
  const AssemblyResult result = Run("src/main.asm", options);
  ASSERT_EQ(Errors(result), "");
  EXPECT_EQ(Words(result.image), (std::vector<uint16_t>{1, 2, 3, 4, 4}));
  EXPECT_EQ(requested, (std::vector<std::string>{"src/a.asm", "src/b.asm", "inc1/b.asm", "inc2/b.asm",
                                                 "src/c.asm", "inc1/c.asm", "inc2/c.asm", "/lib/c.asm",
                                                 "/lib/d.asm", "inc1/d.asm", "src/d.asm"}));
}

// A missing file comes first, before the undefined symbols it causes above its COPY.
TEST_F(CopyTest, AMissingFileNamesEveryFolderSearchedAndAnUnreadableOneStopsTheSearch) {
  files["main.asm"] = "  BL @VWADDR\n  DATA FONT\n  COPY 'gone.asm'\n";
  const AssemblyResult missing =
      Run("main.asm", {.include_dirs = {"inc"}, .library_dir = "/lib", .defines = {}});
  EXPECT_EQ(
      Errors(missing),
      "main.asm:3:8: error: cannot COPY 'gone.asm': no such file in '.', 'inc' or '/lib' (add the folder "
      "that holds it with -I DIR)\n"
      "main.asm:1:7: error: undefined symbol 'VWADDR'\n"
      "main.asm:2:8: error: undefined symbol 'FONT'\n");

  const AssemblyResult locked = Assemble("main.asm", "  COPY 'x.asm'\n",
                                         [](const std::string&, std::string&, std::string& error) {
                                           error = "cannot be read (no permission?)";
                                           return IncludeStatus::Unreadable;
                                         },
                                         {.include_dirs = {"inc"}, .library_dir = {}, .defines = {}});
  EXPECT_EQ(Errors(locked), "main.asm:1:8: error: cannot COPY 'x.asm': cannot be read (no permission?)\n");
}

// Labels and EQUs as first written, sorted by name, with their value and defining file and line.
TEST_F(CopyTest, SymbolsNameTheirValueAndWhereTheyAreDefined) {
  files["main.asm"] = "start  DATA 1\nNeg    EQU -1\n  COPY 'lib.asm'\nalone:\n  BYTE 2\n";
  files["lib.asm"] = "\nAFTER  DATA start\n";
  const AssemblyResult result = Run("main.asm");
  ASSERT_EQ(Errors(result), "");
  EXPECT_EQ(FormatSymbols(result.symbols),
            "AFTER >4002 lib.asm:2\n"
            "alone >4004 main.asm:4\n"
            "Neg >FFFF main.asm:2\n"
            "start >4000 main.asm:1\n");
  // A debugger reads the file back: the same entries, and a damaged line is named.
  std::vector<SymbolEntry> read;
  std::string error;
  ASSERT_TRUE(ParseSymbols(FormatSymbols(result.symbols), read, error)) << error;
  EXPECT_EQ(FormatSymbols(read), FormatSymbols(result.symbols));
  EXPECT_EQ(read[0].file, "lib.asm");
  EXPECT_EQ(read[0].line, 2);
  for (const char* damaged :
       {"AFTER >4002 lib.asm:2\nalone 4004 main.asm:4\n", "AFTER >4002 lib.asm:2\nalone >40G4 x:1\n",
        "AFTER >4002 lib.asm:2\nalone >4004 main.asm\n"}) {
    EXPECT_FALSE(ParseSymbols(damaged, read, error)) << damaged;
    EXPECT_EQ(error, "line 2: expected NAME >XXXX file.asm:LINE");
  }
}

struct ErrorCase {
  const char* source;
  const char* error;  // the first diagnostic
};

const ErrorCase BadSources[] = {
    {"  FOO R1", "t.asm:1:3: error: unknown mnemonic 'FOO'"},
    {"MOV R1,R2",
     "t.asm:1:5: error: unknown mnemonic 'R1,R2'; 'MOV' in column 1 is read as a label: indent an "
     "instruction "
     "by at least one blank"},
    {"data 1",
     "t.asm:1:6: error: unknown mnemonic '1'; 'data' in column 1 is read as a label: indent an instruction "
     "by "
     "at least one blank"},
    {"  MOV R1", "t.asm:1:9: error: missing operand"},
    {"  MOV R1 R2", "t.asm:1:9: error: missing operand"},
    {"  MOV R1,R2,R3", "t.asm:1:12: error: too many operands"},
    {"  MOV R1(R2)", "t.asm:1:9: error: expected ',' between operands"},
    {"  MOV R16,R1", "t.asm:1:7: error: no register 'R16' (R0 to R15)"},
    {"  MOV 16,R1", "t.asm:1:7: error: register out of range: 16 (0 to 15)"},
    {"  MOV @X,R1", "t.asm:1:8: error: undefined symbol 'X'"},
    {"  MOV @2(R0),R1", "t.asm:1:10: error: R0 cannot be an index register"},
    {"  MOV @2(R1,R2", "t.asm:1:12: error: missing ')' after the index register"},
    {"  LI *R1,2", "t.asm:1:6: error: expected a register (R0-R15), not an address"},
    {"  LI R1,>10000", "t.asm:1:9: error: hexadecimal number larger than 16 bits"},
    {"  LI R1,70000", "t.asm:1:9: error: number larger than 16 bits"},
    {"  LI R1,>1G", "t.asm:1:9: error: bad hexadecimal number"},
    {"  LI R1,:102", "t.asm:1:9: error: bad binary number"},
    {"A  DATA 1\na  DATA 2", "t.asm:2:1: error: duplicate label 'a' (first defined at t.asm:1)"},
    {"R3 DATA 1", "t.asm:1:1: error: 'R3' is a register name, not a label"},
    {"1X DATA 1", "t.asm:1:1: error: bad label '1X'"},
    {"  JMP L\n  BSS 256\nL",
     "t.asm:1:7: error: jump out of range: target >4102 is 258 bytes from the jump "
     "(reach -254 to +256)"},
    {"  AORG >4100\n  JMP >4000",
     "t.asm:2:7: error: jump out of range: target >4000 is -256 bytes from the jump (reach -254 to +256)"},
    {"  JMP >4001", "t.asm:1:7: error: jump target >4001 is at an odd address"},
    {"  JMP NOWHERE", "t.asm:1:7: error: undefined symbol 'NOWHERE'"},
    {"  SRA R1,16", "t.asm:1:10: error: shift count out of range: 16 (0 to 15)"},
    {"  LDCR R1,17", "t.asm:1:11: error: CRU bit count out of range: 17 (0 to 16)"},
    {"  SBO 128", "t.asm:1:7: error: CRU bit displacement out of range: 128 (-128 to 127)"},
    {"  XOP R1,16", "t.asm:1:10: error: XOP number out of range: 16 (0 to 15)"},
    {"  AORG >8000\n  DATA 1",
     "t.asm:2:3: error: the image is 16,386 bytes; 16,384 fit between >4000 and >7FFF (the first byte past "
     "them is placed here, at >8000)"},
    {"  AORG >3FFE\n  DATA 1",
     "t.asm:2:3: error: bytes placed outside the ROM window >4000->7FFF (at >3FFE)"},
    {"  AORG >FFFE\n  DATA 1",
     "t.asm:2:3: error: the image is 49,152 bytes; 16,384 fit between >4000 and >7FFF (the first byte past "
     "them is placed here, at >FFFE)"},
    {"  AORG >FFFE\n  DATA 1,2", "t.asm:2:3: error: code past the end of memory (>FFFF)"},
    {"  DATA 1\n  AORG >4000\n  DATA 2", "t.asm:3:3: error: overlaps bytes already placed at >4000"},
    {"  DATA 1/0", "t.asm:1:9: error: division by zero"},
    {"  DATA 'ABC'", "t.asm:1:8: error: a character constant holds up to two characters"},
    {"  DATA (1+2", "t.asm:1:12: error: missing ')'"},
    {"  DATA 1+", "t.asm:1:10: error: expected a value"},
    {"  DATA 1,", "t.asm:1:10: error: missing operand"},
    {"  DATA #", "t.asm:1:8: error: unexpected '#'"},
    {"  TEXT 'abc", "t.asm:1:8: error: missing closing quote"},
    {"  TEXT 5", "t.asm:1:8: error: TEXT expects a quoted string"},
    {"  AORG LATER\nLATER",
     "t.asm:1:8: error: undefined symbol 'LATER': AORG may use only symbols defined above it"},
    {"  AORG >10000", "t.asm:1:8: error: hexadecimal number larger than 16 bits"},
    {"  AORG -1", "t.asm:1:8: error: origin out of range: -1 (0 to 65535)"},
    {"  BSS >FFFF", "t.asm:1:7: error: BSS reaches past the end of memory (>FFFF)"},
    {"  EQU 5", "t.asm:1:3: error: EQU needs a label"},
    {"X EQU Y\nY EQU 1", "t.asm:1:7: error: undefined symbol 'Y': EQU may use only symbols defined above it"},
};

TEST(Assembler, BadSourcesAreReportedWithFileLineAndColumn) {
  for (const ErrorCase& c : BadSources) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(FormatDiagnostic(result.errors.front()), c.error);
    EXPECT_TRUE(result.image.empty());
  }
}

// A program larger than the ROM is one error with the size it needs, at the statement that passes >7FFF.
TEST(Assembler, AnImageOverTheRomIsOneErrorWithItsSize) {
  std::string source;
  for (int i = 0; i < 9000; ++i) source += "  DATA " + std::to_string(i) + "\n";
  const AssemblyResult result = Assemble("big.asm", source);
  EXPECT_EQ(Errors(result),
            "big.asm:8193:3: error: the image is 18,000 bytes; 16,384 fit between >4000 and >7FFF (the first "
            "byte past them is placed here, at >8000)\n");
  EXPECT_TRUE(result.image.empty());
}

// Every error of a source is reported at once, in source order, whichever pass finds it.
TEST(Assembler, AllErrorsInSourceOrder) {
  const AssemblyResult result = Assemble("t.asm", "  FOO\nA DATA B\nA DATA 1\n  SRA R1,16\n");
  EXPECT_EQ(Errors(result),
            "t.asm:1:3: error: unknown mnemonic 'FOO'\n"
            "t.asm:2:8: error: undefined symbol 'B'\n"
            "t.asm:3:1: error: duplicate label 'A' (first defined at t.asm:2)\n"
            "t.asm:4:10: error: shift count out of range: 16 (0 to 15)\n");
}

// Random and mutated lines: the assembler must answer every input with a result whose errors
// point inside the source, and never with both errors and an image.
TEST(Assembler, SurvivesRandomAndMutatedSources) {
  const std::string valid =
      "START  LWPI >F0C0\n"
      "       LI   R1,MSG\n"
      "LOOP   MOVB *R1+,@>8C00(R2)\n"
      "       JNE  LOOP\n"
      "       SRA  R3,0\n"
      "       LDCR @TAB(R4),16\n"
      "       XOP  @>1234,2\n"
      "MSG    TEXT 'It''s'\n"
      "TAB    DATA 1+2*3,$,-1,'AB'\n"
      "       BYTE :101,>FF\n"
      "       AORG >4100\n"
      "       BSS  (4)\n"
      "N      EQU  TAB/2&>FF|1\n"
      "       COPY 'self.asm'\n"
      "       END\n";
  const std::vector<std::string> pieces = {"R1",
                                           "*R2+",
                                           "@",
                                           "(",
                                           ")",
                                           ",",
                                           "'",
                                           "''",
                                           ">",
                                           ":",
                                           "$",
                                           "+",
                                           "-",
                                           "*",
                                           "/",
                                           "&",
                                           "|",
                                           ";",
                                           "\t",
                                           " ",
                                           "LOOP",
                                           "AORG",
                                           "COPY",
                                           "EQU",
                                           "-32768",
                                           "65535",
                                           ">FFFF",
                                           "((((((((",
                                           "\"",
                                           "\x01",
                                           "\xFF",
                                           "!",
                                           "-!",
                                           "#1",
                                           "~",
                                           "<<",
                                           "%",
                                           "\n .REPT 3\n",
                                           "\n .ENDR\n",
                                           "\n .DEFM M\n",
                                           "\n .ENDM\n",
                                           "\n .M 1,2\n",
                                           "\n .IFDEF N\n",
                                           "\n .ELSE\n",
                                           "\n .ENDIF\n",
                                           "TEXT >",
                                           "STRI -'",
                                           "DXOP"};
  std::mt19937 random(12345);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  for (int round = 0; round < 3000; ++round) {
    std::string source = valid;
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
      const size_t at = pick(source.size() + 1);
      switch (pick(4)) {
        case 0:
          source.insert(at, pieces[pick(pieces.size())]);
          break;
        case 1:
          if (at < source.size()) source.erase(at, 1 + pick(6));
          break;
        case 2:
          if (at < source.size()) source[at] = static_cast<char>(random());
          break;
        default:
          source.insert(at, std::string(1 + pick(40), static_cast<char>(32 + pick(95))));
          break;
      }
    }
    const AssemblyResult result =
        Assemble("self.asm", source, [&](const std::string&, std::string& text, std::string&) {
          text = source;
          return IncludeStatus::Found;
        });
    const int lines = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
    for (const Diagnostic& error : result.errors) {
      ASSERT_GE(error.line, 1) << source;
      ASSERT_LE(error.line, lines) << source;
      ASSERT_GE(error.column, 1) << source;
      ASSERT_EQ(error.message.find("internal"), std::string::npos) << error.message << "\n" << source;
    }
    ASSERT_TRUE(result.errors.empty() || result.image.empty());
    ASSERT_LE(result.image.size(), size_t{RomEnd - RomStart});
  }
}

}  // namespace
}  // namespace tivaloren::assembler
