// One source line split into its fields, and the spelling rules of names and numbers in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tivaloren::assembler {

struct Field {
  std::string_view text;
  int column = 0;  // 1-based; 0 when the field is absent
};

struct Fields {
  Field label, mnemonic, operands;
  Field rest;                         // what follows the operands after blanks: a comment
  bool rest_after_one_space = false;  // one ' ' between the operands and the rest, not more, no tab
};

// LABEL MNEMONIC OPERANDS comment. The label starts in column 1; an indented first field ending
// in ':' is a label too. The operand field ends at a blank outside quotes, except a blank after a
// comma (MOV R1, R2) and one blank before a binary operator that one blank and a term follow
// ('@ ' - '9 '); whatever follows is the comment, whatever its first character.
Fields SplitFields(std::string_view line);

// A statement line, where a first field that starts with '.' (a preprocessor command or macro call)
// is read as if indented wherever it starts: the command is never a label (".X:" alone is the command).
Fields SplitStatement(std::string_view line);

// The length of the binary operator text starts with (+ - * / % & | ^ << >>), or 0.
size_t BinaryOperatorLength(std::string_view text);

bool IsBlank(char c);
size_t SkipBlanks(std::string_view line, size_t i);

// R followed by digits: a register name, or a mistyped one.
bool LooksLikeRegister(std::string_view name);
std::optional<int32_t> RegisterNumber(std::string_view name);
bool IsValidLabel(std::string_view name);

// >XXXX without the >, and >XX.
std::string Hex4(int64_t value);
std::string Hex2(uint8_t value);

// 18000 as "18,000".
std::string WithThousands(uint64_t value);

}  // namespace tivaloren::assembler
