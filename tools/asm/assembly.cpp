/*
 * Runs two passes over a source text, turning lines into labels, bytes, listing lines and
 * diagnostics. The first pass settles addresses and fills the symbol tables; the second goes
 * through the same lines again, now able to resolve references to labels further down. Control
 * goes from Run to ProcessFile, which cuts the text into lines, to ProcessLine, which resets the
 * per-line state, and then to Statement, which picks a directive or an encoding. Both passes must
 * count lines and place labels identically, because serial_ and location_ are compared between
 * them.
 */
#include "tools/asm/assembly.h"

#include <algorithm>

namespace tivaloren::assembler {
namespace {

// Statement tries these after the directives and before DXOP names and the instruction set. They
// take no operands, so whatever follows the mnemonic is not looked at.
constexpr PseudoInstruction Pseudo[] = {{"NOP", 0x1000, "JMP $+2"}, {"RT", 0x045B, "B *R11"}};
constexpr uint16_t XopWord = 0x2C00;     // XOP src,n: n in bits 9-6
constexpr size_t MaxDiagnostics = 1000;  // of each severity

std::string WithSemicolon(const std::string& hint) { return hint.empty() ? hint : "; " + hint; }

}  // namespace

std::span<const PseudoInstruction> PseudoInstructions() { return Pseudo; }

// Meant for one call per object: symbols_, early_values_ and the diagnostics are not cleared at
// the start, and the listing is moved out at the end.
AssemblyResult Assembly::Run(const std::string& path, std::string_view text) {
  files_[path] = std::string(text);
  static const std::string CommandLine;
  for (const auto& [name, value] : options_.defines) {
    symbols_[ToUpper(name)] = {value, name, CommandLine, 0, 0};
  }
  // Only the state that describes progress through the source is reset here. symbols_, locals_,
  // early_values_ and files_ carry over, since the second pass depends on what the first one
  // stored.
  for (pass_ = 1; pass_ <= 2; ++pass_) {
    location_ = RomStart;
    ended_ = false;
    serial_ = 0;
    early_index_ = 0;
    expanded_bytes_ = 0;
    locals_seen_.clear();
    // The map's own key is passed, not the caller's string: file_, label sites and COPY sites keep
    // pointers to it, and map keys stay put when COPY adds more files.
    ProcessFile(files_.find(path)->first, files_[path], 0);
    if (aborted_) break;
    CheckPreprocessorClosed();
    // Labels alone at the very end have no statement to wait for, so they take the final address.
    DefinePendingLabels(location_);
  }
  if (!aborted_) ReportPastRomEnd();
  AssemblyResult result;
  // The passes append their diagnostics one after the other; sorting by serial puts them back in
  // source order, and the stable sort keeps the order of those on one line. Serial 0, used for a
  // COPY file that cannot be found, comes first.
  std::stable_sort(errors_.begin(), errors_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [serial, diagnostic] : errors_) {
    auto& list = diagnostic.severity == Severity::Warning ? result.warnings : result.errors;
    list.push_back(std::move(diagnostic));
  }
  // One error withholds the image; warnings do not.
  if (result.errors.empty()) result.image.assign(rom_.begin(), rom_.begin() + image_size_);
  for (const auto& [name, symbol] : symbols_) {
    if (symbol.line == 0) continue;  // given by -D
    // Values may be negative, as with EQU -1, which is given out here as 0xFFFF.
    result.symbols.push_back(
        {symbol.spelling, static_cast<uint16_t>(symbol.value), symbol.file, symbol.line});
  }
  result.listing = std::move(listing_);
  result.line_addresses = std::move(line_addresses_);
  if (!result.symbols.empty()) result.listing += "\nSymbols\n" + FormatSymbols(result.symbols);
  return result;
}

// Calls itself indirectly through ProcessLine and the COPY handler, so open_files_ holds the chain
// of files being read. ended_ stops the loop at every level, which lets END or an abort inside a
// copied file finish the pass.
void Assembly::ProcessFile(const std::string& path, std::string_view text, int depth) {
  open_files_.push_back(path);
  int number = 0;
  size_t start = 0;
  // The test is <= so that text ending in a newline gets one more round, which the empty-line
  // check below ends. For "A\n", start becomes 2, equal to the size, and the remaining line is
  // empty.
  while (start <= text.size() && !ended_) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++number;
    if (end == text.size() && line.empty()) break;  // nothing after the last newline
    if (!WithinExpansionLimit(path, number, line.size() + 1)) break;
    ProcessLine(path, number, line, depth);
    start = end + 1;
  }
  open_files_.pop_back();
}

// COPY can multiply a source (files that copy the next one many times); past the limit the run stops
// with the COPY chain that got there.
bool Assembly::WithinExpansionLimit(const std::string& path, int number, size_t bytes) {
  expanded_bytes_ += bytes;
  if (expanded_bytes_ <= MaxSourceBytes) return true;
  std::string chain;
  for (const auto& [file, line] : copy_sites_) chain += *file + ":" + std::to_string(line) + " -> ";
  // ProcessLine has not yet run for this line, so the position is set here for the report to point
  // at the right place.
  file_ = &path;
  line_number_ = number;
  Report(1, "the source with its COPY files, macros and .REPT expanded passes " +
                std::to_string(MaxSourceBytes >> 20) + " MB (" + chain + path +
                "); is a file copied, or a block repeated, over and over?");
  ended_ = aborted_ = true;
  return false;
}

// The order of the tests matters: a body being recorded is stored before anything interprets it,
// and preprocessor lines are handled before the Active check, because a skipped region must still
// see the command that ends it.
void Assembly::ProcessLine(const std::string& path, int number, std::string_view line, int depth) {
  file_ = &path;
  line_number_ = number;
  text_ = line;
  depth_ = depth;
  // Counted for skipped, blank and recorded lines too, so a line gets the same serial in both
  // passes.
  ++serial_;
  tokens_.clear();
  pos_ = 0;
  statement_start_ = location_;
  dollar_ = location_;
  statement_bytes_.clear();
  placement_problem_.clear();
  listed_value_.reset();
  listed_ = false;
  mnemonic_.clear();

  if (recording_) {
    Record(line);
    List(false);
    return;
  }
  const size_t first = SkipBlanks(line, 0);
  if (line.empty() || line[0] == '*' || first == line.size() || line[first] == ';') {
    List(false);
    return;
  }
  if (PreprocessorLine(line)) {
    Preprocess();
    List(false);
    return;
  }
  if (!Active()) {
    List(false);
    return;
  }
  if (fields_.mnemonic.column == 0) {
    // A label alone takes the location where it stands, odd or not; written with a ':' it names the
    // next statement, at that statement's aligned address.
    if (fields_.label.text.ends_with(':')) {
      pending_labels_.push_back(CurrentLabel());
    } else {
      DefineSymbol(CurrentLabel(), location_);
    }
    if (const std::string hint = ColumnOneHint(); !hint.empty()) Warning(1, hint);
    List(true);
    return;
  }
  mnemonic_ = ToUpper(fields_.mnemonic.text);
  Statement();
  // Held back until the statement is done, so a statement that places many bytes gives one error,
  // not one per byte.
  if (pass_ == 2 && !placement_problem_.empty()) Error(fields_.mnemonic.column, placement_problem_);
  List(true);
}

// Looks the mnemonic up in a fixed order: directives, pseudo-instructions, DXOP names, then the
// instruction set. Even a failing statement has to define its label, or references to it would add
// misleading errors.
void Assembly::Statement() {
  if (const Directive* directive = FindDirective(mnemonic_)) {
    if (directive->takes_operands && !TokenizeOperands()) {
      DefineLabel(location_);
      return;
    }
    (this->*directive->handler)();
    return;
  }
  for (const PseudoInstruction& pseudo : Pseudo) {
    if (pseudo.mnemonic == mnemonic_) {
      StartInstruction();
      EmitWord(pseudo.word);
      return;
    }
  }
  // defined_xops_ is already full when the second pass starts. Comparing serials keeps a use above
  // its DXOP undefined there as well: with DXOP at serial 10, a use at serial 5 is rejected in
  // both passes.
  if (const auto xop = defined_xops_.find(mnemonic_);
      xop != defined_xops_.end() && xop->second.second < serial_) {
    StartInstruction();
    GeneralOperand source;
    const bool parsed = TokenizeOperands() && General(source) && EndOfOperands();
    // XOP number 2 with a source field of 3 gives 0x2C00 | 0x80 | 0x03 = 0x2C83. If the operand
    // does not parse, the word is still emitted with an empty field, so the statement takes up
    // space.
    EmitWord(static_cast<uint16_t>(XopWord | xop->second.first << 6 | (parsed ? source.field : 0)));
    if (parsed && source.word) EmitWord(*source.word);
    return;
  }
  for (const InstructionInfo& info : InstructionSet()) {
    if (info.mnemonic == mnemonic_) {
      StartInstruction();
      // Anything after a form without operands is a comment; a syntax error costs one word in both passes.
      if (info.format == InstructionFormat::NoOperand || !TokenizeOperands() || !Instruction(info)) {
        EmitWord(info.opcode);
      }
      return;
    }
  }
  DefineLabel(location_);
  Error(fields_.mnemonic.column,
        "unknown mnemonic '" + std::string(fields_.mnemonic.text) + "'" + WithSemicolon(ColumnOneHint()));
}

// Expects an upper-case name. DXOP names are not consulted, so a later DXOP may redefine an
// earlier one.
bool Assembly::IsMnemonic(const std::string& upper) {
  if (FindDirective(upper) != nullptr ||
      std::any_of(std::begin(Pseudo), std::end(Pseudo), [&](const auto& p) { return p.mnemonic == upper; })) {
    return true;
  }
  return std::any_of(InstructionSet().begin(), InstructionSet().end(),
                     [&](const InstructionInfo& info) { return info.mnemonic == upper; });
}

// A statement written in column 1 reads as a label followed by its operands as the mnemonic.
std::string Assembly::ColumnOneHint() const {
  // The label text still includes a trailing ':', so "NOP:" does not match and gives no hint.
  if (fields_.label.column != 1 || !IsMnemonic(ToUpper(fields_.label.text))) return {};
  return "'" + std::string(fields_.label.text) +
         "' in column 1 is read as a label: indent an instruction by at least one blank";
}

// Errors that need every symbol are found in the second pass; definitions in the first.
void Assembly::Error(int column, std::string message) {
  if (pass_ == 2) Report(column, std::move(message));
}

void Assembly::EarlyError(int column, std::string message) {
  if (pass_ == 1) Report(column, std::move(message));
}

void Assembly::Warning(int column, std::string message) {
  if (pass_ == 2) Report(column, std::move(message), Severity::Warning);
}

void Assembly::Report(int column, std::string message, Severity severity) {
  ReportAt({{}, file_, line_number_, column, serial_}, std::move(message), severity);
}

// A source that goes wrong on every line (a wrong file, a repeated block) gets a bounded report.
void Assembly::ReportAt(const LabelSite& site, std::string message, Severity severity) {
  // Errors and warnings are counted apart. The first 1000 are kept, number 1001 is replaced by the
  // closing notice, and later ones are dropped. Too many errors also end the run; too many
  // warnings do not.
  size_t& count = severity == Severity::Error ? error_count_ : warning_count_;
  if (count > MaxDiagnostics) return;
  if (++count > MaxDiagnostics) {
    message = severity == Severity::Error
                  ? "more than " + std::to_string(MaxDiagnostics) + " errors; stopping here"
                  : "more than " + std::to_string(MaxDiagnostics) + " warnings; not showing the rest";
    if (severity == Severity::Error) ended_ = aborted_ = true;
  }
  errors_.emplace_back(site.serial,
                       Diagnostic{*site.file, site.line, site.column, std::move(message), severity});
}

// Names must arrive in upper case, as symbols_ is keyed that way. In the first pass a label
// further down is not there yet and gives nullopt, which is how EarlyValue is limited to symbols
// defined above.
std::optional<int32_t> Assembly::Lookup(const std::string& name) const {
  if (auto n = RegisterNumber(name)) return n;
  if (name.starts_with('!') || name.starts_with("-!")) return LookupLocal(name);
  auto it = symbols_.find(name);
  if (it == symbols_.end()) return std::nullopt;
  return it->second.value;
}

// -!!NAME is the second local label NAME before this point (this line's own counts as before it),
// !!NAME the second after it.
std::optional<int32_t> Assembly::LookupLocal(const std::string& reference) const {
  const bool backward = reference[0] == '-';
  const size_t first = backward ? 1 : 0;
  const size_t marks = reference.find_first_not_of('!', first) == std::string::npos
                           ? reference.size() - first
                           : reference.find_first_not_of('!', first) - first;
  const std::string name = reference.substr(first + marks);
  const auto definitions = locals_.find(name);
  if (definitions == locals_.end()) return std::nullopt;
  const auto seen_it = locals_seen_.find(name);
  const int64_t seen = seen_it == locals_seen_.end() ? 0 : seen_it->second;
  // With three "!" labels and one already passed, seen is 1: "-!" gives index 0, "!" index 1 and
  // "!!" index 2. In the first pass the later ones are not stored yet, so forward references give
  // nullopt.
  const int64_t index =
      backward ? seen - static_cast<int64_t>(marks) : seen + static_cast<int64_t>(marks) - 1;
  if (index < 0 || index >= static_cast<int64_t>(definitions->second.size())) return std::nullopt;
  return definitions->second[static_cast<size_t>(index)];
}

Assembly::LabelSite Assembly::CurrentLabel() const {
  std::string_view name = fields_.label.text;
  if (name.ends_with(':')) name.remove_suffix(1);
  return {std::string(name), file_, line_number_, fields_.label.column, serial_};
}

// Waiting labels are defined before the statement's own, all with the same value.
void Assembly::DefineLabel(int64_t value) {
  DefinePendingLabels(value);
  if (fields_.label.column != 0) DefineSymbol(CurrentLabel(), value);
}

void Assembly::DefinePendingLabels(int64_t value) {
  for (const LabelSite& site : pending_labels_) DefineSymbol(site, value);
  pending_labels_.clear();
}

void Assembly::DefineSymbol(const LabelSite& site, int64_t value) {
  const std::string& name = site.name;
  const std::string upper = ToUpper(name);
  if (name.starts_with('!')) return DefineLocal(site, value);
  if (pass_ == 2) {
    // Sizes depend on the syntax alone, so both passes see the same addresses.
    auto it = symbols_.find(upper);
    // The serial test leaves out duplicates: a second label of the same name has its own serial,
    // and its different value was already reported in the first pass.
    if (it != symbols_.end() && it->second.serial == site.serial &&
        it->second.value != static_cast<int32_t>(value)) {
      ReportAt(site, "internal error: '" + name + "' moved between the passes");
    }
    return;
  }
  if (!IsValidLabel(name)) {
    ReportAt(site, "bad label '" + name + "'");
  } else if (LooksLikeRegister(name)) {
    ReportAt(site, "'" + name + "' is a register name, not a label");
  } else if (auto it = symbols_.find(upper); it != symbols_.end()) {
    const std::string where =
        it->second.line == 0 ? "by -D" : "at " + it->second.file + ":" + std::to_string(it->second.line);
    ReportAt(site, "duplicate label '" + name + "' (first defined " + where + ")");
  } else {
    symbols_[upper] = {static_cast<int32_t>(value), name, *site.file, site.line, site.serial};
  }
}

// Local labels (!, !name) may repeat; references count them from the point of use.
void Assembly::DefineLocal(const LabelSite& site, int64_t value) {
  const std::string name = ToUpper(site.name.substr(1));
  if (!name.empty() && !IsValidLabel(name)) {
    // A bad name returns before the counter below is touched, in both passes, so the numbering of
    // good labels stays in step.
    if (pass_ == 1) ReportAt(site, "bad local label '" + site.name + "'");
    return;
  }
  // The index is the label's position among those of its name, which lets the second pass compare
  // it with the address the first pass stored there.
  const size_t index = locals_seen_[name]++;
  std::vector<int32_t>& definitions = locals_[name];
  if (pass_ == 1) definitions.push_back(static_cast<int32_t>(value));
  if (pass_ == 2 && (index >= definitions.size() || definitions[index] != static_cast<int32_t>(value))) {
    ReportAt(site, "internal error: '" + site.name + "' moved between the passes");
  }
}

}  // namespace tivaloren::assembler
