// The include library (vdp.asm, font.asm, harness.asm) built into the assembler library, so that a host
// without files (the browser edition) or without an install (the desktop program run from anywhere)
// can COPY it by name. tivaloren-asm reads the installed copy of the same files instead.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "tools/asm/assembler.h"

namespace tivaloren::assembler {

struct LibraryFile {
  std::string_view name;  // "vdp.asm"
  std::string_view text;
};

// The library's files, sorted by name.
std::span<const LibraryFile> BuiltInLibrary();

// The folder name under which WithBuiltInLibrary serves the library: give it as
// AssemblyOptions::library_dir, so that COPY 'vdp.asm' looks there last, as it looks in an installed
// library folder. It names no real folder.
inline constexpr std::string_view BuiltInLibraryDir = "<built-in library>";

// Serves BuiltInLibraryDir/NAME from the built-in library and hands every other path to next (an
// empty next finds nothing else).
IncludeProvider WithBuiltInLibrary(IncludeProvider next = {});

namespace embedded {  // the generated table behind BuiltInLibrary
struct EmbeddedFile {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};
extern const EmbeddedFile Files[];
extern const size_t FileCount;
}  // namespace embedded

}  // namespace tivaloren::assembler
