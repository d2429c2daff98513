#include "runner/headless_run.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "machine/host_interface.h"
#include "machine/machine.h"
#include "runner/trace.h"

namespace tivaloren::runner {
namespace {

// Reports are printed and the run goes on at once, as if the user had closed the box.
class HeadlessHost : public MachineHost {
 public:
  HeadlessHost(std::FILE* out, RunResult& result) : out_(out), result_(result) {}

  void ReportMessage(const char* text) override {
    ++result_.report_count;
    if (result_.reports.size() < KeptReports) result_.reports.emplace_back(text);
    if (out_) std::fprintf(out_, "report: %s\n", text);
  }
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override {}

 private:
  std::FILE* out_;
  RunResult& result_;
};

}  // namespace

std::string RomOpenProblem(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return std::strerror(EISDIR);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return {};
}

bool RunHeadless(const RunOptions& options, RunResult& result) {
  ClearMachineToPowerOn();
  if (LoadRomImage(options.rom_path.c_str()) != 0) return false;

  HeadlessHost host(options.reports, result);
  SetMachineHost(&host);
  RunControl control;
  control.instruction_limit = options.instruction_limit;
  control.frame_limit = options.frame_limit;
  if (options.trace) {
    TraceWriter trace(options.trace);
    RunEmulation(control, &trace);
  } else {
    RunEmulation(control);
  }
  SetMachineHost(nullptr);

  result.instructions = control.instructions;
  result.frames = control.frames;
  return true;
}

}  // namespace tivaloren::runner
