// The chain of routine calls that led to where the CPU stands, read from the workspaces: the
// machine keeps no stack, so a BL routine's return is R11 of its workspace and a BLWP or XOP
// routine's return is PC R14 in workspace R13. A return address counts only when the instruction
// before it is such a call (and, for BLWP through a vector, when the vector names the workspace
// the routine runs in; for BL to a known address, when the routine's code lies at or before where
// the frame stands), so stale registers rarely make a frame. For a debugger's call stack.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace tivaloren {

struct CallFrame {
  uint16_t pc = 0;    // where the frame stands: PC for the innermost, else the return address
  uint16_t wp = 0;    // its workspace
  uint16_t site = 0;  // the instruction it stands at: PC for the innermost, else the call
};

// Innermost first; at most max_frames, the first always the CPU's own PC and WP.
std::vector<CallFrame> ReadCallChain(const Machine& machine, size_t max_frames = 32);

}  // namespace tivaloren
