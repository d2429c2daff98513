// Text read from files, made safe to print: control bytes (00-1F and 7F) are shown as \xNN, so a
// crafted name cannot move the cursor, change colours or retitle the terminal.
#pragma once

#include <string>
#include <string_view>

namespace tivaloren {

inline std::string EscapeControlBytes(std::string_view text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      escaped += "\\x";
      escaped += Digits[byte >> 4];
      escaped += Digits[byte & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace tivaloren
