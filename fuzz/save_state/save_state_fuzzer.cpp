// The save-state loader on any bytes: a file is refused with a reason, or it is a state the machine
// runs from and writes back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace {

using namespace tivaloren;

void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine* const machine = new Machine;
  auto snapshot = machine->TakeSnapshot();
  const auto unchanged = machine->TakeSnapshot();
  if (!DecodeSaveState({data, size}, *snapshot).empty()) {
    Require(*snapshot == *unchanged, "a refused file changes nothing");
    return 0;
  }
  const std::vector<uint8_t> again = EncodeSaveState(*snapshot);
  Require(again.size() == size && std::equal(again.begin(), again.end(), data),
          "an accepted file is written back unchanged");
  machine->Restore(*snapshot);
  RunControl control;
  control.instruction_limit = 256;
  machine->Run(control);
  return 0;
}
