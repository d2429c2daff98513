#include "runner/headless_run.h"

#include <algorithm>

#include "machine/history.h"
#include "machine/host_interface.h"
#include "runner/report_printer.h"
#include "runner/trace.h"
#include "shared/input_file.h"

namespace tivaloren::runner {
namespace {

// Reports are printed and the run goes on at once, as if the user had closed the box.
class HeadlessHost : public MachineHost {
 public:
  HeadlessHost(std::FILE* out, RunResult& result) : printer_(out), result_(result) {}

  void ReportMessage(const char* text) override {
    ++result_.report_count;
    if (result_.reports.size() < KeptReports) result_.reports.emplace_back(text);
    printer_.Print(text);
  }
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override {}
  bool YieldsEachScanline() const override { return false; }

 private:
  ReportPrinter printer_;
  RunResult& result_;
};

// The saved state in place of the reset: read here, once, as every input is read.
std::string LoadStateFile(const std::string& path, Machine& machine) {
  file_io::InputFile file;
  file_io::ReadProblem problem;
  if (!file_io::ReadInputFile(path, file, problem)) return problem.text;
  return machine.LoadState({reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()});
}

// The ROM's bytes as Open loads them, then the reset, or the saved state in its place.
bool Start(const RunOptions& options, Machine& machine, StartProblem& problem) {
  machine.ClearToPowerOn();
  machine.PlaceRomImage(
      {reinterpret_cast<const uint8_t*>(options.rom_image.data()), options.rom_image.size()});
  if (options.load_state.empty()) {
    machine.Reset();
    return true;
  }
  problem = {options.load_state, LoadStateFile(options.load_state, machine)};
  return problem.problem.empty();
}

// The machine back by the frames asked for, from the frame on show.
uint64_t Rewind(const History& history, uint64_t frames, Machine& machine) {
  const std::ptrdiff_t shown = history.FrameAt(machine.Position());
  if (shown < 0) return 0;
  const auto back = static_cast<std::ptrdiff_t>(std::min<uint64_t>(frames, static_cast<uint64_t>(shown)));
  history.Seek(machine, history.Frames()[static_cast<size_t>(shown - back)]);
  return static_cast<uint64_t>(back);
}

}  // namespace

bool RunHeadless(const RunOptions& options, Machine& machine, RunResult& result, StartProblem& problem) {
  History history;
  if (options.rewind_frames) machine.SetHistory(&history);
  if (!Start(options, machine, problem)) {
    machine.SetHistory(nullptr);
    return false;
  }
  HeadlessHost host(options.reports, result);
  machine.SetHost(&host);
  RunControl control;
  control.instruction_limit = options.instruction_limit;
  control.frame_limit = options.frame_limit;
  if (options.trace) {
    TraceWriter trace(options.trace, options.symbols);
    machine.Run(control, trace);
  } else {
    machine.Run(control);
  }
  machine.SetHost(nullptr);
  result.instructions = control.instructions;
  result.frames = control.frames;
  if (options.rewind_frames) {
    result.frames_rewound = Rewind(history, *options.rewind_frames, machine);
    machine.SetHistory(nullptr);
  }
  return true;
}

}  // namespace tivaloren::runner
