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
template <Path P>
void SwitchContext(Cpu& cpu, uint16_t new_wp, auto also_save) {
  const uint16_t old_wp = cpu.WP;
  cpu.SetWorkspacePointer(new_wp);
  WithWorkspaceOn<P>(cpu, [&](const auto& ws) {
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
  return {{&Jump<Taken>}, {&Jump<Taken>}, {&JumpDecoded<Taken>}, {&Jump<Taken>}};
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

template <unsigned Ts, Path P>
void Branch(unsigned ir, Cpu& cpu) {
  cpu.PC = SourceAddress<Ts, P>(cpu, ir);
}

template <unsigned Ts, Path P>
[[gnu::flatten]] void BranchAndLink(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P, Ts == 2>(cpu, [&cpu, ir](const auto& ws) {
    const uint16_t target = EffectiveAddress<Ts>(ws, ir & 15, 2);
    ws.Write(11, cpu.PC);
    cpu.PC = target;
  });
}

// The new PC is read after the saves, so a vector pointing into R13-R15 sees the saved values.
template <unsigned Ts, Path P>
void BranchAndLoadWorkspace(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P, Ts == 2>(cpu, [&cpu, ir](const auto& ws) {
    const uint16_t vector = EffectiveAddress<Ts>(ws, ir & 15, 2);
    SwitchContext<P>(cpu, ws.ReadMemoryWord(vector), [](const auto&) {});
    cpu.PC = ws.ReadMemoryWord(vector + 2);
  });
}

bool IsExecute(uint16_t word) { return (word & 0xFFC0) == 0x0480; }

// Reads the word at address as X does its target.
template <Path P>
uint16_t ReadTarget(Cpu& cpu, uint16_t address) {
  uint16_t word = 0;
  WithWorkspaceOn<P>(cpu, [&word, address](const auto& ws) { word = ws.ReadMemoryWord(address); });
  return word;
}

// A chain of X instructions (an X whose target is another X) is followed in this loop, not by
// recursion, so no chain can exhaust the host's stack; each link still reports and resolves its
// operand as a nested X would, and the run's stop request or budget ends an endless chain. The
// target runs on the path of the X.
template <unsigned Ts, Path P>
void Execute(unsigned ir, Cpu& cpu) {
  for (uint64_t links = 0;; ++links) {
    if (cpu.ExecutingX) cpu.Report("Recursive X instruction!!!!!");
    const uint16_t target =
        links == 0 ? SourceAddress<Ts, P>(cpu, ir) : SourceAddressAtRunTime<P>(cpu, cpu.IR);
    cpu.IR = ReadTarget<P>(cpu, target);
    cpu.ExecutingX = 1;
    if (!IsExecute(cpu.IR)) break;
    if (cpu.XChainMustStop(links + 1)) {
      cpu.ExecutingX = 0;
      return;
    }
  }
  (P == Path::Observed ? cpu.tables->observed : cpu.tables->checking)[cpu.IR](cpu.IR, cpu);
  cpu.ExecutingX = 0;
}

// The X bit is set before ST is saved, so the routine's RTWP restores it set.
template <unsigned Ts, Path P>
void ExtendedOperation(unsigned ir, Cpu& cpu) {
  cpu.Report("Executing XOP");
  WithWorkspaceOn<P, Ts == 2>(cpu, [&cpu, ir](const auto& ws) {
    const uint16_t operand = EffectiveAddress<Ts>(ws, ir & 15, 2);
    const unsigned n = (ir >> 6) & 15;
    cpu.ST |= StXop;
    SwitchContext<P>(cpu, ws.ReadMemoryWord(static_cast<uint16_t>(0x0040 + 4 * n)),
                     [operand](const auto& new_ws) { new_ws.Write(11, operand); });
    cpu.PC = ws.ReadMemoryWord(static_cast<uint16_t>(0x0042 + 4 * n));
    cpu.ST &= 0xFE0F;
  });
}

// ST, PC and WP come back in that order.
template <Path P>
void ReturnWithWorkspacePointer(unsigned, Cpu& cpu) {
  uint16_t wp = 0;
  WithWorkspaceOn<P>(cpu, [&cpu, &wp](const auto& ws) {
    cpu.ST = ws.Read(15);
    cpu.PC = ws.Read(14);
    wp = ws.Read(13);
  });
  cpu.SetWorkspacePointer(wp);
}

template <Path P>
void LoadWorkspacePointer(unsigned, Cpu& cpu) {
  uint16_t wp = 0;
  WithWorkspaceOn<P, true>(cpu, [&wp](const auto& ws) { wp = ws.Fetch(); });
  cpu.SetWorkspacePointer(wp);
}

template <Path P>
void LoadInterruptMask(unsigned, Cpu& cpu) {
  WithWorkspaceOn<P, true>(cpu, [&cpu](const auto& ws) {
    const uint16_t mask = ws.Fetch() & StInterruptMask;
    cpu.ST = (cpu.ST & ~StInterruptMask) | mask;
  });
}

template <Path P>
void StoreWorkspacePointer(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P>(cpu, [&cpu, ir](const auto& ws) { ws.Write(ir & 15, cpu.WP); });
}

template <Path P>
void StoreStatus(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P>(cpu, [&cpu, ir](const auto& ws) { ws.Write(ir & 15, cpu.ST); });
}

}  // namespace

constinit const SourceHandlers OpB = PerSourceMode([]<unsigned Ts, Path P> { return &Branch<Ts, P>; });
constinit const SourceHandlers OpBL =
    PerSourceMode([]<unsigned Ts, Path P> { return &BranchAndLink<Ts, P>; });
constinit const SourceHandlers OpBLWP =
    PerSourceMode([]<unsigned Ts, Path P> { return &BranchAndLoadWorkspace<Ts, P>; });
constinit const SourceHandlers OpX = PerSourceMode([]<unsigned Ts, Path P> { return &Execute<Ts, P>; });
constinit const SourceHandlers OpXOP =
    PerSourceMode([]<unsigned Ts, Path P> { return &ExtendedOperation<Ts, P>; });
constinit const RegisterHandlers OpRTWP = OnBothPaths<1>({ReturnWithWorkspacePointer<Path::Checking>},
                                                         {ReturnWithWorkspacePointer<Path::Observed>});
constinit const RegisterHandlers OpLWPI =
    OnBothPaths<1>({LoadWorkspacePointer<Path::Checking>}, {LoadWorkspacePointer<Path::Observed>});
constinit const RegisterHandlers OpLIMI =
    OnBothPaths<1>({LoadInterruptMask<Path::Checking>}, {LoadInterruptMask<Path::Observed>});
constinit const RegisterHandlers OpSTWP =
    OnBothPaths<1>({StoreWorkspacePointer<Path::Checking>}, {StoreWorkspacePointer<Path::Observed>});
constinit const RegisterHandlers OpSTST =
    OnBothPaths<1>({StoreStatus<Path::Checking>}, {StoreStatus<Path::Observed>});

// No interrupts and no control lines: these only tell the user.
void OpIDLE(unsigned, Cpu& cpu) { cpu.Report("IDLE instruction encountered!"); }
void OpRSET(unsigned, Cpu& cpu) { cpu.Report("ReSET instruction encountered!"); }
void OpCKON(unsigned, Cpu& cpu) { cpu.Report("ClocK ON instruction encountered!"); }
void OpCKOF(unsigned, Cpu& cpu) { cpu.Report("ClocK OFf instruction encountered!"); }
void OpLREX(unsigned, Cpu& cpu) { cpu.Report("Load or REstart eXecution instruction encountered!"); }
void IllegalOpcode(unsigned, Cpu& cpu) { cpu.Report("Illegal opcode!"); }

}  // namespace tivaloren
