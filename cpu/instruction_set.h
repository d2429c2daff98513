// The instruction set as one table: mnemonic, first opcode and format of every instruction.
// The dispatch table, the disassembler and the assembler all read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/cpu_state.h"

namespace tivaloren {

enum class InstructionFormat : uint8_t {
  TwoOperand,      // A *R1+,@>8C00(R2): byte flag 12, Td 11-10, D 9-6, Ts 5-4, S 3-0
  RegisterSource,  // COC, CZC, XOR, MPY, DIV: general source, register in bits 9-6
  Xop,             // XOP src,n: general source, number in bits 9-6
  CruMultiple,     // LDCR, STCR: general source, count in bits 9-6 (0 means 16)
  Jump,            // signed word displacement in bits 7-0
  CruBit,          // SBO, SBZ, TB: signed bit displacement in bits 7-0
  Shift,           // count in bits 7-4 (0: from R0), register in bits 3-0
  SingleOperand,   // general source in bits 5-0
  Immediate,       // LI, AI, ANDI, ORI, CI: register in bits 3-0, immediate word follows
  ImmediateOnly,   // LWPI, LIMI: immediate word follows
  StoreRegister,   // STWP, STST: register in bits 3-0
  NoOperand,       // IDLE, RSET, RTWP, CKON, CKOF, LREX
};

// The handlers of one instruction, for each path. Forms with general operands have one per
// addressing-mode combination, so the modes are decoded once, when the dispatch table is built: 16
// for two-operand forms (index Td * 4 + Ts), 4 for a general source (index Ts); every other form
// has one. Every form but the reported controls (IDLE, RSET, CKON, CKOF, LREX and the illegal words)
// also has handlers for decoded ROM words, with one more mode: a symbolic operand whose address lies
// in the on-chip RAM, resolved when the word is decoded (25 variants, index Td * 5 + Ts, or 5); the
// reported controls run there through their direct handler.
constexpr size_t DecodedVariantCount(size_t n) {
  if (n == 16) return DecodedModes * DecodedModes;
  return n == 4 ? DecodedModes : n;
}

template <size_t N>
struct PathHandlers {
  std::array<InstructionHandler, N> checking;
  std::array<InstructionHandler, N> direct;
  std::array<DecodedHandler, DecodedVariantCount(N)> decoded = {};
  std::array<InstructionHandler, N> observed = {};
};

class HandlerChoice {
 public:
  constexpr HandlerChoice(InstructionHandler handler)
      : checking_(nullptr),
        direct_(nullptr),
        observed_(nullptr),
        decoded_(nullptr),
        single_(handler),
        count_(1) {}
  template <size_t N>
  constexpr HandlerChoice(const PathHandlers<N>& handlers)
      : checking_(handlers.checking.data()),
        direct_(handlers.direct.data()),
        observed_(handlers.observed.data()),
        decoded_(handlers.decoded.data()),
        single_(nullptr),
        count_(N) {}

  // A form with one handler (it makes no data access) uses it on every path.
  InstructionHandler For(uint16_t word, Path path = Path::Checking) const {
    const InstructionHandler* variants = path == Path::Direct     ? direct_
                                         : path == Path::Observed ? observed_
                                                                  : checking_;
    return variants ? variants[Variant(word)] : single_;
  }
  // Every handler of this form for decoded words, none for a form without them.
  constexpr std::span<const DecodedHandler> DecodedHandlers() const {
    if (decoded_ == nullptr) return {};
    return {decoded_, DecodedVariantCount(count_)};
  }
  // nullptr for a form without handlers for decoded words. A symbolic source or destination whose
  // address lies in the on-chip RAM takes the variant that reaches that RAM word directly (so does
  // the source of a form that takes only the address, when it lies in the ROM image).
  DecodedHandler DecodedFor(uint16_t word, bool source_resolved = false,
                            bool destination_on_chip = false) const {
    if (decoded_ == nullptr) return nullptr;
    const unsigned ts = source_resolved ? SymbolicOnChip : (word >> 4) & 3;
    const unsigned td = destination_on_chip ? SymbolicOnChip : (word >> 10) & 3;
    switch (count_) {
      case 16:
        return decoded_[td * DecodedModes + ts];
      case 4:
        return decoded_[ts];
      default:
        return decoded_[0];
    }
  }

 private:
  size_t Variant(uint16_t word) const {
    switch (count_) {
      case 16:
        return ((word >> 8) & 0xC) | ((word >> 4) & 3);
      case 4:
        return (word >> 4) & 3;
      default:
        return 0;
    }
  }

  const InstructionHandler* checking_;
  const InstructionHandler* direct_;
  const InstructionHandler* observed_;
  const DecodedHandler* decoded_;
  InstructionHandler single_;
  size_t count_;
};

struct InstructionInfo {
  std::string_view mnemonic;
  uint16_t opcode;  // the lowest instruction word that decodes to it
  InstructionFormat format;
  HandlerChoice handler;
  // The status bits it may change (L> A> EQ C OV OP X, the interrupt mask): what an editor shows.
  // RTWP loads the whole register.
  uint16_t status_bits;
  bool takes_address_only = false;  // B, BL, BLWP, X, XOP: the operand is neither read nor written
};

// How many consecutive instruction words, from the opcode up, decode to one instruction.
constexpr uint32_t FormatSpan(InstructionFormat format) {
  switch (format) {
    case InstructionFormat::TwoOperand:
      return 0x1000;
    case InstructionFormat::RegisterSource:
    case InstructionFormat::Xop:
    case InstructionFormat::CruMultiple:
      return 0x400;
    case InstructionFormat::Jump:
    case InstructionFormat::CruBit:
    case InstructionFormat::Shift:
      return 0x100;
    case InstructionFormat::SingleOperand:
      return 0x40;
    case InstructionFormat::Immediate:
    case InstructionFormat::ImmediateOnly:
    case InstructionFormat::StoreRegister:
    case InstructionFormat::NoOperand:
      return 0x20;
  }
  return 0;
}

// How many words the instruction takes: the word and an extension word per general operand in
// mode 2 (symbolic or indexed), or the immediate.
int InstructionWordCount(const InstructionInfo& info, uint16_t word);

std::span<const InstructionInfo> InstructionSet();

// The entry whose range holds the word, or nullptr for an undefined word.
const InstructionInfo* FindInstruction(uint16_t word);

}  // namespace tivaloren
