#include "machine/call_chain.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cpu/instruction_set.h"

namespace tivaloren {
namespace {

struct Call {
  uint16_t address = 0;
  std::optional<uint16_t> operand;  // the symbolic operand (@TARGET or @VECTOR) when it has one
};

// The call of one of these mnemonics that ends just before `ret`, of one or two words.
std::optional<Call> CallBefore(const Machine& machine, uint16_t ret,
                               std::initializer_list<std::string_view> names) {
  for (const int words : {2, 1}) {
    const auto address = static_cast<uint16_t>(ret - 2 * words);
    const uint16_t word = machine.PeekWord(address);
    const InstructionInfo* info = FindInstruction(word);
    if (info == nullptr || InstructionWordCount(*info, word) != words) continue;
    if (std::find(names.begin(), names.end(), info->mnemonic) == names.end()) continue;
    Call call{.address = address, .operand = std::nullopt};
    // A symbolic operand without an index register names its address outright.
    if (words == 2 && (word & 0x3F) == 0x20)
      call.operand = machine.PeekWord(static_cast<uint16_t>(address + 2));
    return call;
  }
  return std::nullopt;
}

uint16_t RegisterOf(const Machine& machine, uint16_t wp, unsigned n) {
  return machine.PeekWord(static_cast<uint16_t>(wp + 2 * n));
}

}  // namespace

std::vector<CallFrame> ReadCallChain(const Machine& machine, size_t max_frames) {
  std::vector<CallFrame> frames{{machine.cpu.PC, machine.cpu.WP, machine.cpu.PC}};
  uint16_t pc = machine.cpu.PC;
  uint16_t wp = machine.cpu.WP;
  bool bl_taken = false;  // one BL return per workspace: R11 holds only the latest
  auto seen = [&frames](uint16_t at, uint16_t in) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const CallFrame& frame) { return frame.pc == at && frame.wp == in; });
  };
  while (frames.size() < max_frames) {
    const uint16_t r11 = RegisterOf(machine, wp, 11);
    if (const auto call = CallBefore(machine, r11, {"BL"});
        !bl_taken && call && (!call->operand || pc >= *call->operand) && !seen(r11, wp)) {
      frames.push_back({r11, wp, call->address});
      pc = r11;
      bl_taken = true;
      continue;
    }
    const uint16_t caller_wp = RegisterOf(machine, wp, 13);
    const uint16_t r14 = RegisterOf(machine, wp, 14);
    const auto call = CallBefore(machine, r14, {"BLWP", "XOP"});
    if (!call || seen(r14, caller_wp)) break;
    const bool vector_names_wp = !call->operand ||
                                 machine.PeekWord(static_cast<uint16_t>(*call->operand)) == wp ||
                                 machine.PeekWord(call->address) >> 10 == 0x0B;  // an XOP's vector is fixed
    if (!vector_names_wp) break;
    frames.push_back({r14, caller_wp, call->address});
    pc = r14;
    wp = caller_wp;
    bl_taken = false;
  }
  return frames;
}

}  // namespace tivaloren
