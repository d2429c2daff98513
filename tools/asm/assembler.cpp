#include "tools/asm/assembler.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "cpu/instruction_set.h"
#include "tools/asm/expression.h"

namespace tivaloren::assembler {
namespace {

constexpr int MaxCopyDepth = 16;
constexpr int64_t MemoryEnd = 0x10000;
constexpr uint16_t NopWord = 0x1000;  // JMP $+2
constexpr uint16_t RtWord = 0x045B;   // B *R11

std::string Hex4(int64_t value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += Digits[(value >> shift) & 0xF];
  return text;
}

std::string Hex2(uint8_t value) { return Hex4(value).substr(2); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view line, size_t i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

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

struct Field {
  std::string_view text;
  int column = 0;  // 1-based; 0 when the field is absent
};

struct Fields {
  Field label, mnemonic, operands;
};

// LABEL MNEMONIC OPERANDS comment. The label starts in column 1; an indented first field ending
// in ':' is a label too. A blank after a comma does not end the operands (MOV R1, R2).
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
  return fields;
}

// R followed by digits: a register name, or a mistyped one.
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

// Mode in bits 5-4, register in bits 3-0, and the extension word of modes @EXPR and @EXPR(Rn).
struct GeneralOperand {
  uint16_t field = 0;
  std::optional<uint16_t> word;
};

class Assembler {
 public:
  explicit Assembler(const SourceReader& read) : read_(read) {}

  AssemblyResult Run(const std::string& path, std::string_view text) {
    files_[path] = std::string(text);
    for (pass_ = 1; pass_ <= 2; ++pass_) {
      location_ = RomStart;
      ended_ = false;
      serial_ = 0;
      early_index_ = 0;
      ProcessFile(files_.find(path)->first, files_[path], 0);
    }
    AssemblyResult result;
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [serial, diagnostic] : errors_) result.errors.push_back(std::move(diagnostic));
    if (result.errors.empty()) result.image.assign(rom_.begin(), rom_.begin() + image_size_);
    result.listing = std::move(listing_);
    return result;
  }

 private:
  using Handler = void (Assembler::*)();

  struct Symbol {
    int32_t value;
    std::string file;
    int line;
    int serial;
  };

  struct Directive {
    std::string_view name;
    Handler handler;
    bool takes_operands;
  };

  // ---- files and lines

  void ProcessFile(const std::string& path, std::string_view text, int depth) {
    open_files_.push_back(path);
    int number = 0;
    size_t start = 0;
    while (start <= text.size() && !ended_) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      ++number;
      if (end == text.size() && line.empty()) break;  // nothing after the last newline
      ProcessLine(path, number, line, depth);
      start = end + 1;
    }
    open_files_.pop_back();
  }

  void ProcessLine(const std::string& path, int number, std::string_view line, int depth) {
    file_ = &path;
    line_number_ = number;
    text_ = line;
    depth_ = depth;
    ++serial_;
    tokens_.clear();
    pos_ = 0;
    statement_start_ = location_;
    statement_bytes_.clear();
    placement_problem_.clear();
    listed_value_.reset();
    listed_ = false;
    mnemonic_.clear();

    const size_t first = SkipBlanks(line, 0);
    if (line.empty() || line[0] == '*' || first == line.size() || line[first] == ';') {
      List(false);
      return;
    }
    fields_ = SplitFields(line);
    if (fields_.mnemonic.column == 0) {
      DefineLabel(location_);
      List(true);
      return;
    }
    mnemonic_ = ToUpper(fields_.mnemonic.text);
    Statement();
    if (pass_ == 2 && !placement_problem_.empty()) Error(fields_.mnemonic.column, placement_problem_);
    List(true);
  }

  static const Directive* FindDirective(std::string_view name) {
    static constexpr std::array<Directive, 16> Directives{{
        {"AORG", &Assembler::Aorg, true},
        {"DATA", &Assembler::Data, true},
        {"BYTE", &Assembler::Byte, true},
        {"TEXT", &Assembler::Text, true},
        {"BSS", &Assembler::Bss, true},
        {"EVEN", &Assembler::Even, false},
        {"EQU", &Assembler::Equ, true},
        {"END", &Assembler::End, false},
        {"COPY", &Assembler::Copy, false},
        {"DEF", &Assembler::Ignored, false},
        {"REF", &Assembler::Ignored, false},
        {"IDT", &Assembler::Ignored, false},
        {"TITL", &Assembler::Ignored, false},
        {"PAGE", &Assembler::Ignored, false},
        {"LIST", &Assembler::Ignored, false},
        {"UNL", &Assembler::Ignored, false},
    }};
    for (const Directive& directive : Directives) {
      if (directive.name == name) return &directive;
    }
    return nullptr;
  }

  void Statement() {
    if (const Directive* directive = FindDirective(mnemonic_)) {
      if (directive->takes_operands && !TokenizeOperands()) {
        DefineLabel(location_);
        return;
      }
      (this->*directive->handler)();
      return;
    }
    if (mnemonic_ == "NOP" || mnemonic_ == "RT") {
      StartInstruction();
      EmitWord(mnemonic_ == "NOP" ? NopWord : RtWord);
      return;
    }
    for (const InstructionInfo& info : InstructionSet()) {
      if (info.mnemonic == mnemonic_) {
        StartInstruction();
        if (info.format == InstructionFormat::NoOperand) {
          EmitWord(info.opcode);  // anything after it is a comment
        } else if (!TokenizeOperands() || !Instruction(info)) {
          EmitWord(info.opcode);  // a syntax error costs one word in both passes
        }
        return;
      }
    }
    DefineLabel(location_);
    Error(fields_.mnemonic.column, "unknown mnemonic '" + std::string(fields_.mnemonic.text) + "'");
  }

  // ---- diagnostics

  // Errors that need every symbol are found in the second pass; definitions in the first.
  void Error(int column, std::string message) {
    if (pass_ == 2) Report(column, std::move(message));
  }
  void EarlyError(int column, std::string message) {
    if (pass_ == 1) Report(column, std::move(message));
  }
  void Report(int column, std::string message) {
    errors_.emplace_back(serial_, Diagnostic{*file_, line_number_, column, std::move(message)});
  }

  // ---- symbols

  std::optional<int32_t> Lookup(const std::string& name) const {
    if (auto n = RegisterNumber(name)) return n;
    auto it = symbols_.find(name);
    if (it == symbols_.end()) return std::nullopt;
    return it->second.value;
  }

  void DefineLabel(int64_t value) {
    if (fields_.label.column == 0) return;
    std::string_view name = fields_.label.text;
    if (name.ends_with(':')) name.remove_suffix(1);
    const std::string upper = ToUpper(name);
    if (pass_ == 2) {
      // Sizes depend on the syntax alone, so both passes see the same addresses.
      auto it = symbols_.find(upper);
      if (it != symbols_.end() && it->second.serial == serial_ &&
          it->second.value != static_cast<int32_t>(value)) {
        Report(fields_.label.column, "internal error: '" + std::string(name) + "' moved between the passes");
      }
      return;
    }
    if (!IsValidLabel(name)) {
      EarlyError(fields_.label.column, "bad label '" + std::string(fields_.label.text) + "'");
    } else if (LooksLikeRegister(name)) {
      EarlyError(fields_.label.column, "'" + std::string(name) + "' is a register name, not a label");
    } else if (auto it = symbols_.find(upper); it != symbols_.end()) {
      EarlyError(fields_.label.column, "duplicate label '" + std::string(name) + "' (first defined at " +
                                           it->second.file + ":" + std::to_string(it->second.line) + ")");
    } else {
      symbols_[upper] = {static_cast<int32_t>(value), *file_, line_number_, serial_};
    }
  }

  // ---- operands

  bool TokenizeOperands() {
    SourceError error;
    if (Tokenize(fields_.operands.text, fields_.operands.column, tokens_, error)) return true;
    Error(error.column, error.message);
    return false;
  }

  int Column() const {
    if (pos_ < tokens_.size()) return tokens_[pos_].column;
    if (fields_.operands.column != 0) {
      return fields_.operands.column + static_cast<int>(fields_.operands.text.size());
    }
    return fields_.mnemonic.column + static_cast<int>(fields_.mnemonic.text.size());
  }

  bool AtEnd() const { return pos_ >= tokens_.size(); }

  bool Next(TokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }

  bool Comma() {
    if (Next(TokenKind::Comma)) {
      ++pos_;
      return true;
    }
    Error(Column(), AtEnd() ? "missing operand" : "expected ',' between operands");
    return false;
  }

  bool EndOfOperands() {
    if (AtEnd()) return true;
    Error(Column(), Next(TokenKind::Comma) ? "too many operands" : "unexpected text after the operand");
    return false;
  }

  // One expression; a syntax error is reported and gives false.
  bool Expression(ExpressionValue& value, bool stop_before_final_plus = false) {
    SourceError error;
    const SymbolLookup lookup = [this](const std::string& name) { return Lookup(name); };
    if (AtEnd()) {
      Error(Column(), "missing operand");
      return false;
    }
    if (ParseExpression(tokens_, pos_, lookup, static_cast<int32_t>(statement_start_), stop_before_final_plus,
                        value, error)) {
      return true;
    }
    Error(error.column, error.message);
    return false;
  }

  // The expression's value when defined and within low..high; otherwise reports and gives nothing.
  std::optional<int32_t> Checked(const ExpressionValue& value, int column, int32_t low, int32_t high,
                                 const std::string& what) {
    if (value.undefined) {
      Error(value.undefined->column, value.undefined->message);
      return std::nullopt;
    }
    if (value.value_error) {
      Error(value.value_error->column, value.value_error->message);
      return std::nullopt;
    }
    if (value.value < low || value.value > high) {
      Error(column, what + " out of range: " + std::to_string(value.value) + " (" + std::to_string(low) +
                        " to " + std::to_string(high) + ")");
      return std::nullopt;
    }
    return value.value;
  }

  // False on a syntax error; a bad value is reported and reads as 0 so that the sizes stay right.
  bool Value(int32_t low, int32_t high, const std::string& what, int32_t& result) {
    const int column = Column();
    ExpressionValue value;
    if (!Expression(value)) return false;
    result = Checked(value, column, low, high, what).value_or(0);
    return true;
  }

  bool Register(std::optional<int32_t>& n, bool stop_before_final_plus = false) {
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

  bool Register(uint16_t& n) {
    std::optional<int32_t> value;
    if (!Register(value)) return false;
    n = static_cast<uint16_t>(value.value_or(0));
    return true;
  }

  // Rn, *Rn, *Rn+, @EXPR or @EXPR(Rn).
  bool General(GeneralOperand& operand) {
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

  // ---- emission

  void StartInstruction() {
    location_ += location_ & 1;  // instructions and DATA sit at even addresses; labels follow them
    statement_start_ = location_;
    DefineLabel(location_);
  }

  void EmitByte(uint8_t value) {
    if (pass_ == 2 && placement_problem_.empty()) {
      if (location_ >= MemoryEnd) {
        placement_problem_ = "code past the end of memory (>FFFF)";
      } else if (location_ < RomStart || location_ >= RomEnd) {
        placement_problem_ = "bytes placed outside the ROM window >4000->7FFF (at >" + Hex4(location_) + ")";
      } else if (placed_[location_ - RomStart]) {
        placement_problem_ = "overlaps bytes already placed at >" + Hex4(location_);
      }
    }
    if (pass_ == 2 && placement_problem_.empty()) {
      const auto offset = static_cast<size_t>(location_ - RomStart);
      rom_[offset] = value;
      placed_[offset] = true;
      image_size_ = std::max(image_size_, offset + 1);
    }
    statement_bytes_.push_back(value);
    ++location_;
  }

  void EmitWord(uint16_t value) {
    EmitByte(static_cast<uint8_t>(value >> 8));
    EmitByte(static_cast<uint8_t>(value));
  }

  // ---- instructions

  bool Instruction(const InstructionInfo& info) {
    using enum InstructionFormat;
    GeneralOperand source, destination;
    uint16_t word = info.opcode;
    uint16_t n = 0;
    int32_t value = 0;
    switch (info.format) {
      case TwoOperand:
        if (!General(source) || !Comma() || !General(destination) || !EndOfOperands()) return false;
        word |= static_cast<uint16_t>(destination.field << 6 | source.field);
        break;
      case RegisterSource:
        if (!General(source) || !Comma() || !Register(n) || !EndOfOperands()) return false;
        word |= static_cast<uint16_t>(n << 6 | source.field);
        break;
      case Xop:
        if (!General(source) || !Comma() || !Value(0, 15, "XOP number", value) || !EndOfOperands())
          return false;
        word |= static_cast<uint16_t>(value << 6 | source.field);
        break;
      case CruMultiple:
        if (!General(source) || !Comma() || !Value(1, 16, "CRU bit count", value) || !EndOfOperands()) {
          return false;
        }
        word |= static_cast<uint16_t>((value & 0xF) << 6 | source.field);  // 16 is written as 0
        break;
      case Jump:
        if (!JumpDisplacement(value) || !EndOfOperands()) return false;
        word |= static_cast<uint16_t>(value & 0xFF);
        break;
      case CruBit:
        if (!Value(-128, 127, "CRU bit displacement", value) || !EndOfOperands()) return false;
        word |= static_cast<uint16_t>(value & 0xFF);
        break;
      case Shift:
        if (!Register(n) || !Comma() || !Value(0, 15, "shift count", value) || !EndOfOperands()) return false;
        word |= static_cast<uint16_t>(value << 4 | n);
        break;
      case SingleOperand:
        if (!General(source) || !EndOfOperands()) return false;
        word |= source.field;
        break;
      case Immediate:
        if (!Register(n) || !Comma() || !Value(-32768, 65535, "immediate value", value) || !EndOfOperands()) {
          return false;
        }
        word |= n;
        source.word = static_cast<uint16_t>(value);
        break;
      case ImmediateOnly:
        if (!Value(-32768, 65535, "immediate value", value) || !EndOfOperands()) return false;
        source.word = static_cast<uint16_t>(value);
        break;
      case StoreRegister:
        if (!Register(n) || !EndOfOperands()) return false;
        word |= n;
        break;
      case NoOperand:
        break;
    }
    EmitWord(word);
    if (source.word) EmitWord(*source.word);
    if (destination.word) EmitWord(*destination.word);
    return true;
  }

  // Word displacement from the word after the jump to the target: -128 to 127.
  bool JumpDisplacement(int32_t& displacement) {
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

  // ---- directives

  // AORG, BSS and EQU shape the addresses of the first pass, so their operands may use only
  // symbols defined above them; the first pass computes them and the second reuses the values.
  std::optional<int32_t> EarlyValue(int32_t low, int32_t high, const std::string& what) {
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
    }
    early_values_.push_back(result);
    return result;
  }

  void Aorg() {
    if (auto origin = EarlyValue(0, 0xFFFF, "origin")) location_ = *origin;
    statement_start_ = location_;
    DefineLabel(location_);
  }

  void Bss() {
    DefineLabel(location_);
    auto size = EarlyValue(0, 0xFFFF, "BSS size");
    if (!size) return;
    if (location_ + *size > MemoryEnd) {
      EarlyError(fields_.operands.column, "BSS reaches past the end of memory (>FFFF)");
      return;
    }
    location_ += *size;
  }

  void Equ() {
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

  void Even() {
    location_ += location_ & 1;
    statement_start_ = location_;
    DefineLabel(location_);
  }

  void End() {
    DefineLabel(location_);
    ended_ = true;
  }

  void Ignored() { DefineLabel(location_); }

  void Data() {
    StartInstruction();
    do {
      int32_t value = 0;
      if (!Value(-32768, 65535, "word value", value)) return;
      EmitWord(static_cast<uint16_t>(value));
    } while (!AtEnd() && Comma());
  }

  void Byte() {
    DefineLabel(location_);
    do {
      int32_t value = 0;
      if (!Value(-128, 255, "byte value", value)) return;
      EmitByte(static_cast<uint8_t>(value));
    } while (!AtEnd() && Comma());
  }

  void Text() {
    DefineLabel(location_);
    if (!Next(TokenKind::String)) {
      Error(Column(), AtEnd() ? "missing operand" : "TEXT expects a quoted string");
      return;
    }
    const std::string text = tokens_[pos_++].text;
    if (!EndOfOperands()) return;
    for (char c : text) EmitByte(static_cast<uint8_t>(c));
  }

  void Copy() {
    DefineLabel(location_);
    std::string_view name = fields_.operands.text;
    if (name.empty()) {
      Error(Column(), "COPY needs a file name");
      return;
    }
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0]) {
      name = name.substr(1, name.size() - 2);
    }
    if (depth_ >= MaxCopyDepth) {
      Error(fields_.operands.column,
            "COPY nested more than " + std::to_string(MaxCopyDepth) + " deep (does a file copy itself?)");
      return;
    }
    const std::string path = (std::filesystem::path(*file_).parent_path() / name).lexically_normal().string();
    if (std::find(open_files_.begin(), open_files_.end(), path) != open_files_.end()) {
      Error(fields_.operands.column, "COPY of '" + path + "' inside itself");
      return;
    }
    auto it = files_.find(path);
    if (it == files_.end()) {
      std::string text, reason;
      if (!read_(path, text, reason)) {
        copy_failures_[path] = reason;
        text.clear();
      }
      it = files_.emplace(path, std::move(text)).first;
    }
    if (auto failed = copy_failures_.find(path); failed != copy_failures_.end()) {
      Error(fields_.operands.column, "cannot COPY '" + path + "': " + failed->second);
      return;
    }
    // The COPY line itself is listed before the lines it brings in.
    List(true);
    ProcessFile(it->first, it->second, depth_ + 1);
    placement_problem_.clear();
    listed_ = true;
  }

  // ---- listing

  // Address, up to three words (or five bytes) per row, and the source line.
  void List(bool with_code) {
    if (pass_ != 2) return;
    if (listed_) {
      listed_ = false;
      return;
    }
    std::ostringstream out;
    const bool words = statement_bytes_.size() % 2 == 0 && statement_start_ % 2 == 0 && mnemonic_ != "BYTE" &&
                       mnemonic_ != "TEXT";
    const size_t per_row = words ? 6 : 5;
    size_t done = 0;
    do {
      std::string code;
      for (size_t i = done; i < std::min(done + per_row, statement_bytes_.size()); i += words ? 2 : 1) {
        if (!code.empty()) code += ' ';
        code += words ? Hex4(statement_bytes_[i] << 8 | statement_bytes_[i + 1]) : Hex2(statement_bytes_[i]);
      }
      if (listed_value_ && done == 0) code = "=" + Hex4(*listed_value_);
      const bool has_address = with_code && !listed_value_ && statement_start_ < MemoryEnd;
      std::string address = has_address ? Hex4(statement_start_ + static_cast<int64_t>(done)) : "    ";
      code.resize(14, ' ');
      out << address << "  " << code << "  " << (done == 0 ? text_ : std::string_view{});
      std::string row = out.str();
      while (!row.empty() && row.back() == ' ') row.pop_back();
      listing_ += row + "\n";
      out.str({});
      done += per_row;
    } while (done < statement_bytes_.size());
  }

  const SourceReader& read_;
  int pass_ = 1;
  int64_t location_ = RomStart;
  bool ended_ = false;

  // The line being assembled.
  const std::string* file_ = nullptr;
  int line_number_ = 0;
  std::string_view text_;
  int depth_ = 0;
  int serial_ = 0;  // the same line has the same serial in both passes
  Fields fields_;
  std::string mnemonic_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int64_t statement_start_ = RomStart;
  std::vector<uint8_t> statement_bytes_;
  std::string placement_problem_;
  std::optional<int32_t> listed_value_;
  bool listed_ = false;

  std::map<std::string, Symbol> symbols_;
  std::map<std::string, std::string> files_;  // read once, so both passes see the same text
  std::map<std::string, std::string> copy_failures_;
  std::vector<std::string> open_files_;  // the COPY chain of the line being assembled
  std::vector<std::optional<int32_t>> early_values_;
  size_t early_index_ = 0;

  std::array<uint8_t, RomEnd - RomStart> rom_{};
  std::bitset<RomEnd - RomStart> placed_;
  size_t image_size_ = 0;
  std::vector<std::pair<int, Diagnostic>> errors_;
  std::string listing_;
};

}  // namespace

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  return diagnostic.file + ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column) +
         ": error: " + diagnostic.message;
}

bool ReadSourceFile(const std::string& path, std::string& text, std::string& error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = "is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::filesystem::exists(path, code) ? "cannot be read (no permission?)" : "no such file";
    return false;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) {
    error = "read failed";
    return false;
  }
  text = contents.str();
  return true;
}

AssemblyResult Assemble(const std::string& path, std::string_view text, const SourceReader& read) {
  return Assembler(read).Run(path, text);
}

}  // namespace tivaloren::assembler
