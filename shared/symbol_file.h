// The assembler's symbol file (--symbols), one symbol per line: NAME >XXXX file.asm:LINE. The trace
// uses it to name addresses, the desktop debugger to label its disassembly.
#pragma once

#include <cstdint>
#include <string>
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

 private:
  struct Symbol {
    std::string name;
    std::string location;
  };
  std::unordered_map<uint16_t, Symbol> symbols_;
};

}  // namespace tivaloren
