// The --dump JSON object: CPU, the workspace registers, timing, on-chip RAM, VRAM, VDP registers, CRU cells
// and reports.
#pragma once

#include <cstdio>

#include "machine/machine.h"
#include "runner/headless_run.h"

namespace tivaloren::runner {

void WriteStateDump(std::FILE* out, const Machine& machine, const RunResult& result);

}  // namespace tivaloren::runner
