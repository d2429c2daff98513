#include "machine/debugger.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "cpu/instruction_set.h"

namespace tivaloren {
namespace {

// An X chain this long ends the step as a run's instruction budget would; the same in every
// replay, so the history re-creates it exactly.
constexpr uint64_t XChainLimit = uint64_t{1} << 32;

constexpr size_t MaxRecordedAccesses = 256;

// The calls step over treats as one step.
bool IsCall(uint16_t word) {
  const InstructionInfo* info = FindInstruction(word);
  return info != nullptr && (info->mnemonic == "BL" || info->mnemonic == "BLWP" || info->mnemonic == "XOP");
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

bool InRange(const DebugPoint& point, uint16_t address) {
  return address >= point.address && address <= point.last;
}

}  // namespace

// The machine's host while a debugger is attached: it passes reports, frames and yields on to the
// real host (except while the history is replayed) and notes what a watch needs to see. As the
// observed path's observer it hears every access of the instruction running forward.
class DebuggerEngine final : public MachineHost, public AccessObserver {
 public:
  DebuggerEngine(Machine& machine, DebuggerOptions options)
      : machine_(machine), options_(options), host_(machine.Host()) {
    machine_.SetHost(this);
    accesses_.reserve(MaxRecordedAccesses);
    PushSnapshot();
  }
  ~DebuggerEngine() override { machine_.SetHost(host_); }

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

  void Accessed(const Access& access) override {
    if (accesses_.size() < MaxRecordedAccesses) accesses_.push_back(access);
    for (const DebugPoint& p : points_) {
      if (!p.enabled || !WatchesData(p.kind) || !DataKindMatches(p.kind, access.write)) continue;
      if (!InRange(p, access.address) &&
          !(access.width == 2 && InRange(p, static_cast<uint16_t>(access.address + 1))))
        continue;
      if (p.value && *p.value != access.value) continue;
      Candidate(p, access);
    }
  }
  void VramWritten(uint16_t address, uint8_t value) override {
    Matching(WatchKind::VramWrite, address, value, true);
  }
  void RegisterWritten(uint8_t number, uint8_t value) override {
    Matching(WatchKind::VdpRegisterWrite, number, value, true);
  }

  int Add(DebugPoint point) {
    if (!Debugger::PointProblem(point).empty()) return 0;
    point.id = next_id_++;
    points_.push_back(point);
    return point.id;
  }
  DebugPoint* Find(int id) {
    auto it = std::find_if(points_.begin(), points_.end(), [id](const DebugPoint& p) { return p.id == id; });
    return it == points_.end() ? nullptr : &*it;
  }
  bool Delete(int id) {
    return std::erase_if(points_, [id](const DebugPoint& p) { return p.id == id; }) != 0;
  }
  void DeleteAll() { points_.clear(); }
  const std::vector<DebugPoint>& Points() const { return points_; }

  // Runs until a breakpoint (not at the first instruction), a watch, the machine's own stop, a
  // pause request or done(step) after an instruction, which then pauses with done_cause.
  template <typename Done>
  PauseEvent RunUntil(Done done, PauseCause done_cause) {
    for (bool first = true;; first = false) {
      const uint16_t pc = machine_.cpu.PC;
      if (const DebugPoint* point = BreakpointAt(pc); point && !first) {
        return MakeEvent(PauseCause::Breakpoint, point, pc, 0, pc);
      }
      Machine::LoopStep step;
      if (std::optional<PauseEvent> watch = ExecuteWatched(step)) return *watch;
      if (step.machine_stop != StopReason::None) return Paused(PauseCause::MachineStop, pc);
      if (done(step)) return Paused(done_cause, pc);
      if (pause_requested_.exchange(false)) return Paused(PauseCause::PauseRequested, pc);
    }
  }

  PauseEvent StepBack() {
    accesses_.clear();
    if (position_ == 0 || !ReplayTo(position_ - 1)) return Paused(PauseCause::HistoryStart, machine_.cpu.PC);
    return Paused(PauseCause::StepDone, machine_.cpu.PC);
  }

  // Searches the history backwards, one snapshot's stretch at a time, for the last position
  // before the current one where execution stood at an enabled breakpoint.
  PauseEvent RunBack() {
    accesses_.clear();
    uint64_t end = position_;
    for (size_t i = history_.size(); i-- > 0;) {
      if (history_[i].position >= end) continue;
      std::optional<uint64_t> found;
      Restore(i);
      while (position_ < end) {
        if (BreakpointAt(machine_.cpu.PC)) found = position_;
        ReplayOne();
      }
      if (found) {
        ReplayTo(*found);
        const uint16_t pc = machine_.cpu.PC;
        return MakeEvent(PauseCause::Breakpoint, BreakpointAt(pc), pc, 0, pc);
      }
      end = history_[i].position;
    }
    if (!history_.empty()) ReplayTo(history_.front().position);
    return Paused(PauseCause::HistoryStart, machine_.cpu.PC);
  }

  // After an edit, the history up to here stays true; from here on only a new snapshot is.
  void Edited() {
    accesses_.clear();
    machine_.cpu.WorkspacePointerWritten();
    while (!history_.empty() && history_.back().position >= position_) history_.pop_back();
    PushSnapshot();
  }

  void RequestPause() { pause_requested_ = true; }
  uint64_t Position() const { return position_; }
  uint64_t OldestPosition() const { return history_.empty() ? position_ : history_.front().position; }
  std::span<const Access> LastAccesses() const { return accesses_; }

 private:
  struct HistoryEntry {
    uint64_t position;
    std::unique_ptr<Snapshot> state;
  };

  // A watch that an access of this instruction fired, before its register condition is known.
  struct Hit {
    int id;
    Access access;
  };

  bool Holds(const std::optional<RegisterCondition>& when) const {
    return !when || machine_.Register(when->number & 15) == when->value;
  }

  const DebugPoint* BreakpointAt(uint16_t pc) const {
    for (const DebugPoint& p : points_) {
      if (p.enabled && p.kind == WatchKind::Breakpoint && InRange(p, pc) && Holds(p.when)) return &p;
    }
    return nullptr;
  }
  const DebugPoint* EnabledPoint(WatchKind kind) const {
    for (const DebugPoint& p : points_) {
      if (p.enabled && p.kind == kind && Holds(p.when)) return &p;
    }
    return nullptr;
  }

  // The first hit of each point counts; the first point in list order among one access's.
  void Candidate(const DebugPoint& point, const Access& access) {
    for (const Hit& hit : hits_) {
      if (hit.id == point.id) return;
    }
    hits_.push_back({point.id, access});
  }
  void Matching(WatchKind kind, uint16_t address, uint8_t value, bool write) {
    for (const DebugPoint& p : points_) {
      if (p.enabled && p.kind == kind && InRange(p, address) && (!p.value || *p.value == value))
        Candidate(p, Access{address, value, 1, write, -1});
    }
  }

  PauseEvent Paused(PauseCause cause, uint16_t instruction_address) const {
    return MakeEvent(cause, nullptr, machine_.cpu.PC, 0, instruction_address);
  }

  PauseEvent Fired(const DebugPoint& point, const Access& access, uint16_t pc) const {
    PauseEvent event = MakeEvent(PauseCause::Breakpoint, &point, access.address, access.value, pc);
    event.width = access.width;
    event.write = access.write;
    return event;
  }

  // Whether each register value watch's register holds its value, before the instruction.
  void NoteRegisterValues() {
    held_before_.clear();
    for (const DebugPoint& p : points_) {
      if (p.kind == WatchKind::RegisterValue)
        held_before_.push_back(machine_.Register(p.address & 15) == p.value);
    }
  }

  const DebugPoint* RegisterValueReached() const {
    size_t i = 0;
    for (const DebugPoint& p : points_) {
      if (p.kind != WatchKind::RegisterValue) continue;
      const bool held = held_before_[i++];
      if (p.enabled && !held && machine_.Register(p.address & 15) == p.value && Holds(p.when)) return &p;
    }
    return nullptr;
  }

  // One instruction on the observed path; the event of the first watch that fired.
  std::optional<PauseEvent> ExecuteWatched(Machine::LoopStep& step) {
    const uint16_t pc = machine_.cpu.PC;
    if (history_.empty() || position_ >= history_.back().position + options_.snapshot_interval)
      PushSnapshot();
    accesses_.clear();
    hits_.clear();
    reported_ = false;
    NoteRegisterValues();
    step = machine_.StepInLoop(pause_requested_, XChainLimit, this);
    ++position_;
    for (const Hit& hit : hits_) {
      const DebugPoint* p = Find(hit.id);
      if (Holds(p->when)) return Fired(*p, hit.access, pc);
    }
    if (const DebugPoint* p = RegisterValueReached()) {
      const uint16_t number = p->address & 15;
      return Fired(*p, Access{number, machine_.Register(number), 2, true, static_cast<int8_t>(number)}, pc);
    }
    if (const DebugPoint* p = EnabledPoint(WatchKind::Report); p && reported_) {
      PauseEvent event = MakeEvent(PauseCause::Breakpoint, p, machine_.cpu.PC, 0, pc);
      event.report = report_;
      return event;
    }
    if (const DebugPoint* p = EnabledPoint(WatchKind::VerticalBlank); p && step.vertical_blank)
      return MakeEvent(PauseCause::Breakpoint, p, machine_.cpu.PC, 0, pc);
    return std::nullopt;
  }

  const DebugPoint* Find(int id) const {
    auto it = std::find_if(points_.begin(), points_.end(), [id](const DebugPoint& p) { return p.id == id; });
    return it == points_.end() ? nullptr : &*it;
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
  std::vector<Access> accesses_;
  std::vector<Hit> hits_;
  std::vector<bool> held_before_;
};

Debugger::Debugger(Machine& machine, DebuggerOptions options)
    : machine_(machine), engine_(std::make_unique<DebuggerEngine>(machine, options)) {}

Debugger::~Debugger() = default;

std::string Debugger::PointProblem(const DebugPoint& point) {
  const WatchKindRule& rule = RuleOf(point.kind);
  if (point.last < point.address) return "the range ends before it starts";
  if (point.last > rule.highest) return rule.address_range;
  if (rule.needs_value && !point.value) return "a register value watch needs a value";
  if (!rule.takes_value && point.value) return "this kind of point takes no value";
  if (point.when && point.when->number > 15) return "the registers are numbered 0 to 15";
  return {};
}

int Debugger::Add(WatchKind kind, uint16_t address) { return Add(kind, address, address); }

int Debugger::Add(WatchKind kind, uint16_t first, uint16_t last) {
  DebugPoint point;
  point.kind = kind;
  point.address = first;
  point.last = last;
  return Add(point);
}

int Debugger::Add(const DebugPoint& point) { return engine_->Add(point); }

bool Debugger::Replace(const DebugPoint& point) {
  DebugPoint* existing = engine_->Find(point.id);
  if (existing == nullptr || !PointProblem(point).empty()) return false;
  *existing = point;
  return true;
}

bool Debugger::SetEnabled(int id, bool enabled) {
  DebugPoint* point = engine_->Find(id);
  if (point) point->enabled = enabled;
  return point != nullptr;
}

bool Debugger::Delete(int id) { return engine_->Delete(id); }
void Debugger::DeleteAll() { engine_->DeleteAll(); }

std::vector<DebugPoint> Debugger::Points() const { return engine_->Points(); }

PauseEvent Debugger::Continue() {
  return engine_->RunUntil([](const Machine::LoopStep&) { return false; }, PauseCause::StepDone);
}

PauseEvent Debugger::StepInto() {
  return engine_->RunUntil([](const Machine::LoopStep&) { return true; }, PauseCause::StepDone);
}

PauseEvent Debugger::StepOver() { return RunToward(StepOverGoal()); }

PauseEvent Debugger::StepOut() { return RunToward(StepOutGoal()); }

StepGoal Debugger::StepOverGoal() const {
  const uint16_t word = machine_.PeekWord(machine_.cpu.PC);
  if (!IsCall(word)) return {};  // a step into
  const auto next =
      static_cast<uint16_t>(machine_.cpu.PC + 2 * InstructionWordCount(*FindInstruction(word), word));
  return {{{{next, machine_.cpu.WP}}}, 1};
}

StepGoal Debugger::StepOutGoal() const {
  return {{{{machine_.Register(11), machine_.cpu.WP}, {machine_.Register(14), machine_.Register(13)}}}, 2};
}

PauseEvent Debugger::RunToward(const StepGoal& goal) {
  if (goal.count == 0) return StepInto();
  return engine_->RunUntil(
      [this, &goal](const Machine::LoopStep&) {
        const CpuRegisters& cpu = machine_.cpu;
        const auto places = std::span(goal.places).first(goal.count);
        return std::any_of(places.begin(), places.end(), [&cpu](const StepGoal::Place& place) {
          return cpu.PC == place.pc && cpu.WP == place.wp;
        });
      },
      PauseCause::StepDone);
}

PauseEvent Debugger::RunTo(uint16_t address) {
  return engine_->RunUntil([this, address](const Machine::LoopStep&) { return machine_.cpu.PC == address; },
                           PauseCause::StepDone);
}

PauseEvent Debugger::RunFrame() {
  return engine_->RunUntil([](const Machine::LoopStep& step) { return step.vertical_blank; },
                           PauseCause::FrameDone);
}

PauseEvent Debugger::StepBack() { return engine_->StepBack(); }
PauseEvent Debugger::RunBack() { return engine_->RunBack(); }
void Debugger::RequestPause() { engine_->RequestPause(); }
uint64_t Debugger::Position() const { return engine_->Position(); }
uint64_t Debugger::OldestPosition() const { return engine_->OldestPosition(); }
std::span<const Access> Debugger::LastAccesses() const { return engine_->LastAccesses(); }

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

void Debugger::WriteVram(uint16_t address, uint8_t value) {
  machine_.cpu.bus.Vdp.VRAM[address & (VramSize - 1)] = value;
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
