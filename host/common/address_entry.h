// Addresses as the user types them into the debugger: a hex word as the views show it (4010), or an
// expression in the assembler's syntax over the program's labels (LOOP, LOOP+4, >4010+2*3).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/symbol_file.h"

namespace tivaloren::host {

struct AddressEntry {
  bool ok = false;
  uint16_t address = 0;
  std::string problem;         // why the text is no address, when !ok
  bool names_a_label = false;  // the text uses a label, so it follows the label to a new build
};

AddressEntry ReadAddress(std::string_view text, const SymbolTable& symbols);

// The text without the white space around it.
std::string_view Trimmed(std::string_view text);

}  // namespace tivaloren::host
