// The data accesses an instruction is about to make, worked out from the state before it runs:
// the TMS9900's operand addresses depend only on the instruction, its extension words and the
// registers, so a debugger needs no hook on the bus to watch memory.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"

namespace tivaloren {

struct DataAccess {
  uint16_t address;  // a word access's even address, or a byte's own
  uint8_t size;      // 1 or 2
  bool write;

  bool Covers(uint16_t byte_address) const { return static_cast<uint16_t>(byte_address - address) < size; }
};

// In the order the instruction makes them. Register accesses count (registers are memory); the
// instruction fetch and extension words do not. An X's accesses are followed by its target's.
struct DataAccesses {
  std::array<DataAccess, 12> list{};
  int count = 0;

  void Add(uint16_t address, uint8_t size, bool write) {
    list[count++] = {size == 2 ? static_cast<uint16_t>(address & 0xFFFE) : address, size, write};
  }
};

// For the top-level instruction at PC.
DataAccesses PredictDataAccesses(const Machine& machine);

}  // namespace tivaloren
