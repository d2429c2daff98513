// The assembler as a host uses it: one call with the source text and a provider for COPY, no files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/asm/assembler.h"
#include "tools/asm/include_library.h"
#include "tools/asm/source_files.h"

namespace tivaloren::assembler {
namespace {

// Reads in binary mode so that the bytes reach the comparison unchanged. A file that can't be
// opened gives an empty string, not an error, and shows up as a difference in the caller's checks.
std::string SourceFile(const std::string& relative) {
  std::ifstream file(std::string(TIVALOREN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Returns the first entry with exactly this name, or null. The pointer leads into result.symbols,
// so it is valid only while that result lives and its list is unchanged.
const SymbolEntry* FindSymbol(const AssemblyResult& result, const std::string& name) {
  const auto it = std::find_if(result.symbols.begin(), result.symbols.end(),
                               [&](const SymbolEntry& symbol) { return symbol.name == name; });
  return it == result.symbols.end() ? nullptr : &*it;
}

// A browser's editor: the main text and a file of its own in memory, the library built in.
TEST(AssemblerLibrary, AssemblesFromMemoryWithTheBuiltInLibrary) {
  const std::map<std::string, std::string> files{{"ball.asm", "BALL   DATA >3C7E\n"}};
  // Holds a reference to files, which must therefore outlive the call to Assemble. It answers
  // NotFound for vdp.asm, and the built-in library then supplies that text.
  const IncludeProvider memory = [&files](const std::string& path, std::string& text, std::string&) {
    const auto it = files.find(path);
    if (it == files.end()) return IncludeStatus::NotFound;
    text = it->second;
    return IncludeStatus::Found;
  };
  const AssemblyOptions options{
      .include_dirs = {}, .library_dir = std::string(BuiltInLibraryDir), .defines = {}};
  const AssemblyResult result = Assemble("main.asm",
                                         "START  LI   R0,BALL\n"
                                         "       BL   @VWADDR\n"
                                         "       COPY 'ball.asm'\n"
                                         "       COPY 'vdp.asm'\n",
                                         WithBuiltInLibrary(memory), options);
  // The message is evaluated only when the check fails, so errors[0] is read only when there is an
  // error.
  ASSERT_TRUE(result.errors.empty()) << FormatDiagnostic(result.errors[0]);
  // Guards the begin() + 10 below. The image is longer than the bytes compared when the library's
  // code follows them.
  ASSERT_GE(result.image.size(), 10u);
  // LI R0 is >0200 with BALL as its second word, BL is >06A0 with VWADDR as its second word, and
  // then comes the data. Two instructions of 4 bytes from >4000 put BALL at >4008; its one word
  // puts the library's first code, VWADDR, at >400A. Words are stored high byte first.
  EXPECT_EQ(std::vector<uint8_t>(result.image.begin(), result.image.begin() + 10),
            (std::vector<uint8_t>{0x02, 0x00, 0x40, 0x08, 0x06, 0xA0, 0x40, 0x0A, 0x3C, 0x7E}));

  const SymbolEntry* ball = FindSymbol(result, "BALL");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->value, 0x4008);
  EXPECT_EQ(ball->file, "ball.asm");
  EXPECT_EQ(ball->line, 1);
  const SymbolEntry* vwaddr = FindSymbol(result, "VWADDR");
  ASSERT_NE(vwaddr, nullptr);
  EXPECT_EQ(vwaddr->value, 0x400A);
  EXPECT_EQ(vwaddr->file, std::string(BuiltInLibraryDir) + "/vdp.asm");
  EXPECT_NE(result.listing.find("4008  3C7E            BALL   DATA >3C7E"), std::string::npos)
      << result.listing;
}

// Every diagnostic names the file, line and column, in the copied file too; a name found nowhere comes
// first and says where it was looked for.
TEST(AssemblerLibrary, DiagnosticsNameFileLineAndColumn) {
  // Knows a single path, so 'util.asm' is found through the include folder lib and not beside the
  // main file in src.
  const IncludeProvider memory = [](const std::string& path, std::string& text, std::string&) {
    if (path != "lib/util.asm") return IncludeStatus::NotFound;
    text = "\n  MOV R1,R99\n";
    return IncludeStatus::Found;
  };
  const AssemblyOptions options{
      .include_dirs = {"lib"}, .library_dir = std::string(BuiltInLibraryDir), .defines = {}};
  const AssemblyResult result =
      Assemble("src/main.asm", "  COPY 'util.asm'\n  COPY 'none.asm'\n", WithBuiltInLibrary(memory), options);
  ASSERT_EQ(result.errors.size(), 2u);
  // Column 8 is the opening quote of the name. The folders are listed as the copying file's own,
  // then the include folders, then the library.
  EXPECT_EQ(FormatDiagnostic(result.errors[0]),
            "src/main.asm:2:8: error: cannot COPY 'none.asm': no such file in 'src', 'lib' or '<built-in "
            "library>' (add the folder that holds it with -I DIR)");
  const Diagnostic& copied = result.errors[1];
  EXPECT_EQ(copied.file, "lib/util.asm");
  EXPECT_EQ(copied.line, 2);
  EXPECT_EQ(copied.column, 10);
  EXPECT_EQ(copied.message, "no register 'R99' (R0 to R15)");
  // A single error is enough to leave no image at all.
  EXPECT_TRUE(result.image.empty());
}

// The built-in library is the one installed for tivaloren-asm, and a program assembles to the same
// image against either.
TEST(AssemblerLibrary, TheBuiltInLibraryIsTheInstalledOne) {
  // Maps the flat name used in COPY to the file's place in the source tree. A file added to the
  // library needs a row here, or the size check below fails.
  const std::map<std::string, std::string> sources{{"font.asm", "roms/font.asm"},
                                                   {"harness.asm", "roms/tests/lib/harness.asm"},
                                                   {"vdp.asm", "roms/vdp.asm"}};
  ASSERT_EQ(BuiltInLibrary().size(), sources.size());
  for (const LibraryFile& file : BuiltInLibrary()) {
    ASSERT_TRUE(sources.contains(std::string(file.name))) << file.name;
    EXPECT_EQ(file.text, SourceFile(sources.at(std::string(file.name)))) << file.name;
  }

  const std::string tutorial = SourceFile("roms/examples/first_program.asm");
  const AssemblyResult from_memory =
      Assemble("first_program.asm", tutorial, WithBuiltInLibrary(),
               {.include_dirs = {}, .library_dir = std::string(BuiltInLibraryDir), .defines = {}});
  // Same name and text as above, but the library is now read from disk in roms, so only the origin
  // of the COPY files differs.
  const AssemblyResult from_files = Assemble(
      "first_program.asm", tutorial, ReadSourceFile,
      {.include_dirs = {}, .library_dir = std::string(TIVALOREN_SOURCE_DIR) + "/roms", .defines = {}});
  ASSERT_TRUE(from_memory.errors.empty()) << FormatDiagnostic(from_memory.errors[0]);
  ASSERT_TRUE(from_files.errors.empty()) << FormatDiagnostic(from_files.errors[0]);
  // Keeps the comparison below from passing on two images that are equal only because both are
  // empty or cut short.
  EXPECT_GT(from_memory.image.size(), 1000u);
  EXPECT_EQ(from_memory.image, from_files.image);
}

}  // namespace
}  // namespace tivaloren::assembler
