// The tivaloren-asm program: files written, exit status, and nothing left behind after an error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder named after it, in which WriteFile places the sources and Run executes
// the program. Relative names in the arguments and in the expected messages are therefore relative
// to that folder.
class AssemblerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) /
          ("tivaloren_asm_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed never reached TearDown, so leftovers are removed first; an old output
    // file could otherwise satisfy or break a check.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void WriteFile(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before Run
    // starts the program. A subfolder in the name must already exist.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as "", the same as an empty one; tests that care about the
  // difference use fs::exists.
  std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the program in the test folder; returns its exit status and keeps its stderr.
  int Run(const std::string& arguments) {
    // The arguments go through the shell unquoted, so a test can pass an empty argument by writing
    // ''. The cd happens in the child shell and leaves the test's own working folder alone.
    const std::string command =
        "cd '" + dir.string() + "' && '" TIVALOREN_ASM_PATH "' " + arguments + " 2>stderr.txt >/dev/null";
    const int status = std::system(command.c_str());
    errors = ReadFile(dir / "stderr.txt");
    // -1 stands for a shell that did not exit normally, so it matches neither status the tests
    // expect, 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
  std::string errors;
};

TEST_F(AssemblerProgramTest, WritesTheImageAndTheListing) {
  WriteFile("main.asm", "  LI R0,>1234\n  COPY 'part.asm'\n");
  WriteFile("part.asm", "A BYTE 'A'\n");
  ASSERT_EQ(Run("main.asm -o out.rom -L out.lst --symbols out.sym"), 0) << errors;
  // The length 5 is needed because the second byte is zero: without it the string would end after
  // \x02.
  EXPECT_EQ(ReadFile(dir / "out.rom"), std::string("\x02\x00\x12\x34\x41", 5));
  EXPECT_NE(ReadFile(dir / "out.lst").find("4000  0200 1234         LI R0,>1234"), std::string::npos);
  // LI takes two words, >4000 to >4003, so A in the copied file is at >4004; its position names
  // part.asm, not main.asm.
  EXPECT_EQ(ReadFile(dir / "out.sym"), "A >4004 part.asm:1\n");
  EXPECT_EQ(errors, "");
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(AssemblerProgramTest, CopyFindsFilesInTheIncludeFolders) {
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "inc");
  WriteFile("src/main.asm", "  COPY 'lib.asm'\n");
  WriteFile("inc/lib.asm", "  DATA >1234\n");
  EXPECT_EQ(Run("src/main.asm -o out.rom"), 1);
  // The match stops after the slash that begins the second folder, so the rest of that absolute
  // path may differ between builds.
  EXPECT_NE(errors.find("src/main.asm:1:8: error: cannot COPY 'lib.asm': no such file in 'src' or '/"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("(add the folder that holds it with -I DIR)"), std::string::npos) << errors;
  EXPECT_EQ(Run("src/main.asm -I nowhere -o out.rom"), 1);
  EXPECT_NE(errors.find("nowhere"), std::string::npos) << errors;
  ASSERT_EQ(Run("src/main.asm -I src --include inc -o out.rom"), 0) << errors;
  EXPECT_EQ(ReadFile(dir / "out.rom"), "\x12\x34");
}

TEST_F(AssemblerProgramTest, WarningsAreShownAndTheImageIsWritten) {
  WriteFile("wrap.asm", "  DATA >FFFF+2\n");
  ASSERT_EQ(Run("wrap.asm -o out.rom"), 0) << errors;
  // >FFFF+2 is 65537, or >10001, of which the low 16 bits >0001 are kept. Column 13 is the plus
  // sign.
  EXPECT_EQ(errors, "wrap.asm:1:13: warning: value wrapped modulo >10000: 65537 wraps to >0001\n");
  EXPECT_EQ(ReadFile(dir / "out.rom"), std::string("\x00\x01", 2));
}

TEST_F(AssemblerProgramTest, AnErrorLeavesNoOutputBehind) {
  WriteFile("bad.asm", "  DATA 1\n  MOV R1,@NOWHERE\n");
  // Outputs under the same names are put there first: a failed run must delete them, or a later
  // build step could take the old image for a new one.
  WriteFile("out.rom", "from an earlier run");
  WriteFile("out.lst", "from an earlier run");
  EXPECT_EQ(Run("bad.asm -o out.rom -L out.lst"), 1);
  EXPECT_EQ(errors,
            "bad.asm:2:11: error: undefined symbol 'NOWHERE'\n"
            "tivaloren-asm: 1 error, no output written\n");
  EXPECT_FALSE(fs::exists(dir / "out.rom"));
  EXPECT_FALSE(fs::exists(dir / "out.lst"));
}

TEST_F(AssemblerProgramTest, FailuresOutsideTheSourceExitWithStatusOne) {
  EXPECT_EQ(Run("missing.asm -o out.rom"), 1);
  EXPECT_EQ(errors, "tivaloren-asm: cannot read 'missing.asm': no such file\n");
  fs::create_directory(dir / "folder.asm");
  EXPECT_EQ(Run("folder.asm -o out.rom"), 1);
  EXPECT_EQ(errors, "tivaloren-asm: cannot read 'folder.asm': is a directory\n");

  WriteFile("ok.asm", "  DATA 1\n");
  EXPECT_EQ(Run("ok.asm -o no/such/dir/out.rom"), 1);
  EXPECT_NE(errors.find("cannot write 'no/such/dir/out.rom'"), std::string::npos) << errors;
  // Naming the source as the output must be refused before anything is opened for writing, so its
  // text is read back to show it is unchanged.
  EXPECT_EQ(Run("ok.asm -o ok.asm"), 1);
  EXPECT_EQ(ReadFile(dir / "ok.asm"), "  DATA 1\n");
  EXPECT_EQ(Run("ok.asm"), 1);  // -o is required
  EXPECT_NE(errors.find("--output"), std::string::npos) << errors;
  EXPECT_EQ(Run("ok.asm -o out.rom --bogus"), 1);
  EXPECT_FALSE(fs::exists(dir / "out.rom"));
  // An empty file name (an unset variable) is a mistake, not "no listing".
  for (const char* option : {"-o ''", "-o out.rom -L ''", "-o out.rom --symbols ''"}) {
    EXPECT_EQ(Run(std::string("ok.asm ") + option), 1) << option;
    EXPECT_NE(errors.find("the file name is empty"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir / "out.rom"));
  }
  EXPECT_EQ(Run("--help"), 0);
}

// Memory running out anywhere (here reading and assembling a 15 MB line under a small address-space
// limit) is an error and exit status 1, never an abort. AddressSanitizer cannot run under such a limit.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(AssemblerProgramTest, RunningOutOfMemoryIsAnError) {
  // Grows the line to 15 * 2^20 characters, two at a time, which makes nearly eight million values
  // for one DATA.
  std::string line = "  DATA 1";
  while (line.size() < (size_t{15} << 20)) line += ",1";
  WriteFile("huge.asm", line + "\n");
  // Without the memory limit the same file fails on the term count, which shows that the later
  // "out of memory" comes from the limit and not from the source.
  EXPECT_EQ(Run("huge.asm -o out.rom -L out.lst"), 1);
  EXPECT_NE(errors.find("more than 65536 terms and operators on one line"), std::string::npos) << errors;
  // ulimit -v counts in units of 1024 bytes, so this is about 39 MB. It is set in an inner sh,
  // which exec then replaces with the program, so neither the test process nor the outer shell is
  // limited.
  const std::string limited =
      "-c \"ulimit -v 40000; exec '" TIVALOREN_ASM_PATH "' huge.asm -o out.rom -L out.lst\"";
  const std::string command = "cd '" + dir.string() + "' && sh " + limited + " 2>stderr.txt >/dev/null";
  const int status = std::system(command.c_str());
  errors = ReadFile(dir / "stderr.txt");
  ASSERT_TRUE(WIFEXITED(status)) << errors;
  // An abort would not pass here: a shell reports a child killed by a signal as 128 plus its
  // number, 134 for SIGABRT.
  EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
  EXPECT_NE(errors.find("out of memory"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir / "out.rom"));
}
#endif

}  // namespace
