// Jumps, branches, context switches, X, workspace and status loads, and the reported controls.
#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

bool Is(const Cpu& cpu, uint16_t bit) { return (cpu.ST & bit) != 0; }

// The displacement counts in words from the word after the jump.
void JumpIf(Cpu& cpu, unsigned ir, bool condition) {
  if (condition) cpu.PC += static_cast<uint16_t>(2 * static_cast<int8_t>(ir & 0xFF));
}

// Loads the new WP, then saves the old WP, PC and ST in R13-R15 of the workspace just loaded.
void SwitchContext(Cpu& cpu, uint16_t new_wp, auto also_save) {
  const uint16_t old_wp = cpu.WP;
  cpu.SetWorkspacePointer(new_wp);
  WithWorkspace(cpu, [&](const auto& ws) {
    also_save(ws);
    ws.Write(13, old_wp);
    ws.Write(14, cpu.PC);
    ws.Write(15, cpu.ST);
  });
}

}  // namespace

namespace {

template <auto Taken>
void Jump(unsigned ir, Cpu& cpu) {
  JumpIf(cpu, ir, Taken(cpu));
}

// The target was resolved when the word was decoded.
template <auto Taken>
const DecodedWord* JumpDecoded(const DecodedWord& word, Cpu& cpu) {
  if (!Taken(cpu)) return HandOver(word, &word + 1, cpu);
  if (word.operands[1] != 0) return HandOver(word, &word + 1 + static_cast<int8_t>(word.ir & 0xFF), cpu);
  cpu.PC = word.operands[0];
  cpu.IR = word.ir;
  return ReturnToGeneralPath(cpu);
}

// A jump gains nothing from the direct path.
template <auto Taken>
constexpr RegisterHandlers JumpVariants() {
  return {{&Jump<Taken>}, {&Jump<Taken>}, {&JumpDecoded<Taken>}};
}

}  // namespace

constinit const RegisterHandlers OpJMP = JumpVariants<[](const Cpu&) { return true; }>();
constinit const RegisterHandlers OpJLT =
    JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StArithmeticGreater) && !Is(cpu, StEqual); }>();
constinit const RegisterHandlers OpJLE =
    JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StLogicalGreater) || Is(cpu, StEqual); }>();
constinit const RegisterHandlers OpJEQ = JumpVariants<[](const Cpu& cpu) { return Is(cpu, StEqual); }>();
constinit const RegisterHandlers OpJHE =
    JumpVariants<[](const Cpu& cpu) { return Is(cpu, StLogicalGreater) || Is(cpu, StEqual); }>();
constinit const RegisterHandlers OpJGT =
    JumpVariants<[](const Cpu& cpu) { return Is(cpu, StArithmeticGreater); }>();
constinit const RegisterHandlers OpJNE = JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StEqual); }>();
constinit const RegisterHandlers OpJNC = JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StCarry); }>();
constinit const RegisterHandlers OpJOC = JumpVariants<[](const Cpu& cpu) { return Is(cpu, StCarry); }>();
constinit const RegisterHandlers OpJNO = JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StOverflow); }>();
constinit const RegisterHandlers OpJL =
    JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StLogicalGreater) && !Is(cpu, StEqual); }>();
constinit const RegisterHandlers OpJH =
    JumpVariants<[](const Cpu& cpu) { return Is(cpu, StLogicalGreater) && !Is(cpu, StEqual); }>();
constinit const RegisterHandlers OpJOP = JumpVariants<[](const Cpu& cpu) { return Is(cpu, StOddParity); }>();

namespace {

template <unsigned Ts>
void Branch(unsigned ir, Cpu& cpu) {
  cpu.PC = SourceAddress<Ts>(cpu, ir);
}

template <unsigned Ts>
[[gnu::flatten]] void BranchAndLink(unsigned ir, Cpu& cpu) {
  WithWorkspace<Ts == 2>(cpu, [&cpu, ir](const auto& ws) {
    const uint16_t target = EffectiveAddress<Ts>(ws, ir & 15, 2);
    ws.Write(11, cpu.PC);
    cpu.PC = target;
  });
}

// The new PC is read after the saves, so a vector pointing into R13-R15 sees the saved values.
template <unsigned Ts>
void BranchAndLoadWorkspace(unsigned ir, Cpu& cpu) {
  const uint16_t vector = SourceAddress<Ts>(cpu, ir);
  SwitchContext(cpu, cpu.bus.ReadWord(vector), [](const auto&) {});
  cpu.PC = cpu.bus.ReadWord(vector + 2);
}

bool IsExecute(uint16_t word) { return (word & 0xFFC0) == 0x0480; }

// A chain of X instructions (an X whose target is another X) is followed in this loop, not by
// recursion, so no chain can exhaust the host's stack; each link still reports and resolves its
// operand as a nested X would, and the run's stop request or budget ends an endless chain.
template <unsigned Ts>
void Execute(unsigned ir, Cpu& cpu) {
  for (uint64_t links = 0;; ++links) {
    if (cpu.ExecutingX) cpu.Report("Recursive X instruction!!!!!");
    const uint16_t target = links == 0 ? SourceAddress<Ts>(cpu, ir) : SourceAddressAtRunTime(cpu, cpu.IR);
    cpu.IR = cpu.bus.ReadWord(target);
    cpu.ExecutingX = 1;
    if (!IsExecute(cpu.IR)) break;
    if (cpu.XChainMustStop(links + 1)) {
      cpu.ExecutingX = 0;
      return;
    }
  }
  cpu.tables->checking[cpu.IR](cpu.IR, cpu);
  cpu.ExecutingX = 0;
}

// The X bit is set before ST is saved, so the routine's RTWP restores it set.
template <unsigned Ts>
void ExtendedOperation(unsigned ir, Cpu& cpu) {
  cpu.Report("Executing XOP");
  const uint16_t operand = SourceAddress<Ts>(cpu, ir);
  const unsigned n = (ir >> 6) & 15;
  cpu.ST |= StXop;
  SwitchContext(cpu, cpu.bus.ReadWord(static_cast<uint16_t>(0x0040 + 4 * n)),
                [operand](const auto& ws) { ws.Write(11, operand); });
  cpu.PC = cpu.bus.ReadWord(static_cast<uint16_t>(0x0042 + 4 * n));
  cpu.ST &= 0xFE0F;
}

}  // namespace

constinit const SourceHandlers OpB = OnBothPaths<4>({Branch<0>, Branch<1>, Branch<2>, Branch<3>});
constinit const SourceHandlers OpBL =
    OnBothPaths<4>({BranchAndLink<0>, BranchAndLink<1>, BranchAndLink<2>, BranchAndLink<3>});
constinit const SourceHandlers OpBLWP =
    OnBothPaths<4>({BranchAndLoadWorkspace<0>, BranchAndLoadWorkspace<1>, BranchAndLoadWorkspace<2>,
                    BranchAndLoadWorkspace<3>});
constinit const SourceHandlers OpX = OnBothPaths<4>({Execute<0>, Execute<1>, Execute<2>, Execute<3>});
constinit const SourceHandlers OpXOP =
    OnBothPaths<4>({ExtendedOperation<0>, ExtendedOperation<1>, ExtendedOperation<2>, ExtendedOperation<3>});

// ST, PC and WP come back in that order.
void OpRTWP(unsigned, Cpu& cpu) {
  uint16_t wp = 0;
  WithWorkspace(cpu, [&cpu, &wp](const auto& ws) {
    cpu.ST = ws.Read(15);
    cpu.PC = ws.Read(14);
    wp = ws.Read(13);
  });
  cpu.SetWorkspacePointer(wp);
}

void OpLWPI(unsigned, Cpu& cpu) { cpu.SetWorkspacePointer(FetchWord(cpu)); }

void OpLIMI(unsigned, Cpu& cpu) {
  const uint16_t mask = FetchWord(cpu) & StInterruptMask;
  cpu.ST = (cpu.ST & ~StInterruptMask) | mask;
}

void OpSTWP(unsigned ir, Cpu& cpu) {
  WithWorkspace(cpu, [&cpu, ir](const auto& ws) { ws.Write(ir & 15, cpu.WP); });
}
void OpSTST(unsigned ir, Cpu& cpu) {
  WithWorkspace(cpu, [&cpu, ir](const auto& ws) { ws.Write(ir & 15, cpu.ST); });
}

// No interrupts and no control lines: these only tell the user.
void OpIDLE(unsigned, Cpu& cpu) { cpu.Report("IDLE instruction encountered!"); }
void OpRSET(unsigned, Cpu& cpu) { cpu.Report("ReSET instruction encountered!"); }
void OpCKON(unsigned, Cpu& cpu) { cpu.Report("ClocK ON instruction encountered!"); }
void OpCKOF(unsigned, Cpu& cpu) { cpu.Report("ClocK OFf instruction encountered!"); }
void OpLREX(unsigned, Cpu& cpu) { cpu.Report("Load or REstart eXecution instruction encountered!"); }
void IllegalOpcode(unsigned, Cpu& cpu) { cpu.Report("Illegal opcode!"); }

}  // namespace tivaloren
