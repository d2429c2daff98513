// Emulated instructions per second on a realistic mix and on one with calls (no rendering), the mix
// hosted as the Linux program hosts it, and the headless runner end to end on a ROM that polls the
// status every frame.
//
// Host instructions per emulated instruction, repeatable on a noisy machine:
//   bash bench/count_host_instructions.sh build/default
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <thread>

#include "bench/instruction_mix.h"
#include "host/common/frame_pacer.h"
#include "machine/machine.h"
#include "runner/headless_run.h"

namespace tivaloren::bench {
namespace {

std::unique_ptr<Machine> MachineWith(std::span<const uint16_t> words) {
  auto machine = std::make_unique<Machine>();
  for (size_t i = 0; i < words.size(); ++i) machine->cpu.bus.RomImage[i] = words[i];
  machine->Reset();
  return machine;
}

void MixThroughput(benchmark::State& state, std::span<const uint16_t> mix, MachineHost* host = nullptr) {
  const auto machine = MachineWith(mix);
  machine->SetHost(host);
  RunControl control;
  constexpr uint64_t Batch = 1'000'000;
  for (auto _ : state) {
    control.instruction_limit += Batch;
    machine->Run(control);
  }
  machine->SetHost(nullptr);
  state.SetItemsProcessed(static_cast<int64_t>(control.instructions));
  state.counters["frames"] = static_cast<double>(control.frames);
}
void InstructionMixThroughput(benchmark::State& state) { MixThroughput(state, InstructionMix); }
BENCHMARK(InstructionMixThroughput)->Unit(benchmark::kMillisecond);

// The mix with a subroutine call and a context switch per pass.
void CallMixThroughput(benchmark::State& state) { MixThroughput(state, CallMix); }
BENCHMARK(CallMixThroughput)->Unit(benchmark::kMillisecond);

// The mix hosted as the Linux program hosts it at unlimited speed, which gives up the time slice
// once per frame's worth of lines: arg 1 hears every scanline (as its debugger's runs do), arg 0
// hears the lines once per stretch the machine runs on (its plain runs).
class DesktopHost final : public MachineHost {
 public:
  explicit DesktopHost(bool each_line) : each_line_(each_line) {
    pacer_.SetSpeed(host::FramePacer::Unlimited);
  }
  void ReportMessage(const char*) override {}
  void PresentFrame(const uint16_t*) override {}
  void YieldTimeSlice() override { ScanlinesPassed(1); }
  bool YieldsEachScanline() const override { return each_line_; }
  bool CountsScanlines() const override { return true; }
  void ScanlinesPassed(int count) override {
    if (pacer_.LinesDone(count)) std::this_thread::yield();
  }

 private:
  bool each_line_;
  host::FramePacer pacer_;
};

void DesktopUnlimited(benchmark::State& state) {
  DesktopHost host(state.range(0) != 0);
  MixThroughput(state, InstructionMix, &host);
}
BENCHMARK(DesktopUnlimited)->ArgName("each_line")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void RunnerSixtyFrames(benchmark::State& state) {
  runner::RunOptions options;
  for (uint16_t word : StatusPoll)
    options.rom_image.append({static_cast<char>(word >> 8), static_cast<char>(word)});
  options.frame_limit = 60;
  uint64_t frames = 0;
  const auto machine = std::make_unique<Machine>();
  for (auto _ : state) {
    runner::RunResult result;
    runner::StartProblem problem;
    runner::RunHeadless(options, *machine, result, problem);
    frames += result.frames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(RunnerSixtyFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tivaloren::bench

BENCHMARK_MAIN();
