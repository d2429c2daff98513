// Writes one of the benchmark programs as a ROM image file, for runs under callgrind.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>

#include "bench/instruction_mix.h"

int main(int argc, char** argv) {
  using namespace tivaloren::bench;
  struct Program {
    const char* name;
    std::span<const uint16_t> words;
  };
  const Program programs[] = {{"mix", InstructionMix}, {"calls", CallMix}, {"poll", StatusPoll}};
  const Program* chosen = nullptr;
  for (const Program& program : programs) {
    if (argc == 3 && std::strcmp(argv[1], program.name) == 0) chosen = &program;
  }
  if (chosen == nullptr) {
    std::fprintf(stderr, "usage: write_rom mix|calls|poll FILE\n");
    return 2;
  }
  const std::span<const uint16_t> words = chosen->words;
  std::ofstream out(argv[2], std::ios::binary);
  for (uint16_t word : words) out.put(static_cast<char>(word >> 8)).put(static_cast<char>(word));
  return out ? 0 : 1;
}
