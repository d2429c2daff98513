#include "tools/asm/assembly.h"

namespace tivaloren::assembler {

// A comment that begins right after one blank with an operator or a comma may be a blank typed inside
// the operands (DATA 1 -2, MOV R1 ,R2): that is an error, never a shorter operand. After more blanks,
// or a blank, an operator and a blank and a term, the reading is plain (see SplitFields).
bool Assembly::OperandFieldComplete() {
  const std::string_view rest = fields_.rest.text;
  const int end = fields_.operands.column + static_cast<int>(fields_.operands.text.size());
  if (!fields_.rest_after_one_space || (BinaryOperatorLength(rest) == 0 && rest[0] != ',')) return true;
  Error(end, "blank inside the operand field: '" + std::string(rest.substr(0, 12)) +
                 "...' could be more of the operand or a comment (write the operand without blanks, or "
                 "with one blank on each side of the operator, or put two blanks or ';' before a comment)");
  return false;
}

bool Assembly::TokenizeOperands() {
  if (!OperandFieldComplete()) return false;
  SourceError error;
  if (Tokenize(fields_.operands.text, fields_.operands.column, tokens_, error)) return true;
  Error(error.column, error.message);
  return false;
}

int Assembly::Column() const {
  if (pos_ < tokens_.size()) return tokens_[pos_].column;
  if (fields_.operands.column != 0) {
    return fields_.operands.column + static_cast<int>(fields_.operands.text.size());
  }
  return fields_.mnemonic.column + static_cast<int>(fields_.mnemonic.text.size());
}

bool Assembly::Comma() {
  if (Next(TokenKind::Comma)) {
    ++pos_;
    return true;
  }
  Error(Column(), AtEnd() ? "missing operand" : "expected ',' between operands");
  return false;
}

bool Assembly::EndOfOperands() {
  if (AtEnd()) return true;
  Error(Column(), Next(TokenKind::Comma) ? "too many operands" : "unexpected text after the operand");
  return false;
}

// One expression; a syntax error is reported and gives false.
bool Assembly::Expression(ExpressionValue& value, bool stop_before_final_plus) {
  SourceError error;
  const SymbolLookup lookup = [this](const std::string& name) { return Lookup(name); };
  if (AtEnd()) {
    Error(Column(), "missing operand");
    return false;
  }
  if (ParseExpression(tokens_, pos_, lookup, static_cast<int32_t>(dollar_), stop_before_final_plus, value,
                      error)) {
    return true;
  }
  Error(error.column, error.message);
  return false;
}

// The checks of every evaluated expression, whoever uses it: an undefined symbol and a value error
// (a division by zero) are errors, a result that wrapped is a warning. An operand the first pass
// needs (early_user names its directive: AORG, EQU, .IFEQ ...) may use only the symbols defined
// above it, and is reported in that pass. False when the value cannot be used.
bool Assembly::Usable(const ExpressionValue& value, const std::string& early_user) {
  const bool early = !early_user.empty();
  const auto error = [&](const SourceError& problem, std::string message) {
    if (early) {
      EarlyError(problem.column, std::move(message));
    } else {
      Error(problem.column, std::move(message));
    }
  };
  if (value.undefined) {
    error(*value.undefined,
          early ? value.undefined->message + ": " + early_user + " may use only symbols defined above it"
                : value.undefined->message);
    return false;
  }
  if (value.value_error) {
    error(*value.value_error, value.value_error->message);
    return false;
  }
  if (value.wrapped && pass_ == (early ? 1 : 2)) {
    Report(value.wrapped->column, "value wrapped modulo >10000: " + value.wrapped->message,
           Severity::Warning);
  }
  return true;
}

// The expression's value when usable and within low..high; otherwise reports and gives nothing.
std::optional<int32_t> Assembly::Checked(const ExpressionValue& value, int column, int32_t low, int32_t high,
                                         const std::string& what) {
  if (!Usable(value)) return std::nullopt;
  if (value.value < low || value.value > high) {
    Error(column, what + " out of range: " + std::to_string(value.value) + " (" + std::to_string(low) +
                      " to " + std::to_string(high) + ")");
    return std::nullopt;
  }
  return value.value;
}

// False on a syntax error; a bad value is reported and reads as 0 so that the sizes stay right.
bool Assembly::Value(int32_t low, int32_t high, const std::string& what, int32_t& result) {
  const int column = Column();
  ExpressionValue value;
  if (!Expression(value)) return false;
  result = Checked(value, column, low, high, what).value_or(0);
  return true;
}

bool Assembly::Register(std::optional<int32_t>& n, bool stop_before_final_plus) {
  if (Next(TokenKind::At) || (Next(TokenKind::Operator) && tokens_[pos_].op == '*')) {
    Error(Column(), "expected a register (R0-R15), not an address");
    return false;
  }
  const int column = Column();
  if (Next(TokenKind::Symbol) && LooksLikeRegister(tokens_[pos_].text) &&
      !Lookup(ToUpper(tokens_[pos_].text))) {
    Error(column, "no register '" + tokens_[pos_].text + "' (R0 to R15)");
    return false;
  }
  ExpressionValue value;
  if (!Expression(value, stop_before_final_plus)) return false;
  n = Checked(value, column, 0, 15, "register");
  return true;
}

bool Assembly::Register(uint16_t& n) {
  std::optional<int32_t> value;
  if (!Register(value)) return false;
  n = static_cast<uint16_t>(value.value_or(0));
  return true;
}

// Rn, *Rn, *Rn+, @EXPR or @EXPR(Rn).
bool Assembly::General(GeneralOperand& operand) {
  std::optional<int32_t> n;
  if (Next(TokenKind::At)) {
    ++pos_;
    int32_t address = 0;
    if (!Value(-32768, 65535, "address", address)) return false;
    operand.word = static_cast<uint16_t>(address);
    if (Next(TokenKind::LeftParen)) {
      ++pos_;
      const int column = Column();
      if (!Register(n)) return false;
      if (!Next(TokenKind::RightParen)) {
        Error(Column(), "missing ')' after the index register");
        return false;
      }
      ++pos_;
      if (n == 0) Error(column, "R0 cannot be an index register");
    }
    operand.field = static_cast<uint16_t>(0x20 | n.value_or(0));
    return true;
  }
  if (Next(TokenKind::Operator) && tokens_[pos_].op == '*') {
    ++pos_;
    if (!Register(n, true)) return false;
    const bool increment = Next(TokenKind::Operator) && tokens_[pos_].op == '+';
    if (increment) ++pos_;
    operand.field = static_cast<uint16_t>((increment ? 0x30 : 0x10) | n.value_or(0));
    return true;
  }
  if (!Register(n)) return false;
  operand.field = static_cast<uint16_t>(n.value_or(0));
  return true;
}

// Word displacement from the word after the jump to the target: -128 to 127.
bool Assembly::JumpDisplacement(int32_t& displacement) {
  const int column = Column();
  ExpressionValue value;
  if (!Expression(value)) return false;
  displacement = 0;
  const std::optional<int32_t> target = Checked(value, column, 0, 65535, "jump target");
  if (pass_ != 2 || !target) return true;
  const int64_t offset = *target - statement_start_;
  if (offset % 2 != 0) {
    Error(column, "jump target >" + Hex4(*target) + " is at an odd address");
  } else if (offset < -254 || offset > 256) {
    Error(column, "jump out of range: target >" + Hex4(*target) + " is " + std::to_string(offset) +
                      " bytes from the jump (reach -254 to +256)");
  } else {
    displacement = static_cast<int32_t>(offset / 2 - 1);
  }
  return true;
}

}  // namespace tivaloren::assembler
