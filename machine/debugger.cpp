#include "machine/debugger.h"

#include <algorithm>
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
      : machine_(machine), host_(machine.Host()), history_(machine.KeptHistory()) {
    if (history_ == nullptr) {
      own_history_ = std::make_unique<History>(options.history);
      history_ = own_history_.get();
      machine_.SetHistory(history_);
    }
    machine_.SetHost(this);
    accesses_.reserve(MaxRecordedAccesses);
    if (history_->Empty() || history_->Oldest() > machine_.Position()) history_->Edited(machine_);
  }
  ~DebuggerEngine() override {
    machine_.SetHost(host_);
    if (own_history_) machine_.SetHistory(nullptr);
  }

  void ReportMessage(const char* text) override {
    reported_ = true;
    report_ = text;
    if (!replaying_ && host_) host_->ReportMessage(text);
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
      if (std::optional<PauseEvent> watch = ExecuteWatched(step, pause_requested_)) return *watch;
      if (step.machine_stop != StopReason::None) return Paused(PauseCause::MachineStop, pc);
      if (done(step)) return Paused(done_cause, pc);
      if (pause_requested_.exchange(false)) return Paused(PauseCause::PauseRequested, pc);
    }
  }

  PauseEvent StepBack() {
    const uint64_t position = machine_.Position();
    if (position == 0 || position - 1 < history_->Oldest())
      return Paused(PauseCause::HistoryStart, machine_.cpu.PC);
    return Seek(position - 1);
  }

  PauseEvent Seek(uint64_t position) {
    accesses_.clear();
    if (!history_->Seek(machine_, position)) return Paused(PauseCause::HistoryStart, machine_.cpu.PC);
    return Paused(PauseCause::StepDone, machine_.cpu.PC);
  }

  // Searches the history backwards, from one keyframe to the next, for the latest pause before the
  // current position that a forward run would have made; extra(pc) adds a place to stop (a run
  // to an address). Each stretch runs forward on the observed path as a run would.
  template <typename Extra>
  PauseEvent RunBack(Extra extra) {
    accesses_.clear();
    const uint64_t present = machine_.Position();
    uint64_t end = present;
    while (std::optional<uint64_t> start = history_->KeyframeBefore(end)) {
      if (std::optional<Found> found = Search(*start, end, present, extra)) {
        history_->Seek(machine_, found->position);
        accesses_.clear();
        return found->event;
      }
      end = *start;
    }
    history_->Seek(machine_, history_->Oldest());
    return Paused(PauseCause::HistoryStart, machine_.cpu.PC);
  }

  // After an edit, the history up to here stays true; from here on only a new keyframe is.
  void Edited() {
    accesses_.clear();
    machine_.cpu.WorkspacePointerWritten();
    history_->Edited(machine_);
  }

  void RequestPause() { pause_requested_ = true; }
  uint64_t OldestPosition() const { return history_->Oldest(); }
  const History& KeptHistory() const { return *history_; }
  std::span<const Access> LastAccesses() const { return accesses_; }

  const DebugPoint* BreakpointAt(uint16_t pc) const {
    for (const DebugPoint& p : points_) {
      if (p.enabled && p.kind == WatchKind::Breakpoint && InRange(p, pc) && Holds(p.when)) return &p;
    }
    return nullptr;
  }

 private:
  // A watch that an access of this instruction fired, before its register condition is known.
  struct Hit {
    int id;
    Access access;
  };

  // A pause the history holds: the position it would leave the machine at, and why.
  struct Found {
    uint64_t position;
    PauseEvent event;
  };

  // The pauses a run from start would make before limit, up to end; the latest.
  template <typename Extra>
  std::optional<Found> Search(uint64_t start, uint64_t end, uint64_t limit, Extra extra) {
    history_->Seek(machine_, start);
    machine_.SetHistory(nullptr);  // a run again over what is kept
    replaying_ = true;
    std::optional<Found> found;
    while (machine_.Position() < end) {
      const uint16_t pc = machine_.cpu.PC;
      const uint64_t here = machine_.Position();
      if (!found || found->position != here) {
        if (const DebugPoint* point = BreakpointAt(pc)) {
          found = Found{here, MakeEvent(PauseCause::Breakpoint, point, pc, 0, pc)};
        } else if (extra(pc)) {
          found = Found{here, Paused(PauseCause::StepDone, pc)};
        }
      }
      Machine::LoopStep step;
      std::optional<PauseEvent> watch = ExecuteWatched(step, never_);
      if (watch && machine_.Position() < limit) found = Found{machine_.Position(), *watch};
    }
    replaying_ = false;
    machine_.SetHistory(history_);
    return found;
  }

  bool Holds(const std::optional<RegisterCondition>& when) const {
    return !when || machine_.Register(when->number & 15) == when->value;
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
  std::optional<PauseEvent> ExecuteWatched(Machine::LoopStep& step, const std::atomic<bool>& stop) {
    const uint16_t pc = machine_.cpu.PC;
    accesses_.clear();
    hits_.clear();
    reported_ = false;
    NoteRegisterValues();
    step = machine_.StepInLoop(stop, XChainLimit, this);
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

  Machine& machine_;
  MachineHost* host_;
  History* history_;
  std::unique_ptr<History> own_history_;
  std::vector<DebugPoint> points_;
  int next_id_ = 1;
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
PauseEvent Debugger::RunBack() {
  return engine_->RunBack([](uint16_t) { return false; });
}
PauseEvent Debugger::RunBackTo(uint16_t address) {
  return engine_->RunBack([address](uint16_t pc) { return pc == address; });
}
PauseEvent Debugger::Seek(uint64_t position) { return engine_->Seek(position); }
const History& Debugger::KeptHistory() const { return engine_->KeptHistory(); }
void Debugger::RequestPause() { engine_->RequestPause(); }
uint64_t Debugger::Position() const { return machine_.Position(); }

const DebugPoint* Debugger::BreakpointAtPc() const { return engine_->BreakpointAt(machine_.cpu.PC); }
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
