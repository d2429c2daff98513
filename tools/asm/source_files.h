// Sources from the file system, for the hosts that have one: an IncludeProvider that reads files.
#pragma once

#include <string>

#include "tools/asm/assembler.h"

namespace tivaloren::assembler {

// Reads only a regular file, opened once and without waiting, and never more than MaxSourceBytes of
// it; a FIFO, device, directory or socket is refused at once. NotFound when nothing is at path.
IncludeStatus ReadSourceFile(const std::string& path, std::string& text, std::string& error);

}  // namespace tivaloren::assembler
