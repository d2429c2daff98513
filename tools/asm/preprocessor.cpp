// Conditional assembly (.IFDEF ... .ENDIF), macros (.DEFM NAME ... .ENDM, used as .NAME args) and
// repetition (.REPT n ... .ENDR). Their lines start with '.'; each pass makes the same decisions, the
// conditions being taken from the first pass.
#include <algorithm>
#include <array>
#include <utility>

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {
namespace {

constexpr int MaxExpansionDepth = 16;

// The operand field split at commas outside quotes and parentheses.
std::vector<std::string> MacroArguments(std::string_view field) {
  std::vector<std::string> arguments;
  if (field.empty()) return arguments;
  std::string current;
  char quote = 0;
  int parentheses = 0;
  for (char c : field) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++parentheses;
    } else if (c == ')') {
      --parentheses;
    } else if (c == ',' && parentheses <= 0) {
      arguments.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  arguments.push_back(current);
  for (std::string& argument : arguments) {
    const size_t first = argument.find_first_not_of(" \t");
    argument = first == std::string::npos
                   ? ""
                   : argument.substr(first, argument.find_last_not_of(" \t") - first + 1);
  }
  return arguments;
}

// #1 to #9 replaced by the arguments (a missing one by nothing).
std::string Substitute(std::string_view body, const std::vector<std::string>& arguments) {
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '#' && i + 1 < body.size() && body[i + 1] >= '1' && body[i + 1] <= '9') {
      const auto n = static_cast<size_t>(body[++i] - '1');
      if (n < arguments.size()) text += arguments[n];
    } else {
      text += body[i];
    }
  }
  return text;
}

// The conditions first.
constexpr std::array<std::string_view, 12> Commands{".IFDEF", ".IFNDEF", ".IFEQ", ".IFNE", ".IFGT", ".IFGE",
                                                    ".ELSE",  ".ENDIF",  ".DEFM", ".ENDM", ".REPT", ".ENDR"};
constexpr std::span<const std::string_view> Conditions(Commands.data(), 6);

}  // namespace

std::span<const std::string_view> PreprocessorCommands() { return Commands; }

// A line whose command (first field, or the field after a label) starts with '.'.
bool Assembly::PreprocessorLine(std::string_view line) {
  const size_t first = SkipBlanks(line, 0);
  if (line.empty() || line[0] == '*' || first == line.size() || line[first] == ';') return false;
  fields_ = SplitStatement(line);
  if (line[first] == '.') return true;
  return fields_.mnemonic.text.starts_with('.');
}

void Assembly::Preprocess() {
  const std::string command = ToUpper(fields_.mnemonic.text);
  if (std::find(Conditions.begin(), Conditions.end(), command) != Conditions.end()) return If(command);
  if (command == ".ELSE" || command == ".ENDIF") return ElseOrEndif(command);
  if (!Active()) return;
  if (command == ".DEFM" || command == ".REPT") return StartRecording(command);
  if (command == ".ENDM" || command == ".ENDR") {
    return EarlyError(fields_.mnemonic.column,
                      command + " without " + (command == ".ENDM" ? ".DEFM" : ".REPT"));
  }
  const auto macro = macros_.find(command.substr(1));
  if (macro == macros_.end() || macro->second.serial >= serial_) {
    return EarlyError(fields_.mnemonic.column,
                      "unknown macro or preprocessor command '" + std::string(fields_.mnemonic.text) + "'");
  }
  if (fields_.label.column != 0) pending_labels_.push_back(CurrentLabel());  // it names the expansion's start
  const std::vector<std::string> arguments = MacroArguments(fields_.operands.text);
  const std::vector<BodyLine> body = macro->second.body;  // the expansion may redefine the macro
  Expand(body, 1, arguments);
}

// A condition inside an inactive one is inactive and stays so (it counts as taken, so .ELSE cannot
// turn it on), so the innermost condition alone says whether lines are assembled: one look per line,
// however deep the nesting.
bool Assembly::Active() const { return conditions_.empty() || conditions_.back().active; }

void Assembly::If(const std::string& command) {
  if (!Active()) {
    conditions_.push_back({false, true, false, fields_.mnemonic.column, line_number_, file_});
    return;
  }
  const bool holds = ConditionHolds(command);
  conditions_.push_back({holds, holds, false, fields_.mnemonic.column, line_number_, file_});
}

// The first pass decides, with the symbols defined above the line and those given by -D.
bool Assembly::ConditionHolds(const std::string& command) {
  if (pass_ == 2)
    return early_index_ < early_values_.size() && early_values_[early_index_++].value_or(0) != 0;
  bool holds = false;
  if (TokenizeOperands()) {
    if (command == ".IFDEF" || command == ".IFNDEF") {
      if (!Next(TokenKind::Symbol) || tokens_.size() != 1) {
        EarlyError(Column(), command + " expects one symbol name");
      } else {
        holds = Lookup(ToUpper(tokens_[0].text)).has_value() == (command == ".IFDEF");
      }
    } else {
      holds = Compare(command);
    }
  }
  early_values_.push_back(holds ? 1 : 0);
  return holds;
}

// .IFEQ a[,b] and the others compare a with b (0 when missing) as signed 16-bit numbers.
bool Assembly::Compare(const std::string& command) {
  std::array<int32_t, 2> values{0, 0};
  for (size_t i = 0; i < 2; ++i) {
    if (i == 1 && AtEnd()) break;
    if (i == 1 && !Comma()) return false;
    const int column = Column();
    ExpressionValue value;
    SourceError error;
    const SymbolLookup lookup = [this](const std::string& name) { return Lookup(name); };
    if (AtEnd()) {
      EarlyError(column, "missing operand");
      return false;
    }
    if (!ParseExpression(tokens_, pos_, lookup, static_cast<int32_t>(dollar_), false, value, error)) {
      EarlyError(error.column, error.message);
      return false;
    }
    if (!Usable(value, command)) return false;
    values[i] = static_cast<int16_t>(static_cast<uint16_t>(value.value));
  }
  if (!AtEnd()) EarlyError(Column(), "unexpected text after the operands");
  if (command == ".IFEQ") return values[0] == values[1];
  if (command == ".IFNE") return values[0] != values[1];
  if (command == ".IFGT") return values[0] > values[1];
  return values[0] >= values[1];
}

void Assembly::ElseOrEndif(const std::string& command) {
  if (conditions_.empty()) {
    return EarlyError(fields_.mnemonic.column,
                      command + " without .IFDEF, .IFNDEF, .IFEQ, .IFNE, .IFGT or .IFGE");
  }
  Condition& innermost = conditions_.back();
  if (command == ".ENDIF") return conditions_.pop_back();
  if (innermost.else_seen) return EarlyError(fields_.mnemonic.column, "a second .ELSE for one condition");
  innermost.else_seen = true;
  innermost.active = !innermost.taken;
}

void Assembly::StartRecording(const std::string& command) {
  Recording recording{
      command == ".DEFM" ? ".ENDM" : ".ENDR", {}, 1, 0, fields_.mnemonic.column, line_number_, file_, {}};
  if (command == ".DEFM") {
    recording.name = ToUpper(fields_.operands.text);
    if (!IsValidLabel(recording.name)) {
      EarlyError(fields_.operands.column != 0 ? fields_.operands.column : fields_.mnemonic.column,
                 ".DEFM expects a macro name");
    }
  } else {
    recording.count = TokenizeOperands() ? EarlyValue(0, 0xFFFF, ".REPT count").value_or(0) : 0;
  }
  recording_ = std::move(recording);
}

// While a .DEFM or .REPT body is read its lines are kept, not assembled; .REPT may nest.
void Assembly::Record(std::string_view line) {
  Recording& recording = *recording_;
  if (PreprocessorLine(line)) {
    const std::string command = ToUpper(fields_.mnemonic.text);
    if (command == ".REPT" && recording.end == ".ENDR") ++recording.nesting;
    if (command == ".DEFM" && recording.end == ".ENDM") {
      EarlyError(fields_.mnemonic.column, "a macro cannot be defined inside another");
    }
    if (command == recording.end && --recording.nesting == 0) return FinishRecording();
  }
  recording.body.push_back({file_, line_number_, std::string(line)});
}

void Assembly::FinishRecording() {
  Recording recording = std::move(*recording_);
  recording_.reset();
  if (recording.end == ".ENDM") {
    if (!recording.name.empty()) macros_[recording.name] = {std::move(recording.body), serial_};
    return;
  }
  List(false);
  listed_ = true;
  Expand(recording.body, recording.count, {});
}

// Body lines are assembled where they are written (their file and line), count times.
void Assembly::Expand(const std::vector<BodyLine>& body, int64_t count,
                      const std::vector<std::string>& arguments) {
  if (depth_ >= MaxExpansionDepth) {
    return EarlyError(fields_.mnemonic.column, "macros and .REPT nested more than " +
                                                   std::to_string(MaxExpansionDepth) +
                                                   " deep (does a macro use itself?)");
  }
  if (!listed_) List(false);
  ExpandLines(body, count, arguments, depth_ + 1);
  listed_ = true;  // the line that asked for it is listed; its text is gone
}

void Assembly::ExpandLines(const std::vector<BodyLine>& body, int64_t count,
                           const std::vector<std::string>& arguments, int depth) {
  const std::string& file = *file_;
  const int line_number = line_number_;
  for (int64_t i = 0; i < count && !ended_; ++i) {
    // Each round costs a byte, so that rounds of an empty body are bounded too.
    if (!WithinExpansionLimit(file, line_number, 1)) return;
    for (const BodyLine& line : body) {
      const std::string text = Substitute(line.text, arguments);
      if (ended_ || !WithinExpansionLimit(*line.file, line.line, text.size() + 1)) return;
      ProcessLine(*line.file, line.line, text, depth);
    }
  }
}

// What a pass leaves open is reported where it was opened.
void Assembly::CheckPreprocessorClosed() {
  if (pass_ == 2) {
    recording_.reset();
    conditions_.clear();
    return;
  }
  if (recording_) {
    ReportAt({{}, recording_->file, recording_->line, recording_->column, serial_},
             std::string(recording_->end == ".ENDM" ? ".DEFM" : ".REPT") + " without " + recording_->end);
  }
  for (const Condition& condition : conditions_) {
    ReportAt({{}, condition.file, condition.line, condition.column, serial_}, "condition without .ENDIF");
  }
  recording_.reset();
  conditions_.clear();
}

}  // namespace tivaloren::assembler
