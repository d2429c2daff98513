// The runner as users call it: exit statuses, limits, the dump, reports and the screenshot.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "shared/png_writer.h"
#include "vdp/renderer.h"

namespace tivaloren::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built command-line runner on small ROMs and compares its exit status, its printed text
// and the files it writes with exact expectations. A test writes its ROM into a folder of its own
// through the fixture, passes an argument string to the runner and gets back one Outcome, from
// which Field picks single values of the JSON dump. Screenshots are decoded again with libpng, and
// one test calls the PNG writer directly, without the runner. Many expected numbers follow from
// the machine's timing of 22 instructions per scanline and 262 scanlines per frame, so a change to
// that timing moves them together.
struct Outcome {
  int status;
  std::string output;  // stdout and stderr together
};

// Googletest builds a new fixture object for each test, so the folder is created before the test
// body and removed with its contents afterwards. Nothing written by one test reaches the next.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes each word high byte first, so >10FF becomes the bytes 10 FF, and returns the path for
  // use on a command line. Opening the stream truncates, so a loop may reuse one name for ROM
  // after ROM. The stream closes when the function returns, which puts the bytes on disk before
  // the runner starts. An empty list makes an empty file.
  std::string Rom(const std::string& name, const std::vector<uint16_t>& words) {
    const fs::path path = dir_ / name;
    std::ofstream out(path, std::ios::binary);
    for (uint16_t word : words) out.put(static_cast<char>(word >> 8)).put(static_cast<char>(word));
    return path.string();
  }

  // The arguments go through the shell unescaped. The tests rely on this to pass an empty argument
  // as ''.
  static Outcome Run(const std::string& arguments) {
    return RunCommand(std::string(TIVALOREN_RUN) + " " + arguments);
  }

  // Takes a whole command line, for the test that has to start the runner through another program.
  static Outcome RunCommand(const std::string& command_line) {
    // popen captures only stdout, so stderr is redirected into it. Reports and warnings therefore
    // share one string with the dump, and exact comparisons of the output also prove that nothing
    // else was printed.
    const std::string command = command_line + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    // The loop above has read to end of file by now, so the child was never stopped by a full
    // pipe. pclose then waits for it and returns its wait status.
    const int status = pclose(pipe);
    // A process ended by a signal has no exit status; it becomes -1, which matches none of the
    // expected values, so a crash fails the test.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  // The value of a top-level key of the dump, as written (a string keeps its quotes).
  static std::string Field(const std::string& dump, const std::string& key) {
    // The quotes and the colon belong to the label, so looking for "st" does not stop at "status".
    const std::string label = "\"" + key + "\": ";
    size_t start = dump.find(label);
    if (start == std::string::npos) return "<missing>";
    start += label.size();
    // A string runs to its closing quote, and anything else to the first comma or newline. A list
    // thus comes back whole only if it has at most one element, as in "[3]"; longer ones are
    // looked up in the dump text directly.
    const size_t end = dump[start] == '"' ? dump.find('"', start + 1) + 1 : dump.find_first_of(",\n", start);
    return dump.substr(start, end - start);
  }

  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path dir_ = fs::temp_directory_path() / ("tivaloren-runner-" + std::to_string(::getpid()));
};

// The displacement FF is -1 word, counted from the word after the instruction, so the jump lands
// on itself. The loop never reads the VDP status, so it gets one frame and no more.
constexpr uint16_t JmpSelf = 0x10FF;
// MOVB @>8802,R0 then back: reads the status every other instruction.
const std::vector<uint16_t> PollStatus = {0xD020, 0x8802, 0x10FD};

TEST_F(RunnerTest, ExitStatuses) {
  const std::string rom = Rom("loop.rom", {JmpSelf});
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // Status 2 stands for a command line that is wrong in itself, and 1 for a file that cannot be
  // opened, written or understood. The folder "no" is never created, so output paths inside it
  // must fail. An empty message matches any output, which leaves only the status to check in that
  // case.
  const std::vector<Case> cases = {
      {"--instructions 10 " + rom, 0, ""},
      {"--help", 0, "Usage"},
      {"--version", 0, "tivaloren-run"},
      {"", 2, "ROM is required"},
      {"--bogus " + rom, 2, "--bogus"},
      {"--frame 3 " + rom, 2, "unknown option --frame; did you mean --frames?"},
      {"--instruction=5 " + rom, 2, "unknown option --instruction; did you mean --instructions?"},
      {"--sumary " + rom, 2, "did you mean --summary?"},
      {"--frames x " + rom, 2, "not a whole number"},
      {"--instructions -5 " + rom, 2, "not a whole number"},
      {"--frames 0 " + rom, 2, "at least 1"},
      {(dir_ / "missing.rom").string(), 1, "missing.rom: No such file or directory"},
      {dir_.string(), 1, "Is a directory"},
      {"--instructions 1 --dump " + (dir_ / "no/dump.json").string() + " " + rom, 1, "dump.json"},
      {"--instructions 1 --screenshot " + (dir_ / "no/shot.png").string() + " " + rom, 1, "shot.png"},
      {"--instructions 1 --save-state " + (dir_ / "no/state.sav").string() + " " + rom, 1, "state.sav"},
      {"--load-state " + (dir_ / "missing.sav").string() + " " + rom, 1,
       "missing.sav: No such file or directory"},
      {"--load-state " + rom + " " + rom, 1, "loop.rom: not a save state"},
      // An empty file name (an unset variable) is a mistake, not "no file".
      {"--dump '' " + rom, 2, "--dump: the file name is empty"},
      {"--load-state '' " + rom, 2, "--load-state: the file name is empty"},
      {"--screenshot '' " + rom, 2, "--screenshot: the file name is empty"},
      {"--save-state '' " + rom, 2, "--save-state: the file name is empty"},
      {"--symbols '' " + rom, 2, "--symbols: the file name is empty"},
      {"''", 2, "ROM: the file name is empty"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.arguments << "\n" << outcome.output;
  }
}

// Root reads every file, so as root a copy of the runner in the temporary folder (which any user
// may reach, unlike a checkout under /root) is started as the unprivileged user "nobody".
TEST_F(RunnerTest, UnreadableRomIsReported) {
  const std::string rom = Rom("secret.rom", {JmpSelf});
  // With no permission bits left, even the owner cannot open the file. TearDown can still delete
  // it, since that needs rights on the folder and not on the file.
  fs::permissions(rom, fs::perms::none);
  std::string command = std::string(TIVALOREN_RUN) + " " + rom;
  if (::geteuid() == 0) {
    const fs::path runner = dir_ / "tivaloren-run";
    fs::copy_file(TIVALOREN_RUN, runner);
    // The other user needs access to the folder to start the copy and to reach the ROM. The ROM
    // keeps its own empty permissions, so opening it is the step that fails.
    fs::permissions(dir_, fs::perms::all, fs::perm_options::add);
    command = "setpriv --reuid=nobody --regid=nogroup --clear-groups " + runner.string() + " " + rom;
  }
  const Outcome outcome = RunCommand(command);
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("secret.rom: Permission denied"), std::string::npos) << outcome.output;
}

TEST_F(RunnerTest, LimitsAndTiming) {
  const std::string loop = Rom("loop.rom", {JmpSelf});
  const std::string poll = Rom("poll.rom", PollStatus);
  struct Case {
    std::string arguments;
    std::string instructions, frames, scanline, frame_pending;
  };
  const std::vector<Case> cases = {
      {"--instructions 5368 " + loop, "5368", "1", "244", "true"},
      {"--instructions 5367 " + loop, "5367", "0", "243", "false"},
      {"--instructions 21 " + loop, "21", "0", "0", "false"},
      {"--instructions 22 " + loop, "22", "0", "1", "false"},
      {"--frames 2 " + poll, std::to_string(22 * (244 + 262)), "2", "244", "true"},
      {"--frames 3 --instructions 6000 " + poll, "6000", "1", "10", "false"},
      {"--frames 1 --instructions 60000 " + poll, "5368", "1", "244", "true"},
      // Neither limit: sixty frames.
      {poll, std::to_string(22 * (244 + 262 * 59)), "60", "244", "true"},
  };
  for (const Case& c : cases) {
    // A file name of - sends the dump to stdout, where Run captures it.
    const Outcome outcome = Run("--dump - " + c.arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(Field(outcome.output, "instructions"), c.instructions) << c.arguments;
    EXPECT_EQ(Field(outcome.output, "frames"), c.frames) << c.arguments;
    EXPECT_EQ(Field(outcome.output, "scanline"), c.scanline) << c.arguments;
    EXPECT_EQ(Field(outcome.output, "frame_pending"), c.frame_pending) << c.arguments;
  }
}

// A run that the instruction budget ends before its frames came says why on stderr; one that gets its
// frames, or has no frame limit, says nothing.
TEST_F(RunnerTest, NoFrameNoticeNamesTheCause) {
  const std::string loop = Rom("loop.rom", {JmpSelf});
  const std::string poll = Rom("poll.rom", PollStatus);
  const std::string handshake = "; see docs/machine.md, \"Frame timing and the status handshake\"\n";
  struct Case {
    std::string arguments;
    std::string notice;
  };
  // The self-jump gets its first frame without a status read and then waits for one until the
  // default budget of 100000000 instructions is gone. The polling loop does read the status, but
  // its second frame is due at instruction 11132, past the budget of 6000, so the notice gives the
  // other cause.
  const std::vector<Case> cases = {
      {"--frames 2 " + loop,
       "tivaloren-run: the run ended after 100000000 instructions with 1 of 2 frames: the program has not "
       "read the VDP status (>8802) since the last frame, and no frame comes until it does" +
           handshake},
      {"--frames 3 --instructions 6000 " + poll,
       "tivaloren-run: the run ended after 6000 instructions with 1 of 3 frames: the frames came more slowly "
       "than the instruction budget allows (raise it with --instructions)" +
           handshake},
      {"--frames 2 " + poll, ""},
      {"--instructions 20000 " + loop, ""},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 0) << c.arguments;
    // The whole output is compared, so an empty notice means the run printed nothing.
    EXPECT_EQ(outcome.output, c.notice) << c.arguments;
  }
}

// LI R1,>1234; MOV R1,@>F010; SBO 3 (R12 = 0); data to VRAM; then an undefined word in a loop.
TEST_F(RunnerTest, DumpHoldsTheMachineState) {
  // The two bytes sent to >8C02 are 00 and then 41: the low half of the VRAM address first, then
  // the high half with the write bit >40. The address is therefore >0100, and the high byte of R1,
  // 12, is stored there.
  const std::string rom = Rom("state.rom", {0x0201, 0x1234, 0xC801, 0xF010, 0x1D03,  //
                                            0x0200, 0x0041, 0xD800, 0x8C02,          // address >4100...
                                            0x06C0, 0xD800, 0x8C02,                  // second byte
                                            0xD801, 0x8C00,                          // VRAM[0100] = 12
                                            0x0000, 0x10FE});
  // Eight instructions lead up to the undefined word. The other seven alternate between it and the
  // jump back, starting and ending with the undefined word, which gives four reports.
  const Outcome outcome = Run("--instructions 15 --dump - " + rom);
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  const std::string& dump = outcome.output;
  // The undefined word is the fifteenth, at >4000 + 14 * 2 = >401C. It was executed last, so PC
  // has moved on to >401E and IR holds 0000.
  EXPECT_EQ(Field(dump, "pc"), "\"401E\"");
  EXPECT_EQ(Field(dump, "wp"), "\"F000\"");
  EXPECT_EQ(Field(dump, "ir"), "\"0000\"");
  EXPECT_EQ(Field(dump, "executing_x"), "0");
  EXPECT_EQ(Field(dump, "cru"), "[3]");
  EXPECT_EQ(Field(dump, "report_count"), "4");
  EXPECT_NE(dump.find("\"reports\": [\"Illegal opcode!\", \"Illegal opcode!\", \"Illegal opcode!\", "
                      "\"Illegal opcode!\"]"),
            std::string::npos);
  // The address went from >4100 to >4101 with the one data write and still shows the write bit.
  // The latch is 0 again because both address bytes have arrived.
  EXPECT_NE(dump.find("\"vdp\": {\"regs\": [\"00\", \"00\", \"00\", \"00\", \"00\", \"00\", \"00\", \"00\"], "
                      "\"status\": \"00\", \"vdpadd\": \"4101\", \"latch\": 0}"),
            std::string::npos)
      << dump;
  // Memory is dumped as two hex digits per byte inside quotes, so the byte at offset n starts at
  // character 1 + 2 * n. The 256 bytes begin at >F000, which puts >F010 at offset >10 and R1, with
  // WP at >F000, at offset 2.
  const std::string ram = Field(dump, "onchip_ram");
  ASSERT_EQ(ram.size(), 512u + 2);
  EXPECT_EQ(ram.substr(1 + 0x10 * 2, 4), "1234");  // F010
  EXPECT_EQ(ram.substr(1 + 0x02 * 2, 4), "1234");  // R1
  const std::string vram = Field(dump, "vram");
  ASSERT_EQ(vram.size(), 32768u + 2);
  EXPECT_EQ(vram.substr(1 + 0x100 * 2, 2), "12");
  EXPECT_NE(outcome.output.find("report: Illegal opcode!"), std::string::npos);
}

TEST_F(RunnerTest, KeepsTheFirstThousandReports) {
  const std::string rom = Rom("reports.rom", {0x0000, 0x10FE});
  // Half of the 2500 instructions are the undefined word, so 1250 reports are counted while the
  // list stops at 1000.
  const Outcome outcome = Run("--instructions 2500 --dump - " + rom);
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(Field(outcome.output, "report_count"), "1250");
  const size_t reports = outcome.output.find("\"reports\": [");
  ASSERT_NE(reports, std::string::npos);
  size_t listed = 0;
  // The quotes are part of the search text, so the unquoted "report:" lines are not counted.
  for (size_t at = outcome.output.find("\"Illegal opcode!\"", reports); at != std::string::npos;
       at = outcome.output.find("\"Illegal opcode!\"", at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, 1000u);
}

// A report that repeats the one before it is counted; the count follows when the streak ends.
TEST_F(RunnerTest, RepeatedReportsAreFolded) {
  constexpr uint16_t Illegal = 0x0000, Idle = 0x0340;
  struct Case {
    std::vector<uint16_t> words;
    std::string output;
  };
  // IDLE only reports and execution goes on, so it serves to end a streak. In the last case 100000
  // of the 200000 instructions report: the first is printed and 99999 are folded into the count.
  const std::vector<Case> cases = {
      {{Illegal, Idle, JmpSelf}, "report: Illegal opcode!\nreport: IDLE instruction encountered!\n"},
      {{Illegal, Illegal, JmpSelf},
       "report: Illegal opcode!\nreport: (previous report repeated 1 more time)\n"},
      {{Illegal, Illegal, Illegal, Idle, Illegal, JmpSelf},
       "report: Illegal opcode!\nreport: (previous report repeated 2 more times)\n"
       "report: IDLE instruction encountered!\nreport: Illegal opcode!\n"},
      // A storm to the end of the run: one line and the count.
      {{Illegal, 0x10FE}, "report: Illegal opcode!\nreport: (previous report repeated 99999 more times)\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run("--instructions 200000 " + Rom("reports.rom", c.words));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, c.output);
  }
}

// The ROM window holds 16 KB: an empty file or a longer one still runs, with one warning line.
TEST_F(RunnerTest, RomSizesOutsideTheWindowAreWarnedAbout) {
  struct Case {
    size_t words;
    std::string warning;
  };
  // 8192 words fill the 16384 bytes of the window exactly and pass without a warning; one word
  // more is the smallest ROM that gets one.
  const std::vector<Case> cases = {
      {0, "is empty; the machine runs on a ROM of zero words\n"},
      {1, ""},
      {8192, ""},
      {8193, "holds 16386 bytes; only the first 16384 (>4000->7FFF) are loaded\n"},
  };
  for (const Case& c : cases) {
    const std::string rom = Rom("size.rom", std::vector<uint16_t>(c.words, JmpSelf));
    const Outcome outcome = Run("--instructions 1 " + rom);
    EXPECT_EQ(outcome.status, 0);
    // With no output at all, find returns npos, and adding 1 wraps it to 0, so the first line is
    // empty.
    const std::string first_line = outcome.output.substr(0, outcome.output.find('\n') + 1);
    const std::string warning = c.warning.empty() ? "" : "tivaloren-run: warning: " + rom + " " + c.warning;
    // The runner may print a report as its first line, as the ROM of zero words can. Such a line
    // counts as no warning.
    EXPECT_EQ(first_line.starts_with("tivaloren-run:") ? first_line : "", warning) << c.words;
    EXPECT_EQ(outcome.output.find("warning", first_line.size()), std::string::npos) << outcome.output;
  }
}

// R0-R15 as the program sees them, wherever WP points.
TEST_F(RunnerTest, DumpListsTheWorkspaceRegisters) {
  struct Case {
    std::vector<uint16_t> words;
    std::map<int, std::string> registers;  // the others are 0000
  };
  const std::vector<Case> cases = {
      // LI R1,>1234; LI R15,>ABCD
      {{0x0201, 0x1234, 0x020F, 0xABCD, JmpSelf}, {{1, "1234"}, {15, "ABCD"}}},
      // LWPI >F020; LI R0,>5555: the registers follow WP
      {{0x02E0, 0xF020, 0x0200, 0x5555, JmpSelf}, {{0, "5555"}}},
  };
  for (const Case& c : cases) {
    std::string expected = "  \"registers\": [";
    for (int i = 0; i < 16; ++i) {
      expected +=
          std::string(i ? ", " : "") + "\"" + (c.registers.count(i) ? c.registers.at(i) : "0000") + "\"";
    }
    // The key that follows is part of the expected text, which proves that the list ends after
    // exactly sixteen registers.
    expected += "],\n  \"onchip_ram\": ";
    const Outcome outcome = Run("--instructions 3 --dump - " + Rom("regs.rom", c.words));
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find(expected), std::string::npos) << expected << "\n" << outcome.output;
  }
}

// The nested instruction of X is part of its X's line, not a line of its own.
TEST_F(RunnerTest, TracePrintsEachTopLevelInstruction) {
  // X runs the word in R0, >1234, as an instruction. That is a JLE, not taken because LI has just
  // left R0 logically greater than zero, so execution continues at >4006.
  const std::string rom = Rom("trace.rom", {0x0200, 0x1234, 0x0480, 0xC820, 0xF010, 0xF020, JmpSelf});
  // Four instructions give four lines: the one run by X does not use up the budget either.
  const Outcome outcome = Run("--instructions 4 --trace " + rom);
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output,
            "4000  0200 1234       LI   R0,>1234\n"
            "4004  0480            X    R0\n"
            "4006  C820 F010 F020  MOV  @>F010,@>F020\n"
            "400C  10FF            JMP  >400C\n");
}

// With the assembler's symbol file, named addresses get a label line and operand addresses their
// names; an immediate value that equals a symbol stays a number.
TEST_F(RunnerTest, TraceNamesAddressesFromTheSymbolFile) {
  const std::string rom = Rom("trace.rom", {0x0200, 0x1234, 0x0480, 0xC820, 0xF010, 0xF020, JmpSelf});
  const fs::path symbols = dir_ / "trace.sym";
  // The unnamed stream is destroyed at the end of the statement, so the file is complete before
  // the runner reads it. NUMBER has the value that LI loads, and >F020 has no symbol; both must
  // stay numbers in the trace.
  std::ofstream(symbols) << "LOOP >400C trace.asm:5\nNUMBER >1234 trace.asm:9\nSTART >4000 trace.asm:1\n"
                            "VALUE >F010 trace.asm:8\n";
  const Outcome outcome = Run("--instructions 4 --trace --symbols " + symbols.string() + " " + rom);
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output,
            "START:\n"
            "4000  0200 1234       LI   R0,>1234\n"
            "4004  0480            X    R0\n"
            "4006  C820 F010 F020  MOV  @VALUE,@>F020\n"
            "LOOP:\n"
            "400C  10FF            JMP  LOOP\n");
}

// A symbol file may hold anything: control bytes of its names reach the terminal as \xNN, never raw.
TEST_F(RunnerTest, TraceEscapesControlBytesInSymbolNames) {
  const std::string rom = Rom("trace.rom", {0xC820, 0xF010, 0xF020, JmpSelf});
  const fs::path symbols = dir_ / "odd.sym";
  // One name is used as a label and the other as an operand, so both places where the trace prints
  // names are covered.
  std::ofstream(symbols) << "RED\x1B[31m >4000 a.asm:1\nBELL\x07 >F010 a.asm:2\n";
  const Outcome outcome = Run("--instructions 1 --trace --symbols " + symbols.string() + " " + rom);
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output,
            "RED\\x1B[31m:\n"
            "4000  C820 F010 F020  MOV  @BELL\\x07,@>F020\n");
}

// The four files lack the FILE:LINE field, lack the > before the address, have an address of five
// digits, and have an extra field. In the third the first line is valid, so one bad line is enough
// to refuse the file.
TEST_F(RunnerTest, AMalformedSymbolFileIsReported) {
  const std::string rom = Rom("loop.rom", {JmpSelf});
  const std::vector<std::string> files = {"START >4000\n", "START 4000 a.asm:1\n",
                                          "A >4000 a.asm:1\nB >10000 a.asm:2\n", "A >4000 a.asm:1 extra\n"};
  for (const std::string& text : files) {
    std::ofstream(dir_ / "bad.sym") << text;
    const Outcome outcome = Run("--trace --symbols " + (dir_ / "bad.sym").string() + " " + rom);
    EXPECT_EQ(outcome.status, 1) << text;
    EXPECT_NE(outcome.output.find("bad.sym: line "), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(": expected NAME >XXXX FILE:LINE"), std::string::npos) << outcome.output;
  }
}

// Returns an empty vector on failure and leaves width and height as they were. Callers set them to
// 0 beforehand and check a size before they index the pixels.
std::vector<uint8_t> ReadPng(const std::string& path, png_uint_32& width, png_uint_32& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format must be set after the header is read and before PNG_IMAGE_SIZE, which works out the
  // buffer from it. libpng then converts the image to three bytes per pixel, whatever the file
  // stores.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  return pixels;
}

// Each 5-bit channel is widened as (c << 3) | (c >> 2).
TEST_F(RunnerTest, ScreenshotWidensChannels) {
  struct Case {
    int x, y;
    uint16_t pixel;
    uint8_t r, g, b;
  };
  // The three pure colours show that red is in the top bits and blue in the lowest, and the
  // corners would expose swapped rows and columns. >2108 has 8 in each channel, which widens to 64
  // + 2 = 66; >3DEF has 15, which gives 120 + 3 = 123.
  const Case cases[] = {{0, 0, 0x7C00, 255, 0, 0},
                        {255, 0, 0x03E0, 0, 255, 0},
                        {0, 191, 0x001F, 0, 0, 255},
                        {255, 191, 0x2108, 66, 66, 66},
                        {10, 20, 0x3DEF, 123, 123, 123}};
  std::vector<uint16_t> frame(256 * 192, 0);
  for (const Case& c : cases) frame[c.y * 256 + c.x] = c.pixel;
  const std::string path = (dir_ / "shot.png").string();
  // An empty string means success; otherwise the returned text appears in the test failure.
  ASSERT_EQ(WriteScreenshot(path, frame.data()), "");
  png_uint_32 width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadPng(path, width, height);
  ASSERT_EQ(width, 256u);
  ASSERT_EQ(height, 192u);
  for (const Case& c : cases) {
    const uint8_t* p = &rgb[(c.y * 256 + c.x) * 3];
    EXPECT_EQ(p[0], c.r);
    EXPECT_EQ(p[1], c.g);
    EXPECT_EQ(p[2], c.b);
  }
}

// A run cut in two at a saved state ends where the whole run ends; only the run's own counts differ.
TEST_F(RunnerTest, LoadStateContinuesWhereSaveStateStopped) {
  const std::string rom = Rom("poll.rom", PollStatus);
  const std::string state = (dir_ / "state.sav").string();
  // The uncut run is the reference: 15 frames at once against 10 and then 5 from the saved state.
  const Outcome whole = Run("--frames 15 --dump - " + rom);
  ASSERT_EQ(Run("--frames 10 --save-state " + state + " " + rom).status, 0);
  const Outcome second = Run("--frames 5 --load-state " + state + " --dump - " + rom);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(second.status, 0) << second.output;
  for (const char* key :
       {"pc", "wp", "st", "ir", "scanline", "frame_pending", "onchip_ram", "vram", "vdp", "cru"}) {
    EXPECT_EQ(Field(second.output, key), Field(whole.output, key)) << key;
  }
  // The loaded run counts from zero, so it reports its own 5 frames and not 15.
  EXPECT_EQ(Field(second.output, "frames"), "5");
}

// A run that goes back three frames at its end writes the state a run three frames shorter writes.
TEST_F(RunnerTest, RewindWritesTheStateOfAnEarlierFrame) {
  const std::string rom = Rom("poll.rom", PollStatus);
  const std::string rewound = (dir_ / "rewound.sav").string();
  const std::string shorter = (dir_ / "shorter.sav").string();
  // Ten frames less three are seven, so both files must be equal byte for byte. This also requires
  // that a state holds nothing about how the run got there.
  ASSERT_EQ(Run("--frames 10 --rewind 3 --save-state " + rewound + " " + rom).status, 0);
  ASSERT_EQ(Run("--frames 7 --save-state " + shorter + " " + rom).status, 0);
  std::ifstream a(rewound, std::ios::binary);
  std::ifstream b(shorter, std::ios::binary);
  const std::string rewound_bytes(std::istreambuf_iterator<char>(a), {});
  // A missing file reads as an empty string, so without this check two missing files would compare
  // equal.
  EXPECT_FALSE(rewound_bytes.empty());
  EXPECT_EQ(rewound_bytes, std::string(std::istreambuf_iterator<char>(b), {}));
}

// A state saved by 0.2.0 runs on as it did then: moving_after.json is 0.2.0's dump of this very run.
TEST_F(RunnerTest, AStateOfTheFirstVersionRunsOnAsBefore) {
  const std::string data = TIVALOREN_TEST_DATA;
  const Outcome outcome =
      Run("--load-state " + data + "/moving_v1.state --instructions 100003 --dump - " + data + "/moving.rom");
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  std::ifstream expected(data + "/moving_after.json", std::ios::binary);
  // The comparison covers the full text, so any change to the layout of the dump, or an extra line
  // on stderr, fails here too.
  EXPECT_EQ(outcome.output, std::string(std::istreambuf_iterator<char>(expected), {}));
}

// 100 instructions reach only scanline 4, far short of the first frame at 244, yet the screenshot
// must still be a full-size image.
TEST_F(RunnerTest, ScreenshotIsBlackWithoutAFrame) {
  const std::string rom = Rom("loop.rom", {JmpSelf});
  const std::string path = (dir_ / "black.png").string();
  ASSERT_EQ(Run("--instructions 100 --screenshot " + path + " " + rom).status, 0);
  png_uint_32 width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadPng(path, width, height);
  // ReadPng gives an empty vector on failure, for which the count below would hold as 0 equals 0,
  // so the size is checked first.
  ASSERT_EQ(rgb.size(), 256u * 192 * 3);
  EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), static_cast<long>(rgb.size()));
}

}  // namespace
}  // namespace tivaloren::testing
