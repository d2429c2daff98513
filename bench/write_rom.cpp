// Writes one of the benchmark programs as a ROM image file, for runs under callgrind.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>

#include "bench/instruction_mix.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "mix") != 0 && std::strcmp(argv[1], "poll") != 0)) {
    std::fprintf(stderr, "usage: write_rom mix|poll FILE\n");
    return 2;
  }
  using namespace tivaloren::bench;
  const std::span<const uint16_t> words =
      std::strcmp(argv[1], "mix") == 0 ? std::span<const uint16_t>(InstructionMix) : StatusPoll;
  std::ofstream out(argv[2], std::ios::binary);
  for (uint16_t word : words) out.put(static_cast<char>(word >> 8)).put(static_cast<char>(word));
  return out ? 0 : 1;
}
