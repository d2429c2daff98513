/*
 * Turns the text of an operand field into tokens, then parses and evaluates one expression from
 * them in a single pass, with no tree in between. Tokenize comes first; ParseExpression then runs
 * a short-lived Parser that works directly on the caller's position, result and error. A false
 * return with error set means the tokens have no valid form. Trouble with a value (an undefined
 * symbol, a division by zero, a wrap) is noted in ExpressionValue instead and parsing goes on, so
 * pos still ends up past the expression.
 */
#include "tools/asm/expression.h"

#include <cctype>

namespace tivaloren::assembler {
namespace {

constexpr int MaxNesting = 64;  // parentheses and unary signs; keeps hostile input off the stack limit

bool IsSymbolStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsSymbolChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

std::string Describe(char c) {
  if (std::isprint(static_cast<unsigned char>(c))) return std::string("'") + c + "'";
  static constexpr char Digits[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  return std::string("byte >") + Digits[byte >> 4] + Digits[byte & 0xF];
}

// Digits of the given base from field[i]; at least one, and no letter or digit run-on.
bool ReadNumber(std::string_view field, size_t& i, int base, int32_t& value) {
  const size_t start = i;
  int64_t total = 0;
  while (i < field.size() && IsSymbolChar(field[i])) {
    const int digit = DigitValue(field[i]);
    // A letter, or a digit too high for the base, fails the whole number instead of ending it:
    // 12AB in base 10 is an error, not 12 followed by the symbol AB.
    if (digit >= base) return false;
    total = total * base + digit;
    // 70000 reaches 7000, then 70000, and is held at 65536. A further digit multiplies that by at
    // least 2 and is held again, so total cannot overflow and Tokenize still sees a value above
    // >FFFF.
    if (total > 0xFFFF) total = 0x10000;  // too large either way; stop growing
    ++i;
  }
  value = static_cast<int32_t>(total);
  return i > start;
}

const char* BaseName(int base) {
  switch (base) {
    case 16:
      return "hexadecimal number";
    case 2:
      return "binary number";
    default:
      return "number";
  }
}

// Characters between quotes; a doubled quote stands for one.
bool ReadString(std::string_view field, size_t& i, std::string& text) {
  const char quote = field[i++];
  while (i < field.size()) {
    if (field[i] == quote) {
      // Looking one character ahead tells a closing quote from a doubled one: 'it''s' gives it's,
      // and '' at the end of the field gives an empty text.
      if (i + 1 < field.size() && field[i + 1] == quote) {
        text += quote;
        i += 2;
        continue;
      }
      ++i;
      return true;
    }
    text += field[i++];
  }
  return false;
}

class Parser {
 public:
  Parser(std::span<const Token> tokens, size_t& pos, const SymbolLookup& lookup, int32_t location,
         bool stop_before_final_plus, ExpressionValue& result, SourceError& error)
      : tokens_(tokens),
        pos_(pos),
        lookup_(lookup),
        location_(location),
        stop_before_final_plus_(stop_before_final_plus),
        result_(result),
        error_(error) {}

  // Folds from the left without precedence, so 2+3*4 is 20. It stops at the first token that is
  // not an operator and leaves pos_ there; the caller decides whether that token may follow.
  bool Expression(int depth, int32_t& value) {
    if (!Term(depth, value)) return false;
    while (pos_ < tokens_.size() && tokens_[pos_].kind == TokenKind::Operator) {
      const Token& op = tokens_[pos_];
      // The '+' stays unconsumed: in *R1+ the expression ends with pos_ on the sign, for the
      // caller to take.
      if (op.op == '+' && stop_before_final_plus_ && FinalPlus()) break;
      // '~' is an operator token but never a binary one; without this test it would reach the
      // default case of Apply, the right shift.
      if (op.op == '~') return Fail(op.column, "expected an operator before '~'");
      ++pos_;
      int32_t right = 0;
      if (!Term(depth, right)) return false;
      value = Apply(op, value, right);
    }
    return true;
  }

 private:
  bool FinalPlus() const { return pos_ + 1 == tokens_.size() || tokens_[pos_ + 1].kind == TokenKind::Comma; }

  bool Fail(int column, std::string message) {
    error_ = {column, std::move(message)};
    return false;
  }

  int EndColumn() const { return tokens_.empty() ? 1 : tokens_.back().column + 1; }

  bool Term(int depth, int32_t& value) {
    // depth starts at 0 and grows by one for a parenthesis or a unary sign, so 64 levels pass and
    // the 65th fails. A long chain such as 1+1+1 stays at one depth, as the loop in Expression
    // handles it.
    if (depth > MaxNesting) return Fail(Column(), "expression nested too deeply");
    if (pos_ >= tokens_.size() || tokens_[pos_].kind == TokenKind::Comma) {
      return Fail(Column(), "expected a value");
    }
    const Token& token = tokens_[pos_++];
    switch (token.kind) {
      case TokenKind::Number:
        value = token.number;
        return true;
      case TokenKind::Dollar:
        value = location_;
        return true;
      case TokenKind::Symbol:
        return SymbolValue(token, value);
      case TokenKind::String:
        return CharacterValue(token, value);
      case TokenKind::LeftParen:
        if (!Expression(depth + 1, value)) return false;
        if (pos_ >= tokens_.size() || tokens_[pos_].kind != TokenKind::RightParen) {
          return Fail(Column(), "missing ')'");
        }
        ++pos_;
        return true;
      case TokenKind::Operator:
        if (token.op == '-' || token.op == '+' || token.op == '~') {
          if (!Term(depth + 1, value)) return false;
          // Negated in 64 bits, since a symbol may have any int32_t value. Negating >FFFF gives
          // -65535, which is out of range and wraps to 1.
          if (token.op == '-') value = Fit(-int64_t{value}, token.column);
          if (token.op == '~') value = ~value & 0xFFFF;
          return true;
        }
        break;
      default:
        break;
    }
    return Fail(token.column, "expected a value, found " + Spelling(token));
  }

  int Column() const { return pos_ < tokens_.size() ? tokens_[pos_].column : EndColumn(); }

  static std::string Spelling(const Token& token) {
    switch (token.kind) {
      case TokenKind::Operator:
        return token.op == '<' || token.op == '>' ? std::string("'") + token.op + token.op + "'"
                                                  : std::string("'") + token.op + "'";
      case TokenKind::RightParen:
        return "')'";
      case TokenKind::At:
        return "'@'";
      default:
        return "'" + token.text + "'";
    }
  }

  bool SymbolValue(const Token& token, int32_t& value) {
    // Names are looked up in upper case. An empty lookup leaves the symbol undefined, as calling
    // an empty std::function would throw.
    std::optional<int32_t> found = lookup_ ? lookup_(ToUpper(token.text)) : std::nullopt;
    value = found.value_or(0);
    if (!found && !result_.undefined) {
      result_.undefined = SourceError{token.column, "undefined symbol '" + token.text + "'"};
    }
    return true;
  }

  bool CharacterValue(const Token& token, int32_t& value) {
    if (token.text.size() > 2) return Fail(token.column, "a character constant holds up to two characters");
    value = 0;
    // 'AB' becomes >41, then >4100 | >42 = >4142; no characters give 0. The cast stops a byte
    // above >7F from sign-extending over the one before it.
    for (char c : token.text) value = value << 8 | static_cast<unsigned char>(c);
    return true;
  }

  // Results stay 16-bit: one outside -32768..65535 wraps modulo >10000, and the first is remembered
  // for a warning.
  int32_t Fit(int64_t value, int column) {
    // The range admits both the signed and the unsigned reading of a word, and a value inside it
    // is kept as it is: -1 stays -1. 65535+1 is 65536 and becomes 0; -32769 becomes 32767.
    if (value >= -32768 && value <= 0xFFFF) return static_cast<int32_t>(value);
    if (!result_.wrapped) {
      result_.wrapped = SourceError{column, std::to_string(value) + " wraps to >" + Hex16(value)};
    }
    return static_cast<int32_t>(value & 0xFFFF);
  }

  static std::string Hex16(int64_t value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(value >> shift) & 0xF];
    return text;
  }

  static int32_t Signed(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

  // / and % divide as signed 16-bit numbers (>E000/2 is >F000), truncating toward zero.
  int32_t Divide(const Token& op, int32_t left, int32_t right) {
    if (Signed(right) == 0) {
      // An undefined symbol reads as 0 until it has a value; only a real zero is an error.
      if (!result_.undefined && !result_.value_error) {
        result_.value_error =
            SourceError{op.column, op.op == '%' ? "remainder of a division by zero" : "division by zero"};
      }
      return 0;
    }
    // The operands are int here, so -32768 / -1 is a plain 32768, which Fit accepts. The remainder
    // takes the sign of the dividend: -7 % 2 is -1.
    const int32_t a = Signed(left), b = Signed(right);
    return Fit(op.op == '%' ? a % b : a / b, op.column);
  }

  int32_t Apply(const Token& op, int32_t left, int32_t right) {
    // Shifts work on the unsigned low words; a negative count such as -1 reads as 65535 and so
    // gives 0.
    const auto bits = [](int32_t value) { return static_cast<uint16_t>(value); };
    switch (op.op) {
      case '+':
        return Fit(int64_t{left} + right, op.column);
      case '-':
        return Fit(int64_t{left} - right, op.column);
      case '*':
        return Fit(int64_t{left} * right, op.column);
      case '/':
      case '%':
        return Divide(op, left, right);
      case '&':
        return left & right;
      case '|':
        return left | right;
      case '^':
        return left ^ right;
      case '<':  // <<, shifting bits out of the 16
        return bits(right) > 15 ? 0 : (bits(left) << bits(right)) & 0xFFFF;
      default:  // >>, logical on the 16 bits
        return bits(right) > 15 ? 0 : bits(left) >> bits(right);
    }
  }

  std::span<const Token> tokens_;
  size_t& pos_;
  const SymbolLookup& lookup_;
  int32_t location_;
  bool stop_before_final_plus_;
  ExpressionValue& result_;
  SourceError& error_;
};

// Where a value may start, a '-' before '!' belongs to a local label reference.
bool AtValueStart(const std::vector<Token>& tokens) {
  // In 5-!LOOP the last token is a number, so '-' subtracts the next LOOP; in 5+-!LOOP it follows
  // an operator and becomes part of the reference.
  if (tokens.empty()) return true;
  const TokenKind kind = tokens.back().kind;
  return kind == TokenKind::Operator || kind == TokenKind::Comma || kind == TokenKind::LeftParen ||
         kind == TokenKind::At;
}

}  // namespace

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Appends to tokens without clearing it. On failure the tokens read before the bad one stay in
// place, and ClassifyLine uses them.
bool Tokenize(std::string_view field, int column, std::vector<Token>& tokens, SourceError& error) {
  size_t i = 0;
  while (i < field.size()) {
    const char c = field[i];
    const int at = column + static_cast<int>(i);
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (tokens.size() == MaxLineTokens) {
      // A line this long cannot fit the ROM (each DATA or BYTE item takes a byte or more); stopping
      // here keeps the tokens' memory bounded whatever the line's length.
      error = {at, "more than " + std::to_string(MaxLineTokens) +
                       " terms and operators on one line; is it a source line? (split it into shorter ones)"};
      return false;
    }
    Token token{.kind = TokenKind::Operator, .column = at, .length = 0, .op = 0, .number = 0, .text = {}};
    // Must come before the number case, where a single '>' starts a hexadecimal number. 8>>>1
    // reads as 8, >> and >1. A lone '<' matches no case and is reported as unexpected.
    if ((c == '<' || c == '>') && i + 1 < field.size() && field[i + 1] == c) {
      token.op = c;  // << or >>
      i += 2;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '>' || c == ':') {
      const int base = c == '>' ? 16 : c == ':' ? 2 : 10;
      if (base != 10) ++i;
      token.kind = TokenKind::Number;
      if (!ReadNumber(field, i, base, token.number)) {
        error = {at, std::string("bad ") + BaseName(base)};
        return false;
      }
      if (token.number > 0xFFFF) {
        error = {at, std::string(BaseName(base)) + " larger than 16 bits"};
        return false;
      }
    } else if (c == '\'' || c == '"') {
      token.kind = TokenKind::String;
      if (!ReadString(field, i, token.text)) {
        error = {at, "missing closing quote"};
        return false;
      }
    } else if (IsSymbolStart(c)) {
      token.kind = TokenKind::Symbol;
      while (i < field.size() && IsSymbolChar(field[i])) token.text += field[i++];
    } else if (c == '!' ||
               (c == '-' && i + 1 < field.size() && field[i + 1] == '!' && AtValueStart(tokens))) {
      // A local label reference: !name for the next, !!name the one after; -!name for the previous.
      token.kind = TokenKind::Symbol;
      if (c == '-') token.text += field[i++];
      while (i < field.size() && field[i] == '!') token.text += field[i++];
      while (i < field.size() && IsSymbolChar(field[i])) token.text += field[i++];
    } else {
      static constexpr std::string_view Operators = "+-*/&|^%~";
      static constexpr std::string_view Kinds = "$()@,";
      // Indexed by a character's place in Kinds, so the two lists must keep the same order.
      static constexpr TokenKind KindOf[] = {TokenKind::Dollar, TokenKind::LeftParen, TokenKind::RightParen,
                                             TokenKind::At, TokenKind::Comma};
      if (Operators.find(c) != std::string_view::npos) {
        token.op = c;
      } else if (size_t k = Kinds.find(c); k != std::string_view::npos) {
        token.kind = KindOf[k];
      } else {
        error = {at, "unexpected " + Describe(c)};
        return false;
      }
      ++i;
    }
    // Counts what was consumed, with prefix and quotes; text.size() would be short for a string.
    token.length = column + static_cast<int>(i) - at;
    tokens.push_back(std::move(token));
  }
  return true;
}

bool ParseExpression(std::span<const Token> tokens, size_t& pos, const SymbolLookup& lookup, int32_t location,
                     bool stop_before_final_plus, ExpressionValue& result, SourceError& error) {
  // The Parser records the first undefined symbol, value error or wrap and skips later ones, so
  // leftovers from an earlier call would hide new ones.
  result = {};
  Parser parser(tokens, pos, lookup, location, stop_before_final_plus, result, error);
  return parser.Expression(0, result.value);
}

}  // namespace tivaloren::assembler
