#include "host/web/web_assembler.h"

namespace tivaloren::web {
namespace {

// The library files are placed in the page's in-memory file system at build time.
constexpr const char* LibraryDir = "/library";
constexpr const char* SourceDir = "/source/";

}  // namespace

assembler::AssemblyResult AssembleInMemory(const std::string& name, std::string_view source) {
  const std::string path = SourceDir + name;
  const auto read = [&](const std::string& wanted, std::string& text, std::string& error) {
    if (wanted == path) {
      text = source;
      return true;
    }
    return assembler::ReadSourceFile(wanted, text, error);
  };
  assembler::AssemblyOptions options;
  options.library_dir = LibraryDir;
  assembler::AssemblyResult result = assembler::Assemble(path, source, read, options);
  return result;
}

}  // namespace tivaloren::web
