#include "cpu/instruction_set.h"
#include "cpu/instructions.h"
#include "cpu/operands.h"
#include "machine/memory_bus.h"

namespace tivaloren {

CpuState Cpu;
uint8_t CruBits[CruBitCount];
InstructionHandler DispatchTable[65536];
InstructionHandler DirectDispatchTable[65536];
InstructionHandler* WorkspaceDispatchTable = DispatchTable;
constinit const FlagTables Flags = MakeFlagTables();
OnChipWorkspaceCache LastOnChipWorkspace = {0xF000, OnChipRam};

// Words outside every instruction's range (0000-01FF, 0320-033F, 0780-07FF, 0C00-0FFF)
// stay with IllegalOpcode.
void BuildDispatchTable() {
  for (InstructionHandler& entry : DispatchTable) entry = IllegalOpcode;
  for (InstructionHandler& entry : DirectDispatchTable) entry = IllegalOpcode;
  for (const InstructionInfo& info : InstructionSet()) {
    for (uint32_t word = info.opcode; word < info.opcode + FormatSpan(info.format); ++word) {
      DispatchTable[word] = info.handler.For(static_cast<uint16_t>(word), Path::Checking);
      DirectDispatchTable[word] = info.handler.For(static_cast<uint16_t>(word), Path::Direct);
    }
  }
}

bool CacheOnChipWorkspace(uint16_t wp) {
  const unsigned offset = (wp & 0xFFFEu) - 0xF000u;
  if (offset > 0xFAu - 32) return false;
  LastOnChipWorkspace = {wp, &OnChipRam[offset >> 1]};
  return true;
}

void WorkspaceChanged() {
  WorkspaceDispatchTable = CacheOnChipWorkspace(Cpu.WP) ? DirectDispatchTable : DispatchTable;
}

void FetchOutsideRomAndExecute(uint16_t pc) {
  const uint16_t ir = ReadWord(pc);
  Cpu.IR = ir;
  DispatchTable[ir](ir);
}

void LoadResetVector() {
  Cpu.WP = ReadWord(0x0000);
  WorkspaceChanged();
  Cpu.PC = ReadWord(0x0002);
  Cpu.ST = 0;
  Cpu.ExecutingX = 0;
}

}  // namespace tivaloren
