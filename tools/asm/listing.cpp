/*
 * Turns one source statement into listing rows on pass 2 and records its start address in the line
 * table, working from the bytes, address and optional value held in the assembly's state.
 */
#include <algorithm>
#include <sstream>

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {

// Address, up to three words (or five bytes) per row, and the source line.
void Assembly::List(bool with_code) {
  if (pass_ != 2) return;
  // The flag suppresses a single call and is cleared by it.
  if (listed_) {
    listed_ = false;
    return;
  }
  std::ostringstream out;
  // The word loop reads bytes in pairs, so an odd length must fall back to single bytes.
  const bool words = statement_bytes_.size() % 2 == 0 && statement_start_ % 2 == 0 && mnemonic_ != "BYTE" &&
                     mnemonic_ != "TEXT";
  const size_t per_row = words ? 6 : 5;
  if (with_code && !listed_value_ && !statement_bytes_.empty() && statement_start_ < MemoryEnd)
    line_addresses_.push_back({*file_, line_number_, static_cast<uint16_t>(statement_start_)});
  size_t done = 0;
  // Runs at least once, so a statement without bytes still lists its source line.
  do {
    std::string code;
    for (size_t i = done; i < std::min(done + per_row, statement_bytes_.size()); i += words ? 2 : 1) {
      if (!code.empty()) code += ' ';
      code += words ? Hex4(statement_bytes_[i] << 8 | statement_bytes_[i + 1]) : Hex2(statement_bytes_[i]);
    }
    if (listed_value_ && done == 0) code = "=" + Hex4(*listed_value_);
    const bool has_address = with_code && !listed_value_ && statement_start_ < MemoryEnd;
    std::string address = has_address ? Hex4(statement_start_ + static_cast<int64_t>(done)) : "    ";
    // Three words (3*4+2) and five bytes (5*2+4) both fill 14 columns, keeping the source text
    // aligned.
    code.resize(14, ' ');
    out << address << "  " << code << "  " << (done == 0 ? text_ : std::string_view{});
    std::string row = out.str();
    while (!row.empty() && row.back() == ' ') row.pop_back();
    listing_ += row + "\n";
    out.str({});
    done += per_row;
  } while (done < statement_bytes_.size());
}

}  // namespace tivaloren::assembler
