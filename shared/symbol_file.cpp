#include "shared/symbol_file.h"

#include <cctype>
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

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsHexWord(const std::string& text, size_t at) {
  if (at + 4 > text.size()) return false;
  for (size_t i = at; i < at + 4; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return at + 4 == text.size() || !std::isxdigit(static_cast<unsigned char>(text[at + 4]));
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
    values_.try_emplace(Upper(name), value);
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

std::optional<uint16_t> SymbolTable::ValueOf(std::string_view name) const {
  const auto found = values_.find(Upper(name));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string SymbolTable::NameOperands(const std::string& text) const {
  const bool jump = !text.empty() && text[0] == 'J';
  std::string named;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool address = text[i] == '>' && IsHexWord(text, i + 1) && (jump || (i > 0 && text[i - 1] == '@'));
    const std::string* name =
        address ? NameOf(static_cast<uint16_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16))) : nullptr;
    if (name == nullptr) {
      named += text[i];
      continue;
    }
    named += *name;
    i += 4;
  }
  return named;
}

}  // namespace tivaloren
