// The assembler's symbol file (--symbols), one symbol per line: NAME >XXXX file.asm:LINE. The trace
// uses it to name addresses, the desktop debugger to label its disassembly and to read addresses typed
// as labels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tivaloren {

class SymbolTable {
 public:
  // Reads the file's text; on a malformed line returns false and says which line and why.
  bool Parse(const std::string& text, std::string& problem);

  // The first name the file gives this value, or nullptr.
  const std::string* NameOf(uint16_t value) const;
  // Where that name is defined ("file.asm:12"), or nullptr.
  const std::string* LocationOf(uint16_t value) const;
  // The value of a name, whatever its case (names are case-insensitive, as in the source).
  std::optional<uint16_t> ValueOf(std::string_view name) const;
  bool Empty() const { return symbols_.empty(); }

  // Disassembled text with its addresses named: a symbolic operand (@>XXXX) and a jump's target.
  // An immediate value may equal a label by chance, so it stays a number.
  std::string NameOperands(const std::string& text) const;

 private:
  struct Symbol {
    std::string name;
    std::string location;
  };
  std::unordered_map<uint16_t, Symbol> symbols_;
  std::unordered_map<std::string, uint16_t> values_;  // by upper-case name
};

}  // namespace tivaloren
