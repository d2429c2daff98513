// The machine behind the page: one Machine, run in slices that the page's animation callback asks
// for, with the debugger attached once the user pauses or sets a debug point. Single-threaded: the
// browser calls in between frames, so nothing here blocks or waits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/common/debug_points.h"
#include "machine/debugger.h"
#include "machine/history.h"
#include "machine/machine.h"
#include "shared/symbol_file.h"

namespace tivaloren::web {

// A report and how many times in a row it came.
struct FoldedReport {
  std::string text;
  uint64_t count = 1;
};

// What one slice did.
struct SliceResult {
  uint64_t instructions = 0;
  uint64_t frames = 0;
  bool paused = false;  // the debugger paused at a point (or the machine stopped itself)
  PauseEvent event;     // why, when paused
};

class WebSession final : private MachineHost {
 public:
  WebSession();
  ~WebSession() override;

  // As Open: the machine back to power-on, the image placed, then the reset. Returns a warning for an
  // empty image or one longer than the ROM window, else an empty string.
  std::string LoadRom(std::span<const uint8_t> image);
  // The image already loaded, from the reset again.
  void Restart();

  // Runs whole scanlines (22 instructions each) through the plain loop, or through the debugger when
  // one is attached or the page has debug points, where a point may pause the slice early. With run_to,
  // through the debugger until PC is that address (a pause then ends the slice as a finished step); a run to
  // a place the program never reaches goes on slice by slice, so the page keeps answering.
  SliceResult RunLines(uint64_t lines, std::optional<uint16_t> run_to = std::nullopt);
  // Step over and step out in slices, like a run to an address: BeginStep reads the step's goal
  // and returns nullopt when it goes on in RunStep's slices, or the event of a step that was a
  // single instruction (a step over anything but a call). Another run, command or load drops it.
  std::optional<PauseEvent> BeginStep(const std::string& name);
  SliceResult RunStep(uint64_t lines);

  // As the headless runner runs: the plain loop until the instruction or the frame limit.
  SliceResult RunLimited(uint64_t instruction_limit, uint64_t frame_limit);

  // The debugger: attached on first use, dropped by a load or a restart (the points stay).
  bool DebuggerAttached() const { return debugger_ != nullptr; }
  PauseEvent Command(const std::string& name, uint16_t address);
  // The program's symbols (the assembler's symbol file), or none: points typed with labels, the
  // disassembly's names. A point kept by its label moves to where the label now is.
  void SetSymbols(SymbolTable symbols);
  const SymbolTable& Symbols() const { return symbols_; }
  // The points are the desktop program's list; they outlive the debugger. Each Add returns the new
  // point's id, or 0 with the reason: AddPoint from the fields as typed (the point list's reader),
  // AddPointAt at one address (a labelled one kept by its label).
  int AddPoint(WatchKind kind, const std::string& where, const std::string& value,
               const std::string& condition, std::string& problem);
  int AddPointAt(WatchKind kind, uint16_t address);
  int AddPoint(const DebugPoint& point, std::string& problem);  // kept by its address
  bool SetPointEnabled(int id, bool enabled);
  bool DeletePoint(int id);
  void ClearPoints();
  const std::vector<host::SessionPoint>& Points() const { return points_.Points(); }
  uint64_t Position() const { return machine_.Position(); }
  // The machine's history, kept through every slice from the ROM's load on, so that step back and
  // run back reach into it straight after a pause. Its frames for a timeline, the one on show (-1
  // before the first kept), and a jump to one (the machine then stands still in the debugger);
  // rewinding while playing goes back `frames` frames from the one on show.
  size_t HistoryFrameCount() const { return history_.Frames().size(); }
  std::ptrdiff_t HistoryFrameOnShow() const { return history_.FrameAt(machine_.Position()); }
  size_t HistoryBytes() const { return history_.Bytes(); }
  PauseEvent SeekFrame(size_t index);
  PauseEvent RewindFrames(size_t frames);
  void WriteByte(uint16_t address, uint8_t value);
  void SetRegister(const std::string& name, uint16_t value);

  // The frame last shown, RGBA with the same colour widening as the runner's PNG screenshot.
  const uint8_t* FramePixels();
  // For drawing: the same pixels, or nullptr when the frame equals the one this returned last (a
  // program that keeps its picture still then costs the page no drawing). always: never nullptr.
  const uint8_t* FramePixelsToDraw(bool always);
  uint64_t FrameCount() const { return frames_shown_; }

  // The reports since the last call, repeats folded.
  std::vector<FoldedReport> TakeReports();
  bool ReportsPending() const { return !reports_.empty() || reports_dropped_ != 0; }

  std::vector<uint8_t> SaveState() const;
  // Returns why the state is refused, or an empty string; a refused state changes nothing.
  std::string LoadState(std::span<const uint8_t> bytes);

  Machine& machine() { return machine_; }

 private:
  void ReportMessage(const char* text) override;
  void PresentFrame(const uint16_t* frame) override;
  void YieldTimeSlice() override;
  bool YieldsEachScanline() const override { return debugger_ != nullptr; }
  Debugger& AttachedDebugger();
  template <typename Run>
  SliceResult RunDebugged(uint64_t lines, Run run, std::optional<uint16_t> run_to);
  void DetachDebugger();

  void PointsChanged();
  PauseEvent ForPage(PauseEvent event) const;

  History history_;
  Machine machine_;
  std::unique_ptr<Debugger> debugger_;
  host::DebugPointList points_;
  SymbolTable symbols_;

  uint64_t frames_shown_ = 0;
  uint64_t lines_left_ = 0;       // of a slice run through the debugger
  std::optional<StepGoal> step_;  // of the step running in slices
  std::vector<uint8_t> rgba_;
  std::vector<uint16_t> drawn_;  // the RGB555 frame FramePixelsToDraw returned last

  std::vector<FoldedReport> reports_;
  std::string last_report_;
  uint64_t reports_dropped_ = 0;
};

}  // namespace tivaloren::web
