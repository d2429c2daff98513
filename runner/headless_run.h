// One headless run of a ROM image: load as the Open command does, reset as the emulation thread
// does (or load a saved state instead), then run the loop until a limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "shared/symbol_file.h"

namespace tivaloren::runner {

inline constexpr uint64_t DefaultInstructionLimit = 100'000'000;
inline constexpr uint64_t DefaultFrameLimit = 60;
inline constexpr size_t KeptReports = 1000;

struct RunOptions {
  std::string rom_image;   // the ROM file's bytes, read by the caller; the first 16 KB are loaded
  std::string load_state;  // a save-state file that replaces the reset when set
  uint64_t instruction_limit = DefaultInstructionLimit;
  uint64_t frame_limit = UINT64_MAX;
  std::FILE* trace = nullptr;            // one line per executed instruction when set
  const SymbolTable* symbols = nullptr;  // names for the trace's addresses
  std::FILE* reports = stderr;           // "report: TEXT" lines, repeats folded; nullptr keeps them quiet
  // Keeps the machine's history through the run and goes this many frames back from the last one
  // when the run ends (to the oldest kept at most), so what is written describes that moment.
  std::optional<uint64_t> rewind_frames;
};

struct RunResult {
  uint64_t instructions = 0;
  uint64_t frames = 0;
  uint64_t frames_rewound = 0;  // by rewind_frames
  uint64_t report_count = 0;
  std::vector<std::string> reports;  // the first KeptReports texts
};

// Why a run could not start.
struct StartProblem {
  std::string path;     // the file that cannot be loaded
  std::string problem;  // "No such file or directory", "Is a directory", ...
};

// Runs the machine from program-start state with the ROM image's bytes, or from the saved state.
// Returns false, with the problem, when the state cannot be loaded.
bool RunHeadless(const RunOptions& options, Machine& machine, RunResult& result, StartProblem& problem);

}  // namespace tivaloren::runner
