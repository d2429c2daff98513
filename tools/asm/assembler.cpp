#include "tools/asm/assembler.h"

#include <new>

#include "tools/asm/assembly.h"
#include "tools/asm/expression.h"
#include "tools/asm/source_line.h"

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

bool ParseDefine(std::string_view text, std::pair<std::string, int32_t>& define, std::string& error) {
  const size_t equals = text.find('=');
  define.first = std::string(text.substr(0, equals));
  define.second = 1;
  if (!IsValidLabel(define.first) || LooksLikeRegister(define.first)) {
    error = "'" + define.first + "' is not a symbol name";
    return false;
  }
  if (equals == std::string_view::npos) return true;
  const std::string_view value = text.substr(equals + 1);
  std::vector<Token> tokens;
  SourceError problem;
  size_t pos = 0;
  ExpressionValue result;
  if (!Tokenize(value, 1, tokens, problem) || tokens.empty() ||
      !ParseExpression(tokens, pos, nullptr, 0, false, result, problem) || pos != tokens.size() ||
      result.undefined || result.value_error) {
    error = "'" + std::string(value) + "' is not a number (write 12, >C or :1100)";
    return false;
  }
  define.second = result.value;
  return true;
}

AssemblyResult Assemble(const std::string& name, std::string_view source, const IncludeProvider& includes,
                        const AssemblyOptions& options) {
  try {
    return Assembly(includes, options).Run(name, source);
  } catch (const std::bad_alloc&) {
    // Whatever was built is gone with the assembly; what is left is enough for one message.
    AssemblyResult result;
    result.errors.push_back(
        {name, 1, 1, "out of memory while assembling; is the source far larger than a program?"});
    return result;
  }
}

}  // namespace tivaloren::assembler
