#include "shared/symbol_file.h"

#include <charconv>
#include <sstream>

namespace tivaloren {
namespace {

// ">XXXX": one to four hex digits.
bool ParseValue(const std::string& field, uint16_t& value) {
  if (field.size() < 2 || field.size() > 5 || field[0] != '>') return false;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data() + 1, end, value, 16);
  return error == std::errc() && stop == end;
}

}  // namespace

bool SymbolTable::Parse(const std::string& text, std::string& problem) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream fields(line);
    std::string name, value_text, location, extra;
    if (!(fields >> name)) continue;  // a blank line
    uint16_t value = 0;
    if (!(fields >> value_text >> location) || (fields >> extra) || !ParseValue(value_text, value) ||
        location.find(':') == std::string::npos) {
      problem = "line " + std::to_string(number) +
                ": expected NAME >XXXX FILE:LINE, as tivaloren-asm --symbols writes";
      return false;
    }
    symbols_.try_emplace(value, Symbol{name, location});
  }
  return true;
}

const std::string* SymbolTable::NameOf(uint16_t value) const {
  const auto found = symbols_.find(value);
  return found == symbols_.end() ? nullptr : &found->second.name;
}

const std::string* SymbolTable::LocationOf(uint16_t value) const {
  const auto found = symbols_.find(value);
  return found == symbols_.end() ? nullptr : &found->second.location;
}

}  // namespace tivaloren
