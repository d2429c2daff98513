// The assembler as a library: a two-pass TMS9900 cross-assembler in the community's syntax, producing
// the raw ROM image that the machine places at 4000-7FFF. Mnemonics and formats come from the CPU's
// instruction table. It uses the standard library only and reads nothing itself: the command-line
// program, the desktop program and the browser edition each give it the source text and a way to
// read the files COPY names. A host that assembles what its user opens does, for example:
//
//   const AssemblyResult result = Assemble(
//       "/home/me/game.asm", text, WithBuiltInLibrary(ReadSourceFile),
//       {.include_dirs = {}, .library_dir = std::string(BuiltInLibraryDir), .defines = {}});
//   for (const Diagnostic& d : result.errors) Show(FormatDiagnostic(d));  // or d.file, d.line, ...
//   if (result.errors.empty()) Load(result.image);  // and result.symbols for the debugger
//
// (WithBuiltInLibrary and BuiltInLibraryDir: tools/asm/include_library.h; ReadSourceFile:
// tools/asm/source_files.h; a browser leaves ReadSourceFile out.)
#pragma once

#include <cstdint>
#include <functional>
#include <span>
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

// Everything an assembly gives. Diagnostics beyond the first 1000 errors (the assembly stops there)
// and 1000 warnings are dropped.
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
// Reads what FormatSymbols wrote (a debugger naming a ROM's addresses from its symbol file); false
// with error naming the line when a line is not of that form.
bool ParseSymbols(std::string_view text, std::vector<SymbolEntry>& symbols, std::string& error);

// Where COPY reads the files it names. The assembler composes each candidate path (the folder, then
// the name COPY gives, made lexically normal) and asks for it; the provider answers Found with the
// text, NotFound to let the search go on to the next folder, or Unreadable with the reason in error,
// which stops the search and is reported at the COPY. Each path is asked for at most once per
// assembly, so both passes see the same text. Any callable will do: a map of texts in memory, the
// file system (tools/asm/source_files.h), the built-in library (tools/asm/include_library.h), or a
// chain of them.
enum class IncludeStatus : uint8_t { Found, NotFound, Unreadable };
using IncludeProvider =
    std::function<IncludeStatus(const std::string& path, std::string& text, std::string& error)>;

// Far above any real program: a source whose COPY files (each time they are copied), macros and
// .REPT blocks add up to more than this stops with an error; the file readers refuse larger files.
inline constexpr size_t MaxSourceBytes = size_t{16} << 20;

struct AssemblyOptions {
  // COPY looks beside the copying file, then in these folders in order (-I), then in library_dir.
  std::vector<std::string> include_dirs;
  std::string library_dir;  // empty: no library folder
  // Symbols defined before the first line (-D NAME[=VALUE]), for .IFDEF and the other conditions.
  std::vector<std::pair<std::string, int32_t>> defines;
  // What the message of a COPY found nowhere ends with: how to make the file found, in the host's
  // own terms (the command line's -I; the page's list of the project's files).
  std::string copy_advice = "add the folder that holds it with -I DIR";
};

// NAME or NAME=VALUE (a number as in a source: 12, >C, :1100) as -D gives it; VALUE defaults to 1.
bool ParseDefine(std::string_view text, std::pair<std::string, int32_t>& define, std::string& error);

// The words the assembler reads in the mnemonic field besides the CPU's instruction table (which
// cpu/instruction_set.h gives), for an editor's highlighting and completion.
std::span<const std::string_view> DirectiveNames();  // AORG, DATA, ... in upper case
// .IFDEF, .ELSE, .DEFM, ...; any other .NAME calls the macro NAME.
std::span<const std::string_view> PreprocessorCommands();
struct PseudoInstruction {
  std::string_view mnemonic;
  uint16_t word;
  std::string_view meaning;  // the instruction it stands for
};
std::span<const PseudoInstruction> PseudoInstructions();  // NOP, RT

// The assembler's one entry point. Assembles source, the main file known as name (its folder is where
// COPY looks first), reading the files named by COPY through includes (an empty provider finds
// none). Uses no file system, no globals and no threads of its own: any number of assemblies may run
// at once, each on one thread. Errors never throw; the result holds the image only when there are no
// errors.
AssemblyResult Assemble(const std::string& name, std::string_view source,
                        const IncludeProvider& includes = {}, const AssemblyOptions& options = {});

}  // namespace tivaloren::assembler
