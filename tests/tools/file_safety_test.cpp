// Both command-line programs and the files they are given: an output never destroys an input, an
// odd file never blocks a run, a failed write loses nothing, and a device or FIFO is never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Runner = TIVALOREN_RUN;
const std::string Assembler = TIVALOREN_ASM_PATH;

struct Outcome {
  int status;
  std::string output;  // stdout and stderr together
};

// A case: a shell command run in the test folder, its exit status and a piece of its output.
struct Case {
  std::string command;
  int status;
  std::string message;
};

class FileSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tivaloren-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("loop.rom", std::string("\x10\xFF", 2));  // JMP $
    Write("main.asm", " DATA >10FF\n COPY 'part.asm'\n");
    Write("part.asm", " DATA >1234\n");
    Write("bad.asm", " COPY 'part.asm'\n MOV R1,@NOWHERE\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // "run ..." and "asm ..." name the two programs; a hang ends after 20 s with status 124.
  Outcome Run(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' || exit 99; run() { timeout 20 '" + Runner +
                             "' \"$@\"; }; asm() { timeout 20 '" + Assembler + "' \"$@\"; }; { " + command +
                             "; } 2>&1";
    std::FILE* pipe = ::popen(("bash -c \"" + Escaped(line) + "\"").c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  void Check(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      const Outcome outcome = Run(c.command);
      EXPECT_EQ(outcome.status, c.status) << c.command << "\n" << outcome.output;
      EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.command << "\n" << outcome.output;
    }
  }

  // No temporary of a write is left in the folder.
  void ExpectNoTemporaries() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
  }

  static std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
      if (c == '"' || c == '\\' || c == '$' || c == '`') escaped += '\\';
      escaped += c;
    }
    return escaped;
  }

  fs::path dir_;
};

bool IsCharacterDevice(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

TEST_F(FileSafetyTest, AnOutputThatIsAnInputIsRefused) {
  fs::create_symlink("loop.rom", dir_ / "rom.link");
  fs::create_hard_link(dir_ / "loop.rom", dir_ / "rom.hard");
  fs::create_symlink("main.asm", dir_ / "main.link");
  fs::create_hard_link(dir_ / "part.asm", dir_ / "part.hard");
  Check({
      {"run --dump loop.rom loop.rom", 1, "--dump loop.rom: this is the input file loop.rom"},
      {"run --screenshot loop.rom rom.link", 1, "this is the input file rom.link"},
      {"run --dump rom.hard loop.rom", 1, "this is the input file loop.rom"},
      {"run --dump ./rom.link loop.rom", 1, "this is the input file loop.rom"},
      {"asm main.asm -o main.asm", 1, "-o main.asm: this is the input file main.asm"},
      {"asm main.asm -o out.rom -L main.link", 1, "-L main.link: this is the input file main.asm"},
      {"asm main.asm -o part.hard", 1, "this is the input file part.asm"},  // a COPY'd file
      {"asm bad.asm -o part.asm", 1, "this is the input file part.asm"},    // failed build
  });
  EXPECT_EQ(Read("loop.rom"), std::string("\x10\xFF", 2));
  EXPECT_EQ(Read("main.asm"), " DATA >10FF\n COPY 'part.asm'\n");
  EXPECT_EQ(Read("part.asm"), " DATA >1234\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.rom"));
}

TEST_F(FileSafetyTest, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  Write("copies_fifo.asm", " COPY 'fifo'\n");
  fs::create_directory(dir_ / "folder");
  fs::resize_file(dir_ / "part.asm", 16 * 1024 * 1024 + 1);  // sparse: nothing is stored
  Write("huge.rom", "");
  fs::resize_file(dir_ / "huge.rom", 16 * 1024 * 1024 + 1);
  Check({
      {"run fifo", 1, "cannot open fifo: Is a named pipe (FIFO), not a regular file"},
      {"run /dev/null", 1, "cannot open /dev/null: Is a device, not a regular file"},
      {"run folder", 1, "cannot open folder: Is a directory"},
      {"run huge.rom", 1, "cannot open huge.rom: Is larger than 16 MB"},
      {"run --symbols fifo loop.rom", 1, "cannot open --symbols fifo: Is a named pipe (FIFO)"},
      {"run --load-state fifo loop.rom", 1, "cannot open fifo: Is a named pipe (FIFO), not a regular file"},
      {"asm fifo -o out.rom", 1, "cannot read 'fifo': is a named pipe (FIFO), not a regular file"},
      {"asm /dev/zero -o out.rom", 1, "cannot read '/dev/zero': is a device, not a regular file"},
      {"asm copies_fifo.asm -o out.rom", 1, "cannot COPY 'fifo': is a named pipe (FIFO)"},
      {"asm main.asm -o out.rom", 1, "cannot COPY 'part.asm': is larger than 16 MB"},
  });
  EXPECT_FALSE(fs::exists(dir_ / "out.rom"));
}

// The null device takes everything; the always-full one fails, and that is reported. A FIFO with
// a reader gets the output through itself. None of them is ever replaced or removed, not even by a
// failed build.
TEST_F(FileSafetyTest, AnOutputThatIsNoRegularFileIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  Check({
      {"run --instructions 1 --dump /dev/null --screenshot shot.png loop.rom", 0, ""},
      {"run --instructions 1 --dump /dev/full loop.rom", 1,
       "cannot write /dev/full: No space left on device"},
      {"run --instructions 1 --screenshot /dev/full loop.rom", 1, "cannot write /dev/full: No space left"},
      // One large write that fails leaves nothing for the last flush: its reason is kept.
      {"run --instructions 1 --save-state /dev/full loop.rom", 1, "cannot write /dev/full: No space left"},
      {"run --instructions 1 --dump - loop.rom > /dev/full", 1, "cannot write -: No space left"},
      {"run --instructions 1 --dump /dev/stdout loop.rom > /dev/full", 1, "No space left on device"},
      // A FIFO without a reader is refused, so the writer tries again until cat has opened it.
      {"timeout 20 cat fifo > from_fifo.json & s=1; for i in $(seq 200); do "
       "run --instructions 1 --dump fifo loop.rom 2>/dev/null && { s=0; break; }; sleep 0.05; done; wait; "
       "exit $s",
       0, ""},
      {"asm main.asm -o /dev/null -L out.lst", 0, ""},
      {"asm main.asm -o /dev/full", 1, "cannot write '/dev/full': No space left on device"},
      {"asm main.asm -o out.rom -L /dev/full", 1, "cannot write '/dev/full': No space left on device"},
      {"asm main.asm -o - | od -An -tx1", 0, "10 ff 12 34"},
      // Nobody reads the FIFO: refused at once, not waited on.
      {"run --instructions 1 --dump fifo loop.rom", 1,
       "cannot write fifo: Is a named pipe (FIFO) that no "
       "program is reading; start its reader first"},
      {"asm main.asm -o fifo", 1, "Is a named pipe (FIFO) that no program is reading"},
      {"asm bad.asm -o /dev/null", 1, "no output written"},
      {"asm bad.asm -o fifo", 1, "no output written"},
  });
  EXPECT_TRUE(IsCharacterDevice("/dev/null"));
  EXPECT_TRUE(IsCharacterDevice("/dev/full"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_NE(Read("from_fifo.json").find("\"pc\": \"4000\""), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "out.rom"));  // the -L failure kept -o from being replaced
}

// Every name of the program's own standard output writes to that stream, after what the program
// printed there: a file it appends to keeps what it held, and a pipe works.
TEST_F(FileSafetyTest, StandardOutputIsWrittenThroughTheStream) {
  fs::create_symlink("/dev/stdout", dir_ / "stdout.link");
  for (const std::string name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "stdout.link"}) {
    SCOPED_TRACE(name);
    Check({
        {"printf 'KEEP\\n' > log; run --instructions 1 --summary --dump " + name + " loop.rom >> log", 0, ""},
        {"printf 'KEEP\\n' > image; asm main.asm -o " + name + " >> image", 0, ""},
        {"run --instructions 1 --dump " + name + " loop.rom | grep -c '\"pc\": \"4000\"'", 0, "1"},
        {"asm main.asm -o " + name + " | od -An -tx1", 0, "10 ff 12 34"},
    });
    const std::string log = Read("log");
    EXPECT_EQ(log.rfind("KEEP\nframes 0, instructions 1, ", 0), 0u) << log;
    EXPECT_NE(log.find("\"pc\": \"4000\""), std::string::npos) << log;
    EXPECT_EQ(Read("image"), std::string("KEEP\n\x10\xFF\x12\x34", 9));
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "stdout.link"));
  ExpectNoTemporaries();
}

// A file size limit of zero makes every write fail partway; the old outputs stay whole.
TEST_F(FileSafetyTest, AFailedWriteLeavesTheOldFileUntouched) {
  for (const char* name : {"old.json", "old.png", "old.rom", "old.lst"}) Write(name, "from an earlier run");
  const std::string limit = "trap '' XFSZ; ulimit -f 0; ";
  Check({
      {limit + "run --instructions 1 --dump old.json loop.rom", 1, "cannot write old.json: File too large"},
      {limit + "run --instructions 1 --screenshot old.png loop.rom", 1,
       "cannot write old.png: File too large"},
      {limit + "asm main.asm -o old.rom -L old.lst", 1, "cannot write 'old.rom': File too large"},
  });
  for (const char* name : {"old.json", "old.png", "old.rom", "old.lst"}) {
    EXPECT_EQ(Read(name), "from an earlier run") << name;
  }
  ExpectNoTemporaries();
}

TEST_F(FileSafetyTest, TwoOutputsNamingOneFileAreRefused) {
  fs::create_symlink("new.out", dir_ / "dangling.link");
  fs::create_directory(dir_ / "sub");
  Check({
      {"run --dump same --screenshot same loop.rom", 1,
       "--screenshot same: this is the same file as --dump same"},
      {"run --dump new.out --screenshot dangling.link loop.rom", 1,
       "this is the same file as --dump new.out"},
      {"run --dump - --screenshot - loop.rom", 1, "--screenshot -: this is the same file as --dump -"},
      {"run --dump - --screenshot shot.png loop.rom > shot.png", 1, "this is the same file as --dump -"},
      {"asm main.asm -o same -L ./same", 1, "-L ./same: this is the same file as -o same"},
      {"asm main.asm -o same -L sub/../same", 1, "this is the same file as -o same"},
  });
  EXPECT_FALSE(fs::exists(dir_ / "same"));
  EXPECT_FALSE(fs::exists(dir_ / "new.out"));
}

// An output replaced through a symbolic link keeps the link and updates its target; a new or
// replaced output keeps the folder's usual permissions, or the old file's.
TEST_F(FileSafetyTest, AReplacedOutputKeepsItsLinkAndMode) {
  Write("target.rom", "old");
  fs::permissions(dir_ / "target.rom",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("target.rom", dir_ / "out.link");
  Check({{"umask 022; asm main.asm -o out.link -L new.lst", 0, ""}});
  EXPECT_TRUE(fs::is_symlink(dir_ / "out.link"));
  EXPECT_EQ(Read("target.rom"), std::string("\x10\xFF\x12\x34", 4));
  EXPECT_EQ(fs::status(dir_ / "target.rom").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(dir_ / "new.lst").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ExpectNoTemporaries();
}

}  // namespace
