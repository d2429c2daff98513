// The --trace output: one line per top-level instruction, written before it executes. With symbols,
// an address that has a name gets a "NAME:" line before its instruction, and operand addresses
// (@>XXXX and jump targets) are shown by name.
#pragma once

#include <cstdio>
#include <string>

#include "machine/machine.h"
#include "shared/symbol_file.h"

namespace tivaloren::runner {

class TraceWriter : public InstructionObserver {
 public:
  TraceWriter(std::FILE* out, const SymbolTable* symbols) : out_(out), symbols_(symbols) {}
  void BeforeInstruction(const Machine& machine) override;

 private:
  std::FILE* out_;
  const SymbolTable* symbols_;
};

}  // namespace tivaloren::runner
