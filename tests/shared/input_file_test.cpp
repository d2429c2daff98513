#include "shared/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace tivaloren::testing {
namespace {

namespace fs = std::filesystem;
using file_io::InputFile;
using file_io::ReadProblem;

class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // A read that blocked would hang the suite; the alarm ends the process instead.
  static bool Read(const std::string& path, InputFile& file, ReadProblem& problem,
                   size_t limit = file_io::MaxInputBytes) {
    ::alarm(10);
    const bool read = file_io::ReadInputFile(path, file, problem, limit);
    ::alarm(0);
    return read;
  }

  fs::path dir_ = fs::temp_directory_path() / ("tivaloren-input-" + std::to_string(::getpid()));
};

TEST_F(InputFileTest, ReadsARegularFileWholeAsItIs) {
  const std::string bytes("\x00\x10\r\n\x1A\xFF", 6);  // no line-end or end-of-file translation
  Write("rom.bin", bytes);
  fs::create_symlink("rom.bin", dir_ / "rom.link");
  InputFile file;
  InputFile through_link;
  ReadProblem problem;
  ASSERT_TRUE(Read(Path("rom.bin"), file, problem, bytes.size())) << problem.text;  // exactly the limit
  EXPECT_EQ(file.bytes, bytes);
  ASSERT_TRUE(Read(Path("rom.link"), through_link, problem)) << problem.text;
  EXPECT_EQ(through_link.bytes, bytes);
  EXPECT_EQ(through_link.id, file.id);  // a link names the file it leads to
}

// Only a regular file within the limit is read, and anything else is refused at once. A FIFO with
// no writer would block a reader that checked the name and then opened it; so would one swapped in
// under a name that led to a regular file, here the link re-pointed after a good read.
TEST_F(InputFileTest, RefusesWhatIsNoRegularFileOfASaneSize) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  Write("state.sav", "saved");
  fs::create_symlink("state.sav", dir_ / "swapped");
  InputFile file;
  ReadProblem problem;
  ASSERT_TRUE(Read(Path("swapped"), file, problem));
  fs::remove(dir_ / "swapped");
  fs::create_symlink("fifo", dir_ / "swapped");
  Write("huge.bin", "");
  fs::resize_file(dir_ / "huge.bin", file_io::MaxInputBytes + 1);  // sparse: nothing is stored
  fs::create_directory(dir_ / "folder");

  const struct {
    std::string path;
    size_t limit;
    int error;
    const char* text;
  } cases[] = {
      {Path("fifo"), file_io::MaxInputBytes, 0, "Is a named pipe (FIFO), not a regular file"},
      {Path("swapped"), file_io::MaxInputBytes, 0, "Is a named pipe (FIFO), not a regular file"},
      {"/dev/null", file_io::MaxInputBytes, 0, "Is a device, not a regular file"},
      {Path("folder"), file_io::MaxInputBytes, EISDIR, "Is a directory"},
      {Path("missing"), file_io::MaxInputBytes, ENOENT, "No such file or directory"},
      {Path("huge.bin"), file_io::MaxInputBytes, 0, "Is larger than 16 MB"},
      {Path("state.sav"), 4, 0, "Is larger than 4 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(Read(c.path, file, problem, c.limit));
    EXPECT_EQ(problem.error, c.error);
    EXPECT_EQ(problem.text.rfind(c.text, 0), 0u) << problem.text;
  }
}

// The texts come from a table, not from strerror's shared buffer; they read as the C library's.
TEST(SystemErrorText, ReadsAsTheCLibrarysText) {
  int named = 0;
  for (int error = 1; error < 256; ++error) {
    const std::string text = file_io::SystemErrorText(error);
    if (text == "System error " + std::to_string(error)) continue;
    ++named;
    EXPECT_EQ(text, std::strerror(error)) << error;
  }
  EXPECT_GE(named, 20);
  EXPECT_EQ(file_io::SystemErrorText(ENOSPC), "No space left on device");
  EXPECT_EQ(file_io::SystemErrorText(-1), "System error -1");
}

}  // namespace
}  // namespace tivaloren::testing
