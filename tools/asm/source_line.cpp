/*
 * Cuts a source line into label, mnemonic, operands and trailing text by scanning once from left
 * to right. The fields are views into the caller's line, so that line must outlive them.
 * SplitStatement shifts lines that start with '.' so that SplitFields cannot take the command for
 * a label, and hands other lines straight on. The remaining functions test names and format
 * numbers, and keep no state.
 */
#include "tools/asm/source_line.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace tivaloren::assembler {
namespace {

// A field ends at a blank or ';' outside quotes.
size_t FieldEnd(std::string_view line, size_t i) {
  // Holds the quote character that opened the string, so the other kind is plain text inside it.
  // An unclosed quote runs to the end of the line.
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

// Where the expression goes on after the blank at end: one blank, a binary operator, one blank and the
// start of a term (>8C00 + 2). Zero when the blank ends the operand field.
size_t ContinuedAt(std::string_view line, size_t end) {
  if (end >= line.size() || line[end] != ' ') return 0;
  const std::string_view after = line.substr(end + 1);
  const size_t length = BinaryOperatorLength(after);
  // In ">8C00 + 2" end is 5 and the operator has length 1, so the result is 5 + 1 + 1 + 1 = 8, the
  // index of the '2'.
  if (length == 0 || after.size() < length + 2 || after[length] != ' ') return 0;
  const char term = after[length + 1];
  return IsBlank(term) || term == ';' ? 0 : end + 1 + length + 1;
}

}  // namespace

size_t BinaryOperatorLength(std::string_view text) {
  // Shifts are tested as pairs because a single '>' is no operator: it starts a hex number.
  if (text.starts_with("<<") || text.starts_with(">>")) return 2;
  return !text.empty() && std::string_view("+-*/%&|^").find(text[0]) != std::string_view::npos ? 1 : 0;
}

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
    // A ';' is not stepped over, so every later take stops at it too and leaves its field absent.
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
  for (;;) {
    size_t next = end;
    // take never yields an empty field, so end - 1 is a valid index.
    if (line[end - 1] == ',') {
      next = SkipBlanks(line, end);  // MOV R1, R2
    } else if (const size_t term = ContinuedAt(line, end); term != 0) {
      next = term;  // AI R2,'@ ' - '9 '
    }
    if (next == end || next >= line.size() || line[next] == ';') break;
    end = FieldEnd(line, next);
  }
  fields.operands.text = line.substr(start, end - start);
  if (const size_t rest = SkipBlanks(line, end); rest < line.size()) {
    fields.rest = {line.substr(rest), static_cast<int>(rest) + 1};
    // For "DATA 1 -2" the operands are "1", the rest is "-2" and this is true, which lets
    // OperandFieldComplete report the blank.
    fields.rest_after_one_space = rest == end + 1 && line[end] == ' ';
  }
  return fields;
}

Fields SplitStatement(std::string_view line) {
  const size_t first = SkipBlanks(line, 0);
  if (first == line.size() || line[first] != '.') return SplitFields(line);
  // Split a copy that starts with one blank, then point the fields back into line.
  const std::string padded = " " + std::string(line.substr(first));
  Fields fields = SplitFields(padded);
  for (Field* field : {&fields.label, &fields.mnemonic, &fields.operands, &fields.rest}) {
    if (field->column == 0) continue;
    // Index 1 of the copy is index first of line, so columns move by first - 1: with no indent,
    // column 2 becomes 1. The text must be pointed back as well, since the copy dies on return.
    field->column += static_cast<int>(first) - 1;
    field->text = line.substr(static_cast<size_t>(field->column - 1), field->text.size());
  }
  if (fields.mnemonic.column == 0) std::swap(fields.label, fields.mnemonic);  // ".X:" alone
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
    // Leaving at the first value above 15 also keeps a long digit string from overflowing n.
    // Leading zeros pass: R007 is 7.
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
  // Only the low 16 bits are shown, so -1 gives FFFF.
  for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(value >> shift) & 0xF];
  return text;
}

std::string Hex2(uint8_t value) { return Hex4(value).substr(2); }

std::string WithThousands(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before index 1
    // and index 4.
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace tivaloren::assembler
