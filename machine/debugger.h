// A debugger attached to one machine: breakpoints, watchpoints, stepping in both directions and
// edits while paused. It runs the machine through its own loop, one instruction at a time, so the
// plain loop pays nothing for any of it; detaching (destroying the debugger) leaves the machine as
// it was, its host included.
//
// Where a run pauses:
// - a breakpoint pauses before the instruction at its address executes (PC is that address);
// - a data read/write watchpoint, a VRAM write watch, a VDP register watch and a report watch
//   pause right after the instruction that did it (PC is the next instruction);
// - a vertical-blank watch pauses right after the scanline tick that raised it.
// Every call but RequestPause (debug points and edits included) belongs to the thread that runs
// the machine; RequestPause may come from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace tivaloren {

enum class WatchKind : uint8_t {
  Breakpoint,        // address: the instruction's address
  DataRead,          // address: a byte the CPU reads as data (a word access covers both bytes)
  DataWrite,         // address: a byte the CPU writes as data
  DataAccess,        // address: a byte the CPU reads or writes as data
  VramWrite,         // address: a VRAM address (0000-3FFF) written through the data port
  VdpRegisterWrite,  // address: the register number 0-7
  Report,            // each report; no address
  VerticalBlank,     // each vertical blank; no address
};

struct DebugPoint {
  int id = 0;
  WatchKind kind = WatchKind::Breakpoint;
  uint16_t address = 0;
  bool enabled = true;
};

enum class PauseCause : uint8_t {
  Breakpoint,      // a breakpoint or watchpoint fired: see point
  PauseRequested,  // RequestPause
  StepDone,        // a step, step over, step out or run-to finished
  FrameDone,       // RunFrame reached the vertical blank
  HistoryStart,    // a step back or run back reached the oldest state kept
  MachineStop,     // the machine ended the run itself (an endless X chain)
};

// Why a run paused. For a watchpoint: the address and value of the access (a byte, or the word a
// word access moved), the VRAM address and byte, or the register number and value; for a report,
// its text. instruction_address is the address of the instruction that made the access (for a
// breakpoint, the one about to execute).
struct PauseEvent {
  PauseCause cause = PauseCause::StepDone;
  DebugPoint point;  // the point that fired, when cause is Breakpoint
  uint16_t address = 0;
  uint16_t value = 0;
  uint16_t instruction_address = 0;
  std::string report;
};

struct DebuggerOptions {
  uint64_t snapshot_interval = 20000;  // instructions between the snapshots that step back uses
  size_t max_snapshots = 256;          // the oldest are dropped beyond this
};

class DebuggerEngine;

class Debugger {
 public:
  explicit Debugger(Machine& machine, DebuggerOptions options = {});
  ~Debugger();
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  // Debug points. The id is never reused; Set/Delete return false for an unknown id.
  int Add(WatchKind kind, uint16_t address = 0);
  bool SetEnabled(int id, bool enabled);
  bool Delete(int id);
  std::vector<DebugPoint> Points() const;

  // Run commands: each returns once the run pauses, and why.
  PauseEvent Continue();
  PauseEvent StepInto();
  // Over BL, BLWP and XOP: runs until PC is the next instruction with WP as it is now; any other
  // instruction is a step into.
  PauseEvent StepOver();
  // Until the current routine returns to its caller's frame. The machine keeps no stack, so the
  // frame is read from the workspace when the step starts: a BL routine returns to R11 in this
  // workspace, a BLWP or XOP routine to PC R14 in workspace R13. It pauses after the instruction
  // that first makes WP and PC either pair (an RT or RTWP in a routine that keeps the convention).
  PauseEvent StepOut();
  PauseEvent RunTo(uint16_t address);
  // Until the next vertical blank has been raised.
  PauseEvent RunFrame();
  // One instruction back, restoring the exact earlier state.
  PauseEvent StepBack();
  // Back to the last time execution stood at an enabled breakpoint (before the current position).
  PauseEvent RunBack();

  // From any thread: the running command pauses at the next instruction boundary.
  void RequestPause();

  // Edits while paused. Each drops the reverse history after the current position, so stepping
  // back never re-creates a state the edit did not have.
  void WriteByte(uint16_t address, uint8_t value);  // any store, the ROMs included; never a port
  void WriteWord(uint16_t address, uint16_t value);
  void WriteVram(uint16_t address, uint8_t value);  // the VDP's address and latch untouched
  void SetRegister(unsigned n, uint16_t value);     // R0-R15, in the workspace at WP
  void SetProgramCounter(uint16_t value);
  void SetWorkspacePointer(uint16_t value);
  void SetStatus(uint16_t value);

  // Top-level instructions executed since the debugger was attached (steps back count down).
  uint64_t Position() const;
  Machine& machine() { return machine_; }

 private:
  Machine& machine_;
  std::unique_ptr<DebuggerEngine> engine_;
};

}  // namespace tivaloren
