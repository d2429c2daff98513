#include "host/common/address_entry.h"

#include <cctype>
#include <optional>
#include <vector>

#include "tools/asm/expression.h"

namespace tivaloren::host {
namespace {

// One to four hex digits, as the views write addresses.
std::optional<uint16_t> PlainHexWord(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A label wins over a hex word of the same spelling (ADD, BEEF): the user sees labels by name.
AddressEntry ReadAddress(std::string_view text, const SymbolTable& symbols) {
  AddressEntry entry;
  text = Trimmed(text);
  if (text.empty()) {
    entry.problem = "no address given: type a hex address (4010, >4010), a label or an expression (LOOP+4)";
    return entry;
  }
  if (const auto plain = PlainHexWord(text); plain && !symbols.ValueOf(text)) {
    entry.ok = true;
    entry.address = *plain;
    return entry;
  }
  std::vector<assembler::Token> tokens;
  assembler::SourceError error;
  if (!assembler::Tokenize(text, 1, tokens, error)) {
    entry.problem = "column " + std::to_string(error.column) + ": " + error.message;
    return entry;
  }
  const auto lookup = [&](const std::string& name) -> std::optional<int32_t> {
    entry.names_a_label = true;
    if (const auto value = symbols.ValueOf(name)) return *value;
    return std::nullopt;
  };
  size_t pos = 0;
  assembler::ExpressionValue value;
  if (!assembler::ParseExpression(tokens, pos, lookup, 0, false, value, error)) {
    entry.problem = "column " + std::to_string(error.column) + ": " + error.message;
    return entry;
  }
  if (pos != tokens.size()) {
    entry.problem = "column " + std::to_string(tokens[pos].column) + ": unexpected text after the address";
    return entry;
  }
  if (value.undefined) {
    entry.problem = symbols.Empty() ? "no label is known: the program has no symbol file"
                                    : "column " + std::to_string(value.undefined->column) + ": " +
                                          value.undefined->message;
    return entry;
  }
  if (value.value_error) {
    entry.problem = "column " + std::to_string(value.value_error->column) + ": " + value.value_error->message;
    return entry;
  }
  entry.ok = true;
  entry.address = static_cast<uint16_t>(value.value);
  return entry;
}

}  // namespace tivaloren::host
