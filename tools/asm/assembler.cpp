#include "tools/asm/assembler.h"

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {

namespace {

// Control bytes of a source reach the terminal as \xNN, never raw.
std::string Escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      escaped += "\\x" + Hex2(byte);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  const char* kind = diagnostic.severity == Severity::Warning ? ": warning: " : ": error: ";
  return Escaped(diagnostic.file) + ":" + std::to_string(diagnostic.line) + ":" +
         std::to_string(diagnostic.column) + kind + Escaped(diagnostic.message);
}

std::string FormatSymbols(const std::vector<SymbolEntry>& symbols) {
  std::string text;
  for (const SymbolEntry& symbol : symbols) {
    text += symbol.name + " >" + Hex4(symbol.value) + " " + symbol.file + ":" + std::to_string(symbol.line) +
            "\n";
  }
  return text;
}

AssemblyResult Assemble(const std::string& path, std::string_view text, const SourceReader& read,
                        const AssemblyOptions& options) {
  return Assembly(read, options).Run(path, text);
}

}  // namespace tivaloren::assembler
