// A two-pass TMS9900 cross-assembler in the community's syntax, producing the raw ROM image that the
// machine places at 4000-7FFF. Mnemonics and formats come from the CPU's instruction table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tivaloren::assembler {

inline constexpr uint16_t RomStart = 0x4000;
inline constexpr uint32_t RomEnd = 0x8000;  // one past the last ROM byte

struct Diagnostic {
  std::string file;
  int line;    // 1-based
  int column;  // 1-based
  std::string message;
};

// "file:line:column: error: message"
std::string FormatDiagnostic(const Diagnostic& diagnostic);

struct AssemblyResult {
  std::vector<Diagnostic> errors;  // in source order; empty on success
  std::vector<uint8_t> image;      // bytes from 4000 up to the highest byte placed; gaps are 00
  std::string listing;             // address, words and source line of every line
};

// Reads a whole file into text; on failure fills error with the reason and returns false.
using SourceReader = std::function<bool(const std::string& path, std::string& text, std::string& error)>;

bool ReadSourceFile(const std::string& path, std::string& text, std::string& error);

// Assembles text, known as path; COPY names files relative to the including file's folder and reads
// them with read.
AssemblyResult Assemble(const std::string& path, std::string_view text,
                        const SourceReader& read = ReadSourceFile);

}  // namespace tivaloren::assembler
