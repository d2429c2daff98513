// Jumps, branches, context switches, X, workspace and status loads, and the reported controls.
#include "cpu/instructions.h"
#include "cpu/operands.h"
#include "machine/host_interface.h"
#include "machine/machine.h"

namespace tivaloren {
namespace {

bool Is(uint16_t bit) { return (Cpu.ST & bit) != 0; }

// The displacement counts in words from the word after the jump.
void JumpIf(unsigned ir, bool condition) {
  if (condition) Cpu.PC += static_cast<uint16_t>(2 * static_cast<int8_t>(ir & 0xFF));
}

// Saves the old WP, PC and ST in R13-R15 of the workspace just loaded.
void SaveContext(uint16_t old_wp) {
  WriteRegister(13, old_wp);
  WriteRegister(14, Cpu.PC);
  WriteRegister(15, Cpu.ST);
}

}  // namespace

void OpJMP(unsigned ir) { JumpIf(ir, true); }
void OpJLT(unsigned ir) { JumpIf(ir, !Is(StArithmeticGreater) && !Is(StEqual)); }
void OpJLE(unsigned ir) { JumpIf(ir, !Is(StLogicalGreater) || Is(StEqual)); }
void OpJEQ(unsigned ir) { JumpIf(ir, Is(StEqual)); }
void OpJHE(unsigned ir) { JumpIf(ir, Is(StLogicalGreater) || Is(StEqual)); }
void OpJGT(unsigned ir) { JumpIf(ir, Is(StArithmeticGreater)); }
void OpJNE(unsigned ir) { JumpIf(ir, !Is(StEqual)); }
void OpJNC(unsigned ir) { JumpIf(ir, !Is(StCarry)); }
void OpJOC(unsigned ir) { JumpIf(ir, Is(StCarry)); }
void OpJNO(unsigned ir) { JumpIf(ir, !Is(StOverflow)); }
void OpJL(unsigned ir) { JumpIf(ir, !Is(StLogicalGreater) && !Is(StEqual)); }
void OpJH(unsigned ir) { JumpIf(ir, Is(StLogicalGreater) && !Is(StEqual)); }
void OpJOP(unsigned ir) { JumpIf(ir, Is(StOddParity)); }

namespace {

template <unsigned Ts>
void Branch(unsigned) {
  Cpu.PC = ResolveSource<Ts>();
}

template <unsigned Ts>
void BranchAndLink(unsigned) {
  const uint16_t target = ResolveSource<Ts>();
  WriteRegister(11, Cpu.PC);
  Cpu.PC = target;
}

// The new PC is read after the saves, so a vector pointing into R13-R15 sees the saved values.
template <unsigned Ts>
void BranchAndLoadWorkspace(unsigned) {
  const uint16_t vector = ResolveSource<Ts>();
  const uint16_t old_wp = Cpu.WP;
  Cpu.WP = ReadWord(vector);
  WorkspaceChanged();
  SaveContext(old_wp);
  Cpu.PC = ReadWord(vector + 2);
}

bool IsExecute(uint16_t word) { return (word & 0xFFC0) == 0x0480; }

// A chain of X instructions (an X whose target is another X) is followed in this loop, not by
// recursion, so no chain can exhaust the host's stack; each link still reports and resolves its
// operand as a nested X would, and the run's stop request or budget ends an endless chain.
template <unsigned Ts>
void Execute(unsigned) {
  for (uint64_t links = 0;; ++links) {
    if (Cpu.ExecutingX) ReportMessage("Recursive X instruction!!!!!");
    Cpu.IR = ReadWord(links == 0 ? ResolveSource<Ts>() : ResolveSourceAtRunTime());
    Cpu.ExecutingX = 1;
    if (!IsExecute(Cpu.IR)) break;
    if (XChainMustStop(links + 1)) {
      Cpu.ExecutingX = 0;
      return;
    }
  }
  DispatchTable[Cpu.IR](Cpu.IR);
  Cpu.ExecutingX = 0;
}

// The X bit is set before ST is saved, so the routine's RTWP restores it set.
template <unsigned Ts>
void ExtendedOperation(unsigned) {
  ReportMessage("Executing XOP");
  const uint16_t operand = ResolveSource<Ts>();
  const unsigned n = (Cpu.IR >> 6) & 15;
  Cpu.ST |= StXop;
  const uint16_t old_wp = Cpu.WP;
  Cpu.WP = ReadWord(static_cast<uint16_t>(0x0040 + 4 * n));
  WorkspaceChanged();
  WriteRegister(11, operand);
  SaveContext(old_wp);
  Cpu.PC = ReadWord(static_cast<uint16_t>(0x0042 + 4 * n));
  Cpu.ST &= 0xFE0F;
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

void OpRTWP(unsigned) {
  Cpu.ST = ReadRegister(15);
  Cpu.PC = ReadRegister(14);
  Cpu.WP = ReadRegister(13);
  WorkspaceChanged();
}

void OpLWPI(unsigned) {
  Cpu.WP = FetchWord();
  WorkspaceChanged();
}

void OpLIMI(unsigned) {
  const uint16_t mask = FetchWord() & StInterruptMask;
  Cpu.ST = (Cpu.ST & ~StInterruptMask) | mask;
}

void OpSTWP(unsigned) { WriteRegister(Cpu.IR & 15, Cpu.WP); }
void OpSTST(unsigned) { WriteRegister(Cpu.IR & 15, Cpu.ST); }

// No interrupts and no control lines: these only tell the user.
void OpIDLE(unsigned) { ReportMessage("IDLE instruction encountered!"); }
void OpRSET(unsigned) { ReportMessage("ReSET instruction encountered!"); }
void OpCKON(unsigned) { ReportMessage("ClocK ON instruction encountered!"); }
void OpCKOF(unsigned) { ReportMessage("ClocK OFf instruction encountered!"); }
void OpLREX(unsigned) { ReportMessage("Load or REstart eXecution instruction encountered!"); }
void IllegalOpcode(unsigned) { ReportMessage("Illegal opcode!"); }

}  // namespace tivaloren
