// The debug adapter without a window: the session's platform on a plain thread, paced to the speed
// asked for, its reports and problems passed to the adapter, frames shown nowhere. The loop serves
// one client over a pair of file descriptors (stdin and stdout for `tivaloren --dap`).
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "host/common/frame_pacer.h"
#include "host/common/machine_session.h"
#include "host/dap/debug_adapter.h"

namespace tivaloren::dap {

class HeadlessPlatform : public host::SessionPlatform, private MachineHost {
 public:
  void Connect(DebugAdapter& adapter) { adapter_ = &adapter; }
  void SetSpeed(int index) { pacer_.SetSpeed(index); }

  bool StartThread(void (*body)(void*), void* argument) override;
  void WaitForThreadEnd() override;
  MachineHost& Host() override { return *this; }
  void RunStarting() override {}
  void StateChanged() override {}
  void ShowProblem(const std::string& text, const std::vector<assembler::Diagnostic>& errors) override;
  void ProgramLoaded(const std::string& path, const std::vector<std::string>& notices, bool rebuilt) override;

 private:
  void ReportMessage(const char* text) override;
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override { ScanlinesPassed(1); }
  bool YieldsEachScanline() const override { return false; }
  bool CountsScanlines() const override { return true; }
  void ScanlinesPassed(int count) override;

  DebugAdapter* adapter_ = nullptr;
  host::FramePacer pacer_;
  std::thread worker_;
};

// Serves one client on input/output until it disconnects or its stream ends; returns the exit
// status. library_dir: where COPY looks last.
int ServeHeadless(int input, int output, const std::string& library_dir);

}  // namespace tivaloren::dap
