// tivaloren-run: runs a ROM image headless and writes what it did.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bus/memory_bus.h"
#include "runner/headless_run.h"
#include "runner/option_hint.h"
#include "runner/state_dump.h"
#include "shared/png_writer.h"
#include "shared/symbol_file.h"
#include "tivaloren_version.h"
#include "tools/common/file_io.h"
#include "tools/common/option_checks.h"

namespace {

using namespace tivaloren::runner;
using tivaloren::SymbolTable;
using tivaloren::WriteScreenshot;
namespace file_io = tivaloren::file_io;

constexpr const char* Program = "tivaloren-run";
// Status 1 also stands for clashing file names, a failed output and an unexpected exception; 2 is
// for a command line that cannot be used.
constexpr int ExitCannotOpen = 1;
constexpr int ExitUsage = 2;

// What the parser fills in. Options that RunHeadless takes as they are go straight into run; the
// ROM path, the symbol path and the trace flag are turned into their fields of run by Run.
struct CommandLine {
  RunOptions run;
  std::string rom_path;
  std::string symbols;
  std::string dump;
  std::string screenshot;
  std::string save_state;
  bool trace = false;
  bool summary = false;
};

// Counts are plain decimal numbers that fit 64 bits: the parser alone would wrap "-5" into a huge
// number and saturate an overflow.
const CLI::Validator WholeNumber(
    [](std::string& text) -> std::string {
      uint64_t value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The number must use up the whole text: "12x" stops at the x, "-5" has no digits where they
      // are expected, and 18446744073709551616 sets the range error. An empty result tells the
      // parser that the text is accepted.
      const bool whole = !text.empty() && error == std::errc() && end == text.data() + text.size();
      return whole ? std::string() : "not a whole number: " + text;
    },
    "");

// The options keep references into line, so line must outlive the parse and stay where it is.
void Describe(CLI::App& app, CommandLine& line) {
  app.add_option("--instructions", line.run.instruction_limit,
                 "Stop once N top-level instructions have executed (default 100000000)")
      ->type_name("N")
      ->check(WholeNumber);
  // The default of 60 depends on another option, so Run sets it after the parse; until then the
  // field holds UINT64_MAX, meaning no limit.
  app.add_option("--frames", line.run.frame_limit,
                 "Stop right after the F-th vertical blank (default 60 when --instructions is not given)")
      ->type_name("F")
      ->check(WholeNumber);
  app.add_option("--dump", line.dump, "Write the machine state as JSON to FILE (- for stdout)")
      ->type_name("FILE|-")
      ->check(tivaloren::NonEmptyFileName);
  app.add_option("--screenshot", line.screenshot, "Write the last frame as a PNG")
      ->type_name("FILE.png")
      ->check(tivaloren::NonEmptyFileName);
  app.add_option("--save-state", line.save_state, "Write the machine's state after the run to FILE")
      ->type_name("FILE")
      ->check(tivaloren::NonEmptyFileName);
  app.add_option("--load-state", line.run.load_state,
                 "Start from the state in FILE (written by --save-state) instead of the reset")
      ->type_name("FILE")
      ->check(tivaloren::NonEmptyFileName);
  app.add_flag("--trace", line.trace, "Print each executed instruction on stderr");
  app.add_option("--symbols", line.symbols, "Name addresses in the trace from tivaloren-asm's symbol file")
      ->type_name("FILE")
      ->check(tivaloren::NonEmptyFileName);
  app.add_flag("--summary", line.summary, "Print frames, instructions and instructions per second");
  // The field is an optional, so "--rewind 0" differs from no option: the history is kept and the
  // machine is put at the frame on show, if the history has one.
  app.add_option("--rewind", line.run.rewind_frames,
                 "Keep the history and go F frames back from the last before writing the outputs")
      ->type_name("F")
      ->check(WholeNumber);
  app.add_option("ROM", line.rom_path, "ROM image file")->required()->check(tivaloren::NonEmptyFileName);
  // The exception leaves the parse through the same catch in Run as a parse error, where its exit
  // code of 0 is kept.
  app.add_flag_callback(
      "--version",
      [] {
        std::printf("tivaloren-run %s\n", tivaloren::version::Number);
        throw CLI::Success();
      },
      "Print the version and exit");
}

// Usage errors give one line and the hint, as the parser's own errors do.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s\nRun with --help for more information.\n", message.c_str());
  return ExitUsage;
}

// An unknown option that is close to a known one gets the known one as a hint.
int UnknownOptionHint(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> known{"--help"};
  for (const CLI::Option* option : app.get_options()) {
    // The parser returns long names without their dashes, while the arguments compared below still
    // have them.
    for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
  }
  for (int i = 1; i < argc; ++i) {
    const std::string given = argv[i];
    // Cuts off an attached value, so "--frame=5" is looked up as "--frame". Without an equals sign
    // the whole argument is kept.
    const std::string name = given.substr(0, given.find('='));
    // Passes over plain values, known options and a lone "-", which --dump takes as the name of
    // stdout.
    if (name.size() < 2 || name[0] != '-' || std::find(known.begin(), known.end(), name) != known.end())
      continue;
    const std::string hint = ClosestOption(name, known);
    // An argument with nothing close to it does not end the search; the first one that has a hint
    // is reported, and the rest are not looked at.
    if (!hint.empty()) {
      std::string message = Program;
      message.append(": unknown option ").append(name).append("; did you mean ").append(hint).append("?");
      return UsageError(message);
    }
  }
  // Not an exit status: it tells Run to let the parser print its own message.
  return -1;
}

// The ROM is read once, here; the run gets its bytes.
int ReadRom(CommandLine& line, file_io::FileId& id) {
  file_io::InputFile rom;
  file_io::ReadProblem problem;
  if (!file_io::ReadInputFile(line.rom_path, rom, problem)) {
    std::fprintf(stderr, "%s: cannot open %s: %s\n", Program, line.rom_path.c_str(), problem.text.c_str());
    return ExitCannotOpen;
  }
  // An odd size only warns and the run goes on. Both checks have to come before the bytes are
  // moved out below.
  if (rom.bytes.empty()) {
    std::fprintf(stderr, "%s: warning: %s is empty; the machine runs on a ROM of zero words\n", Program,
                 line.rom_path.c_str());
  } else if (rom.bytes.size() > static_cast<size_t>(tivaloren::RomImageSize)) {
    std::fprintf(stderr, "%s: warning: %s holds %zu bytes; only the first %d (>4000->7FFF) are loaded\n",
                 Program, line.rom_path.c_str(), rom.bytes.size(), tivaloren::RomImageSize);
  }
  // The identity comes with the bytes from the same read, and Run later compares it with the
  // output files.
  id = rom.id;
  line.run.rom_image = std::move(rom.bytes);
  return 0;
}

// A file that cannot be read and one that cannot be parsed both end the program with status 1,
// each with its own message. Neither leaves symbols in use, since Run returns at once.
int ReadSymbols(const std::string& path, SymbolTable& symbols, file_io::FileId& id) {
  file_io::InputFile file;
  file_io::ReadProblem problem;
  std::string parse_problem;
  if (!file_io::ReadInputFile(path, file, problem)) {
    std::fprintf(stderr, "%s: cannot open --symbols %s: %s\n", Program, path.c_str(), problem.text.c_str());
    return ExitCannotOpen;
  }
  if (!symbols.Parse(file.bytes, parse_problem)) {
    std::fprintf(stderr, "%s: --symbols %s: %s\n", Program, path.c_str(), parse_problem.c_str());
    return ExitCannotOpen;
  }
  id = file.id;
  return 0;
}

// Every file the run writes, checked against the inputs and each other before the run.
std::vector<file_io::NamedOutput> Outputs(const CommandLine& line) {
  // An output added to WriteOutputs has to be listed here too, or it would be written without the
  // clash check.
  std::vector<file_io::NamedOutput> outputs;
  if (!line.dump.empty()) outputs.push_back({"--dump", line.dump});
  if (!line.screenshot.empty()) outputs.push_back({"--screenshot", line.screenshot});
  if (!line.save_state.empty()) outputs.push_back({"--save-state", line.save_state});
  return outputs;
}

// The write callback returns its problem as text, empty for none. A failure is printed here and
// returned as 1 instead of ending the program, so that the caller can go on to the next file.
int WriteOutput(const std::string& path, const file_io::Writer& write) {
  const std::string problem = file_io::WriteOutput(path, write);
  if (problem.empty()) return 0;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", Program, path.c_str(), problem.c_str());
  return 1;
}

int WriteOutputs(const CommandLine& line, const tivaloren::Machine& machine, const RunResult& result) {
  // Gathered with |= so that one failed file does not keep the others from being written; the
  // result is 1 if at least one failed.
  int status = 0;
  if (!line.dump.empty()) {
    status |= WriteOutput(line.dump, [&machine, &result](std::FILE* out) {
      WriteStateDump(out, machine, result);
      return std::string();
    });
  }
  if (!line.screenshot.empty()) {
    status |= WriteOutput(line.screenshot, [&machine](std::FILE* out) {
      return WriteScreenshot(out, machine.screen.FrameBuffer);
    });
  }
  if (!line.save_state.empty()) {
    // Encoded before the output is opened. The snapshot is taken after RunHeadless has returned,
    // so with --rewind it holds the moment gone back to, as the dump and the screenshot do.
    const std::vector<uint8_t> state = tivaloren::EncodeSaveState(*machine.TakeSnapshot());
    status |= WriteOutput(line.save_state, [&state](std::FILE* out) {
      std::fwrite(state.data(), 1, state.size(), out);
      return std::string();
    });
  }
  return status;
}

// A run that the instruction budget ended before its frames came would otherwise end silently: say
// why, and where the status handshake is explained.
void NoFrameNotice(const CommandLine& line, const tivaloren::Machine& machine, const RunResult& result) {
  // Silent unless a frame limit was set, it was missed and the instruction budget is used up. With
  // "--frames 10 --instructions 1000", a run that stops at 1000 instructions after 3 frames gets
  // the notice.
  if (line.run.frame_limit == UINT64_MAX || result.frames >= line.run.frame_limit ||
      result.instructions < line.run.instruction_limit) {
    return;
  }
  const char* cause = machine.cpu.bus.Vdp.FramePending
                          ? "the program has not read the VDP status (>8802) since the last frame, and no "
                            "frame comes until it does"
                          : "the frames came more slowly than the instruction budget allows (raise it with "
                            "--instructions)";
  std::fprintf(stderr,
               "%s: the run ended after %llu instructions with %llu of %llu frames: %s; see docs/machine.md, "
               "\"Frame timing and the status handshake\"\n",
               Program, static_cast<unsigned long long>(result.instructions),
               static_cast<unsigned long long>(result.frames),
               static_cast<unsigned long long>(line.run.frame_limit), cause);
}

}  // namespace

namespace {

// The order matters: every input is identified and compared with the outputs before the machine
// runs, so a mistyped name ends the program before an input is overwritten or a long run is
// wasted. The value returned is the exit status.
int Run(int argc, char** argv) {
  CLI::App app{"Runs a ROM image on the emulated machine without a window."};
  CommandLine line;
  Describe(app, line);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Only leftover arguments can be a misspelt option; other parse errors already name what is
    // wrong.
    const bool unknown = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
    if (const int hinted = unknown ? UnknownOptionHint(app, argc, argv) : -1; hinted >= 0) return hinted;
    // Prints the help or the error. The parser has many exit codes of its own, and all but 0
    // become ExitUsage.
    return app.exit(error) == 0 ? 0 : ExitUsage;
  }
  if (app.count("--frames") && line.run.frame_limit == 0) return UsageError("--frames: must be at least 1");
  // With neither option the run stops at 60 frames or 100000000 instructions, whichever comes
  // first. "--instructions 5000" alone leaves the frames unlimited, and "--frames" alone keeps the
  // default instruction limit.
  if (app.count("--instructions") == 0 && app.count("--frames") == 0)
    line.run.frame_limit = DefaultFrameLimit;
  // On stderr the trace stays apart from the summary and from a dump sent to stdout.
  if (line.trace) line.run.trace = stderr;

  std::vector<file_io::NamedInput> inputs(1, {line.rom_path, {}});
  if (const int status = ReadRom(line, inputs[0].id); status != 0) return status;
  if (!line.run.load_state.empty()) {
    inputs.push_back({line.run.load_state, {}});
    // Only identifies the file for the clash check. Its bytes are read in RunHeadless, which also
    // reports a file that cannot be loaded.
    file_io::FindFileId(line.run.load_state, inputs.back().id);
  }
  // Declared outside the condition because line.run.symbols points to it until the run is over.
  SymbolTable symbols;
  if (!line.symbols.empty()) {
    inputs.push_back({line.symbols, {}});
    if (const int status = ReadSymbols(line.symbols, symbols, inputs.back().id); status != 0) return status;
    line.run.symbols = &symbols;
  }
  if (const std::string clash = file_io::FindOutputClash(inputs, Outputs(line)); !clash.empty()) {
    std::fprintf(stderr, "%s: %s\n", Program, clash.c_str());
    return ExitCannotOpen;
  }

  const auto machine = std::make_unique<tivaloren::Machine>();
  RunResult result;
  StartProblem problem;
  // The time covers all of RunHeadless, with the reset or the state load and any rewind, but not
  // the reading of the ROM or the writing of the outputs.
  const auto start = std::chrono::steady_clock::now();
  // Fails only when a saved state was asked for and could not be loaded, so the path printed is
  // that of --load-state.
  if (!RunHeadless(line.run, *machine, result, problem)) {
    std::fprintf(stderr, "%s: cannot open %s: %s\n", Program, problem.path.c_str(), problem.problem.c_str());
    return ExitCannotOpen;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  NoFrameNotice(line, *machine, result);
  // The counts are those of the whole run, even after a rewind. The lower bound on the time keeps
  // a run too short for the clock from dividing by zero; 3000000 instructions in 0.5 s print as
  // 6000000.
  if (line.summary) {
    std::printf("frames %llu, instructions %llu, %.0f instructions/s\n",
                static_cast<unsigned long long>(result.frames),
                static_cast<unsigned long long>(result.instructions),
                static_cast<double>(result.instructions) / std::max(elapsed.count(), 1e-9));
  }
  return WriteOutputs(line, *machine, result);
}

}  // namespace

// Run itself catches only the parser's errors; other standard exceptions, such as a failed
// allocation, end up here.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    // Nothing in a run is expected to throw; say so instead of aborting without a word.
    std::fprintf(stderr, "%s: %s\n", Program, error.what());
    return 1;
  }
}
