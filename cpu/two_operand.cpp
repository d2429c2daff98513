// Two-operand forms, the register-destination forms COC/CZC/XOR, and the immediates.
#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

template <typename T>
struct Operands {
  T s;
  T d;
};

void ResolveTwoOperand() {
  Cpu.Td = (Cpu.IR >> 10) & 3;
  Cpu.Dst = (Cpu.IR >> 6) & 15;
  Cpu.Ts = (Cpu.IR >> 4) & 3;
  Cpu.Src = Cpu.IR & 15;
  Cpu.ByteOp = (Cpu.IR >> 12) & 1;
  ResolveOperands();
}

void ResolveRegisterDestination() {
  Cpu.Td = 0;
  Cpu.Dst = (Cpu.IR >> 6) & 15;
  Cpu.Ts = (Cpu.IR >> 4) & 3;
  Cpu.Src = Cpu.IR & 15;
  Cpu.ByteOp = 0;
  ResolveOperands();
}

// Source read before destination read: braced initialisers evaluate left to right.
Operands<uint16_t> ReadWordOperands() { return {ReadWord(Cpu.Src), ReadWord(Cpu.Dst)}; }
Operands<uint8_t> ReadByteOperands() { return {ReadByte(Cpu.Src), ReadByte(Cpu.Dst)}; }

void WriteWordResult(uint16_t r) {
  WriteWord(Cpu.Dst, r);
  SetResultFlags(r);
}

void WriteByteResult(uint8_t r) {
  WriteByte(Cpu.Dst, r);
  SetByteResultFlags(r);
  SetParity(r);
}

// Immediate forms address their register directly, without operand resolution.
uint16_t FetchImmediate() {
  Cpu.Dst = RegisterAddress(Cpu.IR & 15);
  Cpu.Src = FetchWord();
  return Cpu.Src;
}

}  // namespace

void OpSZC() {
  ResolveTwoOperand();
  const auto [s, d] = ReadWordOperands();
  WriteWordResult(d & ~s);
}

void OpSZCB() {
  ResolveTwoOperand();
  const auto [s, d] = ReadByteOperands();
  WriteByteResult(static_cast<uint8_t>(d & ~s));
}

void OpS() {
  ResolveTwoOperand();
  const auto [s, d] = ReadWordOperands();
  const uint16_t r = d - s;
  WriteWordResult(r);
  SetSubtractCarryOverflow(d, s, r, WordSign);
}

void OpSB() {
  ResolveTwoOperand();
  const auto [s, d] = ReadByteOperands();
  const uint8_t r = d - s;
  WriteByteResult(r);
  SetSubtractCarryOverflow(d, s, r, ByteSign);
}

void OpC() {
  ResolveTwoOperand();
  const auto [s, d] = ReadWordOperands();
  SetCompareFlags(s, d);
}

// CB takes its parity from the source byte.
void OpCB() {
  ResolveTwoOperand();
  const auto [s, d] = ReadByteOperands();
  SetByteCompareFlags(s, d);
  SetParity(s);
}

void OpA() {
  ResolveTwoOperand();
  const auto [s, d] = ReadWordOperands();
  const uint16_t r = d + s;
  WriteWordResult(r);
  SetAddCarryOverflow(d, s, r, WordSign);
}

void OpAB() {
  ResolveTwoOperand();
  const auto [s, d] = ReadByteOperands();
  const uint8_t r = d + s;
  WriteByteResult(r);
  SetAddCarryOverflow(d, s, r, ByteSign);
}

// Moves never read their destination: a move to a VDP port is a single write.
void OpMOV() {
  ResolveTwoOperand();
  WriteWordResult(ReadWord(Cpu.Src));
}

void OpMOVB() {
  ResolveTwoOperand();
  WriteByteResult(ReadByte(Cpu.Src));
}

void OpSOC() {
  ResolveTwoOperand();
  const auto [s, d] = ReadWordOperands();
  WriteWordResult(d | s);
}

void OpSOCB() {
  ResolveTwoOperand();
  const auto [s, d] = ReadByteOperands();
  WriteByteResult(d | s);
}

// COC and CZC change EQ alone.
void OpCOC() {
  ResolveRegisterDestination();
  const auto [s, d] = ReadWordOperands();
  Cpu.ST = (Cpu.ST & ~StEqual) | ((s & d) == s ? StEqual : 0);
}

void OpCZC() {
  ResolveRegisterDestination();
  const auto [s, d] = ReadWordOperands();
  Cpu.ST = (Cpu.ST & ~StEqual) | ((s & d) == 0 ? StEqual : 0);
}

void OpXOR() {
  ResolveRegisterDestination();
  const auto [s, d] = ReadWordOperands();
  WriteWordResult(d ^ s);
}

void OpLI() { WriteWordResult(FetchImmediate()); }

void OpAI() {
  const uint16_t i = FetchImmediate();
  const uint16_t d = ReadWord(Cpu.Dst);
  const uint16_t r = d + i;
  WriteWordResult(r);
  SetAddCarryOverflow(d, i, r, WordSign);
}

void OpANDI() {
  const uint16_t i = FetchImmediate();
  WriteWordResult(ReadWord(Cpu.Dst) & i);
}

void OpORI() {
  const uint16_t i = FetchImmediate();
  WriteWordResult(ReadWord(Cpu.Dst) | i);
}

// CI compares the register against the immediate, the reverse of C.
void OpCI() {
  const uint16_t i = FetchImmediate();
  SetCompareFlags(ReadWord(Cpu.Dst), i);
}

}  // namespace tivaloren
