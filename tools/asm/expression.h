// Tokens of an operand field and the expressions made of them: numbers (decimal, >hex, :binary),
// 'c' and 'cc' character constants ('' is 0), symbols, $ and the binary operators + - * / % & | ^ << >>,
// all of equal precedence and evaluated left to right, the unary - + ~, and parentheses to group.
// Values are 16-bit: arithmetic wraps modulo >10000 and / and % divide signed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tivaloren::assembler {

enum class TokenKind : uint8_t { Number, Symbol, String, Dollar, Operator, LeftParen, RightParen, At, Comma };

struct Token {
  TokenKind kind;
  int column;          // 1-based, in the source line
  int length = 0;      // characters it spans in the line
  char op = 0;         // Operator: one of + - * / % & | ^ ~, < for << and > for >>
  int32_t number = 0;  // Number
  std::string text;    // Symbol: as written; String: the characters between the quotes
};

// More than a line of items that fill the ROM could need; a longer line is an error.
inline constexpr size_t MaxLineTokens = 65536;

struct SourceError {
  int column;
  std::string message;
};

// Splits an operand field that starts at the given column into tokens.
bool Tokenize(std::string_view field, int column, std::vector<Token>& tokens, SourceError& error);

// Upper-case name to value; nullopt while the symbol is not defined.
using SymbolLookup = std::function<std::optional<int32_t>(const std::string& name)>;

struct ExpressionValue {
  int32_t value = 0;
  std::optional<SourceError> undefined;    // the first symbol without a value; value is then 0
  std::optional<SourceError> value_error;  // e.g. a division by zero
  std::optional<SourceError> wrapped;      // the first result that wrapped modulo >10000
};

// Parses one expression from tokens[pos], moves pos past it and evaluates it with $ = location.
// With stop_before_final_plus, a '+' followed by nothing or a comma ends it (the + of *Rn+).
// Returns false, with error set, when the tokens do not form an expression.
bool ParseExpression(std::span<const Token> tokens, size_t& pos, const SymbolLookup& lookup, int32_t location,
                     bool stop_before_final_plus, ExpressionValue& result, SourceError& error);

std::string ToUpper(std::string_view text);

}  // namespace tivaloren::assembler
