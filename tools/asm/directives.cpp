#include <array>

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {

const Assembly::Directive* Assembly::FindDirective(std::string_view name) {
  static constexpr std::array<Directive, 16> Directives{{
      {"AORG", &Assembly::Aorg, true},
      {"DATA", &Assembly::Data, true},
      {"BYTE", &Assembly::Byte, true},
      {"TEXT", &Assembly::Text, true},
      {"BSS", &Assembly::Bss, true},
      {"EVEN", &Assembly::Even, false},
      {"EQU", &Assembly::Equ, true},
      {"END", &Assembly::End, false},
      {"COPY", &Assembly::Copy, false},
      {"DEF", &Assembly::Ignored, false},
      {"REF", &Assembly::Ignored, false},
      {"IDT", &Assembly::Ignored, false},
      {"TITL", &Assembly::Ignored, false},
      {"PAGE", &Assembly::Ignored, false},
      {"LIST", &Assembly::Ignored, false},
      {"UNL", &Assembly::Ignored, false},
  }};
  for (const Directive& directive : Directives) {
    if (directive.name == name) return &directive;
  }
  return nullptr;
}

// AORG, BSS and EQU shape the addresses of the first pass, so their operands may use only
// symbols defined above them; the first pass computes them and the second reuses the values.
std::optional<int32_t> Assembly::EarlyValue(int32_t low, int32_t high, const std::string& what) {
  if (pass_ == 2) return early_index_ < early_values_.size() ? early_values_[early_index_++] : std::nullopt;
  std::optional<int32_t> result;
  const int column = Column();
  ExpressionValue value;
  SourceError error;
  const SymbolLookup lookup = [this](const std::string& name) { return Lookup(name); };
  if (AtEnd()) {
    EarlyError(column, "missing operand");
  } else if (!ParseExpression(tokens_, pos_, lookup, static_cast<int32_t>(statement_start_), false, value,
                              error)) {
    EarlyError(error.column, error.message);
  } else if (value.undefined) {
    EarlyError(value.undefined->column,
               value.undefined->message + ": " + mnemonic_ + " may use only symbols defined above it");
  } else if (value.value_error) {
    EarlyError(value.value_error->column, value.value_error->message);
  } else if (!AtEnd()) {
    EarlyError(Column(), "unexpected text after the operand");
  } else if (value.value < low || value.value > high) {
    EarlyError(column, what + " out of range: " + std::to_string(value.value) + " (" + std::to_string(low) +
                           " to " + std::to_string(high) + ")");
  } else {
    result = value.value;
    if (value.wrapped) {
      Report(value.wrapped->column, "value wrapped modulo >10000: " + value.wrapped->message,
             Severity::Warning);
    }
  }
  early_values_.push_back(result);
  return result;
}

void Assembly::Aorg() {
  if (auto origin = EarlyValue(0, 0xFFFF, "origin")) location_ = *origin;
  statement_start_ = location_;
  DefineLabel(location_);
}

void Assembly::Bss() {
  DefineLabel(location_);
  auto size = EarlyValue(0, 0xFFFF, "BSS size");
  if (!size) return;
  if (location_ + *size > MemoryEnd) {
    EarlyError(fields_.operands.column, "BSS reaches past the end of memory (>FFFF)");
    return;
  }
  location_ += *size;
}

void Assembly::Equ() {
  DefinePendingLabels(location_);
  auto value = EarlyValue(-32768, 0xFFFF, "EQU value");
  if (fields_.label.column == 0) {
    EarlyError(fields_.mnemonic.column, "EQU needs a label");
    return;
  }
  if (value) {
    DefineLabel(*value);
    listed_value_ = *value;
  }
}

void Assembly::Even() {
  location_ += location_ & 1;
  statement_start_ = location_;
  DefineLabel(location_);
}

void Assembly::End() {
  DefineLabel(location_);
  ended_ = true;
}

void Assembly::Ignored() { DefineLabel(location_); }

void Assembly::Data() {
  StartInstruction();
  do {
    dollar_ = location_;  // $ is the address of each item
    int32_t value = 0;
    if (!Value(-32768, 65535, "word value", value)) return;
    EmitWord(static_cast<uint16_t>(value));
  } while (!AtEnd() && Comma());
}

void Assembly::Byte() {
  DefineLabel(location_);
  do {
    dollar_ = location_;
    const int column = Column();
    int32_t value = 0;
    if (!Value(-32768, 65535, "byte value", value)) return;
    if (value < -128 || value > 255) {
      Warning(column, "byte value " + std::to_string(value) + " does not fit in a byte; its low byte >" +
                          Hex2(static_cast<uint8_t>(value)) + " is kept");
    }
    EmitByte(static_cast<uint8_t>(value));
  } while (!AtEnd() && Comma());
}

void Assembly::Text() {
  DefineLabel(location_);
  if (!Next(TokenKind::String)) {
    Error(Column(), AtEnd() ? "missing operand" : "TEXT expects a quoted string");
    return;
  }
  const std::string text = tokens_[pos_++].text;
  if (!EndOfOperands()) return;
  for (char c : text) EmitByte(static_cast<uint8_t>(c));
}

}  // namespace tivaloren::assembler
