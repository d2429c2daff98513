// The WebAssembly build's CPU: the instruction families compiled as one unit with a loop that runs
// decoded words through a switch, each case a handler inlined, instead of a call through a function
// pointer per instruction (see RunDecodedWords in cpu_state.h). The handlers stay where they are;
// this unit only sees them all.
#include <algorithm>
#include <array>
#include <functional>

#include "cpu/cru.cpp"
#include "cpu/dispatch_table.cpp"
#include "cpu/instruction_set.cpp"
#include "cpu/program_flow.cpp"
#include "cpu/single_operand.cpp"
#include "cpu/two_operand.cpp"

namespace tivaloren {

namespace {

// Every handler a decoded word can have: the two of the dispatch table's own, then each form's.
constexpr size_t DecodedHandlerCount() {
  size_t count = 2;
  for (const InstructionInfo& info : Instructions) count += info.handler.DecodedHandlers().size();
  return count;
}

constexpr std::array<DecodedHandler, DecodedHandlerCount()> DecodedHandlers = [] {
  std::array<DecodedHandler, DecodedHandlerCount()> all{RunDirectHandler, RunOnGeneralPath};
  size_t at = 2;
  for (const InstructionInfo& info : Instructions) {
    for (const DecodedHandler handler : info.handler.DecodedHandlers()) all[at++] = handler;
  }
  return all;
}();

static_assert(std::none_of(DecodedHandlers.begin(), DecodedHandlers.end(),
                           [](DecodedHandler handler) { return handler == nullptr; }),
              "a form lists a decoded handler it does not have");

// The handler as the switch's case, inlined: flattening marks the call in this body.
template <size_t Case>
[[gnu::always_inline, gnu::flatten]] inline const DecodedWord* RunCase(const DecodedWord& word, Cpu& cpu) {
  constexpr DecodedHandler handler = DecodedHandlers[Case];
  return handler(word, cpu);
}

// One switch statement, which the compiler makes one jump through a table; the cases past the last
// handler are left out.
// clang-format off
#define TIVALOREN_CASE(n) \
  case n: \
    if constexpr ((n) < Count) return RunCase<(n)>(word, cpu); \
    break;
#define TIVALOREN_CASES_8(n) \
  TIVALOREN_CASE(n) TIVALOREN_CASE((n) + 1) TIVALOREN_CASE((n) + 2) TIVALOREN_CASE((n) + 3) \
  TIVALOREN_CASE((n) + 4) TIVALOREN_CASE((n) + 5) TIVALOREN_CASE((n) + 6) TIVALOREN_CASE((n) + 7)
#define TIVALOREN_CASES_64(n) \
  TIVALOREN_CASES_8(n) TIVALOREN_CASES_8((n) + 8) TIVALOREN_CASES_8((n) + 16) TIVALOREN_CASES_8((n) + 24) \
  TIVALOREN_CASES_8((n) + 32) TIVALOREN_CASES_8((n) + 40) TIVALOREN_CASES_8((n) + 48) TIVALOREN_CASES_8((n) + 56)
// clang-format on

template <size_t Count>
[[gnu::always_inline]] inline const DecodedWord* RunSwitch(const DecodedWord& word, Cpu& cpu) {
  static_assert(Count <= 512, "more handlers than the switch has cases");
  switch (word.switch_case) {
    TIVALOREN_CASES_64(0)
    TIVALOREN_CASES_64(64)
    TIVALOREN_CASES_64(128)
    TIVALOREN_CASES_64(192)
    TIVALOREN_CASES_64(256)
    TIVALOREN_CASES_64(320)
    TIVALOREN_CASES_64(384)
    TIVALOREN_CASES_64(448)
    default:
      break;
  }
  return nullptr;
}

#undef TIVALOREN_CASES_64
#undef TIVALOREN_CASES_8
#undef TIVALOREN_CASE

// Handlers and their cases, in the order of the handlers' addresses, for finding a case.
struct HandlerCase {
  DecodedHandler handler;
  uint16_t switch_case;
};

const std::array<HandlerCase, DecodedHandlers.size()>& CasesByHandler() {
  static const auto sorted = [] {
    std::array<HandlerCase, DecodedHandlers.size()> cases{};
    for (size_t index = 0; index < cases.size(); ++index)
      cases[index] = {DecodedHandlers[index], static_cast<uint16_t>(index)};
    std::sort(cases.begin(), cases.end(), [](const HandlerCase& a, const HandlerCase& b) {
      return std::less<DecodedHandler>()(a.handler, b.handler);
    });
    return cases;
  }();
  return sorted;
}

}  // namespace

uint16_t SwitchCaseOf(DecodedHandler handler) {
  const auto& cases = CasesByHandler();
  const auto found =
      std::lower_bound(cases.begin(), cases.end(), handler, [](const HandlerCase& entry, DecodedHandler h) {
        return std::less<DecodedHandler>()(entry.handler, h);
      });
  // Every handler is in the list; the first case only keeps a miss from reading past it.
  if (found == cases.end() || found->handler != handler) return 0;
  return found->switch_case;
}

const DecodedWord* RunDecodedWords(const DecodedWord* next, Cpu& cpu) {
  do {
    next = RunSwitch<DecodedHandlers.size()>(*next, cpu);
  } while (next != nullptr && cpu.group.left != 0);
  return next;
}

}  // namespace tivaloren
