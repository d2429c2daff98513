#include "host/web/web_session.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/common/point_entry.h"
#include "machine/snapshot.h"

namespace tivaloren::web {
namespace {

constexpr uint64_t InstructionsPerLine64 = InstructionsPerLine;
// Distinct reports kept between two calls of TakeReports; a storm of alternating texts beyond that
// is counted, not kept, so the page never falls behind.
constexpr size_t MaxPendingReports = 32;

// The opening bytes of the picture files a reader may drop by mistake: such a file still loads as
// the ROM (the machine runs whatever bytes it is given), with a warning that names the kind.
struct PictureSignature {
  std::string_view kind;
  std::string_view bytes;
};
// Only long or unusual openings: a program's first words may be any value.
constexpr std::array<PictureSignature, 3> PictureSignatures{
    {{"PNG", "\x89PNG\r\n\x1a\n"}, {"JPEG", "\xff\xd8\xff"}, {"GIF", "GIF8"}}};

std::string_view PictureKind(std::span<const uint8_t> image) {
  for (const auto& signature : PictureSignatures) {
    if (image.size() >= signature.bytes.size() &&
        std::equal(signature.bytes.begin(), signature.bytes.end(), image.begin(),
                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
      return signature.kind;
  }
  return {};
}

// A 5-bit channel widened so that 31 becomes 255 and 0 stays 0, as in the runner's screenshot.
uint8_t Widen(unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

}  // namespace

WebSession::WebSession() : rgba_(FrameWidth * FrameHeight * 4, 0), drawn_(FrameWidth * FrameHeight) {
  machine_.SetHost(this);
  machine_.SetHistory(&history_);
  machine_.ClearToPowerOn();
}

WebSession::~WebSession() = default;

std::string WebSession::LoadRom(std::span<const uint8_t> image) {
  DetachDebugger();
  history_.Clear();  // another program's past
  machine_.ClearToPowerOn();
  machine_.PlaceRomImage(image);
  machine_.Reset();
  frames_shown_ = 0;
  reports_.clear();
  reports_dropped_ = 0;
  if (image.empty()) return "the ROM is empty; the machine runs on a ROM of zero words";
  if (const auto kind = PictureKind(image); !kind.empty())
    return "the file is a " + std::string(kind) +
           " picture, not a ROM image; its bytes are loaded as the ROM";
  if (image.size() > static_cast<size_t>(RomImageSize))
    return "the ROM holds " + std::to_string(image.size()) + " bytes; only the first " +
           std::to_string(RomImageSize) + " (>4000->7FFF) are loaded";
  return {};
}

void WebSession::Restart() {
  DetachDebugger();
  machine_.Reset();
  frames_shown_ = 0;
}

SliceResult WebSession::RunLines(uint64_t lines, std::optional<uint16_t> run_to) {
  step_.reset();
  // A load or a restart drops the debugger; the points the page keeps bring it back.
  if (run_to || points_.AnyEnabled()) AttachedDebugger();
  if (debugger_) {
    if (run_to)
      return RunDebugged(
          lines, [&] { return debugger_->RunTo(*run_to); }, run_to);
    return RunDebugged(
        lines, [&] { return debugger_->Continue(); }, run_to);
  }
  SliceResult result;
  const uint64_t frames_before = frames_shown_;
  RunControl control;
  control.instruction_limit = lines * InstructionsPerLine64;
  const StopReason stop = machine_.Run(control);
  result.instructions = control.instructions;
  if (stop == StopReason::EndlessXChain) {
    result.paused = true;
    result.event.cause = PauseCause::MachineStop;
  }
  result.frames = frames_shown_ - frames_before;
  return result;
}

std::optional<PauseEvent> WebSession::BeginStep(const std::string& name) {
  Debugger& debugger = AttachedDebugger();
  const StepGoal goal = name == "stepOut" ? debugger.StepOutGoal() : debugger.StepOverGoal();
  if (goal.count == 0) {
    step_.reset();
    return ForPage(debugger.RunToward(goal));
  }
  step_ = goal;
  return std::nullopt;
}

SliceResult WebSession::RunStep(uint64_t lines) {
  if (!step_) return RunLines(lines);
  const StepGoal goal = *step_;
  SliceResult result = RunDebugged(
      lines, [&] { return AttachedDebugger().RunToward(goal); }, std::nullopt);
  if (result.paused) step_.reset();
  return result;
}

// A slice through the debugger: run() pauses at a debug point, at its goal, or when the slice's
// lines are done (its own pause request).
template <typename Run>
SliceResult WebSession::RunDebugged(uint64_t lines, Run run, std::optional<uint16_t> run_to) {
  SliceResult result;
  const uint64_t frames_before = frames_shown_;
  const uint64_t position = debugger_->Position();
  lines_left_ = lines;
  PauseEvent event = run();
  lines_left_ = 0;
  result.instructions = debugger_->Position() - position;
  // The slice's own pause request ends it quietly; anything else is a real pause. A slice that
  // ends on a breakpoint's instruction (or the run's target) pauses there, since the next run
  // would start past it.
  const uint16_t pc = machine_.cpu.PC;
  if (event.cause == PauseCause::PauseRequested && run_to && pc == *run_to) {
    event.cause = PauseCause::StepDone;
    event.instruction_address = pc;
  }
  if (event.cause == PauseCause::PauseRequested) {
    if (const DebugPoint* point = debugger_->BreakpointAtPc()) {
      event.cause = PauseCause::Breakpoint;
      event.point = *point;
      event.address = pc;
      event.instruction_address = pc;
    }
  }
  event = ForPage(event);
  if (event.cause != PauseCause::PauseRequested) {
    result.paused = true;
    result.event = std::move(event);
  }
  result.frames = frames_shown_ - frames_before;
  return result;
}

SliceResult WebSession::RunLimited(uint64_t instruction_limit, uint64_t frame_limit) {
  DetachDebugger();
  RunControl control;
  control.instruction_limit = instruction_limit;
  control.frame_limit = frame_limit;
  const uint64_t frames_before = frames_shown_;
  machine_.Run(control);
  SliceResult result;
  result.instructions = control.instructions;
  result.frames = frames_shown_ - frames_before;
  return result;
}

Debugger& WebSession::AttachedDebugger() {
  if (!debugger_) {
    debugger_ = std::make_unique<Debugger>(machine_);
    points_.AddTo(*debugger_);
  }
  return *debugger_;
}

void WebSession::DetachDebugger() {
  step_.reset();
  debugger_.reset();
}

PauseEvent WebSession::Command(const std::string& name, uint16_t address) {
  step_.reset();
  Debugger& debugger = AttachedDebugger();
  PauseEvent event;
  if (name == "stepInto") {
    event = debugger.StepInto();
  } else if (name == "stepOver") {
    event = debugger.StepOver();
  } else if (name == "stepOut") {
    event = debugger.StepOut();
  } else if (name == "runTo") {
    event = debugger.RunTo(address);
  } else if (name == "runFrame") {
    event = debugger.RunFrame();
  } else if (name == "stepBack") {
    event = debugger.StepBack();
  } else if (name == "runBack") {
    event = debugger.RunBack();
  } else if (name == "runBackTo") {
    event = debugger.RunBackTo(address);
  } else {  // "pause": attaching is all it takes
    event.cause = PauseCause::PauseRequested;
    event.instruction_address = machine_.cpu.PC;
  }
  return ForPage(event);
}

void WebSession::SetSymbols(SymbolTable symbols) {
  symbols_ = std::move(symbols);
  points_.FollowLabels(symbols_);
  PointsChanged();
}

int WebSession::AddPoint(WatchKind kind, const std::string& where, const std::string& value,
                         const std::string& condition, std::string& problem) {
  const host::PointEntry entry = host::ReadPointEntry(kind, where, value, condition, symbols_);
  problem = entry.problem;
  if (!entry.ok) return 0;
  const int id = points_.Add(host::PointFromEntry(entry, where));
  PointsChanged();
  return id;
}

int WebSession::AddPoint(const DebugPoint& point, std::string& problem) {
  problem = Debugger::PointProblem(point);
  if (!problem.empty()) return 0;
  const int id = points_.Add({.kind = point.kind,
                              .address = point.address,
                              .last = point.last,
                              .value = point.value,
                              .when = point.when});
  PointsChanged();
  return id;
}

int WebSession::AddPointAt(WatchKind kind, uint16_t address) {
  const int id = points_.AddAt(kind, address, symbols_);
  PointsChanged();
  return id;
}

bool WebSession::SetPointEnabled(int id, bool enabled) {
  const int index = points_.IndexOf(id);
  if (index < 0) return false;
  points_.SetEnabled(static_cast<size_t>(index), enabled);
  PointsChanged();
  return true;
}

bool WebSession::DeletePoint(int id) {
  const int index = points_.IndexOf(id);
  if (index < 0) return false;
  points_.Delete(static_cast<size_t>(index));
  PointsChanged();
  return true;
}

void WebSession::ClearPoints() {
  points_.Clear();
  PointsChanged();
}

// The page knows a point by its id in the list, not the attached debugger's.
PauseEvent WebSession::ForPage(PauseEvent event) const {
  event.point.id = points_.IdOfDebuggerPoint(event.point.id);
  return event;
}

// The attached debugger takes the list as it now is; with none, the first point attaches one.
void WebSession::PointsChanged() {
  if (debugger_) {
    points_.ReplaceIn(*debugger_);
  } else if (points_.AnyEnabled()) {
    AttachedDebugger();
  }
}

PauseEvent WebSession::SeekFrame(size_t index) {
  step_.reset();
  Debugger& debugger = AttachedDebugger();
  if (index >= history_.Frames().size()) {
    PauseEvent outside;
    outside.cause = PauseCause::HistoryStart;
    outside.instruction_address = machine_.cpu.PC;
    return outside;
  }
  return debugger.Seek(history_.Frames()[index]);
}

PauseEvent WebSession::RewindFrames(size_t frames) {
  const std::ptrdiff_t shown = HistoryFrameOnShow();
  const std::ptrdiff_t target = std::max<std::ptrdiff_t>(shown - static_cast<std::ptrdiff_t>(frames), 0);
  PauseEvent event = SeekFrame(static_cast<size_t>(target));
  if (shown <= 0) event.cause = PauseCause::HistoryStart;
  return event;
}

void WebSession::WriteByte(uint16_t address, uint8_t value) { AttachedDebugger().WriteByte(address, value); }

void WebSession::SetRegister(const std::string& name, uint16_t value) {
  Debugger& debugger = AttachedDebugger();
  if (name == "PC") {
    debugger.SetProgramCounter(value);
  } else if (name == "WP") {
    debugger.SetWorkspacePointer(value);
  } else if (name == "ST") {
    debugger.SetStatus(value);
  } else if (name.size() > 1 && name[0] == 'R') {
    const int n = std::stoi(name.substr(1));
    if (n >= 0 && n < 16) debugger.SetRegister(static_cast<unsigned>(n), value);
  }
}

const uint8_t* WebSession::FramePixelsToDraw(bool always) {
  const uint16_t* frame = machine_.screen.FrameBuffer;
  if (!always && std::equal(drawn_.begin(), drawn_.end(), frame)) return nullptr;
  std::copy_n(frame, drawn_.size(), drawn_.begin());
  return FramePixels();
}

const uint8_t* WebSession::FramePixels() {
  const uint16_t* frame = machine_.screen.FrameBuffer;
  for (size_t i = 0; i < FrameWidth * FrameHeight; ++i) {
    const uint16_t pixel = frame[i];
    rgba_[i * 4] = Widen((pixel >> 10) & 31);
    rgba_[i * 4 + 1] = Widen((pixel >> 5) & 31);
    rgba_[i * 4 + 2] = Widen(pixel & 31);
    rgba_[i * 4 + 3] = 255;
  }
  return rgba_.data();
}

std::vector<FoldedReport> WebSession::TakeReports() {
  if (reports_dropped_ != 0) {
    reports_.push_back(
        {"(" + std::to_string(reports_dropped_) + " more reports in this storm not shown)", 1});
    reports_dropped_ = 0;
  }
  std::vector<FoldedReport> taken;
  taken.swap(reports_);
  return taken;
}

std::vector<uint8_t> WebSession::SaveState() const { return EncodeSaveState(*machine_.TakeSnapshot()); }

std::string WebSession::LoadState(std::span<const uint8_t> bytes) {
  auto snapshot = machine_.TakeSnapshot();
  if (std::string problem = DecodeSaveState(bytes, *snapshot); !problem.empty()) return problem;
  DetachDebugger();
  machine_.Restore(*snapshot);
  frames_shown_ = 0;
  return {};
}

void WebSession::ReportMessage(const char* text) {
  if (!reports_.empty() && reports_.back().text == text) {
    ++reports_.back().count;
  } else if (reports_.size() < MaxPendingReports) {
    reports_.push_back({text, 1});
  } else {
    ++reports_dropped_;
  }
}

void WebSession::PresentFrame(const uint16_t*) { ++frames_shown_; }

// Called once per scanline; a slice run through the debugger ends when its lines are done.
void WebSession::YieldTimeSlice() {
  if (debugger_ && lines_left_ != 0 && --lines_left_ == 0) debugger_->RequestPause();
}

}  // namespace tivaloren::web
