// A debugger attached to one machine: breakpoints, watchpoints on the accesses the CPU really
// makes, stepping in both directions, edits while paused, and what a front end shows. It runs each
// instruction forward on the CPU's observed path (the handlers of the plain run with a workspace
// view that tells the debugger of every register, memory and VDP port access), so a watch fires
// exactly when the access happens and the plain loop pays nothing for any of it; detaching
// (destroying the debugger) leaves the machine as it was, its host included.
//
// Where a run pauses:
// - a breakpoint pauses before the instruction at its address executes (PC is that address);
// - a data read/write watchpoint, a VRAM write watch, a VDP register watch, a register value watch
//   and a report watch pause right after the instruction that did it (PC is the next instruction);
// - a vertical-blank watch pauses right after the scanline tick that raised it.
//
// A front end sets points by address (it resolves labels itself from the symbol file), runs the
// commands below, and reads the state while paused through machine() and the readers here. Every
// call but RequestPause (debug points and edits included) belongs to the thread that runs the
// machine; RequestPause may come from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/history.h"
#include "machine/machine.h"

namespace tivaloren {

enum class WatchKind : uint8_t {
  Breakpoint,        // addresses: instructions; pauses before one of them executes
  DataRead,          // addresses: bytes the CPU reads as data (a word access covers both its bytes)
  DataWrite,         // addresses: bytes the CPU writes as data
  DataAccess,        // addresses: bytes the CPU reads or writes as data
  VramWrite,         // addresses: VRAM addresses (0000-3FFF) written through the data port
  VdpRegisterWrite,  // addresses: register numbers 0-7
  Report,            // each report; no address
  VerticalBlank,     // each vertical blank; no address
  RegisterValue,     // address: a register number 0-15 of the workspace at WP; needs a value:
                     // pauses after an instruction that makes the register equal to it
};

// What a point of each kind takes: where it watches (nothing, or addresses up to highest), and
// whether the value an access moves applies to it (a register value watch cannot do without one).
// The point lists of every front end read their fields' rules from here.
struct WatchKindRule {
  WatchKind kind;
  bool takes_address;
  uint16_t highest;           // the largest address it takes
  const char* address_range;  // why a larger one is refused
  bool takes_value;
  bool needs_value;
  bool cpu_addresses;  // its addresses are the CPU's, which the program's labels name
};
inline constexpr std::array<WatchKindRule, 9> WatchKindRules = {{
    {WatchKind::Breakpoint, true, 0xFFFF, "", false, false, true},
    {WatchKind::DataRead, true, 0xFFFF, "", true, false, true},
    {WatchKind::DataWrite, true, 0xFFFF, "", true, false, true},
    {WatchKind::DataAccess, true, 0xFFFF, "", true, false, true},
    {WatchKind::VramWrite, true, 0x3FFF, "VRAM addresses run from >0000 to >3FFF", true, false, false},
    {WatchKind::VdpRegisterWrite, true, 7, "the VDP registers are numbered 0 to 7", true, false, false},
    {WatchKind::Report, false, 0, "this kind of point takes no address", false, false, false},
    {WatchKind::VerticalBlank, false, 0, "this kind of point takes no address", false, false, false},
    {WatchKind::RegisterValue, true, 15, "the registers are numbered 0 to 15", true, true, false},
}};
static_assert(
    [] {
      for (size_t i = 0; i < WatchKindRules.size(); ++i)
        if (static_cast<size_t>(WatchKindRules[i].kind) != i) return false;
      return true;
    }(),
    "WatchKindRules lists the kinds in their order");
constexpr const WatchKindRule& RuleOf(WatchKind kind) { return WatchKindRules.at(static_cast<size_t>(kind)); }

// Data are the workspace registers and memory operands; an X's read of its target counts,
// instruction fetches and extension words do not.

// A register of the workspace at WP and the value it must hold.
struct RegisterCondition {
  uint8_t number = 0;  // 0-15
  uint16_t value = 0;

  friend bool operator==(const RegisterCondition&, const RegisterCondition&) = default;
};

struct DebugPoint {
  int id = 0;
  WatchKind kind = WatchKind::Breakpoint;
  uint16_t address = 0;  // the first address of the range
  uint16_t last = 0;     // the last address of the range, not below address (the same for one)
  bool enabled = true;
  // Only an access of this value fires: a byte access's byte, a word access's word (VRAM and VDP
  // register writes are bytes). A register value watch needs it: the value the register must take.
  std::optional<uint16_t> value;
  // Only while this register holds its value: for a breakpoint before the instruction, for a
  // watch after it.
  std::optional<RegisterCondition> when;

  friend bool operator==(const DebugPoint&, const DebugPoint&) = default;
};

enum class PauseCause : uint8_t {
  Breakpoint,      // a breakpoint or watchpoint fired: see point
  PauseRequested,  // RequestPause
  StepDone,        // a step, step over, step out or run-to finished
  FrameDone,       // RunFrame reached the vertical blank
  HistoryStart,    // a step back or run back reached the oldest state kept
  MachineStop,     // the machine ended the run itself (an endless X chain)
};

// Why a run paused. For a watchpoint: the access that fired it (address and value of the byte, or
// of the word a word access moved, with its width and direction), the VRAM address and byte, the
// VDP register number and value, or the register number and value; for a report, its text.
// instruction_address is the address of the instruction that made the access (for a breakpoint,
// the one about to execute).
struct PauseEvent {
  PauseCause cause = PauseCause::StepDone;
  DebugPoint point;  // the point that fired, when cause is Breakpoint
  uint16_t address = 0;
  uint16_t value = 0;
  uint8_t width = 0;  // 1 or 2 for a data watch, 1 for VRAM and VDP registers, 2 for a register value
  bool write = false;
  uint16_t instruction_address = 0;
  std::string report;
};

// Where a step over or a step out ends, read from the machine when the step starts: once WP and
// PC are those of one of its places, or, with no place, after one instruction.
struct StepGoal {
  struct Place {
    uint16_t pc = 0;
    uint16_t wp = 0;
  };
  std::array<Place, 2> places{};
  size_t count = 0;
};

// The history a debugger keeps when its machine keeps none (see history.h); with one, the
// debugger steps back through the machine's.
struct DebuggerOptions {
  HistoryOptions history;
};

// The names of the ST bits a front end shows, from the highest.
struct StatusFlagName {
  uint16_t bit;
  const char* name;
};
inline constexpr StatusFlagName StatusFlagNames[] = {
    {StLogicalGreater, "L>"}, {StArithmeticGreater, "A>"}, {StEqual, "EQ"}, {StCarry, "C"},
    {StOverflow, "OV"},       {StOddParity, "OP"},         {StXop, "X"}};

class DebuggerEngine;

class Debugger {
 public:
  explicit Debugger(Machine& machine, DebuggerOptions options = {});
  ~Debugger();
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  // Debug points. Add returns the new point's id, or 0 for a point PointProblem refuses; ids are
  // never reused. The others return false for an unknown id (or, Replace, a refused point).
  int Add(WatchKind kind, uint16_t address = 0);
  int Add(WatchKind kind, uint16_t first, uint16_t last);
  int Add(const DebugPoint& point);       // its id is ignored
  bool Replace(const DebugPoint& point);  // the point with point.id takes everything else from it
  bool SetEnabled(int id, bool enabled);
  bool Delete(int id);
  void DeleteAll();
  std::vector<DebugPoint> Points() const;
  // The enabled breakpoint, its condition holding, that pauses before the instruction at PC, or
  // null: a front end that ends a run there for its own reasons (the end of a slice) reports the hit.
  const DebugPoint* BreakpointAtPc() const;
  // Why a point cannot be set (a range that ends before it starts, an address out of its kind's
  // range, a register value watch without a value, a register number above 15), or empty.
  static std::string PointProblem(const DebugPoint& point);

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
  // The same steps in pieces, for a front end that has to keep answering while a routine runs (it
  // may never return): the goal is read when the step starts, and each RunToward runs on toward it
  // until the run pauses; a pause request only ends the piece, and the next one goes on.
  StepGoal StepOverGoal() const;
  StepGoal StepOutGoal() const;
  PauseEvent RunToward(const StepGoal& goal);
  PauseEvent RunTo(uint16_t address);
  // Until the next vertical blank has been raised.
  PauseEvent RunFrame();
  // One instruction back, restoring the exact earlier state.
  PauseEvent StepBack();
  // Back to the latest pause a forward run through the history would have made before the current
  // position, at any enabled point of any kind, with the event that run would have given.
  PauseEvent RunBack();
  // Back to the latest position before the current one where PC was address (or a point fired).
  PauseEvent RunBackTo(uint16_t address);
  // To any position from OldestPosition on (a frame of the history, say): the exact state there.
  PauseEvent Seek(uint64_t position);

  // From any thread: the running command pauses at the next instruction boundary.
  void RequestPause();

  // Edits while paused. Each drops the reverse history after the current position, so stepping
  // back never re-creates a state the edit did not have, and returns to the edited state.
  void WriteByte(uint16_t address, uint8_t value);  // any store, the ROMs included; never a port
  void WriteWord(uint16_t address, uint16_t value);
  void WriteVram(uint16_t address, uint8_t value);  // 0000-3FFF; the VDP's address stays
  void SetRegister(unsigned n, uint16_t value);     // R0-R15, in the workspace at WP
  void SetProgramCounter(uint16_t value);
  void SetWorkspacePointer(uint16_t value);
  void SetStatus(uint16_t value);

  // What a front end shows while paused: the CPU (PC, WP, ST), R0-R15, memory as the CPU would
  // read it without touching the VDP, and the VDP (VRAM, registers, status, address).
  const CpuRegisters& CpuState() const { return machine_.cpu; }
  uint16_t Register(unsigned n) const { return machine_.Register(n & 15); }
  uint8_t PeekByte(uint16_t address) const { return machine_.PeekByte(address); }
  uint16_t PeekWord(uint16_t address) const { return machine_.PeekWord(address); }
  const VdpChip& Vdp() const { return machine_.cpu.bus.Vdp; }
  // The data accesses of the last instruction run forward, in the order it made them (at most
  // 256; an X chain's links included); empty after a step back or an edit.
  std::span<const Access> LastAccesses() const;

  // The history: the machine's position (top-level instructions it has run; steps back count
  // down), the earliest position StepBack and RunBack can reach, and the history itself.
  uint64_t Position() const;
  uint64_t OldestPosition() const;
  const History& KeptHistory() const;

  Machine& machine() { return machine_; }
  const Machine& machine() const { return machine_; }

 private:
  Machine& machine_;
  std::unique_ptr<DebuggerEngine> engine_;
};

}  // namespace tivaloren
