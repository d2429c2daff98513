/*
 * Implements the directives: it looks them up by name and runs the handlers that move the
 * location, define labels or emit bytes. Statement finds an entry with FindDirective, tokenizes
 * the operands if the entry asks for it, and calls the handler, which must define the line's label
 * itself. Operands that affect addresses go through EarlyValue, which computes them in the first
 * pass and replays them in the second. The replay works by position, so both passes must reach
 * EarlyValue in the same order.
 */
#include <algorithm>
#include <array>

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {

// The flag asks Statement to tokenize the operands first; on failure the handler is not called.
// TEXT, STRI and COPY leave it false because they read the raw field, a hex string or file name.
// BSS and BES, like TEXT and STRI, share a handler that tells them apart by mnemonic_. A new entry
// also needs the array size raised here and in the class.
const Assembly::Directive Assembly::Directives[30] = {
    {"AORG", &Assembly::Aorg, true},        {"DATA", &Assembly::Data, true},
    {"BYTE", &Assembly::Byte, true},        {"TEXT", &Assembly::Text, false},
    {"STRI", &Assembly::Text, false},       {"BSS", &Assembly::Bss, true},
    {"BES", &Assembly::Bss, true},          {"EVEN", &Assembly::Even, false},
    {"EQU", &Assembly::Equ, true},          {"DXOP", &Assembly::Dxop, true},
    {"END", &Assembly::End, false},         {"COPY", &Assembly::Copy, false},
    {"DEF", &Assembly::Ignored, false},     {"REF", &Assembly::Ignored, false},
    {"IDT", &Assembly::Ignored, false},     {"TITL", &Assembly::Ignored, false},
    {"PAGE", &Assembly::Ignored, false},    {"LIST", &Assembly::Ignored, false},
    {"UNL", &Assembly::Ignored, false},     {"RORG", &Assembly::LoaderOnly, false},
    {"DORG", &Assembly::LoaderOnly, false}, {"PSEG", &Assembly::LoaderOnly, false},
    {"PEND", &Assembly::LoaderOnly, false}, {"CSEG", &Assembly::LoaderOnly, false},
    {"CEND", &Assembly::LoaderOnly, false}, {"DSEG", &Assembly::LoaderOnly, false},
    {"DEND", &Assembly::LoaderOnly, false}, {"LOAD", &Assembly::LoaderOnly, false},
    {"SREF", &Assembly::LoaderOnly, false}, {"SAVE", &Assembly::LoaderOnly, false},
};

// The comparison is exact, so the name must be in upper case; nullptr means it is not a directive.
const Assembly::Directive* Assembly::FindDirective(std::string_view name) {
  for (const Directive& directive : Directives) {
    if (directive.name == name) return &directive;
  }
  return nullptr;
}

// Built on the first call and kept, so the returned span stays valid; the names themselves point
// into the Directives table.
std::span<const std::string_view> DirectiveNames() {
  static const auto Names = [] {
    std::array<std::string_view, std::size(Assembly::Directives)> names{};
    std::transform(std::begin(Assembly::Directives), std::end(Assembly::Directives), names.begin(),
                   [](const Assembly::Directive& directive) { return directive.name; });
    return names;
  }();
  return Names;
}

// AORG, BSS and EQU shape the addresses of the first pass, so their operands may use only
// symbols defined above them; the first pass computes them and the second reuses the values.
std::optional<int32_t> Assembly::EarlyValue(int32_t low, int32_t high, const std::string& what) {
  // Takes the next stored value without looking at the tokens. A failed operand was stored as
  // nullopt, so it fails again here, without a second report.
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
  } else if (!Usable(value, mnemonic_)) {
    // reported
  } else if (!AtEnd()) {
    EarlyError(Column(), "unexpected text after the operand");
  } else if (value.value < low || value.value > high) {
    EarlyError(column, what + " out of range: " + std::to_string(value.value) + " (" + std::to_string(low) +
                           " to " + std::to_string(high) + ")");
  } else {
    result = value.value;
  }
  // Stored on failure too: leaving out one entry would hand every later directive its neighbour's
  // value in the second pass.
  early_values_.push_back(result);
  return result;
}

void Assembly::Aorg() {
  // Returns before EarlyValue in both passes, since it depends on the tokens alone; the label on
  // such a line is not defined.
  if (std::any_of(tokens_.begin(), tokens_.end(),
                  [](const Token& t) { return t.kind == TokenKind::Comma; })) {
    EarlyError(fields_.operands.column,
               "AORG with a bank: this machine has one 16 KB ROM window at >4000 and no bank switching");
    return;
  }
  // In the operand, $ is still the address before the move: AORG $+16 at >4100 goes to >4110. If
  // the operand is bad, the location stays and the label is still defined.
  if (auto origin = EarlyValue(0, 0xFFFF, "origin")) location_ = *origin;
  statement_start_ = location_;
  DefineLabel(location_);
}

// BSS names the start of the block it reserves, BES the address after it.
void Assembly::Bss() {
  const bool label_at_end = mnemonic_ == "BES";
  DefinePendingLabels(location_);  // a label alone above names the block's start
  if (!label_at_end) DefineLabel(location_);
  const auto size = EarlyValue(0, 0xFFFF, mnemonic_ + " size");
  // Ending exactly at the top of memory is allowed: from >FF00 a size of >100 gives >10000 and
  // passes, while >101 is refused. A refused block leaves the location as it was, in both passes.
  if (size && location_ + *size > MemoryEnd) {
    EarlyError(fields_.operands.column, mnemonic_ + " reaches past the end of memory (>FFFF)");
  } else if (size) {
    location_ += *size;
  }
  if (label_at_end) DefineLabel(location_);
}

// DXOP NAME,n makes NAME an instruction: NAME src is XOP src,n.
void Assembly::Dxop() {
  DefineLabel(location_);
  const int column = Column();
  if (!Next(TokenKind::Symbol)) {
    Error(column, "DXOP expects a name, then the XOP number");
    return;
  }
  const std::string name = ToUpper(tokens_[pos_++].text);
  if (IsMnemonic(name)) {
    EarlyError(column, "DXOP name '" + name + "' is already an instruction or directive");
    return;
  }
  // The serial stored with the number makes the name usable on later lines only. Without a comma,
  // neither pass calls EarlyValue, so the stored values stay aligned.
  const auto number = !Comma() ? std::nullopt : EarlyValue(0, 15, "XOP number");
  if (number) defined_xops_[name] = {static_cast<uint16_t>(*number), serial_};
}

// A loader-only directive: the machine runs the raw image at its fixed addresses, with no loader.
void Assembly::LoaderOnly() {
  DefineLabel(location_);
  static constexpr std::pair<std::string_view, std::string_view> Reasons[] = {
      {"LOAD", "REF/DEF linking"},
      {"SREF", "REF/DEF linking"},
      {"SAVE", "saving loader images"},
  };
  // The default for the section directives, RORG to DEND in the table; the three names listed
  // above replace it.
  std::string_view feature = "relocatable sections";
  for (const auto& [name, reason] : Reasons) {
    if (name == mnemonic_) feature = reason;
  }
  EarlyError(fields_.mnemonic.column,
             mnemonic_ + " is for " + std::string(feature) +
                 ", which needs a loader; this machine has none: it runs the ROM image at >4000 as "
                 "assembled, so place code with AORG and bring in other sources with COPY");
}

void Assembly::Equ() {
  // Labels alone above an EQU name the current address. They must be defined first, or DefineLabel
  // below would give them the EQU value.
  DefinePendingLabels(location_);
  // The range takes in both signed and unsigned 16-bit values. When the operand is bad the label
  // stays undefined rather than getting a made-up value.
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
  // Adds 1 to an odd address and 0 to an even one: >4001 becomes >4002. The label is defined
  // afterwards, so it names the aligned address, and no byte is emitted for the gap.
  location_ += location_ & 1;
  statement_start_ = location_;
  DefineLabel(location_);
}

void Assembly::End() {
  DefineLabel(location_);
  // Stops every open file, so END in a copied file also ends the files that copied it. Run clears
  // the flag before the next pass.
  ended_ = true;
}

void Assembly::Ignored() { DefineLabel(location_); }

// Items are emitted one by one, so a bad item ends the list but keeps the words before it.
// Negative values wrap to 16 bits: -1 becomes >FFFF.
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
  // Unlike DATA, it does not go through StartInstruction: bytes may begin at an odd address, and
  // the label takes the location as it stands.
  DefineLabel(location_);
  do {
    dollar_ = location_;
    const int column = Column();
    int32_t value = 0;
    if (!Value(-32768, 65535, "byte value", value)) return;
    // Signed and unsigned bytes both fit. 300 is >12C, so it gives a warning and >2C is emitted.
    if (value < -128 || value > 255) {
      Warning(column, "byte value " + std::to_string(value) + " does not fit in a byte; its low byte >" +
                          Hex2(static_cast<uint8_t>(value)) + " is kept");
    }
    EmitByte(static_cast<uint8_t>(value));
  } while (!AtEnd() && Comma());
}

// TEXT 'chars', TEXT -'chars' (the last byte negated) or TEXT >hex digits; STRI puts the length first.
void Assembly::Text() {
  DefineLabel(location_);
  std::vector<uint8_t> bytes;
  if (!TextBytes(bytes)) return;
  if (mnemonic_ == "STRI") {
    // The text is emitted in full even when it is too long; the error already withholds the image.
    if (bytes.size() > 255) Error(fields_.operands.column, "STRI text longer than 255 bytes");
    EmitByte(static_cast<uint8_t>(bytes.size()));
  }
  for (uint8_t byte : bytes) EmitByte(byte);
}

bool Assembly::TextBytes(std::vector<uint8_t>& bytes) {
  const std::string_view field = fields_.operands.text;
  if (!field.empty() && field[0] == '>') {
    if (!OperandFieldComplete()) return false;
    for (size_t i = 1; i < field.size(); i += 2) {
      const std::string pair(field.substr(i, 2));
      // Checked before std::stoi, which would accept "1G" as 1. For >123 the first pair gives >12
      // and the lone 3 is reported at its own column.
      if (pair.size() != 2 || pair.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        Error(fields_.operands.column + static_cast<int>(i), "TEXT >hex needs pairs of hexadecimal digits");
        return false;
      }
      bytes.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
    }
    return true;
  }
  if (!TokenizeOperands()) return false;
  const bool negate = Next(TokenKind::Operator) && tokens_[pos_].op == '-';
  if (negate) ++pos_;
  if (!Next(TokenKind::String)) {
    Error(Column(), AtEnd() ? "missing operand" : mnemonic_ + " expects a quoted string");
    return false;
  }
  const std::string text = tokens_[pos_++].text;
  if (!EndOfOperands()) return false;
  bytes.assign(text.begin(), text.end());
  // Negation is modulo 256 and touches the last byte alone: -'AB' gives >41 and >BE. An empty
  // string has no last byte, hence the test.
  if (negate && !bytes.empty()) bytes.back() = static_cast<uint8_t>(-bytes.back());
  return true;
}

}  // namespace tivaloren::assembler
