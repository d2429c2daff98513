// Operand addressing and the status flag rules shared by the instruction handlers.
// Inline: every instruction passes through these, and the dispatch budget is a few dozen host
// instructions.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "cpu/cpu_state.h"
#include "cpu/instruction_set.h"

namespace tivaloren {

// Reads the word at PC and steps past it.
[[gnu::always_inline]] inline uint16_t FetchWord(Cpu& cpu) {
  const uint16_t word = cpu.bus.FetchInstructionWord(cpu.PC);
  cpu.PC += 2;
  return word;
}

// How a handler fetches its extension words. RomFetch serves only where PC and PC+2 are known to
// lie in the ROM image (the direct path, or after ExtensionWordsInRom), so it checks no range.
struct AnyFetch {
  static uint16_t FetchFrom(Cpu& cpu) { return FetchWord(cpu); }
};

struct RomFetch {
  static uint16_t FetchFrom(Cpu& cpu) {
    const uint16_t pc = cpu.PC;
    cpu.PC = pc + 2;
    return cpu.bus.RomImage[(pc - RomBase) >> 1];
  }
};

[[gnu::always_inline]] inline bool ExtensionWordsInRom(const Cpu& cpu) {
  return cpu.PC - RomBase < RomImageSize - 2u;
}

// Handlers reach registers and memory only through a workspace view: Read/Write (and the byte
// forms) for the registers of the instruction being executed, the Memory ones for everything else.
// Workspaces normally lie wholly in the low on-chip window, a plain store: there each register is
// read and written in place. Anywhere else (wrapping at FFFF, the ROM, the VDP ports) each access
// goes through the bus. A byte access uses the register's exact address: its high byte, or the low
// one when WP is odd.
struct OnChipRegisters {
  Cpu& cpu;
  uint16_t* regs;  // the first register's word
  uint16_t wp;

  uint16_t Address(unsigned n) const { return static_cast<uint16_t>(wp + 2 * n); }
  uint16_t Read(unsigned n) const { return regs[n]; }
  void Write(unsigned n, uint16_t value) const { regs[n] = value; }
  uint8_t ReadByteOf(unsigned n) const { return ByteOf(regs, 2 * n + (wp & 1)); }
  void WriteByteOf(unsigned n, uint8_t value) const { ByteOf(regs, 2 * n + (wp & 1)) = value; }
  uint16_t ReadMemoryWord(uint16_t address) const { return cpu.bus.ReadWord(address); }
  // The same read for a word that usually lies in the ROM image (a BLWP vector): that is tried first.
  uint16_t ReadVectorWord(uint16_t address) const { return cpu.bus.FetchInstructionWord(address); }
  void WriteMemoryWord(uint16_t address, uint16_t value) const { cpu.bus.WriteWord(address, value); }
  uint8_t ReadMemoryByte(uint16_t address) const { return cpu.bus.ReadByte(address); }
  void WriteMemoryByte(uint16_t address, uint8_t value) const { cpu.bus.WriteByte(address, value); }
};

// ProgramCounter() is PC as the instruction sees it: past its word and the extension words fetched
// so far (what BL, BLWP and XOP save).
template <typename FetchPolicy>
struct OnChipWorkspace : OnChipRegisters {
  uint16_t Fetch() const { return FetchPolicy::FetchFrom(cpu); }
  uint16_t ProgramCounter() const { return cpu.PC; }
};

struct BusWorkspace {
  Cpu& cpu;
  uint16_t wp;

  uint16_t Fetch() const { return FetchWord(cpu); }
  uint16_t ProgramCounter() const { return cpu.PC; }
  uint16_t Address(unsigned n) const { return static_cast<uint16_t>(wp + 2 * n); }
  uint16_t Read(unsigned n) const { return cpu.bus.ReadWord(Address(n)); }
  void Write(unsigned n, uint16_t value) const { cpu.bus.WriteWord(Address(n), value); }
  uint8_t ReadByteOf(unsigned n) const { return cpu.bus.ReadByte(Address(n)); }
  void WriteByteOf(unsigned n, uint8_t value) const { cpu.bus.WriteByte(Address(n), value); }
  uint16_t ReadMemoryWord(uint16_t address) const { return cpu.bus.ReadWord(address); }
  uint16_t ReadVectorWord(uint16_t address) const { return ReadMemoryWord(address); }
  void WriteMemoryWord(uint16_t address, uint16_t value) const { cpu.bus.WriteWord(address, value); }
  uint8_t ReadMemoryByte(uint16_t address) const { return cpu.bus.ReadByte(address); }
  void WriteMemoryByte(uint16_t address, uint8_t value) const { cpu.bus.WriteByte(address, value); }
};

// The debugger's view, for any workspace: every access goes through the bus's watched accessors
// (so the observer hears what the VDP did with port bytes) and is told to the observer once made.
struct ObservedWorkspace {
  Cpu& cpu;
  uint16_t wp;
  AccessObserver& observer;

  static constexpr int8_t Memory = -1;

  uint16_t Fetch() const {
    const uint16_t word = cpu.bus.ReadWordWatched(cpu.PC, observer);
    cpu.PC += 2;
    return word;
  }
  uint16_t ProgramCounter() const { return cpu.PC; }
  uint16_t Address(unsigned n) const { return static_cast<uint16_t>(wp + 2 * n); }
  uint16_t Read(unsigned n) const { return ReadWordAt(Address(n), static_cast<int8_t>(n)); }
  void Write(unsigned n, uint16_t value) const { WriteWordAt(Address(n), value, static_cast<int8_t>(n)); }
  uint8_t ReadByteOf(unsigned n) const { return ReadByteAt(Address(n), static_cast<int8_t>(n)); }
  void WriteByteOf(unsigned n, uint8_t value) const {
    WriteByteAt(Address(n), value, static_cast<int8_t>(n));
  }
  uint16_t ReadMemoryWord(uint16_t address) const { return ReadWordAt(address, Memory); }
  uint16_t ReadVectorWord(uint16_t address) const { return ReadMemoryWord(address); }
  void WriteMemoryWord(uint16_t address, uint16_t value) const { WriteWordAt(address, value, Memory); }
  uint8_t ReadMemoryByte(uint16_t address) const { return ReadByteAt(address, Memory); }
  void WriteMemoryByte(uint16_t address, uint8_t value) const { WriteByteAt(address, value, Memory); }

  uint16_t ReadWordAt(uint16_t address, int8_t n) const {
    const uint16_t value = cpu.bus.ReadWordWatched(address, observer);
    observer.Accessed({static_cast<uint16_t>(address & 0xFFFE), value, 2, false, n});
    return value;
  }
  void WriteWordAt(uint16_t address, uint16_t value, int8_t n) const {
    cpu.bus.WriteWordWatched(address, value, observer);
    observer.Accessed({static_cast<uint16_t>(address & 0xFFFE), value, 2, true, n});
  }
  uint8_t ReadByteAt(uint16_t address, int8_t n) const {
    const uint8_t value = cpu.bus.ReadByteWatched(address, observer);
    observer.Accessed({address, value, 1, false, n});
    return value;
  }
  void WriteByteAt(uint16_t address, uint8_t value, int8_t n) const {
    cpu.bus.WriteByteWatched(address, value, observer);
    observer.Accessed({address, value, 1, true, n});
  }
};

// Makes a word write that a decoded word's handler held back to its end, then hands over the next
// decoded word.
const DecodedWord* WriteWordAndHandOver(const DecodedWord& word, const DecodedWord* next, Cpu& cpu,
                                        uint16_t address, uint16_t value);

// The workspace of a decoded ROM word: on chip, as the loop has checked, with the extension words
// taken from the decoded word in the order the handler asks for them. The handler is inlined, so
// the count is known when it is compiled. A word written to memory outside the low on-chip window
// is the handler's last effect: it is held back and made at the end in a tail call, which spares
// the usual path the stack frame that a call in its middle costs.
struct DecodedWorkspace : OnChipRegisters {
  const DecodedWord& word;
  mutable unsigned fetched = 0;
  mutable bool held_back = false;
  mutable uint16_t held_address = 0;
  mutable uint16_t held_value = 0;

  uint16_t Fetch() const { return word.operands[fetched++]; }
  uint16_t ProgramCounter() const {
    return static_cast<uint16_t>(DecodedWordAddress(cpu, word) + 2 * (1 + fetched));
  }
  void WriteMemoryWord(uint16_t address, uint16_t value) const {
    if (InLowOnChipWindow(address)) [[likely]] {
      cpu.bus.OnChipWordAt(address) = value;
      return;
    }
    held_back = true;
    held_address = address;
    held_value = value;
  }
};

// Runs a decoded word of Length words (itself and its extension words) and hands over the word
// after it. Nothing these handlers reach reads PC or IR.
template <unsigned Length, typename Body>
[[gnu::always_inline]] inline const DecodedWord* WithDecodedWorkspace(const DecodedWord& word, Cpu& cpu,
                                                                      Body body) {
  const DecodedWorkspace ws{{cpu, cpu.cached_registers, cpu.cached_wp}, word};
  body(ws);
  if (ws.held_back) return WriteWordAndHandOver(word, &word + Length, cpu, ws.held_address, ws.held_value);
  return HandOver(word, &word + Length, cpu);
}

// A decoded word of a form that takes only its operand's address, whose symbolic operand lies in
// the ROM image with the word after it (the decoder made sure): a BLWP's vector is read there.
struct DecodedRomOperandWorkspace : DecodedWorkspace {
  uint16_t ReadVectorWord(uint16_t address) const { return cpu.bus.RomImage[(address - RomBase) >> 1]; }
};

// Runs a decoded word that moves PC: body returns the new PC, and the word there is handed over.
// Such a body writes memory only through the bus or another workspace's view, never holding a
// write back. Ts is the mode of its general source.
template <unsigned Ts, typename Body>
[[gnu::always_inline]] inline const DecodedWord* WithDecodedWorkspaceMovingPc(const DecodedWord& word,
                                                                              Cpu& cpu, Body body) {
  const DecodedWorkspace ws{{cpu, cpu.cached_registers, cpu.cached_wp}, word};
  if constexpr (Ts == SymbolicOnChip) return HandOverAt(word, body(DecodedRomOperandWorkspace{ws}), cpu);
  return HandOverAt(word, body(ws), cpu);
}

template <typename Body>
[[gnu::noinline]] void WithNewWorkspace(Cpu& cpu, Body body, uint16_t wp) {
  if (CacheOnChipWorkspace(cpu, wp)) {
    body(OnChipWorkspace<AnyFetch>{{cpu, cpu.cached_registers, wp}});
  } else {
    body(BusWorkspace{cpu, wp});
  }
}

// Checks WP (and for a handler with extension words, PC) once and runs body with the workspace
// view that fits; body is instantiated for each. Handlers that use it are flattened, so body is
// inlined into the usual path.
template <bool ExtensionWords = false, typename Body>
[[gnu::always_inline]] inline void WithWorkspace(Cpu& cpu, Body body) {
  const uint16_t wp = cpu.WP;
  if (wp == cpu.cached_wp && (!ExtensionWords || ExtensionWordsInRom(cpu))) [[likely]] {
    body(OnChipWorkspace<RomFetch>{{cpu, cpu.cached_registers, wp}});
  } else {
    WithNewWorkspace(cpu, body, wp);
  }
}

// The workspace view of a handler on path P: on the direct path the cached workspace and the ROM
// image are used without a check.
template <Path P, bool ExtensionWords = false, typename Body>
[[gnu::always_inline]] inline void WithWorkspaceOn(Cpu& cpu, Body body) {
  if constexpr (P == Path::Direct) {
    body(OnChipWorkspace<RomFetch>{{cpu, cpu.cached_registers, cpu.cached_wp}});
  } else if constexpr (P == Path::Observed) {
    body(ObservedWorkspace{cpu, cpu.WP, *cpu.observer});
  } else {
    WithWorkspace<ExtensionWords>(cpu, body);
  }
}

// Turns a mode and register number into an effective address, with the extension word and
// auto-increment of that mode. Handlers are instantiated per mode, so the mode is a constant there.
template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline uint16_t EffectiveAddress(const Ws& ws, unsigned n, uint16_t step) {
  if constexpr (Mode == SymbolicOnChip) {
    return ws.Fetch();
  } else if constexpr (Mode == 0) {
    return ws.Address(n);
  } else if constexpr (Mode == 1) {
    return ws.Read(n);
  } else if constexpr (Mode == 2) {
    if (n == 0) return ws.Fetch();
    const uint16_t index = ws.Read(n);
    return static_cast<uint16_t>(index + ws.Fetch());
  } else {
    const uint16_t v = ws.Read(n);
    ws.Write(n, static_cast<uint16_t>(v + step));
    return v;
  }
}

// For the one place where the mode is known only at run time: the later links of an X chain.
template <typename Ws>
uint16_t EffectiveAddressAtRunTime(const Ws& ws, unsigned mode, unsigned n, uint16_t step) {
  switch (mode & 3) {
    case 0:
      return EffectiveAddress<0>(ws, n, step);
    case 1:
      return EffectiveAddress<1>(ws, n, step);
    case 2:
      return EffectiveAddress<2>(ws, n, step);
    default:
      return EffectiveAddress<3>(ws, n, step);
  }
}

// The general source of an instruction word (mode in bits 5-4, register in 3-0), resolved with its
// extension word and increment, for handlers that need only its address.
template <unsigned Ts, Path P>
[[gnu::always_inline]] inline uint16_t SourceAddress(Cpu& cpu, unsigned ir) {
  uint16_t address = 0;
  WithWorkspaceOn<P, Ts == 2>(
      cpu, [&address, ir](const auto& ws) { address = EffectiveAddress<Ts>(ws, ir & 15, 2); });
  return address;
}

template <Path P>
uint16_t SourceAddressAtRunTime(Cpu& cpu, unsigned ir) {
  uint16_t address = 0;
  WithWorkspaceOn<P, true>(cpu, [&address, ir](const auto& ws) {
    address = EffectiveAddressAtRunTime(ws, (ir >> 4) & 3, ir & 15, 2);
  });
  return address;
}

// A general operand's value: a register in mode 0 is read in place, anything else at its address.
// A symbolic operand resolved to the on-chip RAM is a plain store: read and written in place.
template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline uint16_t ReadOperandWord(const Ws& ws, unsigned n, uint16_t address) {
  if constexpr (Mode == 0) return ws.Read(n);
  if constexpr (Mode == SymbolicOnChip) return ws.cpu.bus.OnChipWordAt(address);
  return ws.ReadMemoryWord(address);
}

template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline void WriteOperandWord(const Ws& ws, unsigned n, uint16_t address,
                                                    uint16_t value) {
  if constexpr (Mode == 0) {
    ws.Write(n, value);
  } else if constexpr (Mode == SymbolicOnChip) {
    ws.cpu.bus.OnChipWordAt(address) = value;
  } else {
    ws.WriteMemoryWord(address, value);
  }
}

template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline uint8_t ReadOperandByte(const Ws& ws, unsigned n, uint16_t address) {
  if constexpr (Mode == 0) return ws.ReadByteOf(n);
  if constexpr (Mode == SymbolicOnChip) return ws.cpu.bus.OnChipByteAt(address);
  return ws.ReadMemoryByte(address);
}

template <unsigned Mode, typename Ws>
[[gnu::always_inline]] inline void WriteOperandByte(const Ws& ws, unsigned n, uint16_t address,
                                                    uint8_t value) {
  if constexpr (Mode == 0) {
    ws.WriteByteOf(n, value);
  } else if constexpr (Mode == SymbolicOnChip) {
    ws.cpu.bus.OnChipByteAt(address) = value;
  } else {
    ws.WriteMemoryByte(address, value);
  }
}

// Modes whose operand takes an extension word.
constexpr bool TakesExtensionWord(unsigned mode) { return mode == 2 || mode == SymbolicOnChip; }

// The flag rules write the result flags (see ResultFlags), each group with one store.
[[gnu::always_inline]] inline void SetResultFlags(Cpu& cpu, uint16_t v) {
  cpu.result_flags.compare_parity.compare = cpu.flags.word_compare[v];
}

// A byte's compare bits and its parity together.
[[gnu::always_inline]] inline void SetByteResultFlags(Cpu& cpu, uint8_t v) {
  cpu.result_flags.compare_parity = cpu.flags.byte_result[v];
}

[[gnu::always_inline]] inline void SetParity(Cpu& cpu, uint8_t b) {
  cpu.result_flags.compare_parity.parity = cpu.flags.byte_result[b].parity;
}

[[gnu::always_inline]] inline void SetCarry(Cpu& cpu, bool carry) { cpu.result_flags.carry = carry; }

[[gnu::always_inline]] inline void SetOverflow(Cpu& cpu, bool overflow) {
  cpu.result_flags.overflow = overflow;
}

// COC, CZC and TB change EQ alone.
[[gnu::always_inline]] inline void SetEqual(Cpu& cpu, bool equal) {
  uint8_t& compare = cpu.result_flags.compare_parity.compare;
  compare = static_cast<uint8_t>((compare & ~CompareByte(StEqual)) | (equal ? CompareByte(StEqual) : 0));
}

[[gnu::always_inline]] inline void SetCompareFlags(Cpu& cpu, uint16_t a, uint16_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int16_t>(a) > static_cast<int16_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  cpu.result_flags.compare_parity.compare = CompareByte(bits);
}

[[gnu::always_inline]] inline void SetByteCompareFlags(Cpu& cpu, uint8_t a, uint8_t b) {
  uint16_t bits = 0;
  if (a > b) bits |= StLogicalGreater;
  if (static_cast<int8_t>(a) > static_cast<int8_t>(b)) bits |= StArithmeticGreater;
  if (a == b) bits |= StEqual;
  cpu.result_flags.compare_parity.compare = CompareByte(bits);
}

// d + s and d - s in the width of T (uint16_t or uint8_t), setting C and OV: C is the carry out
// of the top bit (for a subtraction, no borrow), OV a result whose sign is wrong for the signed
// operands. The host's own carry and overflow give both.
template <typename T>
[[gnu::always_inline]] inline T AddSettingCarryOverflow(Cpu& cpu, T d, T s) {
  using Signed = std::make_signed_t<T>;
  T r;
  Signed signed_r;
  SetCarry(cpu, __builtin_add_overflow(d, s, &r));
  SetOverflow(cpu, __builtin_add_overflow(static_cast<Signed>(d), static_cast<Signed>(s), &signed_r));
  return r;
}

template <typename T>
[[gnu::always_inline]] inline T SubtractSettingCarryOverflow(Cpu& cpu, T d, T s) {
  using Signed = std::make_signed_t<T>;
  T r;
  Signed signed_r;
  SetCarry(cpu, !__builtin_sub_overflow(d, s, &r));
  SetOverflow(cpu, __builtin_sub_overflow(static_cast<Signed>(d), static_cast<Signed>(s), &signed_r));
  return r;
}

// Forms whose rule is one body over a workspace view, Op::Apply<Ts>(ws, ir), with Ts the mode of
// the general source (0 for forms without one): one handler per general path, and one for decoded
// words. Op::ImmediateWords counts an immediate word after the instruction word.
template <typename Op>
constexpr unsigned ImmediateWords() {
  if constexpr (requires { Op::ImmediateWords; }) return Op::ImmediateWords;
  return 0;
}

template <typename Op, unsigned Ts, Path P>
[[gnu::flatten]] void GeneralForm(unsigned ir, Cpu& cpu) {
  WithWorkspaceOn<P, Ts == 2 || ImmediateWords<Op>() != 0>(
      cpu, [ir](const auto& ws) { Op::template Apply<Ts>(ws, ir); });
}

template <typename Op, unsigned Ts>
[[gnu::flatten]] const DecodedWord* DecodedForm(const DecodedWord& word, Cpu& cpu) {
  return WithDecodedWorkspace<1 + TakesExtensionWord(Ts) + ImmediateWords<Op>()>(
      word, cpu, [&word](const auto& ws) { Op::template Apply<Ts>(ws, word.ir); });
}

// Such a form gains nothing from the direct path: the checking handler serves both plain paths.
template <typename Op>
constexpr PathHandlers<1> RegisterFormVariants() {
  return {{&GeneralForm<Op, 0, Path::Checking>},
          {&GeneralForm<Op, 0, Path::Checking>},
          {&DecodedForm<Op, 0>},
          {&GeneralForm<Op, 0, Path::Observed>}};
}

template <typename Op>
constexpr PathHandlers<4> SourceFormVariants() {
  return {{&GeneralForm<Op, 0, Path::Checking>, &GeneralForm<Op, 1, Path::Checking>,
           &GeneralForm<Op, 2, Path::Checking>, &GeneralForm<Op, 3, Path::Checking>},
          {&GeneralForm<Op, 0, Path::Checking>, &GeneralForm<Op, 1, Path::Checking>,
           &GeneralForm<Op, 2, Path::Checking>, &GeneralForm<Op, 3, Path::Checking>},
          {&DecodedForm<Op, 0>, &DecodedForm<Op, 1>, &DecodedForm<Op, 2>, &DecodedForm<Op, 3>,
           &DecodedForm<Op, SymbolicOnChip>},
          {&GeneralForm<Op, 0, Path::Observed>, &GeneralForm<Op, 1, Path::Observed>,
           &GeneralForm<Op, 2, Path::Observed>, &GeneralForm<Op, 3, Path::Observed>}};
}

}  // namespace tivaloren
