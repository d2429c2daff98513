#include "runner/trace.h"

#include "cpu/cpu_state.h"
#include "cpu/instruction_set.h"
#include "machine/memory_bus.h"

namespace tivaloren::runner {

// Memory is peeked, so tracing never changes what the VDP ports do.
void TraceWriter::BeforeInstruction() {
  const uint16_t pc = Cpu.PC;
  const uint16_t word = PeekWord(pc);
  const InstructionInfo* info = FindInstruction(word);
  const std::string_view name = info ? info->mnemonic : std::string_view("DATA");
  std::fprintf(out_, "%04X  %04X  %.*s\n", pc, word, static_cast<int>(name.size()), name.data());
}

}  // namespace tivaloren::runner
