#include "runner/headless_run.h"

#include <algorithm>

#include "machine/host_interface.h"
#include "machine/machine.h"
#include "machine/memory_bus.h"
#include "runner/report_printer.h"
#include "runner/trace.h"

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

 private:
  ReportPrinter printer_;
  RunResult& result_;
};

// The one place the ROM's bytes reach the machine: a short image fills only its own length, a
// longer one gives its first 16 KB, as the ROM loader does with a file.
void LoadRom(const std::string& image) {
  ClearMachineToPowerOn();
  const size_t count = std::min(image.size(), static_cast<size_t>(RomImageSize));
  for (size_t i = 0; i < count; ++i)
    ByteOf(RomImage, static_cast<unsigned>(i)) = static_cast<uint8_t>(image[i]);
  ResetMachine();
}

}  // namespace

void RunHeadless(const RunOptions& options, RunResult& result) {
  LoadRom(options.rom_image);

  HeadlessHost host(options.reports, result);
  SetMachineHost(&host);
  RunControl control;
  control.instruction_limit = options.instruction_limit;
  control.frame_limit = options.frame_limit;
  if (options.trace) {
    TraceWriter trace(options.trace, options.symbols);
    RunEmulation(control, &trace);
  } else {
    RunEmulation(control);
  }
  SetMachineHost(nullptr);

  result.instructions = control.instructions;
  result.frames = control.frames;
}

}  // namespace tivaloren::runner
