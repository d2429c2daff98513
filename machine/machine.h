// Reset, ROM image loading and the emulation loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

namespace tivaloren {

int ResetMachine();                  // always 0
int ReadRomFile(const char* path);   // 0, or -1 when the file cannot be opened
int LoadRomImage(const char* path);  // ReadRomFile, then ResetMachine; -1 changes nothing
void ClearMachineToPowerOn();        // every store back to all zero, as at program start

// What a host asks of a run, and what the run has done so far. The counters belong to the
// thread that runs the loop; only stop_requested may be set from elsewhere.
struct RunControl {
  std::atomic<bool> stop_requested{false};
  uint64_t instruction_limit = std::numeric_limits<uint64_t>::max();  // top-level instructions
  uint64_t frame_limit = std::numeric_limits<uint64_t>::max();        // vertical blanks
  uint64_t instructions = 0;
  uint64_t frames = 0;
  int line_position = 0;  // instructions executed since the last scanline tick

  // Ready for a new run with the same limits: no stop request, nothing counted yet.
  void ClearForNewRun() {
    stop_requested = false;
    instructions = 0;
    frames = 0;
    line_position = 0;
  }
};

// Ticks one scanline; true when it raised the vertical blank (the frame has been drawn and shown).
bool ScanlineTick();

// Sees each top-level instruction before it executes (the runner's trace).
class InstructionObserver {
 public:
  virtual ~InstructionObserver() = default;
  virtual void BeforeInstruction() = 0;
};

// Groups of 22 instructions, each followed by a scanline tick and a yield, until a stop request
// (honoured between instructions) or a limit. Without a request or a limit it never returns.
void RunLoop(RunControl& control);
void RunLoop(RunControl& control, InstructionObserver& observer);

// The body of the emulation thread: ResetMachine, then RunLoop.
void RunEmulation(RunControl& control, InstructionObserver* observer = nullptr);

// For X chains that never reach a target: true once the run that executes them should end.
bool XChainMustStop(uint64_t links);

}  // namespace tivaloren
