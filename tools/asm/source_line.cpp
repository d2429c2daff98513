#include "tools/asm/source_line.h"

#include <algorithm>
#include <cctype>

namespace tivaloren::assembler {
namespace {

// A field ends at a blank or ';' outside quotes.
size_t FieldEnd(std::string_view line, size_t i) {
  char quote = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;  // a doubled quote closes and reopens
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (IsBlank(c) || c == ';') {
      break;
    }
  }
  return i;
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view line, size_t i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

Fields SplitFields(std::string_view line) {
  Fields fields;
  size_t i = 0;
  auto take = [&](Field& field) {
    i = SkipBlanks(line, i);
    if (i >= line.size() || line[i] == ';') return false;
    const size_t end = FieldEnd(line, i);
    field = {line.substr(i, end - i), static_cast<int>(i) + 1};
    i = end;
    return true;
  };
  if (!line.empty() && !IsBlank(line[0])) take(fields.label);
  if (!take(fields.mnemonic)) return fields;
  if (fields.label.column == 0 && fields.mnemonic.text.ends_with(':')) {
    fields.label = fields.mnemonic;
    fields.mnemonic = {};
    if (!take(fields.mnemonic)) return fields;
  }
  if (!take(fields.operands)) return fields;
  const size_t start = static_cast<size_t>(fields.operands.column - 1);
  size_t end = i;
  while (line[end - 1] == ',') {
    const size_t next = SkipBlanks(line, end);
    if (next >= line.size() || line[next] == ';') break;
    end = FieldEnd(line, next);
  }
  fields.operands.text = line.substr(start, end - start);
  if (const size_t rest = SkipBlanks(line, end); rest < line.size()) {
    fields.rest = {line.substr(rest), static_cast<int>(rest) + 1};
  }
  return fields;
}

bool LooksLikeRegister(std::string_view name) {
  return name.size() >= 2 && (name[0] == 'R' || name[0] == 'r') &&
         std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<int32_t> RegisterNumber(std::string_view name) {
  if (!LooksLikeRegister(name)) return std::nullopt;
  int n = 0;
  for (char c : name.substr(1)) {
    n = n * 10 + (c - '0');
    if (n > 15) return std::nullopt;
  }
  return n;
}

bool IsValidLabel(std::string_view name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string Hex4(int64_t value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(value >> shift) & 0xF];
  return text;
}

std::string Hex2(uint8_t value) { return Hex4(value).substr(2); }

}  // namespace tivaloren::assembler
