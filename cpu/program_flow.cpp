// Jumps, branches, context switches, X, workspace and status loads, and the reported controls.
#include <type_traits>

#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {
namespace {

// Whether an ST bit the results set is set; bit is a constant where the jumps ask.
[[gnu::always_inline]] inline bool Is(const Cpu& cpu, uint16_t bit) {
  const ResultFlags& flags = cpu.result_flags;
  if (bit & StCompareBits) return (flags.compare_parity.compare & CompareByte(bit)) != 0;
  if (bit == StCarry) return flags.carry != 0;
  if (bit == StOverflow) return flags.overflow != 0;
  return flags.compare_parity.parity != 0;
}

// The displacement counts in words from the word after the jump.
void JumpIf(Cpu& cpu, unsigned ir, bool condition) {
  if (condition) cpu.PC += static_cast<uint16_t>(2 * static_cast<int8_t>(ir & 0xFF));
}

// R13-R15 of the workspace just loaded take the old WP, the return PC and ST, after whatever else
// the form saves there (XOP's R11).
void SaveContext(const auto& ws, uint16_t old_wp, uint16_t return_pc, auto also_save) {
  also_save(ws);
  ws.Write(13, old_wp);
  ws.Write(14, return_pc);
  ws.Write(15, ws.cpu.Status());
}

template <typename AlsoSave>
[[gnu::noinline]] void SaveContextOffChip(Cpu& cpu, uint16_t old_wp, uint16_t return_pc, AlsoSave also_save) {
  SaveContext(BusWorkspace{cpu, cpu.WP}, old_wp, return_pc, also_save);
}

// Loads the new WP, then saves the context in the workspace just loaded: in place when it lies on
// chip (the cache then holds it), through the bus otherwise; on the observed path, told to its
// observer. ws is the view of the instruction's own workspace.
template <typename Ws>
void SwitchContext(const Ws& ws, uint16_t new_wp, uint16_t return_pc, auto also_save) {
  Cpu& cpu = ws.cpu;
  const uint16_t old_wp = cpu.WP;
  cpu.SetWorkspacePointer(new_wp);
  if constexpr (std::is_same_v<Ws, ObservedWorkspace>) {
    SaveContext(ObservedWorkspace{cpu, cpu.WP, ws.observer}, old_wp, return_pc, also_save);
  } else if (cpu.WP == cpu.cached_wp) [[likely]] {
    SaveContext(OnChipRegisters{cpu, cpu.cached_registers, cpu.WP}, old_wp, return_pc, also_save);
  } else {
    SaveContextOffChip(cpu, old_wp, return_pc, also_save);
  }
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
  if (word.operands[1] != JumpTargetNotDecoded) {
    return HandOver(word, &word + static_cast<int16_t>(word.operands[1]), cpu);
  }
  cpu.PC = word.operands[0];
  cpu.IR = word.ir;
  return ReturnToGeneralPath(cpu);
}

// A jump gains nothing from the direct path.
template <auto Taken>
constexpr SingleVariantHandlers JumpVariants() {
  return {{&Jump<Taken>}, {&Jump<Taken>}, {&JumpDecoded<Taken>}, {&Jump<Taken>}};
}

}  // namespace

constexpr SingleVariantHandlers OpJMP = JumpVariants<[](const Cpu&) { return true; }>();
constexpr SingleVariantHandlers OpJLT =
    JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StArithmeticGreater) && !Is(cpu, StEqual); }>();
constexpr SingleVariantHandlers OpJLE =
    JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StLogicalGreater) || Is(cpu, StEqual); }>();
constexpr SingleVariantHandlers OpJEQ = JumpVariants<[](const Cpu& cpu) { return Is(cpu, StEqual); }>();
constexpr SingleVariantHandlers OpJHE =
    JumpVariants<[](const Cpu& cpu) { return Is(cpu, StLogicalGreater) || Is(cpu, StEqual); }>();
constexpr SingleVariantHandlers OpJGT =
    JumpVariants<[](const Cpu& cpu) { return Is(cpu, StArithmeticGreater); }>();
constexpr SingleVariantHandlers OpJNE = JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StEqual); }>();
constexpr SingleVariantHandlers OpJNC = JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StCarry); }>();
constexpr SingleVariantHandlers OpJOC = JumpVariants<[](const Cpu& cpu) { return Is(cpu, StCarry); }>();
constexpr SingleVariantHandlers OpJNO = JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StOverflow); }>();
constexpr SingleVariantHandlers OpJL =
    JumpVariants<[](const Cpu& cpu) { return !Is(cpu, StLogicalGreater) && !Is(cpu, StEqual); }>();
constexpr SingleVariantHandlers OpJH =
    JumpVariants<[](const Cpu& cpu) { return Is(cpu, StLogicalGreater) && !Is(cpu, StEqual); }>();
constexpr SingleVariantHandlers OpJOP = JumpVariants<[](const Cpu& cpu) { return Is(cpu, StOddParity); }>();

namespace {

// The forms that move PC: Flow::Apply<Ts>(ws, ir, s) resolves the general source (register s,
// ir's bits 3-0, which a decoded word holds apart), does the form's work and returns the new PC. A form with
// a notice reports it first, with PC past its word.
template <typename Flow, unsigned Ts, Path P>
[[gnu::flatten]] void MovePc(unsigned ir, Cpu& cpu) {
  if constexpr (requires { Flow::Notice; }) cpu.Report(Flow::Notice);
  WithWorkspaceOn<P, Ts == 2>(
      cpu, [&cpu, ir](const auto& ws) { cpu.PC = Flow::template Apply<Ts>(ws, ir, ir & 15); });
}

template <typename Flow, unsigned Ts>
[[gnu::flatten]] const DecodedWord* MovePcDecoded(const DecodedWord& word, Cpu& cpu) {
  if constexpr (requires { Flow::Notice; }) {
    cpu.PC = static_cast<uint16_t>(DecodedWordAddress(cpu, word) + 2);
    cpu.IR = word.ir;
    cpu.Report(Flow::Notice);
  }
  return WithDecodedWorkspaceMovingPc<Ts>(word, cpu, [&word](const auto& ws) {
    return Flow::template Apply<Ts>(ws, word.ir, word.source_register);
  });
}

template <typename Flow>
constexpr SourceHandlers MovePcVariants() {
  return {{&MovePc<Flow, 0, Path::Checking>, &MovePc<Flow, 1, Path::Checking>,
           &MovePc<Flow, 2, Path::Checking>, &MovePc<Flow, 3, Path::Checking>},
          {&MovePc<Flow, 0, Path::Checking>, &MovePc<Flow, 1, Path::Checking>,
           &MovePc<Flow, 2, Path::Checking>, &MovePc<Flow, 3, Path::Checking>},
          {&MovePcDecoded<Flow, 0>, &MovePcDecoded<Flow, 1>, &MovePcDecoded<Flow, 2>, &MovePcDecoded<Flow, 3>,
           &MovePcDecoded<Flow, SymbolicOnChip>},
          {&MovePc<Flow, 0, Path::Observed>, &MovePc<Flow, 1, Path::Observed>,
           &MovePc<Flow, 2, Path::Observed>, &MovePc<Flow, 3, Path::Observed>}};
}

// The word at the operand's address is not read.
struct Branch {
  template <unsigned Ts>
  static uint16_t Apply(const auto& ws, unsigned, unsigned s) {
    return EffectiveAddress<Ts>(ws, s, 2);
  }
};

// The return address is written after the operand is resolved: BL *R11+ steps R11, then
// overwrites it.
struct BranchAndLink {
  template <unsigned Ts>
  static uint16_t Apply(const auto& ws, unsigned, unsigned s) {
    const uint16_t target = EffectiveAddress<Ts>(ws, s, 2);
    ws.Write(11, ws.ProgramCounter());
    return target;
  }
};

// The new PC is read after the saves, so a vector pointing into R13-R15 sees the saved values.
struct BranchAndLoadWorkspace {
  template <unsigned Ts>
  static uint16_t Apply(const auto& ws, unsigned, unsigned s) {
    const uint16_t vector = EffectiveAddress<Ts>(ws, s, 2);
    SwitchContext(ws, ws.ReadVectorWord(vector), ws.ProgramCounter(), [](const auto&) {});
    return ws.ReadVectorWord(static_cast<uint16_t>(vector + 2));
  }
};

// The X bit is set before ST is saved, so the routine's RTWP restores it set.
struct ExtendedOperation {
  static constexpr const char* Notice = "Executing XOP";
  template <unsigned Ts>
  static uint16_t Apply(const auto& ws, unsigned ir, unsigned s) {
    Cpu& cpu = ws.cpu;
    const uint16_t operand = EffectiveAddress<Ts>(ws, s, 2);
    const unsigned n = (ir >> 6) & 15;
    cpu.ST |= StXop;
    SwitchContext(ws, ws.ReadMemoryWord(static_cast<uint16_t>(0x0040 + 4 * n)), ws.ProgramCounter(),
                  [operand](const auto& saved) { saved.Write(11, operand); });
    const uint16_t pc = ws.ReadMemoryWord(static_cast<uint16_t>(0x0042 + 4 * n));
    cpu.ST &= 0xFE0F;
    return pc;
  }
};

bool IsExecute(uint16_t word) { return (word & 0xFFC0) == 0x0480; }

// Reads the word at address as X does its target.
template <Path P>
uint16_t ReadTarget(Cpu& cpu, uint16_t address) {
  uint16_t word = 0;
  WithWorkspaceOn<P>(cpu, [&word, address](const auto& ws) { word = ws.ReadMemoryWord(address); });
  return word;
}

// Runs the target of an X whose operand is at target, on path P (the checking path for the plain
// ones). A chain of X instructions (an X whose target is another X) is followed in this loop, not
// by recursion, so no chain can exhaust the host's stack; each link still reports and resolves its
// operand as a nested X would, and the run's stop request or budget ends an endless chain.
template <Path P>
void ExecuteTargetAt(Cpu& cpu, uint16_t target) {
  for (uint64_t links = 1;; ++links) {
    cpu.IR = ReadTarget<P>(cpu, target);
    cpu.ExecutingX = 1;
    if (!IsExecute(cpu.IR)) break;
    if (cpu.XChainMustStop(links)) {
      cpu.ExecutingX = 0;
      return;
    }
    cpu.Report("Recursive X instruction!!!!!");
    target = SourceAddressAtRunTime<P>(cpu, cpu.IR);
  }
  (P == Path::Observed ? cpu.tables->observed : cpu.tables->checking)[cpu.IR](cpu.IR, cpu);
  cpu.ExecutingX = 0;
}

template <unsigned Ts, Path P>
void Execute(unsigned ir, Cpu& cpu) {
  if (cpu.ExecutingX) cpu.Report("Recursive X instruction!!!!!");
  ExecuteTargetAt<P == Path::Observed ? P : Path::Checking>(cpu, SourceAddress<Ts, P>(cpu, ir));
}

// A decoded X resolves its operand from the decoded word; its target runs on the checking path,
// from PC past the X and its extension word, and the general path goes on after it.
template <unsigned Ts>
[[gnu::flatten]] const DecodedWord* ExecuteDecoded(const DecodedWord& word, Cpu& cpu) {
  const DecodedWorkspace ws{{cpu, cpu.cached_registers, cpu.cached_wp}, word};
  const uint16_t target = EffectiveAddress<Ts>(ws, word.source_register, 2);
  cpu.PC = ws.ProgramCounter();
  cpu.IR = word.ir;
  if (cpu.ExecutingX) cpu.Report("Recursive X instruction!!!!!");
  ExecuteTargetAt<Path::Checking>(cpu, target);
  return ReturnToGeneralPath(cpu);
}

// ST, PC and WP come back in that order.
struct ReturnWithWorkspacePointer {
  template <unsigned>
  static uint16_t Apply(const auto& ws, unsigned, unsigned) {
    Cpu& cpu = ws.cpu;
    cpu.LoadStatus(ws.Read(15));
    const uint16_t pc = ws.Read(14);
    cpu.SetWorkspacePointer(ws.Read(13));
    return pc;
  }
};

template <Path P>
void LoadWorkspacePointer(unsigned, Cpu& cpu) {
  uint16_t wp = 0;
  WithWorkspaceOn<P, true>(cpu, [&wp](const auto& ws) { wp = ws.Fetch(); });
  cpu.SetWorkspacePointer(wp);
}

// The next word runs decoded only if the new workspace lies on chip.
const DecodedWord* LoadWorkspacePointerDecoded(const DecodedWord& word, Cpu& cpu) {
  cpu.SetWorkspacePointer(word.operands[0]);
  return HandOverAt(word, static_cast<uint16_t>(DecodedWordAddress(cpu, word) + 4), cpu);
}

struct LoadInterruptMask {
  static constexpr unsigned ImmediateWords = 1;
  template <unsigned>
  static void Apply(const auto& ws, unsigned) {
    Cpu& cpu = ws.cpu;
    cpu.ST = static_cast<uint16_t>((cpu.ST & ~StInterruptMask) | (ws.Fetch() & StInterruptMask));
  }
};

struct StoreWorkspacePointer {
  template <unsigned>
  static void Apply(const auto& ws, unsigned ir) {
    ws.Write(ir & 15, ws.cpu.WP);
  }
};

struct StoreStatus {
  template <unsigned>
  static void Apply(const auto& ws, unsigned ir) {
    ws.Write(ir & 15, ws.cpu.Status());
  }
};

}  // namespace

constexpr SourceHandlers OpB = MovePcVariants<Branch>();
constexpr SourceHandlers OpBL = MovePcVariants<BranchAndLink>();
constexpr SourceHandlers OpBLWP = MovePcVariants<BranchAndLoadWorkspace>();
constexpr SourceHandlers OpX = {{&Execute<0, Path::Checking>, &Execute<1, Path::Checking>,
                                 &Execute<2, Path::Checking>, &Execute<3, Path::Checking>},
                                {&Execute<0, Path::Checking>, &Execute<1, Path::Checking>,
                                 &Execute<2, Path::Checking>, &Execute<3, Path::Checking>},
                                {&ExecuteDecoded<0>, &ExecuteDecoded<1>, &ExecuteDecoded<2>,
                                 &ExecuteDecoded<3>, &ExecuteDecoded<SymbolicOnChip>},
                                {&Execute<0, Path::Observed>, &Execute<1, Path::Observed>,
                                 &Execute<2, Path::Observed>, &Execute<3, Path::Observed>}};
constexpr SourceHandlers OpXOP = MovePcVariants<ExtendedOperation>();
constexpr SingleVariantHandlers OpRTWP = {{&MovePc<ReturnWithWorkspacePointer, 0, Path::Checking>},
                                          {&MovePc<ReturnWithWorkspacePointer, 0, Path::Checking>},
                                          {&MovePcDecoded<ReturnWithWorkspacePointer, 0>},
                                          {&MovePc<ReturnWithWorkspacePointer, 0, Path::Observed>}};
constexpr SingleVariantHandlers OpLWPI = {{&LoadWorkspacePointer<Path::Checking>},
                                          {&LoadWorkspacePointer<Path::Checking>},
                                          {&LoadWorkspacePointerDecoded},
                                          {&LoadWorkspacePointer<Path::Observed>}};
constexpr SingleVariantHandlers OpLIMI = RegisterFormVariants<LoadInterruptMask>();
constexpr SingleVariantHandlers OpSTWP = RegisterFormVariants<StoreWorkspacePointer>();
constexpr SingleVariantHandlers OpSTST = RegisterFormVariants<StoreStatus>();

// No interrupts and no control lines: these only tell the user.
void OpIDLE(unsigned, Cpu& cpu) { cpu.Report("IDLE instruction encountered!"); }
void OpRSET(unsigned, Cpu& cpu) { cpu.Report("ReSET instruction encountered!"); }
void OpCKON(unsigned, Cpu& cpu) { cpu.Report("ClocK ON instruction encountered!"); }
void OpCKOF(unsigned, Cpu& cpu) { cpu.Report("ClocK OFf instruction encountered!"); }
void OpLREX(unsigned, Cpu& cpu) { cpu.Report("Load or REstart eXecution instruction encountered!"); }
void IllegalOpcode(unsigned, Cpu& cpu) { cpu.Report("Illegal opcode!"); }

}  // namespace tivaloren
