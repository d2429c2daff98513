// Shared pieces of the CPU tests: short names for the status bits and a fixture that runs
// programs of any length.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cpu/cpu_state.h"
#include "support/machine_fixture.h"

namespace tivaloren::testing {

inline constexpr uint16_t LGT = StLogicalGreater;
inline constexpr uint16_t AGT = StArithmeticGreater;
inline constexpr uint16_t EQ = StEqual;
inline constexpr uint16_t CY = StCarry;
inline constexpr uint16_t OV = StOverflow;
inline constexpr uint16_t OP = StOddParity;
inline constexpr uint16_t XB = StXop;

class CpuTest : public MachineTest {
 protected:
  void Place(uint16_t address, std::span<const uint16_t> words) {
    for (uint16_t word : words) {
      PlaceWords(address, {word});
      address += 2;
    }
  }
  // Places the program at the reset PC and executes its first instruction.
  void RunFirst(const std::vector<uint16_t>& program) {
    Place(0x4000, program);
    Step();
  }
};

}  // namespace tivaloren::testing
