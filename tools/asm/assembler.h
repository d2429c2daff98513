// A two-pass TMS9900 cross-assembler in the community's syntax, producing the raw ROM image that the
// machine places at 4000-7FFF. Mnemonics and formats come from the CPU's instruction table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bus/memory_map.h"

namespace tivaloren::assembler {

inline constexpr uint16_t RomStart = RomBase;
inline constexpr uint32_t RomEnd = tivaloren::RomEnd;  // one past the last ROM byte

enum class Severity : uint8_t { Error, Warning };

struct Diagnostic {
  std::string file;
  int line;    // 1-based
  int column;  // 1-based
  std::string message;
  Severity severity = Severity::Error;
};

// "file:line:column: error: message" (or "warning:"), control bytes written as \xNN.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

struct SymbolEntry {
  std::string name;  // as first written
  uint16_t value;
  std::string file;  // where it is defined
  int line;
};

// Where a source line placed its first byte: how a debugger goes from a line to an address and back.
struct LineAddress {
  std::string file;
  int line;  // 1-based; inside a macro, the line of its body
  uint16_t address;
};

struct AssemblyResult {
  std::vector<Diagnostic> errors;           // in source order; empty on success
  std::vector<Diagnostic> warnings;         // in source order; they do not stop the output
  std::vector<uint8_t> image;               // bytes from 4000 up to the highest byte placed; gaps are 00
  std::string listing;                      // address, words and source line of every line, then the symbols
  std::vector<SymbolEntry> symbols;         // labels and EQUs, sorted by upper-case name
  std::vector<LineAddress> line_addresses;  // every line that placed bytes, in the order assembled
};

// One symbol per line: "NAME >XXXX file.asm:LINE".
std::string FormatSymbols(const std::vector<SymbolEntry>& symbols);

// Reads a whole file into text; on failure fills error with the reason and returns false. A reader sets
// error to NoSuchFile when nothing is at path, so that COPY goes on to the next folder.
using SourceReader = std::function<bool(const std::string& path, std::string& text, std::string& error)>;

inline constexpr std::string_view NoSuchFile = "no such file";

// Far above any real program: a source file larger than this is refused, and so is a source whose
// COPY files (each time they are copied) add up to more.
inline constexpr size_t MaxSourceBytes = size_t{16} << 20;

// Reads only a regular file, opened once; a FIFO, device, directory or socket is refused at once.
bool ReadSourceFile(const std::string& path, std::string& text, std::string& error);

struct AssemblyOptions {
  // COPY looks beside the copying file, then in these folders in order (-I), then in library_dir.
  std::vector<std::string> include_dirs;
  std::string library_dir;  // empty: no library folder
  // Symbols defined before the first line (-D NAME[=VALUE]), for .IFDEF and the other conditions.
  std::vector<std::pair<std::string, int32_t>> defines;
};

// NAME or NAME=VALUE (a number as in a source: 12, >C, :1100) as -D gives it; VALUE defaults to 1.
bool ParseDefine(std::string_view text, std::pair<std::string, int32_t>& define, std::string& error);

// Assembles text, known as path, reading the files named by COPY with read.
AssemblyResult Assemble(const std::string& path, std::string_view text,
                        const SourceReader& read = ReadSourceFile, const AssemblyOptions& options = {});

}  // namespace tivaloren::assembler
