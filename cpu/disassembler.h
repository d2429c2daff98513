// Instruction words as text in the usual TMS9900 assembler syntax, read from the instruction table.
// Not part of the emulation path: tracing and tools use it, the core never does.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tivaloren {

struct Disassembly {
  std::string text;  // "MOV  *R1+,@>8C00(R2)", "JMP  >4010", "DATA >0000" for an undefined word
  int words;         // 1-3: the instruction word and the extension words it uses
};

// Words used by the instruction that starts with this word, extension words included.
int InstructionLength(uint16_t word);

// The instruction word lies at address (jump targets count from it); extension holds the words
// after it. An extension word the instruction needs and the span lacks reads as 0000.
Disassembly Disassemble(uint16_t address, uint16_t word, std::span<const uint16_t> extension);

// Reads the instruction word at address and the extension words it needs through read_word.
Disassembly DisassembleAt(uint16_t address, const std::function<uint16_t(uint16_t)>& read_word);

// Instruction word bits the decode does not look at: words that differ only there act alike and
// read back as the same text (0210 is LI R0 like 0200).
uint16_t IgnoredBits(uint16_t word);

}  // namespace tivaloren
