#include "cpu/instruction_set.h"
#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {

namespace {

constinit const FlagTables Flags = MakeFlagTables();

// Words outside every instruction's range (0000-01FF, 0320-033F, 0780-07FF, 0C00-0FFF)
// stay with IllegalOpcode.
void Build(DispatchTables& tables) {
  for (InstructionHandler& entry : tables.checking) entry = IllegalOpcode;
  for (InstructionHandler& entry : tables.direct) entry = IllegalOpcode;
  for (const InstructionInfo& info : InstructionSet()) {
    for (uint32_t word = info.opcode; word < info.opcode + FormatSpan(info.format); ++word) {
      tables.checking[word] = info.handler.For(static_cast<uint16_t>(word), Path::Checking);
      tables.direct[word] = info.handler.For(static_cast<uint16_t>(word), Path::Direct);
    }
  }
}

}  // namespace

// Built on first use; a static of its own, so no reset or new machine builds it again.
const DispatchTables& DispatchTables::Get() {
  static const DispatchTables* const tables = [] {
    static DispatchTables built;
    Build(built);
    return &built;
  }();
  return *tables;
}

// Until a reset loads a WP, the cache holds the first on-chip workspace.
Cpu::Cpu()
    : CpuRegisters{},
      cached_wp(0xF000),
      cached_registers(bus.OnChipRam),
      tables(&DispatchTables::Get()),
      flags(Flags),
      CruBits{},
      bus{} {
  SetWorkspacePointer(0);
}

bool CacheOnChipWorkspace(Cpu& cpu, uint16_t wp) {
  const unsigned offset = (wp & 0xFFFEu) - 0xF000u;
  if (offset > 0xFAu - 32) return false;
  cpu.cached_wp = wp;
  cpu.cached_registers = &cpu.bus.OnChipRam[offset >> 1];
  return true;
}

void Cpu::SetWorkspacePointer(uint16_t wp) {
  WP = wp;
  workspace_table = CacheOnChipWorkspace(*this, wp) ? tables->direct : tables->checking;
}

void FetchOutsideRomAndExecute(Cpu& cpu, uint16_t pc) {
  const uint16_t ir = cpu.bus.ReadWord(pc);
  cpu.IR = ir;
  cpu.tables->checking[ir](ir, cpu);
}

void LoadResetVector(Cpu& cpu) {
  cpu.SetWorkspacePointer(cpu.bus.ReadWord(0x0000));
  cpu.PC = cpu.bus.ReadWord(0x0002);
  cpu.ST = 0;
  cpu.ExecutingX = 0;
}

// A stop that arrives through the machine's own path (an X chain, a report box) cuts the group, so
// the run still ends at the next instruction.
void Cpu::CutGroupIfStopping() {
  if (group.stop_request == nullptr) return;
  if (group.machine_stop == StopReason::None && !group.stop_request->load(std::memory_order_relaxed)) return;
  if (group.left > 1) {
    group.cut += group.left - 1;
    group.left = 1;
  }
}

void Cpu::Report(const char* text) {
  if (reports) reports->Report(text);
  CutGroupIfStopping();
}

// A chain of X instructions does not count as top-level instructions; a chain longer than the
// whole instruction budget ends the run as the budget would. The run then ends at the next
// instruction boundary.
bool Cpu::XChainMustStop(uint64_t links) {
  if (group.stop_request == nullptr) return false;
  if (links >= group.x_chain_limit) group.machine_stop = StopReason::EndlessXChain;
  CutGroupIfStopping();
  return group.machine_stop != StopReason::None || group.stop_request->load(std::memory_order_relaxed);
}

}  // namespace tivaloren
