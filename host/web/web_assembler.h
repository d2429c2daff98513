// The assembler as the page uses it: a source held in memory, COPY served from the built-in
// library (vdp.asm, font.asm, harness.asm).
#pragma once

#include <string>
#include <string_view>

#include "tools/asm/assembler.h"

namespace tivaloren::web {

assembler::AssemblyResult AssembleInMemory(const std::string& name, std::string_view source);

}  // namespace tivaloren::web
