#include <algorithm>

#include "cpu/instruction_set.h"
#include "cpu/instructions.h"
#include "cpu/operands.h"

namespace tivaloren {

namespace {

constinit const FlagTables Flags = MakeFlagTables();

// Words outside every instruction's range (0000-01FF, 0320-033F, 0780-07FF, 0C00-0FFF)
// stay with IllegalOpcode.
// A decoded word whose form has no handler of its own runs its direct handler, which fetches its
// extension words from the ROM image.
const DecodedWord* RunDirectHandler(const DecodedWord& word, Cpu& cpu) {
  cpu.PC = DecodedWordAddress(cpu, word) + 2;
  cpu.IR = word.ir;
  cpu.tables->direct[word.ir](word.ir, cpu);
  return ReturnToGeneralPath(cpu);
}

// The words whose extension words may lie past the ROM image.
const DecodedWord* RunOnGeneralPath(const DecodedWord& word, Cpu& cpu) {
  cpu.PC = DecodedWordAddress(cpu, word);
  FetchAndExecute(cpu);
  return ReturnToGeneralPath(cpu);
}

// What decoding the word resolves: a jump's target, a shift's count field, and symbolic operands
// (mode 2, register 0) of a form with a general source, whose address is constant (of a form that
// takes only the address, where it lies: see SymbolicOnChip).
uint8_t ResolveBits(const InstructionInfo& info, uint16_t w) {
  using enum InstructionFormat;
  if (info.format == Jump) return ResolveJump;
  if (info.format == Shift) return ResolveShiftCount;
  const bool two_operand = info.format == TwoOperand;
  const bool general_source = two_operand || info.format == SingleOperand || info.format == RegisterSource ||
                              info.format == Xop || info.format == CruMultiple;
  if (!general_source || info.handler.DecodedFor(w) == nullptr) return 0;
  const uint8_t source_bit = info.takes_address_only ? ResolveSymbolicAddress : ResolveSymbolicSource;
  uint8_t bits = (w & 0x3F) == 0x20 ? source_bit : 0;
  if (two_operand && (w & 0xFC0) == 0x800) bits |= ResolveSymbolicDestination;
  return bits;
}

void Build(DispatchTables& tables) {
  for (InstructionHandler& entry : tables.checking) entry = IllegalOpcode;
  for (InstructionHandler& entry : tables.direct) entry = IllegalOpcode;
  for (InstructionHandler& entry : tables.observed) entry = IllegalOpcode;
  for (DecodedHandler& entry : tables.decoded) entry = RunDirectHandler;
  for (const InstructionInfo& info : InstructionSet()) {
    for (uint32_t word = info.opcode; word < info.opcode + FormatSpan(info.format); ++word) {
      const auto w = static_cast<uint16_t>(word);
      tables.checking[word] = info.handler.For(w, Path::Checking);
      tables.direct[word] = info.handler.For(w, Path::Direct);
      tables.observed[word] = info.handler.For(w, Path::Observed);
      if (const DecodedHandler decoded = info.handler.DecodedFor(w)) tables.decoded[word] = decoded;
      tables.resolve[word] = ResolveBits(info, w);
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
      cached_wp(OnChipLowBase),
      cached_registers(bus.OnChipRam),
      tables(&DispatchTables::Get()),
      flags(Flags),
      CruBits{},
      bus{},
      decoded{} {
  SetWorkspacePointer(0);
  for (unsigned index = 0; index <= DecodedRom::Size; ++index) DecodeRomWord(*this, index);
}

const DecodedWord* WriteWordAndHandOver(const DecodedWord& word, const DecodedWord* next, Cpu& cpu,
                                        uint16_t address, uint16_t value) {
  cpu.bus.WriteWordSlow(address & 0xFFFE, value);
  return HandOver(word, next, cpu);
}

// A symbolic operand whose address lies in the on-chip RAM reaches that word directly; the address
// of a form that takes only the address is taken as it is when it lies in the ROM image with the
// word after it.
DecodedHandler WithSymbolicOperandsResolved(uint16_t ir, uint8_t resolve, const uint16_t* extension_words) {
  const bool address_in_rom = (extension_words[0] & 0xFFFEu) - RomBase < RomImageSize - 2;
  const bool source_resolved = ((resolve & ResolveSymbolicSource) && InLowOnChipWindow(extension_words[0])) ||
                               ((resolve & ResolveSymbolicAddress) && address_in_rom);
  const bool source_takes_word = ((ir >> 4) & 3) == 2;  // symbolic or indexed: it comes first
  const uint16_t destination = extension_words[source_takes_word ? 1 : 0];
  const bool destination_on_chip = (resolve & ResolveSymbolicDestination) && InLowOnChipWindow(destination);
  return FindInstruction(ir)->handler.DecodedFor(ir, source_resolved, destination_on_chip);
}

// A jump's target is resolved here (a target within the decoded words is handed over directly), and
// so are symbolic operands in the on-chip RAM.
void DecodeRomWord(Cpu& cpu, unsigned index) {
  const uint16_t* rom = cpu.bus.RomImage;
  const uint16_t ir = index < DecodedRom::Size ? rom[index] : 0;
  DecodedWord& word = cpu.decoded.words[index];
  const bool decodable = index < DecodedLimit;
  word.run = decodable ? cpu.tables->decoded[ir] : RunOnGeneralPath;
  word.ir = ir;
  word.source_register = ir & 15;
  word.destination_register = (ir >> 6) & 15;
  const uint8_t resolve = cpu.tables->resolve[ir];
  if (resolve & ResolveJump) {
    const int distance = 1 + static_cast<int8_t>(ir & 0xFF);  // in words
    const auto target = static_cast<uint16_t>(RomBase + 2 * (index + distance));
    word.operands[0] = target;
    word.operands[1] =
        target - RomBase <= 2 * DecodedRom::Size ? static_cast<uint16_t>(distance) : JumpTargetNotDecoded;
  } else if (resolve & ResolveShiftCount) {
    word.operands[0] = (ir >> 4) & 15;
    word.operands[1] = 0;
  } else {
    word.operands[0] = decodable ? rom[index + 1] : 0;
    word.operands[1] = decodable ? rom[index + 2] : 0;
    if (decodable && resolve != 0) word.run = WithSymbolicOperandsResolved(ir, resolve, word.operands);
  }
  if (index < DecodedRom::Size) cpu.decoded.source[index] = ir;
#if defined(__wasm__)
  word.switch_case = SwitchCaseOf(word.run);
#endif
}

// A changed word may be the extension word of either word before it. Each word is decoded once,
// however many of the words after it changed.
void Cpu::RefreshDecodedRom() {
  unsigned decoded_below = 0;
  for (unsigned index = 0; index < DecodedRom::Size; ++index) {
    if (decoded.source[index] == bus.RomImage[index]) continue;
    const unsigned first = std::max(index < 2 ? 0 : index - 2, decoded_below);
    for (unsigned at = first; at <= index; ++at) DecodeRomWord(*this, at);
    decoded_below = index + 1;
  }
}

void FetchOutsideRomAndExecute(Cpu& cpu, uint16_t pc) {
  const uint16_t ir = cpu.bus.ReadWord(pc);
  cpu.IR = ir;
  cpu.tables->checking[ir](ir, cpu);
}

// The opcode fetch is no data access, but a fetch from a VDP port still tells what it did there.
void ExecuteObserved(Cpu& cpu, AccessObserver& observer) {
  cpu.observer = &observer;
  if (cpu.ExecutingX == 0) {
    cpu.WorkspacePointerWritten();
    const uint16_t pc = cpu.PC;
    cpu.PC = pc + 2;
    cpu.IR = cpu.bus.ReadWordWatched(pc, observer);
  }
  cpu.tables->observed[cpu.IR](cpu.IR, cpu);
  cpu.observer = nullptr;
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
  EndGroupAfterThisInstruction();
}

void Cpu::EndGroupAfterThisInstruction() {
  if (group.stop_request == nullptr || group.left <= 1) return;
  group.cut += group.left - 1;
  group.left = 1;
}

void Cpu::Report(const char* text) {
  MakeStatusWhole();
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
