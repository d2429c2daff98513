// The language service: line classes, the analysis of a source and its COPY files, and the lookups.
#include "tools/asm/language_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/asm/include_library.h"

namespace tivaloren::language {
namespace {

using Classified = std::vector<std::pair<std::string, std::string>>;  // text, class

// Pairs the text of each span with its class name, so a row in the test reads like the line it
// came from. Blanks between fields belong to no span and are left out of the expected lists. The
// text is copied into strings, so a result doesn't depend on the line staying alive.
Classified Classify(std::string_view line) {
  Classified result;
  for (const Span& span : ClassifyLine(line)) {
    // Columns count from 1 and string offsets from 0, hence the minus one: R1 at column 10 of
    // "START LI R1,>8C00" is taken from offset 9.
    result.emplace_back(std::string(line.substr(span.column - 1, span.length)),
                        std::string(TokenClassName(span.token_class)));
  }
  return result;
}

// Each row gives a source line and the complete list of its tokens from left to right.
TEST(ClassifyLine, FollowsTheAssemblersFieldsAndTokens) {
  const std::vector<std::pair<std::string, Classified>> cases = {
      {"* LI R1,2 is a comment", {{"* LI R1,2 is a comment", "comment"}}},
      {"   ; a comment too", {{"; a comment too", "comment"}}},
      {"START LI R1,>8C00 set up",
       {{"START", "label"},
        {"LI", "mnemonic"},
        {"R1", "register"},
        {",", "operator"},
        {">8C00", "number"},
        {"set up", "comment"}}},
      {"  MOV @VDPWD(R2),*R3+ ;x",
       {{"MOV", "mnemonic"},
        {"@", "operator"},
        {"VDPWD", "symbol"},
        {"(", "operator"},
        {"R2", "register"},
        {")", "operator"},
        {",", "operator"},
        {"*", "operator"},
        {"R3", "register"},
        {"+", "operator"},
        {";x", "comment"}}},
      // A blank after a comma continues the operands; one blank, an operator and one blank do too.
      {"  MOV R1, R2  copy",
       {{"MOV", "mnemonic"}, {"R1", "register"}, {",", "operator"}, {"R2", "register"}, {"copy", "comment"}}},
      {"  AI R2,'@ ' - '9 ' shift",
       {{"AI", "mnemonic"},
        {"R2", "register"},
        {",", "operator"},
        {"'@ '", "string"},
        {"-", "operator"},
        {"'9 '", "string"},
        {"shift", "comment"}}},
      {"LOOP: DATA :1010,12",
       {{"LOOP:", "label"}, {"DATA", "directive"}, {":1010", "number"}, {",", "operator"}, {"12", "number"}}},
      // Forms without operands make the rest a comment.
      {"  RT  back to the caller", {{"RT", "mnemonic"}, {"back to the caller", "comment"}}},
      {"  RTWP R1", {{"RTWP", "mnemonic"}, {"R1", "comment"}}},
      {"   .IFDEF DEBUG", {{".IFDEF", "directive"}, {"DEBUG", "symbol"}}},
      {".SHOW R1", {{".SHOW", "directive"}, {"R1", "register"}}},
      {"  COPY 'vdp.asm'", {{"COPY", "directive"}, {"'vdp.asm'", "string"}}},
      // A bad number ends the tokens that can be read.
      {"  LI R1,>GG", {{"LI", "mnemonic"}, {"R1", "register"}, {",", "operator"}}},
      {"", {}},
  };
  // The whole list is compared, so a missing, extra or reordered span fails as well as a wrong
  // class.
  for (const auto& [line, expected] : cases) EXPECT_EQ(Classify(line), expected) << line;
}

// A main file that copies a file of definitions held in memory, as an editor's open buffer.
class AnalysisTest : public ::testing::Test {
 protected:
  // Must stay declared before analysis: members are initialized in declaration order, and the
  // provider reads this map while analysis is being built. The key is the path looked up for COPY
  // 'defs.asm' in src/main.asm, that is, the name joined to the folder of the copying file.
  const std::map<std::string, std::string> buffers = {
      {"src/defs.asm", "PORT   EQU  >8C00\nSEND   MOVB R1,@PORT\n       RT\n"},
  };
  // The tests address this text by line and column, both from 1, so a change in spacing moves the
  // expected columns. The copied file comes first and places 6 bytes, MOVB with an address (4) and
  // RT (2), which puts START at >4006. LI and BL take 4 bytes each, so TABLE lands at >400E.
  const std::string main_text =
      "       COPY 'defs.asm'\n"  // 1
      "START  LI   R1,>4100\n"    // 2
      "       BL   @SEND\n"       // 3
      "TABLE  DATA PORT,START\n"  // 4
      "       JMP  NOWHERE\n";    // 5
  // Built anew for each test, since the test framework constructs a fresh fixture every time. The
  // lambda reaches buffers through this and reports any other path as NotFound, leaving text
  // untouched.
  Analysis analysis =
      Analyze("src/main.asm", main_text,
              assembler::WithBuiltInLibrary([this](const std::string& path, std::string& text, std::string&) {
                const auto it = buffers.find(path);
                if (it == buffers.end()) return assembler::IncludeStatus::NotFound;
                text = it->second;
                return assembler::IncludeStatus::Found;
              }),
              {.include_dirs = {}, .library_dir = std::string(assembler::BuiltInLibraryDir), .defines = {}});
};

TEST_F(AnalysisTest, ProblemsCoverWhatTheyPointAt) {
  ASSERT_EQ(analysis.problems.size(), 1u);
  const Problem& problem = analysis.problems[0];
  EXPECT_EQ(problem.at.file, "src/main.asm");
  EXPECT_EQ(problem.at.line, 5);
  EXPECT_EQ(problem.at.column, 13);
  EXPECT_EQ(problem.at.length, 7);  // NOWHERE
  EXPECT_NE(problem.message.find("NOWHERE"), std::string::npos);
  // One error is enough to clear assembled, yet the files and symbols are still filled in. The
  // other tests on this fixture depend on that.
  EXPECT_FALSE(analysis.assembled);
  EXPECT_TRUE(analysis.files.contains("src/defs.asm"));
}

TEST_F(AnalysisTest, SymbolsKnowTheirKindValueAndPlace) {
  struct Expected {
    std::string name;
    uint16_t value;
    SymbolKind kind;
    std::string file;
    int line;
  };
  // The kind follows from the statement: EQU gives a constant, a label on an instruction gives
  // code, and a label on DATA gives data. Rows are compared by index, so their order counts too;
  // here the order by name and the order of definition are the same.
  const std::vector<Expected> expected = {
      {"PORT", 0x8C00, SymbolKind::Constant, "src/defs.asm", 1},
      {"SEND", 0x4000, SymbolKind::Code, "src/defs.asm", 2},
      {"START", 0x4006, SymbolKind::Code, "src/main.asm", 2},
      {"TABLE", 0x400E, SymbolKind::Data, "src/main.asm", 4},
  };
  // Stops the test on a different count, because the loop below indexes both lists with the same
  // i.
  ASSERT_EQ(analysis.symbols.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Symbol& symbol = analysis.symbols[i];
    EXPECT_EQ(symbol.name, expected[i].name);
    EXPECT_EQ(symbol.value, expected[i].value) << symbol.name;
    EXPECT_EQ(symbol.kind, expected[i].kind) << symbol.name;
    EXPECT_EQ(symbol.definition.file, expected[i].file) << symbol.name;
    EXPECT_EQ(symbol.definition.line, expected[i].line) << symbol.name;
    EXPECT_EQ(symbol.definition.column, 1) << symbol.name;
  }
  // Only START and TABLE are defined in the main file itself; the names from the copied file are
  // filtered out.
  ASSERT_EQ(SymbolsIn(analysis, "src/main.asm").size(), 2u);
  EXPECT_EQ(SymbolsIn(analysis, "src/main.asm")[0].name, "START");
}

TEST_F(AnalysisTest, LookupsCrossTheCopiedFile) {
  // DATA PORT on line 4 of main: hover and definition lead to defs.asm.
  const auto hover = HoverAt(analysis, "src/main.asm", 4, 14);
  // An assertion rather than an expectation, since the lines below dereference the optional.
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->text, "PORT = >8C00 (35840)\nconstant, defined at src/defs.asm:1");
  // The question was about column 14, inside the word; the span goes back to the start of PORT at
  // column 13.
  EXPECT_EQ(hover->span.column, 13);
  EXPECT_EQ(hover->span.length, 4);
  // PORT covers columns 13 to 16, so 17 is the comma. A cursor right behind a name still counts as
  // on it.
  const auto definition = DefinitionAt(analysis, "src/main.asm", 4, 17);  // just after PORT
  ASSERT_TRUE(definition);
  EXPECT_EQ(definition->file, "src/defs.asm");
  EXPECT_EQ(definition->line, 1);

  // From the definition in defs.asm, the uses in both files.
  std::vector<std::pair<std::string, int>> uses;
  // The last argument asks for the definition itself to be included. With it there are three
  // places, the EQU, the MOVB operand and the DATA item; without it two remain.
  for (const Location& at : ReferencesAt(analysis, "src/defs.asm", 1, 2, true))
    uses.emplace_back(at.file, at.line);
  EXPECT_EQ(uses, (std::vector<std::pair<std::string, int>>{
                      {"src/defs.asm", 1}, {"src/defs.asm", 2}, {"src/main.asm", 4}}));
  EXPECT_EQ(ReferencesAt(analysis, "src/defs.asm", 1, 2, false).size(), 2u);

  // Nothing under a register, a number or a comment; an undefined name has no definition.
  EXPECT_FALSE(DefinitionAt(analysis, "src/main.asm", 2, 14));
  // Column 20 is the last digit of >4100, which starts at column 16.
  EXPECT_FALSE(DefinitionAt(analysis, "src/main.asm", 2, 20));
  EXPECT_FALSE(DefinitionAt(analysis, "src/main.asm", 5, 14));
  // A file the analysis has not seen gives an empty answer.
  EXPECT_FALSE(HoverAt(analysis, "nowhere.asm", 1, 1));
}

TEST_F(AnalysisTest, MnemonicHoverComesFromTheInstructionTable) {
  const auto hover = HoverAt(analysis, "src/main.asm", 3, 8);  // BL
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->text, "BL src\none general operand\nopcode >0680\nstatus bits set: none");
  // Each row holds a fragment that must occur somewhere in the help text, not the full text. The
  // lower-case "mov" shows that the lookup ignores case here.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mov",
       "MOV src,dst\ntwo general operands (Rn, *Rn, *Rn+, @addr, @addr(Rn))\nopcode >C000\n"
       "status bits set: L> A> EQ"},
      {"AB", "status bits set: L> A> EQ C OV OP"},
      {"SLA", "Rn,count"},
      {"COC", "status bits set: EQ"},
      {"RTWP", "status bits set: all (loaded from R15)"},
      {"LIMI", "status bits set: interrupt mask"},
      {"RT", "RT\nassembled as B *R11 (>045B)"},
  };
  for (const auto& [mnemonic, expected] : cases) {
    const auto help = MnemonicHelp(mnemonic);
    ASSERT_TRUE(help) << mnemonic;
    EXPECT_NE(help->find(expected), std::string::npos) << *help;
  }
  // DATA is a directive, so it gets no mnemonic help, just like a name that doesn't exist.
  EXPECT_FALSE(MnemonicHelp("DATA"));
  EXPECT_FALSE(MnemonicHelp("FOO"));
}

TEST_F(AnalysisTest, CompletionsFollowTheField) {
  const auto labels = [](const std::vector<Completion>& items) {
    std::vector<std::string> found;
    found.reserve(items.size());
    for (const Completion& item : items) found.push_back(item.label);
    return found;
  };
  // Asks for completions with the cursor at a column and looks for one exact label among them.
  const auto has = [&](std::string_view line, int column, const std::string& label) {
    const auto found = labels(CompletionsAt(&analysis, line, column));
    return std::find(found.begin(), found.end(), label) != found.end();
  };
  struct Case {
    std::string line;
    int column;
    std::string label;
    bool offered;
  };
  // Each column is the line's length plus one, a cursor at the end of what was typed: "       MO"
  // has 9 characters, so 10. The field decides what is offered, not the letters typed so far,
  // which is why "MO" also brings AORG and RT. Nothing is expected once the operands are over, as
  // in the blank after R1,R2 or after RT, which takes none.
  const std::vector<Case> cases = {
      {"       MO", 10, "MOV", true},
      {"       MO", 10, "AORG", true},
      {"       MO", 10, ".IFDEF", true},
      {"       MO", 10, "RT", true},
      {"       MO", 10, "R3", false},
      {"LOOP   ", 8, "CLR", true},
      {"       MOV R", 13, "R15", true},
      {"       MOV R", 13, "PORT", true},
      {"       MOV R", 13, "MOV", false},
      {"       MOV R1, ", 16, "TABLE", true},
      {"       MOV R1,R2 ", 18, "R3", false},
      {"       RT ", 11, "R1", false},
      {"* MOV ", 7, "R1", false},
      {"LOO", 4, "LOOP", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(has(c.line, c.column, c.label), c.offered) << c.line << " " << c.label;
  EXPECT_FALSE(labels(CompletionsAt(nullptr, "       B @", 11)).empty());  // registers without an analysis
}

// No provider of its own is passed, so the COPY can be met only by the built-in library.
TEST(Analysis, ReachesTheBuiltInLibrary) {
  const Analysis analysis =
      Analyze("game.asm", "       COPY 'vdp.asm'\n       LI R0,VDPWD\n", assembler::WithBuiltInLibrary(),
              {.include_dirs = {}, .library_dir = std::string(assembler::BuiltInLibraryDir), .defines = {}});
  const auto definition = DefinitionAt(analysis, "game.asm", 2, 14);
  ASSERT_TRUE(definition);
  EXPECT_EQ(definition->file, std::string(assembler::BuiltInLibraryDir) + "/vdp.asm");
  // Tied to the text of the library's vdp.asm: lines added or removed above the definition of
  // VDPWD there change this number.
  EXPECT_EQ(definition->line, 7);
  EXPECT_TRUE(analysis.assembled);
  EXPECT_TRUE(
      std::any_of(analysis.line_addresses.begin(), analysis.line_addresses.end(),
                  [](const assembler::LineAddress& a) { return a.file == "game.asm" && a.line == 2; }));
}

}  // namespace
}  // namespace tivaloren::language
