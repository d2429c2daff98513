// What the assembler reads: only regular files, opened once and never waited on, and no more than a
// bound, however the COPY files multiply; and what it prints of a source never holds a control byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "tools/asm/assembler.h"
#include "tools/asm/expression.h"
#include "tools/asm/source_files.h"

namespace tivaloren::assembler {
namespace {

namespace fs = std::filesystem;

struct FileKindCase {
  const char* what;
  std::function<std::string(const fs::path& dir)> make;  // returns the path to read
  const char* error;
};

const FileKindCase FileKinds[] = {
    {"directory",
     [](const fs::path& dir) {
       fs::create_directory(dir / "folder.asm");
       return (dir / "folder.asm").string();
     },
     "is a directory"},
    {"FIFO without a writer",
     [](const fs::path& dir) {
       const std::string path = (dir / "pipe.asm").string();
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       return path;
     },
     "is a named pipe (FIFO), not a regular file"},
    {"device", [](const fs::path&) { return std::string("/dev/zero"); }, "is a device, not a regular file"},
    {"too large",
     [](const fs::path& dir) {
       const fs::path path = dir / "huge.asm";
       std::ofstream(path) << "";
       fs::resize_file(path, file_io::MaxInputBytes + 1);
       return path.string();
     },
     "is larger than 16 MB, more than this tool reads"},
};

TEST(SourceFiles, OnlyRegularFilesWithinTheBoundAreRead) {
  const fs::path dir = fs::path(::testing::TempDir()) / "tivaloren_source_kinds";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const FileKindCase& c : FileKinds) {
    SCOPED_TRACE(c.what);
    std::string text, error;
    EXPECT_EQ(ReadSourceFile(c.make(dir), text, error), IncludeStatus::Unreadable);
    EXPECT_EQ(error, c.error);
  }
  std::ofstream(dir / "ok.asm") << "  DATA 1\n";
  std::string text, error;
  EXPECT_EQ(ReadSourceFile((dir / "ok.asm").string(), text, error), IncludeStatus::Found) << error;
  EXPECT_EQ(ReadSourceFile((dir / "gone.asm").string(), text, error), IncludeStatus::NotFound);
  EXPECT_EQ(text, "  DATA 1\n");
  fs::remove_all(dir);
}

// Seven files, each copying the next 20 times: 20^6 copies of the last one, stopped at the bound.
TEST(SourceFiles, CopyExpansionStopsAtTheBoundNamingTheChain) {
  std::map<std::string, std::string> files;
  for (int level = 0; level < 6; ++level) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "  COPY 'f" + std::to_string(level + 1) + ".asm'\n";
    files["f" + std::to_string(level) + ".asm"] = text;
  }
  files["f6.asm"] = "* a line of comment, as long as a real one\n";
  const auto start = std::chrono::steady_clock::now();
  const AssemblyResult result =
      Assemble("f0.asm", files["f0.asm"], [&](const std::string& path, std::string& text, std::string&) {
        text = files.at(path);
        return IncludeStatus::Found;
      });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(FormatDiagnostic(result.errors[0]),
            "f6.asm:1:1: error: the source with its COPY files, macros and .REPT expanded passes 16 MB "
            "(f0.asm:1 -> "
            "f1.asm:2 -> "
            "f2.asm:16 -> f3.asm:1 -> f4.asm:18 -> f5.asm:18 -> f6.asm); is a file copied, or a block "
            "repeated, over and "
            "over?");
  EXPECT_TRUE(result.image.empty());
}

TEST(SourceFiles, RepetitionStopsAtTheBoundEvenWithAnEmptyBody) {
  const AssemblyResult result =
      Assemble("t.asm", " .REPT 65535\n .REPT 65535\n .REPT 65535\n .ENDR\n .ENDR\n .ENDR\n");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].message.find("expanded passes 16 MB"), std::string::npos)
      << result.errors[0].message;
}

// A wrong file, or a bad line repeated, gives a bounded report.
TEST(SourceFiles, AThousandErrorsOrWarningsAreShownAtMost) {
  const AssemblyResult errors = Assemble("t.asm", " .REPT 5000\n FOO\n .ENDR\n");
  ASSERT_EQ(errors.errors.size(), 1001u);
  EXPECT_EQ(FormatDiagnostic(errors.errors.back()), "t.asm:2:2: error: more than 1000 errors; stopping here");
  const AssemblyResult warnings = Assemble("t.asm", " .REPT 5000\n BYTE 256\n .ENDR\n");
  EXPECT_TRUE(warnings.errors.empty());
  ASSERT_EQ(warnings.warnings.size(), 1001u);
  EXPECT_EQ(warnings.warnings.back().message, "more than 1000 warnings; not showing the rest");
  EXPECT_EQ(warnings.image.size(), 5000u);
}

// Each line costs the same however deep the conditions around it nest (the old check looked at every
// enclosing condition, so this took about a minute).
TEST(SourceFiles, DeeplyNestedConditionsStayLinear) {
  constexpr int Depth = 50'000;
  std::string source;
  for (int i = 0; i < Depth; ++i) source += " .IFEQ 0\n";
  source += " .IFEQ 1\n DATA 1\n .ELSE\n DATA >1234\n .ENDIF\n";
  for (int i = 0; i < 1'000'000; ++i) source += " EVEN\n";
  for (int i = 0; i < Depth; ++i) source += " .ENDIF\n";
  const auto start = std::chrono::steady_clock::now();
  const AssemblyResult result = Assemble("t.asm", source);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.image, (std::vector<uint8_t>{0x12, 0x34}));
}

// A line of millions of items stops at a bound instead of holding a token for each.
TEST(SourceFiles, AHugeLineIsAnErrorNotAMemoryHog) {
  std::string line = "  DATA 1";
  while (line.size() < (size_t{15} << 20)) line += ",1";
  const AssemblyResult result = Assemble("t.asm", line + "\n");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(
      FormatDiagnostic(result.errors[0]),
      "t.asm:1:" + std::to_string(8 + 2 * (MaxLineTokens / 2)) +
          ": error: more than 65536 terms and operators on one line; is it a source line? (split it into "
          "shorter ones)");
}

TEST(SourceFiles, DiagnosticsShowControlBytesEscaped) {
  const AssemblyResult result = Assemble("t\x07.asm", "  F\x1b[2J\x7f 1\n");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(FormatDiagnostic(result.errors[0]), "t\\x07.asm:1:3: error: unknown mnemonic 'F\\x1B[2J\\x7F'");
}

}  // namespace
}  // namespace tivaloren::assembler
