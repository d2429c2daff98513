// Frames per second of a machine paced as the desktop program paces it: at 1x it should be 60, at 2x
// 120, within a few percent (the `of_target` counter is the ratio). Wall-clock time, so run it on a
// quiet machine:
//   build/default/bench/pacing_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/instruction_mix.h"
#include "host/common/frame_pacer.h"
#include "machine/host_interface.h"
#include "machine/machine.h"

namespace tivaloren::bench {
namespace {

class PacedHost final : public MachineHost {
 public:
  void ReportMessage(const char*) override {}
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override { (void)pacer.LinesDone(1); }
  bool YieldsEachScanline() const override { return false; }
  bool CountsScanlines() const override { return true; }
  void ScanlinesPassed(int count) override { (void)pacer.LinesDone(count); }
  host::FramePacer pacer;
};

// state.range(0) indexes host::FramePacer::Speeds; each iteration runs half a second's frames.
void PacedFrames(benchmark::State& state) {
  const int speed_index = static_cast<int>(state.range(0));
  const host::FramePacer::Speed speed = host::FramePacer::Speeds[speed_index];
  const auto machine = std::make_unique<Machine>();
  for (size_t i = 0; i < StatusPoll.size(); ++i) machine->cpu.bus.RomImage[i] = StatusPoll[i];
  machine->Reset();
  PacedHost host;
  host.pacer.SetSpeed(speed_index);
  machine->SetHost(&host);
  RunControl control;
  const uint64_t batch = static_cast<uint64_t>(FramesPerSecond * speed.numerator / (2 * speed.denominator));
  control.frame_limit = 1;
  machine->Run(control);  // the schedule starts at the first frame
  for (auto _ : state) {
    control.frame_limit += batch;
    machine->Run(control);
  }
  machine->SetHost(nullptr);
  const double target = FramesPerSecond * speed.numerator / double(speed.denominator);
  const double frames = static_cast<double>(control.frames - 1);
  state.SetLabel(std::to_string(speed.numerator) + "/" + std::to_string(speed.denominator) + " of real time");
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["of_target"] = benchmark::Counter(frames / target, benchmark::Counter::kIsRate);
}
BENCHMARK(PacedFrames)
    ->ArgName("speed")
    ->Arg(host::FramePacer::RealTime)
    ->Arg(host::FramePacer::RealTime + 1)
    ->Iterations(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tivaloren::bench

BENCHMARK_MAIN();
