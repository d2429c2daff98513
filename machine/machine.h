// One emulated machine: the CPU with its bus, stores and VDP, the screen, and the frame timing. It
// holds no global state, so any number of machines run side by side, each on one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cpu/cpu_state.h"
#include "machine/frame_timing.h"
#include "machine/host_interface.h"
#include "machine/snapshot.h"
#include "vdp/renderer.h"

namespace tivaloren {

// What a host asks of a run, and what the run has done. The counters belong to the thread that
// runs the loop; only stop_requested may be set from elsewhere.
struct RunControl {
  std::atomic<bool> stop_requested{false};
  uint64_t instruction_limit = std::numeric_limits<uint64_t>::max();  // top-level instructions
  uint64_t frame_limit = std::numeric_limits<uint64_t>::max();        // vertical blanks
  uint64_t instructions = 0;
  uint64_t frames = 0;

  // Ready for a new run with the same limits: no stop request, nothing counted yet.
  void ClearForNewRun() {
    stop_requested = false;
    instructions = 0;
    frames = 0;
  }
};

class Machine;
class History;

// Sees each top-level instruction before it executes (the runner's trace).
class InstructionObserver {
 public:
  virtual ~InstructionObserver() = default;
  virtual void BeforeInstruction(const Machine& machine) = 0;
};

class Machine final : private ReportSink, private VdpFrameListener {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // With no host, reports and frames go nowhere.
  void SetHost(MachineHost* host) { host_ = host; }
  MachineHost* Host() const { return host_; }
  // The history the loop feeds at the end of each stretch of lines it runs (see history.h), and
  // tells of every change made from outside the loop. None: nothing is kept.
  void SetHistory(History* history) { history_ = history; }
  History* KeptHistory() const { return history_; }
  // Top-level instructions run since the machine was made: where the history places each state.
  uint64_t Position() const { return position_; }
  void SetPosition(uint64_t position) { position_ = position; }
  // Whether the vertical blank draws the frame; a replay that shows nothing draws none.
  void SetDrawsFrames(bool draws) { draws_frames_ = draws; }

  // Every store back to all zero, as at program start.
  void ClearToPowerOn();
  // The reset vector and a cleared VDP; the on-chip RAM, the ROM image, the rest of the low ROM and
  // the CRU cells survive.
  void Reset();
  // A ROM image file's bytes into 4000-7FFF, without the reset: a short file fills only its own
  // length, a longer one gives its first 16 KB. The hosts read the file; the core reads none.
  void PlaceRomImage(std::span<const uint8_t> bytes);

  // Instructions in groups, 22 to a scanline, until a stop request (honoured between
  // instructions), a limit, or a stop the machine decides itself. A group runs to the next thing
  // the loop must do: the next scanline for a host that yields at each, else the tick that raises
  // the vertical blank; the ticks in between only count lines. Without a request or a limit it
  // never returns.
  StopReason Run(RunControl& control);
  StopReason Run(RunControl& control, InstructionObserver& observer);
  // The body of an emulation thread: Reset, then Run.
  StopReason ResetAndRun(RunControl& control, InstructionObserver* observer = nullptr);
  // One top-level instruction as the loop runs it, with its share of the scanline timing (the
  // tick and the yield when the line is full): for a debugger, which decides between
  // instructions whether to go on. stop_request ends an X chain as a run's stop request does.
  // With an observer the instruction runs on the observed path, which tells it of every access.
  struct LoopStep {
    bool vertical_blank = false;
    StopReason machine_stop = StopReason::None;
  };
  LoopStep StepInLoop(const std::atomic<bool>& stop_request, uint64_t x_chain_limit,
                      AccessObserver* observer = nullptr);
  // One instruction outside the loop; WP may have been set from outside.
  void Step() {
    ExecuteInstruction(cpu);
    ++position_;
  }
  // Ticks one scanline; true when it raised the vertical blank (the frame has been drawn and shown).
  // Defined here so that the loop, which ticks once per group and mostly only counts, inlines it.
  bool TickScanline() {
    if (cpu.bus.Vdp.FramePending) return false;
    timing.scanline = timing.scanline == LinesPerFrame - 1 ? 0 : timing.scanline + 1;
    if (timing.scanline != VblankLine) return false;
    RaiseVerticalBlank();
    return true;
  }

  // Memory as the CPU would read it, without side effects on the VDP.
  uint8_t PeekByte(uint16_t address) const { return cpu.bus.PeekByte(address); }
  uint16_t PeekWord(uint16_t address) const { return cpu.bus.PeekWord(address); }
  uint16_t Register(unsigned n) const { return PeekWord(static_cast<uint16_t>(cpu.WP + 2 * n)); }
  // Writes a byte into whichever store holds the address, the ROMs included, never to a port.
  void PokeByte(uint16_t address, uint8_t value);

  // The whole state as a value, and back.
  std::unique_ptr<Snapshot> TakeSnapshot() const;
  // The same into a snapshot already made, for a caller that takes one often.
  void TakeSnapshot(Snapshot& snapshot) const;
  void Restore(const Snapshot& snapshot);
  // A save-state file's bytes (see snapshot.h); the load returns why the file is refused, or an
  // empty string, and on a refusal changes nothing.
  std::vector<uint8_t> SaveState() const;
  std::string LoadState(std::span<const uint8_t> file);

  Cpu cpu;
  Screen screen;
  FrameTiming timing;

 private:
  void Report(const char* text) override;
  void FrameReleased() override;
  int LinesUntilVerticalBlank() const;
  void RaiseVerticalBlank();
  template <typename RunGroupOf>
  StopReason RunWith(RunControl& control, RunGroupOf run_group);
  // The loop stands between two stretches of lines with the whole state in place.
  void LinesPassed(bool frame);
  void NoteResuming();
  void Edited();

  MachineHost* host_ = nullptr;
  History* history_ = nullptr;
  uint64_t position_ = 0;
  bool draws_frames_ = true;
};

}  // namespace tivaloren
