// Rewind: what keeping the history costs a plain run (the same program with and without it), and
// how long a step back takes anywhere in ten minutes of emulated time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <span>

#include "bench/instruction_mix.h"
#include "machine/history.h"
#include "machine/machine.h"

namespace tivaloren::bench {
namespace {

// Streams bytes into VRAM and reads the status each pass: a frame drawn every 5,764 instructions
// and all of VRAM rewritten every few frames, the most a keyframe has to keep.
//   4000 LI   R1,>0040       400E INC  R2
//   4004 MOVB R1,@>8C02      4010 MOVB R2,@>8C00
//   4008 SWPB R1             4014 MOVB @>8802,R3
//   400A MOVB R1,@>8C02      4018 JMP  >400E
constexpr uint16_t VramStream[] = {0x0201, 0x0040, 0xD801, 0x8C02, 0x06C1, 0xD801, 0x8C02,
                                   0x0582, 0xD802, 0x8C00, 0xD0E0, 0x8802, 0x10FA};

// As a game's frame: waits for the vertical blank by polling the status, then writes 128 bytes of
// the sprite table at VRAM 0300, different each frame.
//   4000 LI   R1,>0043       4012 MOVB R3,@>8C00      401E MOVB @>8802,R4
//   4004 MOVB R1,@>8C02      4016 AI   R3,>0100       4022 JLT  >4000
//   4008 SWPB R1             401A DEC  R2             4024 JMP  >401E
//   400A MOVB R1,@>8C02      401C JNE  >4012
//   400E LI   R2,>0080
constexpr uint16_t FrameUpdates[] = {0x0201, 0x0043, 0xD801, 0x8C02, 0x06C1, 0xD801, 0x8C02,
                                     0x0202, 0x0080, 0xD803, 0x8C00, 0x0223, 0x0100, 0x0602,
                                     0x16FA, 0xD0E0, 0x8802, 0x11EE, 0x10FC};

std::span<const uint16_t> Program(int64_t index) {
  switch (index) {
    case 0:
      return FrameUpdates;
    case 1:
      return InstructionMix;
    default:
      return VramStream;
  }
}

std::unique_ptr<Machine> MachineWith(std::span<const uint16_t> words) {
  auto machine = std::make_unique<Machine>();
  for (size_t i = 0; i < words.size(); ++i) machine->cpu.bus.RomImage[i] = words[i];
  machine->Reset();
  return machine;
}

// arg 0: the program (0 the frame updates, 1 the instruction mix, which never reads the status, 2 the
// VRAM stream); arg 1: history kept.
void PlainRunHistory(benchmark::State& state) {
  const auto machine = MachineWith(Program(state.range(0)));
  History history;
  if (state.range(1) != 0) {
    machine->SetHistory(&history);
    history.Edited(*machine);
  }
  RunControl control;
  constexpr uint64_t Batch = 10'000'000;
  for (auto _ : state) {
    control.instruction_limit += Batch;
    machine->Run(control);
  }
  machine->SetHistory(nullptr);
  state.SetItemsProcessed(static_cast<int64_t>(control.instructions));
  state.counters["history_MB"] = static_cast<double>(history.Bytes()) / (1 << 20);
}
BENCHMARK(PlainRunHistory)
    ->ArgNames({"program", "history"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// Ten minutes of the VRAM stream kept, then steps back to random positions in them: the mean in the
// benchmark's time, the slowest as worst_ms.
void StepBackInTenMinutes(benchmark::State& state) {
  const auto machine = MachineWith(VramStream);
  History history;
  machine->SetHistory(&history);
  history.Edited(*machine);
  RunControl control;
  control.frame_limit = 10 * 60 * FramesPerSecond;
  machine->Run(control);
  const uint64_t end = machine->Position();
  std::mt19937_64 random(1);
  std::uniform_int_distribution<uint64_t> anywhere(history.Oldest() + 1, end);
  double worst = 0;
  for (auto _ : state) {
    const uint64_t position = anywhere(random);
    const auto start = std::chrono::steady_clock::now();
    history.Seek(*machine, position - 1);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    worst = std::max(worst, took.count());
  }
  machine->SetHistory(nullptr);
  state.counters["worst_ms"] = worst;
  state.counters["history_MB"] = static_cast<double>(history.Bytes()) / (1 << 20);
  state.counters["minutes_kept"] = static_cast<double>(history.Frames().size()) / (60.0 * FramesPerSecond);
}
BENCHMARK(StepBackInTenMinutes)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace tivaloren::bench

BENCHMARK_MAIN();
