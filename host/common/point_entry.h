// Debug points as the user types them into the point list: where (an address, a range written
// FIRST..LAST or FIRST-LAST, a register R0-R15 for a register watch), the value an access must
// have (optional, but a register watch needs it) and a register condition (R3=0005, optional).
// Addresses and values read as ReadAddress reads them: hex as the views show it, labels, expressions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/debugger.h"
#include "shared/symbol_file.h"

namespace tivaloren::host {

struct PointPlace {
  bool ok = false;
  uint16_t first = 0;
  uint16_t last = 0;
  bool names_a_label = false;  // follows its label into the next build
  std::string problem;
};

// Where a point of this kind watches; a kind without an address needs no text.
PointPlace ReadPointPlace(WatchKind kind, std::string_view where, const SymbolTable& symbols);

struct PointEntry {
  bool ok = false;
  DebugPoint point;  // its id is left to the debugger
  bool names_a_label = false;
  std::string problem;  // which field is wrong and why, when !ok
};

PointEntry ReadPointEntry(WatchKind kind, std::string_view where, std::string_view value,
                          std::string_view condition, const SymbolTable& symbols);

}  // namespace tivaloren::host
