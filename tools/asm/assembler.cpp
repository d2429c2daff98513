#include "tools/asm/assembler.h"

#include <algorithm>
#include <charconv>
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

bool ParseSymbols(std::string_view text, std::vector<SymbolEntry>& symbols, std::string& error) {
  symbols.clear();
  int number = 0;
  while (!text.empty()) {
    ++number;
    std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // NAME >XXXX FILE:LINE, where FILE may hold blanks and colons of its own.
    const size_t first_blank = line.find(' ');
    const size_t colon = line.rfind(':');
    SymbolEntry symbol{};
    unsigned value = 0;
    int defined_at = 0;
    const bool well_formed =
        first_blank != std::string_view::npos && first_blank + 7 < line.size() &&
        line[first_blank + 1] == '>' && line[first_blank + 6] == ' ' && colon != std::string_view::npos &&
        colon > first_blank + 7 &&
        std::from_chars(line.data() + first_blank + 2, line.data() + first_blank + 6, value, 16).ptr ==
            line.data() + first_blank + 6 &&
        std::from_chars(line.data() + colon + 1, line.data() + line.size(), defined_at).ptr ==
            line.data() + line.size();
    if (!well_formed || first_blank == 0) {
      error = "line " + std::to_string(number) + ": expected NAME >XXXX file.asm:LINE";
      return false;
    }
    symbol.name = std::string(line.substr(0, first_blank));
    symbol.value = static_cast<uint16_t>(value);
    symbol.file = std::string(line.substr(first_blank + 7, colon - first_blank - 7));
    symbol.line = defined_at;
    symbols.push_back(std::move(symbol));
  }
  return true;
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
