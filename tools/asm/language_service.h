// The language service: what an editor knows about a source, for the language server (tools/lsp)
// and the page's editor alike, built on the assembler itself (its line splitter, operand tokens,
// instruction table and a full assembly), standard library only. Lines and columns are 1-based and
// count bytes. A host does, for example:
//
//   // Highlighting, one line at a time, no assembly needed:
//   for (const Span& s : ClassifyLine(line)) Paint(s.column, s.length, TokenClassName(s.token_class));
//
//   // On every change: assemble the buffer with its COPY files (the provider's order is the host's:
//   // open buffers, then the disk, then the built-in library), then ask at a position.
//   const Analysis analysis = Analyze("/home/me/game.asm", text, WithBuiltInLibrary(ReadFromBuffersOrDisk),
//                                     {.include_dirs = {}, .library_dir = std::string(BuiltInLibraryDir)});
//   for (const Problem& p : analysis.problems) Mark(p.file, p.line, p.column, p.length, p.message);
//   if (auto hover = HoverAt(analysis, file, line, column)) Show(hover->text);      // symbol or mnemonic
//   if (auto target = DefinitionAt(analysis, file, line, column)) Go(*target);       // file, line, column
//   for (const Location& at : ReferencesAt(analysis, file, line, column, true)) List(at);
//   for (const Completion& c : CompletionsAt(&analysis, line_text, column)) Offer(c.label, c.kind, c.detail);
//
// Files are named as the assembler names them: the main file's name as given, a COPY'd file by the
// path its provider was asked for (the built-in library's as "<built-in library>/vdp.asm").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/assembler.h"

namespace tivaloren::language {

enum class TokenClass : uint8_t {
  Label,
  Mnemonic,
  Directive,
  Register,
  Number,
  String,
  Comment,
  Operator,
  Symbol
};
inline constexpr int TokenClassCount = 9;
// "label", "mnemonic", "directive", "register", "number", "string", "comment", "operator", "symbol":
// the semantic-token legend of the server and the page's class names.
std::string_view TokenClassName(TokenClass token_class);

struct Span {
  int column;  // 1-based
  int length;
  TokenClass token_class;
};

// One source line as the assembler reads it: a comment line (* in column 1, or ; first), or label,
// mnemonic (an instruction, a directive, a preprocessor command or macro call as .NAME), the operand
// field's tokens (registers, numbers >1F :101 12, strings 'x', operators, symbol references) and a
// trailing comment. Spans are in order and do not overlap; what cannot be read (a bad number) is left
// out. A mnemonic that takes no operands makes the rest of its line a comment, as the assembler does.
std::vector<Span> ClassifyLine(std::string_view line);

struct Location {
  std::string file;
  int line = 0;    // 1-based
  int column = 0;  // 1-based
  int length = 0;
};

enum class SymbolKind : uint8_t { Code, Data, Constant, Label };
std::string_view SymbolKindName(SymbolKind kind);  // "code label", "data label", "constant", "label"

struct Symbol {
  std::string name;  // as first written
  uint16_t value;
  SymbolKind kind;      // from the statement that defines it: an instruction, DATA/BSS..., EQU
  Location definition;  // the label's own span
};

struct Problem {  // an assembler diagnostic with the span it points at
  Location at;
  std::string message;
  assembler::Severity severity;
};

struct Analysis {
  std::string main;                                    // the main file's name
  std::map<std::string, std::string> files;            // every file the assembly read, by name
  std::vector<Problem> problems;                       // errors then warnings, in source order
  std::vector<Symbol> symbols;                         // sorted by upper-case name
  std::map<std::string, std::vector<Location>> uses;   // upper-case name: definition and references
  std::vector<assembler::LineAddress> line_addresses;  // the assembler's line table
  bool assembled = false;                              // no errors
};

// Assembles text (the main file, called name) and indexes it. Never throws for any input.
Analysis Analyze(const std::string& name, std::string_view text, const assembler::IncludeProvider& includes,
                 const assembler::AssemblyOptions& options);

// The symbol or local name under (or just before) the column, and the span it covers.
struct Hover {
  std::string text;  // plain text, several lines
  Location span;
};
// A symbol: name, value (>hex and decimal), kind, defining file:line. A mnemonic: its operands, what
// its format is, its opcode and the status bits it sets, from the instruction table.
std::optional<Hover> HoverAt(const Analysis& analysis, const std::string& file, int line, int column);
// Where the symbol under the position is defined (a label is its own definition).
std::optional<Location> DefinitionAt(const Analysis& analysis, const std::string& file, int line, int column);
// Every use of the symbol under the position, across the COPY'd files, its definition included or not.
std::vector<Location> ReferencesAt(const Analysis& analysis, const std::string& file, int line, int column,
                                   bool include_definition);
// The symbols defined in one file, in line order.
std::vector<Symbol> SymbolsIn(const Analysis& analysis, const std::string& file);

// The mnemonic hover alone (nullopt for a word that is no mnemonic): for a host without an analysis.
std::optional<std::string> MnemonicHelp(std::string_view mnemonic);

enum class CompletionKind : uint8_t { Mnemonic, Directive, Register, Label };
struct Completion {
  std::string label;
  CompletionKind kind;
  std::string detail;  // the operands of a mnemonic, the value of a label
};
// What may be written at the column of line: in the mnemonic field the instructions, directives and
// preprocessor commands; in the operand field the registers and the analysis's labels (none when
// analysis is null); nothing in a comment or the label field. Unfiltered: the editor filters by what
// is typed.
std::vector<Completion> CompletionsAt(const Analysis* analysis, std::string_view line, int column);

}  // namespace tivaloren::language
