#include "machine/debugger.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "cpu/instruction_set.h"
#include "machine/data_accesses.h"

namespace tivaloren {
namespace {

// An X chain this long ends the step as a run's instruction budget would; the same in every
// replay, so the history re-creates it exactly.
constexpr uint64_t XChainLimit = uint64_t{1} << 32;

bool IsBranchAndLink(uint16_t word) { return (word & 0xFFC0) == 0x0680; }
// The calls step over treats as one step: BL, BLWP and XOP.
bool IsCall(uint16_t word) {
  return IsBranchAndLink(word) || (word & 0xFFC0) == 0x0400 || (word & 0xFC00) == 0x2C00;
}

// Words of the instruction, extension words included.
int InstructionWords(uint16_t word) {
  const InstructionInfo* info = FindInstruction(word);
  if (info == nullptr) return 1;
  const int source = ((word >> 4) & 3) == 2 ? 1 : 0;
  switch (info->format) {
    case InstructionFormat::TwoOperand:
      return 1 + source + (((word >> 10) & 3) == 2 ? 1 : 0);
    case InstructionFormat::RegisterSource:
    case InstructionFormat::Xop:
    case InstructionFormat::CruMultiple:
    case InstructionFormat::SingleOperand:
      return 1 + source;
    case InstructionFormat::Immediate:
    case InstructionFormat::ImmediateOnly:
      return 2;
    default:
      return 1;
  }
}

PauseEvent MakeEvent(PauseCause cause, const DebugPoint* point, uint16_t address, uint16_t value,
                     uint16_t instruction_address) {
  PauseEvent event;
  event.cause = cause;
  if (point) event.point = *point;
  event.address = address;
  event.value = value;
  event.instruction_address = instruction_address;
  return event;
}

bool WatchesData(WatchKind kind) {
  return kind == WatchKind::DataRead || kind == WatchKind::DataWrite || kind == WatchKind::DataAccess;
}

bool DataKindMatches(WatchKind kind, bool write) {
  return kind == WatchKind::DataAccess || kind == (write ? WatchKind::DataWrite : WatchKind::DataRead);
}

// What the port decoding does with a byte access: the data port steps the VRAM address on, a
// control write shifts a byte into it.
enum class PortEffect { None, Data, Control };

PortEffect PortEffectOf(uint16_t address, bool write) {
  if (address < VdpReadPorts || address >= VdpPortsEnd || (address & 1)) return PortEffect::None;
  const bool write_port = address >= VdpWritePorts;
  if (write != write_port) return PortEffect::None;
  return (address & VdpControlPortBit) ? (write ? PortEffect::Control : PortEffect::None) : PortEffect::Data;
}

}  // namespace

// The machine's host while a debugger is attached: it passes reports, frames and yields on to the
// real host (except while the history is replayed) and notes what a watch needs to see.
class DebuggerEngine final : public MachineHost, public VdpWriteObserver {
 public:
  DebuggerEngine(Machine& machine, DebuggerOptions options)
      : machine_(machine), options_(options), host_(machine.Host()) {
    machine_.SetHost(this);
    PushSnapshot();
  }
  ~DebuggerEngine() {
    machine_.cpu.bus.Vdp.watch.observer = nullptr;
    machine_.SetHost(host_);
  }

  void ReportMessage(const char* text) override {
    if (replaying_) return;
    reported_ = true;
    report_ = text;
    if (host_) host_->ReportMessage(text);
  }
  void PresentFrame(const uint16_t* frame) override {
    if (!replaying_ && host_) host_->PresentFrame(frame);
  }
  void YieldTimeSlice() override {
    if (!replaying_ && host_) host_->YieldTimeSlice();
  }
  void ControlWritten(uint8_t value) override {
    if (control_count_ < control_bytes_.size()) control_bytes_[control_count_++] = value;
  }
  void RegisterWritten(uint8_t number, uint8_t value) override {
    if (register_count_ < register_writes_.size()) register_writes_[register_count_++] = {number, value};
  }

  int Add(WatchKind kind, uint16_t address) {
    points_.push_back({next_id_, kind, address, true});
    return next_id_++;
  }
  DebugPoint* Find(int id) {
    auto it = std::find_if(points_.begin(), points_.end(), [id](const DebugPoint& p) { return p.id == id; });
    return it == points_.end() ? nullptr : &*it;
  }
  bool Delete(int id) {
    return std::erase_if(points_, [id](const DebugPoint& p) { return p.id == id; }) != 0;
  }
  const std::vector<DebugPoint>& Points() const { return points_; }

  // Runs until a breakpoint (not at the first instruction), a watch, the machine's own stop, a
  // pause request or done(pc, word, wp) after an instruction, which then pauses with done_cause.
  template <typename Done>
  PauseEvent RunUntil(Done done, PauseCause done_cause) {
    for (bool first = true;; first = false) {
      const Cpu& cpu = machine_.cpu;
      const uint16_t pc = cpu.PC;
      if (const DebugPoint* point = EnabledPoint(WatchKind::Breakpoint, pc); point && !first) {
        return MakeEvent(PauseCause::Breakpoint, point, pc, 0, pc);
      }
      const uint16_t word = machine_.PeekWord(pc);
      const uint16_t wp = cpu.WP;
      Machine::LoopStep step;
      if (std::optional<PauseEvent> watch = ExecuteWatched(step)) return *watch;
      if (step.machine_stop != StopReason::None) return Paused(PauseCause::MachineStop, pc);
      if (done(pc, word, wp, step)) return Paused(done_cause, pc);
      if (pause_requested_.exchange(false)) return Paused(PauseCause::PauseRequested, pc);
    }
  }

  PauseEvent StepBack() {
    if (position_ == 0 || !ReplayTo(position_ - 1)) return Paused(PauseCause::HistoryStart, machine_.cpu.PC);
    return Paused(PauseCause::StepDone, machine_.cpu.PC);
  }

  // Searches the history backwards, one snapshot's stretch at a time, for the last position
  // before the current one where execution stood at an enabled breakpoint.
  PauseEvent RunBack() {
    uint64_t end = position_;
    for (size_t i = history_.size(); i-- > 0;) {
      if (history_[i].position >= end) continue;
      std::optional<uint64_t> found;
      Restore(i);
      while (position_ < end) {
        if (EnabledPoint(WatchKind::Breakpoint, machine_.cpu.PC)) found = position_;
        ReplayOne();
      }
      if (found) {
        ReplayTo(*found);
        const uint16_t pc = machine_.cpu.PC;
        return MakeEvent(PauseCause::Breakpoint, EnabledPoint(WatchKind::Breakpoint, pc), pc, 0, pc);
      }
      end = history_[i].position;
    }
    if (!history_.empty()) ReplayTo(history_.front().position);
    return Paused(PauseCause::HistoryStart, machine_.cpu.PC);
  }

  // After an edit, the history up to here stays true; from here on only a new snapshot is.
  void Edited() {
    machine_.cpu.WorkspacePointerWritten();
    while (!history_.empty() && history_.back().position >= position_) history_.pop_back();
    PushSnapshot();
  }

  void RequestPause() { pause_requested_ = true; }
  uint64_t Position() const { return position_; }

 private:
  struct HistoryEntry {
    uint64_t position;
    std::unique_ptr<Snapshot> state;
  };

  const DebugPoint* EnabledPoint(WatchKind kind, uint16_t address) const {
    for (const DebugPoint& p : points_) {
      if (p.enabled && p.kind == kind && p.address == address) return &p;
    }
    return nullptr;
  }
  const DebugPoint* EnabledPoint(WatchKind kind) const {
    for (const DebugPoint& p : points_) {
      if (p.enabled && p.kind == kind) return &p;
    }
    return nullptr;
  }
  bool Watching(bool (*matches)(WatchKind)) const {
    return std::any_of(points_.begin(), points_.end(),
                       [matches](const DebugPoint& p) { return p.enabled && matches(p.kind); });
  }

  PauseEvent Paused(PauseCause cause, uint16_t instruction_address) const {
    return MakeEvent(cause, nullptr, machine_.cpu.PC, 0, instruction_address);
  }

  // One instruction with the watches that are enabled; the event of the first that fired.
  std::optional<PauseEvent> ExecuteWatched(Machine::LoopStep& step) {
    const uint16_t pc = machine_.cpu.PC;
    if (history_.empty() || position_ >= history_.back().position + options_.snapshot_interval)
      PushSnapshot();
    const bool data = Watching(WatchesData);
    const bool vram = Watching([](WatchKind k) { return k == WatchKind::VramWrite; });
    const bool vdp = vram || Watching([](WatchKind k) { return k == WatchKind::VdpRegisterWrite; });
    const DataAccesses accesses = (data || vram) ? PredictDataAccesses(machine_) : DataAccesses{};
    const DataWatchHit hit = data ? FirstDataWatch(accesses) : DataWatchHit{};
    const uint16_t read_value = hit.point ? ValueOf(hit.access) : 0;  // a read's value, taken before
    const uint16_t vdp_address = machine_.cpu.bus.Vdp.VDPADD;
    control_count_ = register_count_ = 0;
    reported_ = false;
    if (vdp) machine_.cpu.bus.Vdp.watch.observer = this;
    step = machine_.StepInLoop(pause_requested_, XChainLimit);
    machine_.cpu.bus.Vdp.watch.observer = nullptr;
    ++position_;
    if (hit.point)
      return Fired(*hit.point, hit.access.address, hit.access.write ? ValueOf(hit.access) : read_value, pc);
    if (vram) {
      if (auto event = VramWatch(accesses, vdp_address, pc)) return event;
    }
    for (size_t i = 0; i < register_count_; ++i) {
      if (const DebugPoint* p = EnabledPoint(WatchKind::VdpRegisterWrite, register_writes_[i].number))
        return Fired(*p, register_writes_[i].number, register_writes_[i].value, pc);
    }
    if (const DebugPoint* p = EnabledPoint(WatchKind::Report); p && reported_) {
      PauseEvent event = Fired(*p, machine_.cpu.PC, 0, pc);
      event.report = report_;
      return event;
    }
    if (const DebugPoint* p = EnabledPoint(WatchKind::VerticalBlank); p && step.vertical_blank)
      return Fired(*p, machine_.cpu.PC, 0, pc);
    return std::nullopt;
  }

  PauseEvent Fired(const DebugPoint& point, uint16_t address, uint16_t value, uint16_t pc) const {
    return MakeEvent(PauseCause::Breakpoint, &point, address, value, pc);
  }

  struct DataWatchHit {
    const DebugPoint* point = nullptr;
    DataAccess access{};
  };

  // The first access, in order, that an enabled data watch covers.
  DataWatchHit FirstDataWatch(const DataAccesses& accesses) const {
    for (int i = 0; i < accesses.count; ++i) {
      const DataAccess& a = accesses.list[i];
      for (const DebugPoint& p : points_) {
        if (p.enabled && WatchesData(p.kind) && DataKindMatches(p.kind, a.write) && a.Covers(p.address))
          return {&p, a};
      }
    }
    return {};
  }

  uint16_t ValueOf(const DataAccess& a) const {
    return a.size == 2 ? machine_.PeekWord(a.address) : machine_.PeekByte(a.address);
  }

  // Follows the instruction's port accesses in order from the VRAM address it started with:
  // data port accesses step it on, control bytes (as the chip saw them) shift into it.
  std::optional<PauseEvent> VramWatch(const DataAccesses& accesses, uint16_t vdp_address, uint16_t pc) const {
    size_t control = 0;
    for (int i = 0; i < accesses.count; ++i) {
      const DataAccess& a = accesses.list[i];
      const uint16_t bytes[2] = {a.address, static_cast<uint16_t>(a.address + 1)};
      // A word is read low byte first and written high byte first.
      for (int b = 0; b < a.size; ++b) {
        const uint16_t address = bytes[a.size == 2 && !a.write ? 1 - b : b];
        switch (PortEffectOf(address, a.write)) {
          case PortEffect::None:
            break;
          case PortEffect::Control:
            if (control < control_count_)
              vdp_address = static_cast<uint16_t>(control_bytes_[control++] << 8 | vdp_address >> 8);
            break;
          case PortEffect::Data: {
            const uint16_t vram = vdp_address & 0x3FFF;
            ++vdp_address;
            if (!a.write) break;
            if (const DebugPoint* p = EnabledPoint(WatchKind::VramWrite, vram))
              return Fired(*p, vram, machine_.cpu.bus.Vdp.VRAM[vram], pc);
          }
        }
      }
    }
    return std::nullopt;
  }

  void PushSnapshot() {
    history_.push_back({position_, machine_.TakeSnapshot()});
    if (history_.size() > std::max<size_t>(options_.max_snapshots, 1)) history_.pop_front();
  }

  void Restore(size_t index) {
    machine_.Restore(*history_[index].state);
    position_ = history_[index].position;
  }

  void ReplayOne() {
    replaying_ = true;
    machine_.StepInLoop(never_, XChainLimit);
    replaying_ = false;
    ++position_;
  }

  // The exact state at the target position, from the last snapshot at or before it; false when
  // the history no longer reaches back that far. Snapshots after the target are dropped.
  bool ReplayTo(uint64_t target) {
    auto it = std::find_if(history_.rbegin(), history_.rend(),
                           [target](const HistoryEntry& e) { return e.position <= target; });
    if (it == history_.rend()) return false;
    Restore(static_cast<size_t>(history_.rend() - it - 1));
    while (position_ < target) ReplayOne();
    while (history_.back().position > target) history_.pop_back();
    return true;
  }

  Machine& machine_;
  DebuggerOptions options_;
  MachineHost* host_;
  std::vector<DebugPoint> points_;
  int next_id_ = 1;
  std::deque<HistoryEntry> history_;
  uint64_t position_ = 0;
  std::atomic<bool> pause_requested_{false};
  const std::atomic<bool> never_{false};
  bool replaying_ = false;
  bool reported_ = false;
  std::string report_;
  std::array<uint8_t, 8> control_bytes_{};
  size_t control_count_ = 0;
  struct RegisterWrite {
    uint8_t number;
    uint8_t value;
  };
  std::array<RegisterWrite, 8> register_writes_{};
  size_t register_count_ = 0;
};

Debugger::Debugger(Machine& machine, DebuggerOptions options)
    : machine_(machine), engine_(std::make_unique<DebuggerEngine>(machine, options)) {}

Debugger::~Debugger() = default;

int Debugger::Add(WatchKind kind, uint16_t address) { return engine_->Add(kind, address); }

bool Debugger::SetEnabled(int id, bool enabled) {
  DebugPoint* point = engine_->Find(id);
  if (point) point->enabled = enabled;
  return point != nullptr;
}

bool Debugger::Delete(int id) { return engine_->Delete(id); }

std::vector<DebugPoint> Debugger::Points() const { return engine_->Points(); }

PauseEvent Debugger::Continue() {
  return engine_->RunUntil([](uint16_t, uint16_t, uint16_t, const Machine::LoopStep&) { return false; },
                           PauseCause::StepDone);
}

PauseEvent Debugger::StepInto() {
  return engine_->RunUntil([](uint16_t, uint16_t, uint16_t, const Machine::LoopStep&) { return true; },
                           PauseCause::StepDone);
}

PauseEvent Debugger::StepOver() {
  const uint16_t word = machine_.PeekWord(machine_.cpu.PC);
  if (!IsCall(word)) return StepInto();
  const auto next = static_cast<uint16_t>(machine_.cpu.PC + 2 * InstructionWords(word));
  const uint16_t wp = machine_.cpu.WP;
  return engine_->RunUntil(
      [this, next, wp](uint16_t, uint16_t, uint16_t, const Machine::LoopStep&) {
        return machine_.cpu.PC == next && machine_.cpu.WP == wp;
      },
      PauseCause::StepDone);
}

PauseEvent Debugger::StepOut() {
  const uint16_t wp = machine_.cpu.WP;
  const uint16_t link = machine_.Register(11);
  const uint16_t caller_wp = machine_.Register(13);
  const uint16_t caller_pc = machine_.Register(14);
  return engine_->RunUntil(
      [this, wp, link, caller_wp, caller_pc](uint16_t, uint16_t, uint16_t, const Machine::LoopStep&) {
        const Cpu& cpu = machine_.cpu;
        return (cpu.WP == wp && cpu.PC == link) || (cpu.WP == caller_wp && cpu.PC == caller_pc);
      },
      PauseCause::StepDone);
}

PauseEvent Debugger::RunTo(uint16_t address) {
  return engine_->RunUntil([this, address](uint16_t, uint16_t, uint16_t,
                                           const Machine::LoopStep&) { return machine_.cpu.PC == address; },
                           PauseCause::StepDone);
}

PauseEvent Debugger::RunFrame() {
  return engine_->RunUntil(
      [](uint16_t, uint16_t, uint16_t, const Machine::LoopStep& step) { return step.vertical_blank; },
      PauseCause::FrameDone);
}

PauseEvent Debugger::StepBack() { return engine_->StepBack(); }
PauseEvent Debugger::RunBack() { return engine_->RunBack(); }
void Debugger::RequestPause() { engine_->RequestPause(); }
uint64_t Debugger::Position() const { return engine_->Position(); }

void Debugger::WriteByte(uint16_t address, uint8_t value) {
  machine_.PokeByte(address, value);
  engine_->Edited();
}

void Debugger::WriteWord(uint16_t address, uint16_t value) {
  const uint16_t even = address & 0xFFFE;
  machine_.PokeByte(even, static_cast<uint8_t>(value >> 8));
  machine_.PokeByte(even + 1, static_cast<uint8_t>(value));
  engine_->Edited();
}

void Debugger::SetRegister(unsigned n, uint16_t value) {
  WriteWord(static_cast<uint16_t>(machine_.cpu.WP + 2 * (n & 15)), value);
}

void Debugger::SetProgramCounter(uint16_t value) {
  machine_.cpu.PC = value;
  engine_->Edited();
}

void Debugger::SetWorkspacePointer(uint16_t value) {
  machine_.cpu.WP = value;
  engine_->Edited();
}

void Debugger::SetStatus(uint16_t value) {
  machine_.cpu.ST = value;
  engine_->Edited();
}

}  // namespace tivaloren
