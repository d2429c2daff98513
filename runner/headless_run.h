// One headless run of a ROM image: load as the Open command does, reset as the emulation thread
// does, then run the loop until a limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tivaloren::runner {

inline constexpr uint64_t DefaultInstructionLimit = 100'000'000;
inline constexpr uint64_t DefaultFrameLimit = 60;
inline constexpr size_t KeptReports = 1000;

struct RunOptions {
  std::string rom_path;
  uint64_t instruction_limit = DefaultInstructionLimit;
  uint64_t frame_limit = UINT64_MAX;
  std::FILE* trace = nullptr;   // one line per executed instruction when set
  std::FILE* reports = stderr;  // "report: TEXT" lines; nullptr keeps them quiet
};

struct RunResult {
  uint64_t instructions = 0;
  uint64_t frames = 0;
  uint64_t report_count = 0;
  std::vector<std::string> reports;  // the first KeptReports texts
};

// Why the ROM image cannot be opened ("No such file or directory", "Is a directory", ...), or an
// empty string when it can.
std::string RomOpenProblem(const std::string& path);

// Runs from program-start state. Returns false when the ROM image cannot be opened.
bool RunHeadless(const RunOptions& options, RunResult& result);

}  // namespace tivaloren::runner
