// The CPU: registers, the workspace cache, the dispatch tables, the CRU cells and the bus it drives.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "bus/memory_bus.h"

namespace tivaloren {

struct Cpu;

// Each handler gets the CPU and the instruction word it was dispatched on (the word in IR).
using InstructionHandler = void (*)(unsigned ir, Cpu& cpu);

// A ROM word decoded once, while the machine is paused: the word, its handler, its register fields
// and the words that follow it. Its handler takes everything from here and reads nothing from the
// ROM image. Within a run of decoded words PC and IR are not written: each handler counts itself
// off the group and, while the group lasts, runs the next decoded word itself (a tail call); the
// loop writes PC when the run of decoded words ends, the last handler IR. A branch or a context
// switch hands over the word at its target when that one runs decoded in the workspace then in
// force. A handler that cannot hand one over (a target outside the ROM image or a workspace off
// chip, X, a form that runs its direct handler) writes PC and IR itself and returns nullptr.
struct DecodedWord;
using DecodedHandler = const DecodedWord* (*)(const DecodedWord& word, Cpu& cpu);

struct DecodedWord {
  DecodedHandler run;
  uint16_t ir;
  uint8_t source_register;       // bits 3-0
  uint8_t destination_register;  // bits 9-6
  // The extension words; for a jump, its target and how many decoded words on from this one the
  // target's lies (JumpTargetNotDecoded if it lies outside them); for a shift, its count field (0:
  // the count is in R0).
  uint16_t operands[2];
#if defined(__wasm__)
  // The case of the loop's switch that runs this word's handler (see RunDecodedWords).
  uint16_t switch_case;
#endif
};

inline constexpr uint16_t JumpTargetNotDecoded = 0x8000;  // no distance a jump can have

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

// Every handler exists for four paths, all made from one template. On the direct path the loop has
// made sure that the workspace lies wholly in the on-chip RAM (the cached one) and that the
// instruction's extension words lie in the ROM image, so the handler checks neither; on the checking
// path it finds out itself. A form that gains nothing uses one handler for both. The observed path
// is the debugger's: the same handler, with a workspace view that tells the CPU's AccessObserver of
// every register and memory access it makes. The decoded path runs ROM words decoded in advance
// (DecodedHandler); the page's build runs those through a switch (RunDecodedWords). Path names the
// three that dispatch on an instruction word.
enum class Path : uint8_t { Checking, Direct, Observed };

// A data access as the observed path reports it. Instruction fetches and extension words are not
// data; an X's read of its target is.
struct Access {
  uint16_t address;  // a byte's own address, or a word's even address
  uint16_t value;    // the byte or word read or written
  uint8_t width;     // 1 or 2 bytes
  bool write;
  int8_t register_number;  // 0-15 for a register of the workspace at WP then, -1 for memory

  friend bool operator==(const Access&, const Access&) = default;
};

// Told of each access in the order the instruction makes it (a read once it is made, a write once
// it is made), and, as a VdpPortObserver, of what the VDP did with each byte that reached its ports.
class AccessObserver : public VdpPortObserver {
 public:
  virtual void Accessed(const Access& access) = 0;

 protected:
  ~AccessObserver() = default;
};

// Decoded ROM words know one addressing mode more than the instruction word: a symbolic operand
// (mode 2, register 0) whose address lies in the on-chip RAM, resolved when the word is decoded. A
// form that takes only its operand's address (B, BL, BLWP, X, XOP) takes this mode instead for a
// symbolic address that lies in the ROM image with the word after it (a BLWP reads its vector there).
inline constexpr unsigned SymbolicOnChip = 4;
inline constexpr unsigned DecodedModes = 5;

// The resolve bits of a word.
inline constexpr uint8_t ResolveJump = 1;
inline constexpr uint8_t ResolveSymbolicSource = 2;       // the first extension word
inline constexpr uint8_t ResolveSymbolicDestination = 4;  // the extension word after the source's
inline constexpr uint8_t ResolveShiftCount = 8;
inline constexpr uint8_t ResolveSymbolicAddress = 16;  // of a form that takes only the address

// The dispatch tables never change once built: one pair per process, shared by every CPU.
struct DispatchTables {
  // The direct table first: a context switch into an on-chip workspace picks it with no offset.
  InstructionHandler direct[65536];
  InstructionHandler checking[65536];
  InstructionHandler observed[65536];
  // For words in the ROM image: the handler of the decoded word.
  DecodedHandler decoded[65536];
  // What decoding a word must resolve: a jump's target, a shift's count field, a symbolic operand's
  // address.
  uint8_t resolve[65536];

  static const DispatchTables& Get();
};

inline constexpr uint16_t StCompareBits = StLogicalGreater | StArithmeticGreater | StEqual;
inline constexpr uint16_t StCarryBits = StCarry | StOverflow;
inline constexpr uint16_t StByteBits = StCompareBits | StOddParity;  // what a byte result sets

// The compare bits a result sets: EQ for zero, L> for non-zero, A> for positive.
constexpr uint16_t ComputeResultFlags(uint16_t v) {
  if (v == 0) return StEqual;
  return (v & 0x8000) ? StLogicalGreater : (StLogicalGreater | StArithmeticGreater);
}

constexpr uint16_t ComputeParityFlag(uint8_t b) { return (std::popcount(b) & 1) ? StOddParity : 0; }

// While instructions run, the flags that results set live apart from ST, each in a byte of its own
// that a result writes whole, so that no flag update reads ST back: the compare bits as ST's high
// byte holds them, OP beside them (a byte result sets both with one store), C and OV as 0 or 1. ST
// keeps its other bits (X, the interrupt mask) meanwhile.
struct CompareAndParity {
  uint8_t compare;  // L>, A>, EQ: ST's bits 15-13, shifted down 8
  uint8_t parity;   // OP: 0 or 1

  friend bool operator==(const CompareAndParity&, const CompareAndParity&) = default;
};

struct ResultFlags {
  CompareAndParity compare_parity;
  uint8_t carry;     // C: 0 or 1
  uint8_t overflow;  // OV: 0 or 1
};

inline constexpr uint16_t StResultBits = StCompareBits | StCarryBits | StOddParity;

// The result flags as ST's bits, with one multiply: the four bytes as one number (compare bits
// 5-7, OP bit 8, C bit 16, OV bit 24) times a sum of four shifts puts each flag at its ST bit plus
// 32, and no other product of a set bit with a shift lands in bits 42-47 or carries into them.
constexpr uint16_t GatherResultFlags(const ResultFlags& f) {
  const uint64_t packed = f.compare_parity.compare | uint64_t{f.compare_parity.parity} << 8 |
                          uint64_t{f.carry} << 16 | uint64_t{f.overflow} << 24;
  constexpr uint64_t Shifts = uint64_t{1} << 40 | uint64_t{1} << 34 | uint64_t{1} << 28 | uint64_t{1} << 19;
  return static_cast<uint16_t>((packed * Shifts >> 32) & StResultBits);
}

// The same, a shift per flag, for every value the flags can hold.
constexpr bool GatherMatchesShifts() {
  for (unsigned bits = 0; bits < 64; ++bits) {
    const ResultFlags f{{static_cast<uint8_t>((bits & 7) << 5), static_cast<uint8_t>(bits >> 3 & 1)},
                        static_cast<uint8_t>(bits >> 4 & 1),
                        static_cast<uint8_t>(bits >> 5 & 1)};
    const unsigned shifted =
        f.compare_parity.compare << 8 | f.carry << 12 | f.overflow << 11 | f.compare_parity.parity << 10;
    if (GatherResultFlags(f) != shifted) return false;
  }
  return true;
}
static_assert(GatherMatchesShifts());

constexpr uint8_t CompareByte(uint16_t st_bits) { return static_cast<uint8_t>(st_bits >> 8); }

// The flag rules as tables, filled at compile time: every word result's compare bits, and every
// byte result's compare bits (of its sign-extended value) with its parity; and the result flags of
// each combination of ST's bits 15-10, for RTWP.
struct FlagTables {
  uint8_t word_compare[65536];
  CompareAndParity byte_result[256];
  ResultFlags status_bits[64];
};

constexpr FlagTables MakeFlagTables() {
  FlagTables t{};
  for (unsigned bits = 0; bits < 64; ++bits) {
    const auto st = static_cast<uint16_t>(bits << 10);
    t.status_bits[bits] = {{CompareByte(st & StCompareBits), static_cast<uint8_t>((st >> 10) & 1)},
                           static_cast<uint8_t>((st >> 12) & 1),
                           static_cast<uint8_t>((st >> 11) & 1)};
  }
  for (unsigned v = 0; v < 65536; ++v)
    t.word_compare[v] = CompareByte(ComputeResultFlags(static_cast<uint16_t>(v)));
  for (unsigned v = 0; v < 256; ++v) {
    const auto extended = static_cast<uint16_t>(v < 0x80 ? v : v | 0xFF00);  // the byte sign-extended
    t.byte_result[v] = {CompareByte(ComputeResultFlags(extended)),
                        ComputeParityFlag(static_cast<uint8_t>(v)) != 0};
  }
  return t;
}

// Why a run ended.
enum class StopReason : uint8_t {
  None,
  StopRequested,     // the host's stop request
  InstructionLimit,  // the run's instruction budget
  FrameLimit,        // the run's frame budget
  EndlessXChain,     // a chain of X instructions as long as the instruction budget
};

// Where the CPU's reports go (the machine passes them on to its host).
class ReportSink {
 public:
  virtual void Report(const char* text) = 0;

 protected:
  ~ReportSink() = default;
};

// The registers; R0-R15 are not here: they are the 16 memory words from WP.
struct CpuRegisters {
  uint16_t PC;
  uint16_t WP;
  uint16_t ST;
  uint16_t IR;
  uint16_t ExecutingX;  // 1 while X runs its target

  friend bool operator==(const CpuRegisters&, const CpuRegisters&) = default;
};

// The state of the group of instructions being run, as the handlers that can end a run see it.
struct RunGroup {
  int left = 0;  // instructions left in the group
  int cut = 0;   // instructions a stop has cut from it
  uint64_t x_chain_limit = 0;
  const std::atomic<bool>* stop_request = nullptr;  // the host's; null outside a run
  StopReason machine_stop = StopReason::None;       // a stop the machine decided itself
};

// Every word of the ROM image decoded, and the words it was decoded from: a word that no longer
// matches was changed while the machine was paused and is decoded again with the two before it,
// whose extension words it may be. One more entry past the last word lets the last instruction hand
// over the word after it; that entry and the words from DecodedLimit on (whose extension words may
// lie past the image) run on the general path.
struct DecodedRom {
  static constexpr unsigned Size = RomImageSize / 2;
  DecodedWord words[Size + 1];
  uint16_t source[Size];
};

// Registers and memory words it points to, the bus and the CRU cells. It keeps a pointer into its
// own on-chip RAM, so it is neither copied nor moved: a snapshot copies the state out and back.
struct Cpu : CpuRegisters {
  Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // The one way WP changes: caches the workspace and picks the dispatch table that fits it.
  void SetWorkspacePointer(uint16_t wp);
  // Once WP has been written from outside (a test, a restored snapshot).
  void WorkspacePointerWritten() { SetWorkspacePointer(WP); }
  // Decodes again the ROM words that changed since they were last decoded.
  void RefreshDecodedRom();

  // A report to the host; a stop request that arrives meanwhile ends the run at the next instruction.
  void Report(const char* text);
  // For X chains that never reach a target: true once the run that executes them should end.
  bool XChainMustStop(uint64_t links);
  // Within a run, ends the group after the instruction under way.
  void EndGroupAfterThisInstruction();

  // ST with the result flags in it: what STST stores and a context switch saves.
  uint16_t Status() const {
    return static_cast<uint16_t>((ST & ~StResultBits) | GatherResultFlags(result_flags));
  }
  // ST as RTWP loads it.
  void LoadStatus(uint16_t st) {
    ST = st;
    result_flags = flags.status_bits[st >> 10];
  }
  // Around every stretch of instructions (a run, a step): the result flags move out of ST, which
  // anyone may have written meanwhile, and back.
  void BeginInstructions() {
    LoadStatus(ST);
    flags_apart = true;
  }
  void EndInstructions() {
    ST = Status();
    flags_apart = false;
  }
  // For what the host sees in the middle of a stretch (a report, a frame): ST made whole.
  void MakeStatusWhole() {
    if (flags_apart) ST = Status();
  }

  // The last WP whose workspace lay wholly on chip, with its first register. It depends on WP
  // alone, so it never goes stale; a program rarely changes WP, so one compare usually finds it.
  uint16_t cached_wp;
  uint16_t* cached_registers;
  // tables->direct while WP's workspace lies wholly on chip, tables->checking otherwise.
  const InstructionHandler* workspace_table;
  // Decoded words run while WP's workspace lies wholly on chip: then DecodedLimit, 0 otherwise.
  unsigned decoded_limit;
  const DispatchTables* tables;
  RunGroup group;
  ReportSink* reports = nullptr;
  // The observed path's observer, set only while it runs.
  AccessObserver* observer = nullptr;
  ResultFlags result_flags{};
  bool flags_apart = false;  // between BeginInstructions and EndInstructions
  // A copy of the flag tables in every CPU: handlers reach them through the CPU they already hold,
  // one host instruction less per flag update than a table elsewhere in a position-independent build.
  FlagTables flags;
  uint8_t CruBits[CruBitCount];
  Bus bus;
  DecodedRom decoded;

 private:
  void CutGroupIfStopping();
};

// dispatch_table.cpp: decodes the ROM word at index (its address is 4000 + 2 * index).
void DecodeRomWord(Cpu& cpu, unsigned index);

// dispatch_table.cpp: the reset vector (WP and PC from 0000), ST and the X state cleared.
void LoadResetVector(Cpu& cpu);

// Fetches the word at PC into IR and runs its handler: the top of every instruction of the loop.
// An opcode that leaves room for both extension words in the ROM image dispatches through the
// table of the workspace; any other is fetched and dispatched on the checking path, out of line.
void FetchOutsideRomAndExecute(Cpu& cpu, uint16_t pc);

inline constexpr unsigned DirectFetchRange = RomImageSize - 4;  // offsets of such opcodes from RomBase

inline void FetchAndExecute(Cpu& cpu) {
  const uint16_t pc = cpu.PC;
  cpu.PC = pc + 2;
  const unsigned offset = pc - RomBase;  // an odd PC lies in the ROM image with its word
  if (offset >= DirectFetchRange) [[unlikely]] {
    FetchOutsideRomAndExecute(cpu, pc);
    return;
  }
  const size_t ir = cpu.bus.RomImage[offset >> 1];
  cpu.IR = static_cast<uint16_t>(ir);
  cpu.workspace_table[ir](static_cast<unsigned>(ir), cpu);
}

inline constexpr unsigned DecodedLimit = DirectFetchRange / 2;

// Caches wp when its workspace lies wholly on chip; false otherwise.
inline bool CacheOnChipWorkspace(Cpu& cpu, uint16_t wp) {
  const unsigned offset = (wp & 0xFFFEu) - OnChipLowBase;
  if (offset > OnChipLowSize - 32) [[unlikely]]
    return false;
  cpu.cached_wp = wp;
  cpu.cached_registers = &cpu.bus.OnChipRam[offset >> 1];
  return true;
}

// Inline: every context switch and return goes through it.
inline void Cpu::SetWorkspacePointer(uint16_t wp) {
  WP = wp;
  if (CacheOnChipWorkspace(*this, wp)) [[likely]] {
    workspace_table = tables->direct;
    decoded_limit = DecodedLimit;
  } else {
    workspace_table = tables->checking;
    decoded_limit = 0;
  }
}

// The decoded word at PC, or nullptr: a word of the ROM image at an even PC runs decoded while the
// workspace lies on chip. The rotation puts an odd offset's low bit on top, out of range.
inline const DecodedWord* DecodedWordAtPc(const Cpu& cpu) {
  const unsigned index = std::rotr(cpu.PC - RomBase, 1);
  return index < cpu.decoded_limit ? &cpu.decoded.words[index] : nullptr;
}

// The address of a decoded word.
inline uint16_t DecodedWordAddress(const Cpu& cpu, const DecodedWord& word) {
  return static_cast<uint16_t>(RomBase + 2 * (&word - cpu.decoded.words));
}

#if defined(__wasm__)
// decoded_switch.cpp. WebAssembly makes each call through a function pointer check the table, the
// callee's signature and the stack, which costs more than most instructions' work. There the loop
// runs decoded words through one switch whose cases are the handlers, inlined: from next on while
// the group lasts and the words run decoded. It returns the word to run next, or nullptr when the
// general path goes on.
const DecodedWord* RunDecodedWords(const DecodedWord* next, Cpu& cpu);
// The case that runs a decoded word's handler.
uint16_t SwitchCaseOf(DecodedHandler handler);
#endif

// The instructions of the plain loop's group: decoded words where they can run (each runs on to
// the next while the group lasts), the general path elsewhere.
inline void RunGroupDecoded(Cpu& cpu) {
  const DecodedWord* next = nullptr;
  do {
    if (next == nullptr) next = DecodedWordAtPc(cpu);
    if (next != nullptr) [[likely]] {
#if defined(__wasm__)
      next = RunDecodedWords(next, cpu);
#else
      next = next->run(*next, cpu);
#endif
    } else {
      FetchAndExecute(cpu);
      --cpu.group.left;
    }
  } while (cpu.group.left != 0);
  if (next != nullptr) cpu.PC = DecodedWordAddress(cpu, *next);
}

// A decoded word has run: it counts itself off the group and runs the next one while the group
// lasts; the last of the group leaves its word in IR and the next one to the loop.
[[gnu::always_inline]] inline const DecodedWord* HandOver(const DecodedWord& done, const DecodedWord* next,
                                                          Cpu& cpu) {
#if defined(__wasm__)
  // WebAssembly makes this call a real one that the next word's return unwinds: the loop runs the
  // next word instead, so a group costs no stack.
  --cpu.group.left;
  cpu.IR = done.ir;
  return next;
#else
  if (--cpu.group.left != 0) [[likely]]
    return next->run(*next, cpu);
  cpu.IR = done.ir;
  return next;
#endif
}

// A decoded word that moved PC (a branch, a context switch) hands over the word at pc when that one
// runs decoded in the workspace now in force; otherwise the general path goes on from pc.
[[gnu::always_inline]] inline const DecodedWord* HandOverAt(const DecodedWord& done, uint16_t pc, Cpu& cpu) {
  const unsigned index = std::rotr(pc - RomBase, 1);
  if (index < cpu.decoded_limit) [[likely]]
    return HandOver(done, &cpu.decoded.words[index], cpu);
  cpu.PC = pc;
  cpu.IR = done.ir;
  --cpu.group.left;
  return nullptr;
}

// A decoded word that has left PC and IR for the general path counts itself off the group.
[[gnu::always_inline]] inline const DecodedWord* ReturnToGeneralPath(Cpu& cpu) {
  --cpu.group.left;
  return nullptr;
}

// One instruction on the observed path, telling observer of its accesses; as ExecuteInstruction
// otherwise. The observer is the CPU's only while it runs.
void ExecuteObserved(Cpu& cpu, AccessObserver& observer);

// One instruction outside the loop, for callers that may have set WP themselves. While X runs its
// target, IR already holds it and nothing is fetched.
inline void ExecuteInstruction(Cpu& cpu) {
  cpu.BeginInstructions();
  if (cpu.ExecutingX != 0) {
    cpu.tables->checking[cpu.IR](cpu.IR, cpu);
  } else {
    cpu.WorkspacePointerWritten();
    FetchAndExecute(cpu);
  }
  cpu.EndInstructions();
}

}  // namespace tivaloren
