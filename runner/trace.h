// The --trace output: one line per top-level instruction, written before it executes.
#pragma once

#include <cstdio>

#include "machine/machine.h"

namespace tivaloren::runner {

class TraceWriter : public InstructionObserver {
 public:
  explicit TraceWriter(std::FILE* out) : out_(out) {}
  void BeforeInstruction(const Machine& machine) override;

 private:
  std::FILE* out_;
};

}  // namespace tivaloren::runner
