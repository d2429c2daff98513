#include "host/web/web_assembler.h"

#include "tools/asm/include_library.h"

namespace tivaloren::web {
namespace {

constexpr const char* SourceDir = "/source/";

}  // namespace

// The page has no files: COPY finds the library built into the assembler, and nothing else.
assembler::AssemblyResult AssembleInMemory(const std::string& name, std::string_view source) {
  assembler::AssemblyOptions options;
  options.library_dir = std::string(assembler::BuiltInLibraryDir);
  return assembler::Assemble(SourceDir + name, source, assembler::WithBuiltInLibrary(), options);
}

}  // namespace tivaloren::web
