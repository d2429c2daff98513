#include "tools/asm/assembler.h"

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  return diagnostic.file + ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column) +
         ": error: " + diagnostic.message;
}

AssemblyResult Assemble(const std::string& path, std::string_view text, const SourceReader& read,
                        const AssemblyOptions& options) {
  return Assembly(read, options).Run(path, text);
}

}  // namespace tivaloren::assembler
