// Sources from the file system, for the hosts that have one: an IncludeProvider that reads files
// with the project's one input reader (shared/input_file.h).
#pragma once

#include <string>

#include "shared/input_file.h"
#include "tools/asm/assembler.h"

namespace tivaloren::assembler {

// Reads only a regular file, opened once and without waiting, and never more than MaxInputBytes of
// it; a FIFO, device, directory or socket is refused at once. NotFound when nothing is at path; the
// reason for Unreadable is in the assembler's words ("is a directory").
IncludeStatus ReadSourceFile(const std::string& path, std::string& text, std::string& error);
// The same, keeping the file's identity (the command-line assembler keeps its outputs off its inputs).
IncludeStatus ReadSourceInput(const std::string& path, file_io::InputFile& file, std::string& error);

}  // namespace tivaloren::assembler
