// One headless run of a ROM image: load as the Open command does, reset as the emulation thread
// does, then run the loop until a limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/symbols.h"

namespace tivaloren::runner {

inline constexpr uint64_t DefaultInstructionLimit = 100'000'000;
inline constexpr uint64_t DefaultFrameLimit = 60;
inline constexpr size_t KeptReports = 1000;

struct RunOptions {
  std::string rom_image;  // the ROM file's bytes, read by the caller; the first 16 KB are loaded
  uint64_t instruction_limit = DefaultInstructionLimit;
  uint64_t frame_limit = UINT64_MAX;
  std::FILE* trace = nullptr;            // one line per executed instruction when set
  const SymbolTable* symbols = nullptr;  // names for the trace's addresses
  std::FILE* reports = stderr;           // "report: TEXT" lines, repeats folded; nullptr keeps them quiet
};

struct RunResult {
  uint64_t instructions = 0;
  uint64_t frames = 0;
  uint64_t report_count = 0;
  std::vector<std::string> reports;  // the first KeptReports texts
};

// Runs from program-start state.
void RunHeadless(const RunOptions& options, RunResult& result);

}  // namespace tivaloren::runner
