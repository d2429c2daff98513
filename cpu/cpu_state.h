// CPU state, dispatch table and the instruction cycle.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tivaloren {

// Registers R0-R15 are not here: they are the 16 memory words from WP.
struct CpuState {
  uint16_t PC;
  uint16_t WP;
  uint16_t ST;
  uint16_t IR;
  // Operand scratch of the instruction being executed.
  uint16_t Ts;
  uint16_t Td;
  uint16_t Src;
  uint16_t Dst;
  uint16_t ByteOp;
  uint16_t ExecutingX;  // 1 while X runs its target
};

extern CpuState Cpu;

// Each handler gets the instruction word it was dispatched on (the word in IR).
using InstructionHandler = void (*)(unsigned ir);

inline constexpr uint16_t NoDestination = 4;

// ST bits.
inline constexpr uint16_t StLogicalGreater = 0x8000;     // L>
inline constexpr uint16_t StArithmeticGreater = 0x4000;  // A>
inline constexpr uint16_t StEqual = 0x2000;              // EQ
inline constexpr uint16_t StCarry = 0x1000;              // C
inline constexpr uint16_t StOverflow = 0x0800;           // OV
inline constexpr uint16_t StOddParity = 0x0400;          // OP
inline constexpr uint16_t StXop = 0x0200;                // X
inline constexpr uint16_t StInterruptMask = 0x000F;

// 4,096 one-bit CRU output cells; nothing reads them back and no reset clears them.
inline constexpr int CruBitCount = 4096;
extern uint8_t CruBits[CruBitCount];

// Every handler exists for two paths. On the direct path the loop has made sure that the
// workspace lies wholly in the on-chip RAM (the cached one) and that the instruction's extension
// words lie in the ROM image, so the handler checks neither; on the checking path it finds out
// itself. A form that gains nothing uses one handler for both.
enum class Path : uint8_t { Checking, Direct };

extern InstructionHandler DispatchTable[65536];        // the checking path
extern InstructionHandler DirectDispatchTable[65536];  // the direct path
// DirectDispatchTable while WP's workspace lies wholly on chip, DispatchTable otherwise.
extern InstructionHandler* WorkspaceDispatchTable;

// dispatch_table.cpp
void BuildDispatchTable();
void LoadResetVector();
// After any change of WP: caches the workspace and picks the table that fits it.
void WorkspaceChanged();

}  // namespace tivaloren

#include "machine/memory_bus.h"

namespace tivaloren {

// Fetches the word at PC into IR and runs its handler: the top of every instruction of the loop.
// An opcode that leaves room for both extension words in the ROM image dispatches through the
// table of the workspace; any other is fetched and dispatched on the checking path, out of line.
void FetchOutsideRomAndExecute(uint16_t pc);

inline constexpr unsigned DirectFetchRange = 0x4000u - 4;  // offsets of such opcodes from 4000

inline void FetchAndExecute() {
  const uint16_t pc = Cpu.PC;
  Cpu.PC = pc + 2;
  const unsigned offset = pc - 0x4000u;  // an odd PC lies in the ROM image with its word
  if (offset >= DirectFetchRange) [[unlikely]] {
    FetchOutsideRomAndExecute(pc);
    return;
  }
  const size_t ir = RomImage[offset >> 1];
  Cpu.IR = static_cast<uint16_t>(ir);
  WorkspaceDispatchTable[ir](static_cast<unsigned>(ir));
}

// One instruction outside the loop, for callers that may have set WP themselves. While X runs its
// target, IR already holds it and nothing is fetched.
inline void ExecuteInstruction() {
  if (Cpu.ExecutingX != 0) {
    DispatchTable[Cpu.IR](Cpu.IR);
    return;
  }
  WorkspaceChanged();
  FetchAndExecute();
}

}  // namespace tivaloren
