#include "runner/trace.h"

#include <cctype>

#include "cpu/disassembler.h"
#include "tools/common/terminal_text.h"

namespace tivaloren::runner {
namespace {

bool IsHexWord(const std::string& text, size_t at) {
  if (at + 4 > text.size()) return false;
  for (size_t i = at; i < at + 4; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return at + 4 == text.size() || !std::isxdigit(static_cast<unsigned char>(text[at + 4]));
}

}  // namespace

// Only addresses are named: a symbolic operand (@>XXXX) and a jump's target; an immediate value
// may equal a label by chance.
std::string TraceWriter::Named(const std::string& text) const {
  const bool jump = !text.empty() && text[0] == 'J';
  std::string named;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool address = text[i] == '>' && IsHexWord(text, i + 1) && (jump || (i > 0 && text[i - 1] == '@'));
    const std::string* name =
        address ? symbols_->NameOf(static_cast<uint16_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16)))
                : nullptr;
    if (name == nullptr) {
      named += text[i];
      continue;
    }
    named += EscapeControlBytes(*name);
    i += 4;
  }
  return named;
}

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
  std::fprintf(out_, "  %s\n", (symbols_ != nullptr ? Named(line.text) : line.text).c_str());
}

}  // namespace tivaloren::runner
