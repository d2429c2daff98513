// One run of the assembler: two passes over the source and its COPY files. The declarations are grouped
// by the file that implements them.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/instruction_set.h"
#include "tools/asm/assembler.h"
#include "tools/asm/expression.h"
#include "tools/asm/source_line.h"

namespace tivaloren::assembler {

inline constexpr int64_t MemoryEnd = 0x10000;

// Mode in bits 5-4, register in bits 3-0, and the extension word of modes @EXPR and @EXPR(Rn).
struct GeneralOperand {
  uint16_t field = 0;
  std::optional<uint16_t> word;
};

class Assembly {
 public:
  Assembly(const IncludeProvider& includes, const AssemblyOptions& options)
      : includes_(includes), options_(options) {}

  AssemblyResult Run(const std::string& path, std::string_view text);

  using Handler = void (Assembly::*)();
  struct Directive {
    std::string_view name;
    Handler handler;
    bool takes_operands;
  };
  static const Directive Directives[30];  // directives.cpp

 private:
  struct Symbol {
    int32_t value;
    std::string spelling;  // as first written
    std::string file;
    int line;
    int serial;
  };

  // Where a label is written: its diagnostics point there, whenever it is defined.
  struct LabelSite {
    std::string name;  // as written, without a trailing ':'
    const std::string* file;
    int line;
    int column;
    int serial;
  };

  struct BodyLine {  // a line of a macro or .REPT body, where it is written
    const std::string* file;
    int line;
    std::string text;
  };

  struct Macro {
    std::vector<BodyLine> body;
    int serial;  // of its .ENDM: usable after it
  };

  struct Condition {
    bool active;  // lines are assembled
    bool taken;   // a branch has been active, so .ELSE is not
    bool else_seen;
    int column, line;
    const std::string* file;
  };

  struct Recording {  // a .DEFM or .REPT body being read
    std::string end;  // .ENDM or .ENDR
    std::string name;
    int nesting;
    int64_t count;
    int column, line;
    const std::string* file;
    std::vector<BodyLine> body;
  };

  struct CopyCandidate {
    std::string folder, path;
  };

  // assembly.cpp: passes, lines, statements, diagnostics and symbols
  void ProcessFile(const std::string& path, std::string_view text, int depth);
  bool WithinExpansionLimit(const std::string& path, int number, size_t bytes);
  void ProcessLine(const std::string& path, int number, std::string_view line, int depth);
  void Statement();
  static bool IsMnemonic(const std::string& upper);  // an instruction or a directive
  std::string ColumnOneHint() const;
  void Error(int column, std::string message);       // found in the second pass, when every symbol is known
  void EarlyError(int column, std::string message);  // found in the first pass
  void Warning(int column, std::string message);     // second pass
  void Report(int column, std::string message, Severity severity = Severity::Error);
  void ReportAt(const LabelSite& site, std::string message, Severity severity = Severity::Error);
  std::optional<int32_t> Lookup(const std::string& name) const;
  std::optional<int32_t> LookupLocal(const std::string& reference) const;
  void DefineLocal(const LabelSite& site, int64_t value);
  LabelSite CurrentLabel() const;
  void DefineLabel(int64_t value);  // the labels waiting for this statement, and its own
  void DefinePendingLabels(int64_t value);
  void DefineSymbol(const LabelSite& site, int64_t value);

  // preprocessor.cpp: conditions, macros and .REPT
  bool PreprocessorLine(std::string_view line);  // sets fields_
  void Preprocess();
  bool Active() const;
  void If(const std::string& command);
  bool ConditionHolds(const std::string& command);
  bool Compare(const std::string& command);
  void ElseOrEndif(const std::string& command);
  void StartRecording(const std::string& command);
  void Record(std::string_view line);
  void FinishRecording();
  void Expand(const std::vector<BodyLine>& body, int64_t count, const std::vector<std::string>& arguments);
  void ExpandLines(const std::vector<BodyLine>& body, int64_t count,
                   const std::vector<std::string>& arguments, int depth);
  void CheckPreprocessorClosed();

  // operands.cpp: the operand field's tokens, expressions and addressing modes
  bool OperandFieldComplete();  // no blank has cut the field short
  bool TokenizeOperands();
  int Column() const;
  bool AtEnd() const { return pos_ >= tokens_.size(); }
  bool Next(TokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }
  bool Comma();
  bool EndOfOperands();
  bool Expression(ExpressionValue& value, bool stop_before_final_plus = false);
  bool Usable(const ExpressionValue& value, const std::string& early_user = {});
  std::optional<int32_t> Checked(const ExpressionValue& value, int column, int32_t low, int32_t high,
                                 const std::string& what);
  bool Value(int32_t low, int32_t high, const std::string& what, int32_t& result);
  bool Register(std::optional<int32_t>& n, bool stop_before_final_plus = false);
  bool Register(uint16_t& n);
  bool General(GeneralOperand& operand);
  bool JumpDisplacement(int32_t& displacement);

  // instructions.cpp: encoding and placing bytes
  bool Instruction(const InstructionInfo& info);
  void StartInstruction();
  void EmitByte(uint8_t value);
  void EmitWord(uint16_t value);
  void NotePastRomEnd();
  void ReportPastRomEnd();

  // directives.cpp
  static const Directive* FindDirective(std::string_view name);
  std::optional<int32_t> EarlyValue(int32_t low, int32_t high, const std::string& what);
  void Aorg();
  void Bss();
  void Equ();
  void Even();
  void End();
  void Ignored();
  void Data();
  void Byte();
  void Text();
  bool TextBytes(std::vector<uint8_t>& bytes);
  void Dxop();
  void LoaderOnly();

  // copy.cpp: COPY and the search for its file
  void Copy();
  std::vector<CopyCandidate> CopyCandidates(std::string_view name) const;
  const std::pair<const std::string, std::string>* FindCopy(std::string_view name, std::string& problem);

  // listing.cpp
  void List(bool with_code);

  const IncludeProvider& includes_;
  const AssemblyOptions& options_;
  int pass_ = 1;
  int64_t location_ = RomStart;
  bool ended_ = false;
  bool aborted_ = false;       // a limit was passed: no second pass
  size_t expanded_bytes_ = 0;  // source lines read in this pass, each COPY counted every time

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
  int64_t dollar_ = RomStart;  // the value of $: the statement's address, or the DATA or BYTE item's
  std::vector<uint8_t> statement_bytes_;
  std::string placement_problem_;
  std::optional<int32_t> listed_value_;
  bool listed_ = false;

  std::map<std::string, Symbol> symbols_;  // by upper-case name
  std::vector<LabelSite> pending_labels_;  // labels alone on their lines, waiting for a statement
  std::map<std::string, std::vector<int32_t>> locals_;  // local label name (without !) to its addresses
  std::map<std::string, size_t> locals_seen_;           // how many of each this pass has passed
  std::map<std::string, std::pair<uint16_t, int>> defined_xops_;  // DXOP name: XOP number, serial of the DXOP
  std::vector<Condition> conditions_;
  std::optional<Recording> recording_;
  std::map<std::string, Macro> macros_;
  std::map<std::string, std::string> files_;          // read once, so both passes see the same text
  std::map<std::string, std::string> copy_failures_;  // path: why it cannot be read, empty when missing
  std::vector<std::string> open_files_;               // the COPY chain of the line being assembled
  std::vector<std::pair<const std::string*, int>> copy_sites_;  // file and line of each COPY in that chain
  std::vector<std::optional<int32_t>> early_values_;
  size_t early_index_ = 0;

  std::array<uint8_t, RomEnd - RomStart> rom_{};
  std::bitset<RomEnd - RomStart> placed_;
  size_t image_size_ = 0;
  std::optional<LabelSite> past_rom_site_;  // the first statement with bytes past >7FFF
  int64_t past_rom_first_ = 0, past_rom_end_ = 0;
  std::vector<std::pair<int, Diagnostic>> errors_;  // and warnings, by serial
  size_t error_count_ = 0, warning_count_ = 0;
  std::string listing_;
  std::vector<LineAddress> line_addresses_;
};

}  // namespace tivaloren::assembler
