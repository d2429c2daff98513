// tivaloren-run: runs a ROM image headless and writes what it did.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "runner/headless_run.h"
#include "runner/screenshot.h"
#include "runner/state_dump.h"

namespace {

using namespace tivaloren::runner;

constexpr int ExitCannotOpen = 1;
constexpr int ExitUsage = 2;

struct CommandLine {
  RunOptions run;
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
      const bool whole = !text.empty() && error == std::errc() && end == text.data() + text.size();
      return whole ? std::string() : "not a whole number: " + text;
    },
    "");

void Describe(CLI::App& app, CommandLine& line) {
  app.add_option("--instructions", line.run.instruction_limit,
                 "Stop once N top-level instructions have executed (default 100000000)")
      ->type_name("N")
      ->check(WholeNumber);
  app.add_option("--frames", line.run.frame_limit,
                 "Stop right after the F-th vertical blank (default 60 when --instructions is not given)")
      ->type_name("F")
      ->check(WholeNumber);
  app.add_option("--dump", line.dump, "Write the machine state as JSON to FILE (- for stdout)")
      ->type_name("FILE|-");
  app.add_option("--screenshot", line.screenshot, "Write the last frame as a PNG")->type_name("FILE.png");
  app.add_option("--save-state", line.save_state, "Write the machine's state after the run to FILE")
      ->type_name("FILE");
  app.add_option("--load-state", line.run.load_state,
                 "Start from the state in FILE (written by --save-state) instead of the reset")
      ->type_name("FILE");
  app.add_flag("--trace", line.trace, "Print each executed instruction on stderr");
  app.add_flag("--summary", line.summary, "Print frames, instructions and instructions per second");
  app.add_option("ROM", line.run.rom_path, "ROM image file")->required();
  app.add_flag_callback(
      "--version",
      [] {
        std::puts("tivaloren-run 0.02");
        throw CLI::Success();
      },
      "Print the version and exit");
}

// Usage errors give one line and the hint, as the parser's own errors do.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s\nRun with --help for more information.\n", message.c_str());
  return ExitUsage;
}

int CannotWrite(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "tivaloren-run: cannot write %s: %s\n", path.c_str(), problem.c_str());
  return 1;
}

int WriteDump(const std::string& path, const tivaloren::Machine& machine, const RunResult& result) {
  if (path == "-") {
    WriteStateDump(stdout, machine, result);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    return CannotWrite(path, std::strerror(errno));
  }
  WriteStateDump(out, machine, result);
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    return CannotWrite(path, std::strerror(errno));
  }
  return 0;
}

int WriteOutputs(const CommandLine& line, const tivaloren::Machine& machine, const RunResult& result) {
  int status = 0;
  if (!line.dump.empty()) status |= WriteDump(line.dump, machine, result);
  if (!line.screenshot.empty()) {
    const std::string problem = WriteScreenshot(line.screenshot, machine.screen.FrameBuffer);
    if (!problem.empty()) status = CannotWrite(line.screenshot, problem);
  }
  if (!line.save_state.empty()) {
    const std::string problem = machine.SaveState(line.save_state);
    if (!problem.empty()) status = CannotWrite(line.save_state, problem);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs a ROM image on the emulated machine without a window."};
  CommandLine line;
  Describe(app, line);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : ExitUsage;
  }
  if (app.count("--frames") && line.run.frame_limit == 0) return UsageError("--frames: must be at least 1");
  if (app.count("--instructions") == 0 && app.count("--frames") == 0)
    line.run.frame_limit = DefaultFrameLimit;
  if (line.trace) line.run.trace = stderr;

  const auto machine = std::make_unique<tivaloren::Machine>();
  RunResult result;
  StartProblem problem;
  const auto start = std::chrono::steady_clock::now();
  if (!RunHeadless(line.run, *machine, result, problem)) {
    std::fprintf(stderr, "tivaloren-run: cannot open %s: %s\n", problem.path.c_str(),
                 problem.problem.c_str());
    return ExitCannotOpen;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (line.summary) {
    std::printf("frames %llu, instructions %llu, %.0f instructions/s\n",
                static_cast<unsigned long long>(result.frames),
                static_cast<unsigned long long>(result.instructions),
                static_cast<double>(result.instructions) / std::max(elapsed.count(), 1e-9));
  }
  return WriteOutputs(line, *machine, result);
}
