#include "runner/trace.h"

#include "cpu/disassembler.h"
#include "tools/common/terminal_text.h"

namespace tivaloren::runner {

// Address, the instruction word and the extension words it uses, then the instruction. Memory is
// peeked, so tracing never changes what the VDP ports do.
void TraceWriter::BeforeInstruction(const Machine& machine) {
  const uint16_t pc = machine.cpu.PC;
  const Disassembly line =
      DisassembleAt(pc, [&machine](uint16_t address) { return machine.PeekWord(address); });
  if (symbols_ != nullptr) {
    if (const std::string* label = symbols_->NameOf(pc))
      std::fprintf(out_, "%s:\n", EscapeControlBytes(*label).c_str());
  }
  std::fprintf(out_, "%04X ", pc);
  for (int i = 0; i < 3; ++i) {
    if (i < line.words) {
      std::fprintf(out_, " %04X", machine.PeekWord(static_cast<uint16_t>(pc + 2 * i)));
    } else {
      std::fputs("     ", out_);
    }
  }
  // Names come from a file: their control bytes are escaped before they reach a terminal.
  const std::string text =
      symbols_ != nullptr ? EscapeControlBytes(symbols_->NameOperands(line.text)) : line.text;
  std::fprintf(out_, "  %s\n", text.c_str());
}

}  // namespace tivaloren::runner
