// tivaloren-run: runs a ROM image headless and writes what it did.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/headless_run.h"
#include "runner/screenshot.h"
#include "runner/state_dump.h"
#include "tivaloren_version.h"

namespace {

using namespace tivaloren::runner;

constexpr int ExitCannotOpen = 1;
constexpr int ExitUsage = 2;

struct CommandLine {
  RunOptions run;
  std::string dump;
  std::string screenshot;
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
  app.add_flag("--trace", line.trace, "Print each executed instruction on stderr");
  app.add_flag("--summary", line.summary, "Print frames, instructions and instructions per second");
  app.add_option("ROM", line.run.rom_path, "ROM image file")->required();
  app.add_flag_callback(
      "--version",
      [] {
        std::printf("tivaloren-run %s\n", tivaloren::version::kNumber);
        throw CLI::Success();
      },
      "Print the version and exit");
}

// Usage errors give one line and the hint, as the parser's own errors do.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s\nRun with --help for more information.\n", message.c_str());
  return ExitUsage;
}

int WriteDump(const std::string& path, const RunResult& result) {
  if (path == "-") {
    WriteStateDump(stdout, result);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "tivaloren-run: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  WriteStateDump(out, result);
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::fprintf(stderr, "tivaloren-run: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

int WriteOutputs(const CommandLine& line, const RunResult& result) {
  int status = 0;
  if (!line.dump.empty()) status |= WriteDump(line.dump, result);
  if (!line.screenshot.empty()) {
    const std::string problem = WriteScreenshot(line.screenshot);
    if (!problem.empty()) {
      std::fprintf(stderr, "tivaloren-run: cannot write %s: %s\n", line.screenshot.c_str(), problem.c_str());
      status = 1;
    }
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

  const std::string problem = RomOpenProblem(line.run.rom_path);
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  if (!problem.empty() || !RunHeadless(line.run, result)) {
    std::fprintf(stderr, "tivaloren-run: cannot open %s: %s\n", line.run.rom_path.c_str(),
                 problem.empty() ? "cannot be read" : problem.c_str());
    return ExitCannotOpen;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (line.summary) {
    std::printf("frames %llu, instructions %llu, %.0f instructions/s\n",
                static_cast<unsigned long long>(result.frames),
                static_cast<unsigned long long>(result.instructions),
                static_cast<double>(result.instructions) / std::max(elapsed.count(), 1e-9));
  }
  return WriteOutputs(line, result);
}
