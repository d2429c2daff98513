#include "machine/machine.h"

#include <algorithm>
#include <cstring>

#include "machine/history.h"

namespace tivaloren {
namespace {

constexpr uint8_t ResetVector[4] = {ResetWorkspace >> 8, ResetWorkspace & 0xFF, ResetProgramCounter >> 8,
                                    ResetProgramCounter & 0xFF};

}  // namespace

Machine::Machine() : screen{} {
  cpu.reports = this;
  cpu.bus.Vdp.frame_listener.listener = this;
  screen.blit_path = BestBlitPath();
}

void Machine::Report(const char* text) {
  if (host_) host_->ReportMessage(text);
}

void Machine::ClearToPowerOn() {
  Bus& bus = cpu.bus;
  std::memset(bus.LowRom, 0, sizeof bus.LowRom);
  std::memset(bus.RomImage, 0, sizeof bus.RomImage);
  std::memset(bus.OnChipRam, 0, sizeof bus.OnChipRam);
  bus.Vdp = VdpChip{};
  std::memset(cpu.CruBits, 0, sizeof cpu.CruBits);
  static_cast<CpuRegisters&>(cpu) = CpuRegisters{};
  cpu.WorkspacePointerWritten();
  const BlitPath path = screen.blit_path;
  screen = Screen{};
  screen.blit_path = path;
  timing = FrameTiming{};
  cpu.RefreshDecodedRom();
  Edited();
}

void Machine::Reset() {
  std::memcpy(cpu.bus.LowRom, ResetVector, sizeof ResetVector);
  LoadResetVector(cpu);
  VdpReset(cpu.bus.Vdp);
  std::memset(screen.PatternCache, 0, sizeof screen.PatternCache);
  timing = FrameTiming{};
  Edited();
}

void Machine::PlaceRomImage(std::span<const uint8_t> bytes) {
  const size_t count = std::min(bytes.size(), static_cast<size_t>(RomImageSize));
  for (size_t i = 0; i < count; ++i) ByteOf(cpu.bus.RomImage, static_cast<unsigned>(i)) = bytes[i];
  cpu.RefreshDecodedRom();
  Edited();
}

// The ticks from here to the one that raises the vertical blank, while no frame is pending.
int Machine::LinesUntilVerticalBlank() const {
  const int lines = (VblankLine - timing.scanline + LinesPerFrame) % LinesPerFrame;
  return lines == 0 ? LinesPerFrame : lines;
}

// The loop ran on across the scanlines while a frame was pending; the status read that releases it
// ends the group, so the ticks after it are counted from there.
void Machine::FrameReleased() { cpu.EndGroupAfterThisInstruction(); }

void Machine::RaiseVerticalBlank() {
  VdpChip& vdp = cpu.bus.Vdp;
  vdp.VdpStatus |= VdpVerticalBlank;
  vdp.FramePending = 1;
  if (draws_frames_) RenderFrame(vdp, screen);
  cpu.MakeStatusWhole();  // the host may copy the machine here
  if (host_) host_->PresentFrame(screen.FrameBuffer);
}

namespace {

// What the host hears of the scanlines: a call at each, one at the end of each stretch, or nothing.
enum class LineCalls : uint8_t { None, EachStretch, EachLine };

LineCalls LineCallsOf(const MachineHost* host) {
  if (host == nullptr) return LineCalls::None;
  if (host->YieldsEachScanline()) return LineCalls::EachLine;
  return host->CountsScanlines() ? LineCalls::EachStretch : LineCalls::None;
}

}  // namespace

// One loop for plain and observed runs: the plain one runs decoded ROM words, the observed one
// every instruction on the general path, so the observer sees PC and IR before each. Within a group
// the instruction path touches no run counters but the group's own; the run's counters and the
// line position are kept in locals and written back when the run ends.
//
// A group ends where the loop has something to do: at each scanline for a host that yields there;
// otherwise at the tick that raises the vertical blank, or, while a frame is pending (every tick
// then leaves the count where it is), after a frame's worth of lines or at the status read that
// releases the frame. The ticks in between only count lines.
template <typename RunGroupOf>
StopReason Machine::RunWith(RunControl& control, RunGroupOf run_group) {
  RunGroup& group = cpu.group;
  group.stop_request = &control.stop_requested;
  group.x_chain_limit = control.instruction_limit;
  group.machine_stop = StopReason::None;
  cpu.WorkspacePointerWritten();  // WP may have been set from outside since the last run
  cpu.RefreshDecodedRom();        // and the ROM image written while paused
  cpu.BeginInstructions();
  const uint64_t budget =
      control.instruction_limit - std::min(control.instructions, control.instruction_limit);
  const LineCalls line_calls = LineCallsOf(host_);
  NoteResuming();
  const uint64_t start = position_;
  uint64_t executed = 0;
  int position = timing.line_position;
  while (!control.stop_requested.load(std::memory_order_relaxed) && group.machine_stop == StopReason::None &&
         executed < budget) {
    const bool held = cpu.bus.Vdp.FramePending != 0;
    const int lines = line_calls == LineCalls::EachLine ? 1
                      : held                            ? LinesPerFrame
                                                        : LinesUntilVerticalBlank();
    const int size =
        static_cast<int>(std::min<uint64_t>(lines * InstructionsPerLine - position, budget - executed));
    group.left = size;
    group.cut = 0;
    run_group();
    const int done = size - group.cut;
    executed += done;
    position += done;
    const int crossed = position / InstructionsPerLine;
    position %= InstructionsPerLine;
    if (crossed == 0) continue;
    // While a frame was pending, the ticks inside the group changed nothing; one at its very end
    // sees the status read of the group's last instruction. Otherwise only the last tick can raise
    // the vertical blank.
    bool frame = false;
    if (!held) {
      timing.scanline = static_cast<uint16_t>((timing.scanline + crossed - 1) % LinesPerFrame);
      frame = TickScanline();
    } else if (position == 0) {
      frame = TickScanline();
    }
    if (history_ != nullptr && (frame || held)) {
      timing.line_position = static_cast<uint16_t>(position);
      position_ = start + executed;
      LinesPassed(frame);
    }
    if (frame && ++control.frames >= control.frame_limit) break;
    if (line_calls != LineCalls::None) host_->ScanlinesPassed(crossed);
  }
  group.stop_request = nullptr;
  cpu.EndInstructions();
  control.instructions += executed;
  position_ = start + executed;
  timing.line_position = static_cast<uint16_t>(position);
  if (group.machine_stop != StopReason::None) return group.machine_stop;
  if (control.stop_requested.load(std::memory_order_relaxed)) return StopReason::StopRequested;
  if (executed == budget) return StopReason::InstructionLimit;
  return StopReason::FrameLimit;
}

StopReason Machine::Run(RunControl& control) {
  return RunWith(control, [this] { RunGroupDecoded(cpu); });
}

StopReason Machine::Run(RunControl& control, InstructionObserver& observer) {
  return RunWith(control, [this, &observer] {
    do {
      cpu.MakeStatusWhole();
      observer.BeforeInstruction(*this);
      FetchAndExecute(cpu);
    } while (--cpu.group.left != 0);
  });
}

Machine::LoopStep Machine::StepInLoop(const std::atomic<bool>& stop_request, uint64_t x_chain_limit,
                                      AccessObserver* observer) {
  RunGroup& group = cpu.group;
  group.stop_request = &stop_request;
  group.x_chain_limit = x_chain_limit;
  group.machine_stop = StopReason::None;
  group.left = 1;
  group.cut = 0;
  NoteResuming();
  cpu.WorkspacePointerWritten();
  cpu.BeginInstructions();
  if (observer != nullptr) {
    ExecuteObserved(cpu, *observer);
  } else {
    FetchAndExecute(cpu);
  }
  cpu.EndInstructions();
  group.stop_request = nullptr;
  ++position_;
  LoopStep step{.vertical_blank = false, .machine_stop = group.machine_stop};
  if (++timing.line_position < InstructionsPerLine) return step;
  timing.line_position = 0;
  step.vertical_blank = TickScanline();
  if (history_ != nullptr) LinesPassed(step.vertical_blank);
  if (host_) host_->YieldTimeSlice();
  return step;
}

void Machine::LinesPassed(bool frame) { history_->Passed(*this, frame); }

void Machine::NoteResuming() {
  if (history_ != nullptr) history_->Resuming(position_);
}

void Machine::Edited() {
  if (history_ != nullptr) history_->Edited(*this);
}

StopReason Machine::ResetAndRun(RunControl& control, InstructionObserver* observer) {
  Reset();
  return observer ? Run(control, *observer) : Run(control);
}

void Machine::PokeByte(uint16_t address, uint8_t value) {
  Bus& bus = cpu.bus;
  if (address < LowRomSize) {
    bus.LowRom[address] = value;
  } else if (address - RomBase < RomImageSize) {
    ByteOf(bus.RomImage, address - RomBase) = value;
    cpu.RefreshDecodedRom();
  } else if (InOnChipRam(address)) {
    ByteOf(bus.OnChipRam, address % OnChipRamSize) = value;
  }
  Edited();
}

std::unique_ptr<Snapshot> Machine::TakeSnapshot() const {
  auto snapshot = std::make_unique<Snapshot>();
  TakeSnapshot(*snapshot);
  return snapshot;
}

void Machine::TakeSnapshot(Snapshot& snapshot) const {
  snapshot.registers = cpu;
  std::memcpy(snapshot.cru_bits, cpu.CruBits, sizeof cpu.CruBits);
  snapshot.bus = cpu.bus;
  snapshot.screen = screen;
  snapshot.timing = timing;
}

// The blit path is the host's choice, not machine state: it stays.
void Machine::Restore(const Snapshot& snapshot) {
  static_cast<CpuRegisters&>(cpu) = snapshot.registers;
  std::memcpy(cpu.CruBits, snapshot.cru_bits, sizeof cpu.CruBits);
  cpu.bus = snapshot.bus;
  const BlitPath path = screen.blit_path;
  screen = snapshot.screen;
  screen.blit_path = path;
  timing = snapshot.timing;
  cpu.WorkspacePointerWritten();
  cpu.RefreshDecodedRom();
  Edited();
}

std::vector<uint8_t> Machine::SaveState() const { return EncodeSaveState(*TakeSnapshot()); }

std::string Machine::LoadState(std::span<const uint8_t> file) {
  auto snapshot = TakeSnapshot();
  if (std::string problem = DecodeSaveState(file, *snapshot); !problem.empty()) return problem;
  Restore(*snapshot);
  return {};
}

}  // namespace tivaloren
