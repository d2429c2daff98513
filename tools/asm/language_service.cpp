/*
 * Answers an editor's questions about assembly source: token classes, problems, hovers,
 * definitions, references and completions. Analyze assembles a program once and keeps the files
 * read, the symbols and their uses in an Analysis; the lookups then work from that without
 * assembling again. ClassifyLine splits a single line into spans and is the base for finding the
 * word at a position, collecting uses and judging where a completion stands. Lines and columns
 * count from 1, and names are compared in upper case.
 */
#include "tools/asm/language_service.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "cpu/instruction_set.h"
#include "tools/asm/expression.h"
#include "tools/asm/source_line.h"

namespace tivaloren::language {
namespace {

using assembler::Field;
using assembler::Fields;

// Indexed by the value of TokenClass, so the order has to follow the enum.
constexpr std::array<std::string_view, TokenClassCount> ClassNames{
    "label", "mnemonic", "directive", "register", "number", "string", "comment", "operator", "symbol"};

// How each format's operands are written, and what they are.
struct FormatHelp {
  InstructionFormat format;
  std::string_view operands;
  std::string_view description;
};
// HelpFor expects to find a row, so a new InstructionFormat needs one here.
constexpr FormatHelp Formats[] = {
    {InstructionFormat::TwoOperand, "src,dst", "two general operands (Rn, *Rn, *Rn+, @addr, @addr(Rn))"},
    {InstructionFormat::RegisterSource, "src,Rn", "a general source and a register"},
    {InstructionFormat::Xop, "src,n", "a general source and an extended-operation number 0-15"},
    {InstructionFormat::CruMultiple, "src,count", "a general operand and a CRU bit count 0-16 (0 means 16)"},
    {InstructionFormat::Jump, "label", "a jump within -128 to +127 words of the next instruction"},
    {InstructionFormat::CruBit, "displacement", "a CRU bit displacement -128 to 127 from R12's base"},
    {InstructionFormat::Shift, "Rn,count", "a register and a shift count 0-15 (0: the count in R0)"},
    {InstructionFormat::SingleOperand, "src", "one general operand"},
    {InstructionFormat::Immediate, "Rn,value", "a register and an immediate word"},
    {InstructionFormat::ImmediateOnly, "value", "an immediate word"},
    {InstructionFormat::StoreRegister, "Rn", "a register"},
    {InstructionFormat::NoOperand, "", "no operands"},
};

struct StatusBit {
  uint16_t mask;
  std::string_view name;
};
constexpr StatusBit StatusBits[] = {
    {StLogicalGreater, "L>"},
    {StArithmeticGreater, "A>"},
    {StEqual, "EQ"},
    {StCarry, "C"},
    {StOverflow, "OV"},
    {StOddParity, "OP"},
    {StXop, "X"},
    {StInterruptMask, "interrupt mask"},
};

const FormatHelp& HelpFor(InstructionFormat format) {
  return *std::find_if(std::begin(Formats), std::end(Formats),
                       [&](const FormatHelp& help) { return help.format == format; });
}

const InstructionInfo* FindMnemonic(std::string_view upper) {
  for (const InstructionInfo& info : InstructionSet()) {
    if (info.mnemonic == upper) return &info;
  }
  return nullptr;
}

const assembler::PseudoInstruction* FindPseudo(std::string_view upper) {
  for (const assembler::PseudoInstruction& pseudo : assembler::PseudoInstructions()) {
    if (pseudo.mnemonic == upper) return &pseudo;
  }
  return nullptr;
}

bool IsDirective(std::string_view upper) {
  const auto names = assembler::DirectiveNames();
  // A word with a leading dot counts as a directive whether or not such a command exists; the
  // others must be in the assembler's list.
  return upper.starts_with('.') || std::find(names.begin(), names.end(), upper) != names.end();
}

std::string StatusText(uint16_t bits) {
  // Tested first, as this value would otherwise match the masks below and list their names.
  if (bits == 0xFFFF) return "all (loaded from R15)";
  std::string text;
  for (const StatusBit& bit : StatusBits) {
    // Any bit of a mask is enough, and the names come out in table order: equal and carry give "EQ
    // C".
    if ((bits & bit.mask) != 0) text += (text.empty() ? "" : " ") + std::string(bit.name);
  }
  return text.empty() ? "none" : text;
}

// The column just past the field: ABC at column 10 ends at 13.
int End(const Field& field) { return field.column + static_cast<int>(field.text.size()); }

// Line number (1-based) of text, without its line end; empty past the end.
std::string_view LineOf(std::string_view text, int number) {
  size_t start = 0;
  for (int n = 1; n < number; ++n) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  // On a last line without '\n' the count is npos - start, which substr cuts to what is left.
  std::string_view line = text.substr(start, text.find('\n', start) - start);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string_view LabelName(std::string_view text) {
  if (text.ends_with(':')) text.remove_suffix(1);
  return text;
}

SymbolKind KindOf(std::string_view line) {
  // Judges a symbol by the statement on its defining line: nothing after the label gives Label, an
  // instruction gives Code.
  const std::string mnemonic = assembler::ToUpper(assembler::SplitStatement(line).mnemonic.text);
  if (mnemonic.empty()) return SymbolKind::Label;
  if (mnemonic == "EQU") return SymbolKind::Constant;
  for (std::string_view data : {"DATA", "BYTE", "TEXT", "STRI", "BSS", "BES"}) {
    if (mnemonic == data) return SymbolKind::Data;
  }
  // Directives not named above give Label. Dot words and anything that is no directive, unknown
  // mnemonics included, give Code.
  return IsDirective(mnemonic) && !mnemonic.starts_with('.') ? SymbolKind::Label : SymbolKind::Code;
}

bool IsWord(TokenClass token_class) {
  return token_class != TokenClass::Comment && token_class != TokenClass::Operator &&
         token_class != TokenClass::Number && token_class != TokenClass::String;
}

// The word (a label, mnemonic, register or name) under column, or else the one just before it.
std::optional<Span> NameSpanAt(std::string_view line, int column) {
  // A position just past a word still counts, as with a cursor at the end of a name: in the
  // operand A+B, the column of the '+' gives A. A word that covers the column wins over one that
  // ends there, so the loop goes on after setting before.
  std::optional<Span> before;
  for (const Span& span : ClassifyLine(line)) {
    if (!IsWord(span.token_class)) continue;
    if (column >= span.column && column < span.column + span.length) return span;
    if (column == span.column + span.length) before = span;
  }
  return before;
}

std::string Text(std::string_view line, const Span& span) {
  // The span must come from this same line; a column well beyond its end would make substr throw.
  return std::string(line.substr(static_cast<size_t>(span.column - 1), static_cast<size_t>(span.length)));
}

const Symbol* FindSymbol(const Analysis& analysis, const std::string& upper) {
  // A binary search, so analysis.symbols has to be sorted by upper-case name. Analyze keeps the
  // order in which the assembler lists the symbols, and SymbolsIn sorts a copy.
  const auto it = std::lower_bound(
      analysis.symbols.begin(), analysis.symbols.end(), upper,
      [](const Symbol& symbol, const std::string& name) { return assembler::ToUpper(symbol.name) < name; });
  return it != analysis.symbols.end() && assembler::ToUpper(it->name) == upper ? &*it : nullptr;
}

// The symbol named by the label or reference at the position.
const Symbol* SymbolAt(const Analysis& analysis, const std::string& file, int line, int column,
                       Location* where = nullptr) {
  // The result points into analysis.symbols and lasts as long as that vector is unchanged. It is
  // null for a file that was not read, a word that is neither label nor symbol, and an unknown
  // name.
  const auto text = analysis.files.find(file);
  if (text == analysis.files.end()) return nullptr;
  const std::string_view source_line = LineOf(text->second, line);
  const auto span = NameSpanAt(source_line, column);
  if (!span || (span->token_class != TokenClass::Label && span->token_class != TokenClass::Symbol)) {
    return nullptr;
  }
  const Symbol* symbol = FindSymbol(analysis, assembler::ToUpper(LabelName(Text(source_line, *span))));
  // Written on success alone, so a caller may use where only after a non-null result.
  if (symbol != nullptr && where != nullptr) *where = {file, line, span->column, span->length};
  return symbol;
}

// The length of what a diagnostic's column points at: its token, or its word.
int ProblemLength(std::string_view line, int column) {
  for (const Span& span : ClassifyLine(line)) {
    if (column >= span.column && column < span.column + span.length) {
      // Counts from the column, not from the span's start: column 12 in a span at 10 of length 5
      // gives 3.
      return span.column + span.length - column;
    }
  }
  size_t end = static_cast<size_t>(column - 1);
  while (end < line.size() && !assembler::IsBlank(line[end])) ++end;
  // Outside any span the length runs to the next blank. It is at least 1, so a problem on a blank
  // or past the line's end still has something to mark.
  return std::max(1, static_cast<int>(end) - (column - 1));
}

}  // namespace

std::string_view TokenClassName(TokenClass token_class) {
  return ClassNames[static_cast<size_t>(token_class)];
}

std::string_view SymbolKindName(SymbolKind kind) {
  static constexpr std::array<std::string_view, 4> Names{"code label", "data label", "constant", "label"};
  return Names[static_cast<size_t>(kind)];
}

std::vector<Span> ClassifyLine(std::string_view line) {
  std::vector<Span> spans;
  const size_t first = assembler::SkipBlanks(line, 0);
  if (first == line.size()) return spans;
  // '*' makes a comment in column 1 alone, ';' as the first non-blank character. line[0] exists
  // because first is below the size.
  if (line[0] == '*' || line[first] == ';') {
    spans.push_back(
        {static_cast<int>(first) + 1, static_cast<int>(line.size() - first), TokenClass::Comment});
    return spans;
  }
  const Fields fields = assembler::SplitStatement(line);
  // Tracks the column just past the last field taken; text from there on becomes the comment.
  // Column 0 in a field means it is absent.
  int end = 1;
  const auto add = [&](const Field& field, TokenClass token_class) {
    spans.push_back({field.column, static_cast<int>(field.text.size()), token_class});
    end = End(field);
  };
  if (fields.label.column != 0) add(fields.label, TokenClass::Label);
  if (fields.mnemonic.column != 0) {
    const std::string upper = assembler::ToUpper(fields.mnemonic.text);
    add(fields.mnemonic, IsDirective(upper) ? TokenClass::Directive : TokenClass::Mnemonic);
    const InstructionInfo* info = FindMnemonic(upper);
    // These take no operands, so end stays just past the mnemonic and what SplitStatement saw as
    // operands falls to the comment.
    const bool no_operands =
        FindPseudo(upper) != nullptr || (info != nullptr && info->format == InstructionFormat::NoOperand);
    if (fields.operands.column != 0 && !no_operands) {
      std::vector<assembler::Token> tokens;
      assembler::SourceError error;
      assembler::Tokenize(fields.operands.text, fields.operands.column, tokens, error);  // partial on error
      for (const assembler::Token& token : tokens) {
        TokenClass token_class = TokenClass::Operator;
        if (token.kind == assembler::TokenKind::Number) token_class = TokenClass::Number;
        if (token.kind == assembler::TokenKind::String) token_class = TokenClass::String;
        if (token.kind == assembler::TokenKind::Symbol) {
          token_class = assembler::RegisterNumber(token.text) ? TokenClass::Register : TokenClass::Symbol;
        }
        spans.push_back({token.column, token.length, token_class});
      }
      // Moves past the whole field even if Tokenize stopped early, so the unread part gets no span
      // instead of passing for a comment.
      end = End(fields.operands);
    }
  }
  // Whatever follows the last field is a comment, ';' or not.
  if (const size_t rest = assembler::SkipBlanks(line, static_cast<size_t>(end - 1)); rest < line.size()) {
    spans.push_back({static_cast<int>(rest) + 1, static_cast<int>(line.size() - rest), TokenClass::Comment});
  }
  return spans;
}

// The order of the steps matters: assembling fills files, which the line lookups for problems and
// symbols need, and the symbols must be complete before uses are collected. Assembly errors do not
// stop it; they end up in problems and leave assembled false.
Analysis Analyze(const std::string& name, std::string_view text, const assembler::IncludeProvider& includes,
                 const assembler::AssemblyOptions& options) {
  Analysis analysis;
  analysis.main = name;
  analysis.files[name] = std::string(text);
  const assembler::IncludeProvider recording = [&](const std::string& path, std::string& contents,
                                                   std::string& error) {
    const auto status = includes ? includes(path, contents, error) : assembler::IncludeStatus::NotFound;
    // Stored under the path the assembler asked for; line_of finds a text by that name.
    if (status == assembler::IncludeStatus::Found) analysis.files[path] = contents;
    return status;
  };
  assembler::AssemblyResult result = assembler::Assemble(name, text, recording, options);
  analysis.assembled = result.errors.empty();
  analysis.line_addresses = std::move(result.line_addresses);

  const auto line_of = [&](const std::string& file, int line) -> std::string_view {
    const auto it = analysis.files.find(file);
    return it == analysis.files.end() ? std::string_view() : LineOf(it->second, line);
  };
  for (auto* list : {&result.errors, &result.warnings}) {
    for (assembler::Diagnostic& d : *list) {
      const int length = ProblemLength(line_of(d.file, d.line), d.column);
      analysis.problems.push_back({{d.file, d.line, d.column, length}, std::move(d.message), d.severity});
    }
  }
  for (const assembler::SymbolEntry& entry : result.symbols) {
    const std::string_view line = line_of(entry.file, entry.line);
    const Field label = assembler::SplitStatement(line).label;
    // ReferencesAt compares this column with those of the uses to recognise the definition, so it
    // must be the label's own; without a label field it falls back to 1.
    const int column = label.column != 0 ? label.column : 1;
    analysis.symbols.push_back({entry.name,
                                entry.value,
                                KindOf(line),
                                {entry.file, entry.line, column, static_cast<int>(entry.name.size())}});
  }
  // Every label and reference of a known symbol, in every file read.
  for (const auto& [file, contents] : analysis.files) {
    std::string_view rest = contents;
    // Cuts lines off the front in one pass, numbering them as LineOf does; calling LineOf for each
    // number would search from the start each time.
    for (int number = 1; !rest.empty(); ++number) {
      const size_t newline = rest.find('\n');
      std::string_view line = rest.substr(0, newline);
      rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      for (const Span& span : ClassifyLine(line)) {
        // Comments and strings have other classes, so a name inside them is not counted as a use.
        if (span.token_class != TokenClass::Label && span.token_class != TokenClass::Symbol) continue;
        const std::string upper = assembler::ToUpper(LabelName(Text(line, span)));
        if (FindSymbol(analysis, upper) == nullptr) continue;
        // Keyed in upper case, so loop and LOOP share a list; the length leaves out a label's ':'.
        analysis.uses[upper].push_back(
            {file, number, span.column, static_cast<int>(LabelName(Text(line, span)).size())});
      }
    }
  }
  return analysis;
}

std::optional<std::string> MnemonicHelp(std::string_view mnemonic) {
  const std::string upper = assembler::ToUpper(mnemonic);
  // Instructions are tried before pseudo-instructions; a word in neither table yields nullopt.
  if (const InstructionInfo* info = FindMnemonic(upper)) {
    const FormatHelp& help = HelpFor(info->format);
    std::string text = upper + (help.operands.empty() ? "" : " " + std::string(help.operands)) + "\n" +
                       std::string(help.description) + "\nopcode >" + assembler::Hex4(info->opcode) +
                       "\nstatus bits set: " + StatusText(info->status_bits);
    if (upper == "X") text += " (the executed instruction's)";
    return text;
  }
  if (const assembler::PseudoInstruction* pseudo = FindPseudo(upper)) {
    return upper + "\nassembled as " + std::string(pseudo->meaning) + " (>" + assembler::Hex4(pseudo->word) +
           ")";
  }
  return std::nullopt;
}

std::optional<Hover> HoverAt(const Analysis& analysis, const std::string& file, int line, int column) {
  Location where;
  // A symbol is tried first, then a mnemonic. Registers, directives and undefined names have no
  // hover.
  if (const Symbol* symbol = SymbolAt(analysis, file, line, column, &where)) {
    const std::string& defined = symbol->definition.file;
    return Hover{symbol->name + " = >" + assembler::Hex4(symbol->value) + " (" +
                     std::to_string(symbol->value) + ")\n" + std::string(SymbolKindName(symbol->kind)) +
                     ", defined at " + defined + ":" + std::to_string(symbol->definition.line),
                 where};
  }
  const auto text = analysis.files.find(file);
  if (text == analysis.files.end()) return std::nullopt;
  const std::string_view source_line = LineOf(text->second, line);
  const auto span = NameSpanAt(source_line, column);
  if (!span || span->token_class != TokenClass::Mnemonic) return std::nullopt;
  auto help = MnemonicHelp(Text(source_line, *span));
  if (!help) return std::nullopt;
  return Hover{std::move(*help), {file, line, span->column, span->length}};
}

std::optional<Location> DefinitionAt(const Analysis& analysis, const std::string& file, int line,
                                     int column) {
  const Symbol* symbol = SymbolAt(analysis, file, line, column);
  if (symbol == nullptr) return std::nullopt;
  return symbol->definition;
}

std::vector<Location> ReferencesAt(const Analysis& analysis, const std::string& file, int line, int column,
                                   bool include_definition) {
  const Symbol* symbol = SymbolAt(analysis, file, line, column);
  if (symbol == nullptr) return {};
  const auto uses = analysis.uses.find(assembler::ToUpper(symbol->name));
  std::vector<Location> found;
  if (uses == analysis.uses.end()) return found;
  for (const Location& use : uses->second) {
    // Compared by place, so another label of the same name stays in the list as a reference.
    const bool is_definition = use.file == symbol->definition.file && use.line == symbol->definition.line &&
                               use.column == symbol->definition.column;
    if (include_definition || !is_definition) found.push_back(use);
  }
  return found;
}

std::vector<Symbol> SymbolsIn(const Analysis& analysis, const std::string& file) {
  std::vector<Symbol> found;
  // Works on a copy: FindSymbol depends on the name order of analysis.symbols, while this list
  // goes by line.
  std::copy_if(analysis.symbols.begin(), analysis.symbols.end(), std::back_inserter(found),
               [&](const Symbol& symbol) { return symbol.definition.file == file; });
  std::sort(found.begin(), found.end(),
            [](const Symbol& a, const Symbol& b) { return a.definition.line < b.definition.line; });
  return found;
}

std::vector<Completion> CompletionsAt(const Analysis* analysis, std::string_view line, int column) {
  // Only the text before the column decides; whatever follows it is ignored. Columns below 1 count
  // as 1, and those past the end take the whole line.
  const std::string_view before =
      line.substr(0, std::min(line.size(), static_cast<size_t>(std::max(column, 1) - 1)));
  const std::vector<Span> spans = ClassifyLine(before);
  const bool after_blank = !before.empty() && assembler::IsBlank(before.back());
  const Fields fields = assembler::SplitStatement(before);
  std::vector<Completion> items;
  if (!spans.empty() && spans.back().token_class == TokenClass::Comment) return items;
  if (fields.mnemonic.column == 0 && !after_blank && fields.label.column != 0) return items;  // in the label
  // Either no mnemonic yet or one still being typed: after LOOP and a blank, or at LOOP MO,
  // mnemonics are offered; the blank after LOOP MOV moves on to operands.
  const bool in_mnemonic = fields.mnemonic.column == 0 || (fields.operands.column == 0 && !after_blank);
  if (in_mnemonic) {
    // The full lists are returned, not narrowed by the letters already typed.
    for (const InstructionInfo& info : InstructionSet()) {
      items.push_back(
          {std::string(info.mnemonic), CompletionKind::Mnemonic, std::string(HelpFor(info.format).operands)});
    }
    for (const assembler::PseudoInstruction& pseudo : assembler::PseudoInstructions()) {
      items.push_back({std::string(pseudo.mnemonic), CompletionKind::Mnemonic, std::string(pseudo.meaning)});
    }
    for (std::string_view name : assembler::DirectiveNames()) {
      items.push_back({std::string(name), CompletionKind::Directive, "directive"});
    }
    for (std::string_view name : assembler::PreprocessorCommands()) {
      items.push_back({std::string(name), CompletionKind::Directive, "preprocessor"});
    }
    return items;
  }
  const size_t last = before.find_last_not_of(" \t");
  // After R1 and a blank nothing is offered, but after R1, a comma and a blank the next operand is
  // still expected.
  if (fields.operands.column != 0 && after_blank && before[last] != ',') return items;  // a comment follows
  const std::string upper = assembler::ToUpper(fields.mnemonic.text);
  const InstructionInfo* info = FindMnemonic(upper);
  if (FindPseudo(upper) != nullptr || (info != nullptr && info->format == InstructionFormat::NoOperand)) {
    return items;  // the rest of the line is a comment
  }
  for (int n = 0; n < 16; ++n)
    items.push_back({"R" + std::to_string(n), CompletionKind::Register, "register"});
  // Without an analysis the registers are still offered, but no symbols.
  if (analysis != nullptr) {
    for (const Symbol& symbol : analysis->symbols) {
      items.push_back({symbol.name, CompletionKind::Label,
                       ">" + assembler::Hex4(symbol.value) + " " + std::string(SymbolKindName(symbol.kind))});
    }
  }
  return items;
}

}  // namespace tivaloren::language
