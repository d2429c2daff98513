// The save-state loader on any bytes: a file is refused with a reason and changes nothing, or it is
// a state the machine runs from, which written back and read again is the same state.
//
// Most mutations would only break the checksum, so the mutator mends the header's size and
// checksum after seven mutations in eight and the loader's later checks are reached; the eighth
// keeps the header checks covered.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "machine/machine.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

using namespace tivaloren;

constexpr size_t HeaderSize = 20;

void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

void PutNumber(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The header's size and FNV-1a checksum made to match the bytes after it.
void MendHeader(uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = HeaderSize; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  PutNumber(data + 12, static_cast<uint32_t>(size - HeaderSize));
  PutNumber(data + 16, hash);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (size >= HeaderSize && seed % 8 != 0) MendHeader(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine* const machine = new Machine;
  static Snapshot* const unchanged = new Snapshot();
  static Snapshot* const snapshot = new Snapshot();
  static Snapshot* const again = new Snapshot();
  machine->TakeSnapshot(*unchanged);
  *snapshot = *unchanged;
  if (!DecodeSaveState({data, size}, *snapshot).empty()) {
    Require(*snapshot == *unchanged, "a refused file changes nothing");
    return 0;
  }
  const std::vector<uint8_t> written = EncodeSaveState(*snapshot);
  *again = *unchanged;
  Require(written.size() == SaveStateFileSize(), "a state is written at its size");
  Require(DecodeSaveState(written, *again).empty() && *again == *snapshot,
          "a written state reads back the same");
  machine->Restore(*snapshot);
  RunControl control;
  control.instruction_limit = 256;
  machine->Run(control);
  return 0;
}
