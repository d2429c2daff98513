// What Open reads: a ROM image with the symbol file the assembler wrote beside it (NAME.sym), or an
// assembler source (NAME.asm), assembled here with the project's assembler. Either way the result
// names the files whose change means a new build, for the session to watch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/symbol_file.h"
#include "tools/asm/assembler.h"

namespace tivaloren::host {

struct LoadedProgram {
  std::string problem;                        // why nothing can be loaded; empty when loaded
  std::vector<assembler::Diagnostic> errors;  // a source that does not assemble (problem says so)
  std::vector<uint8_t> image;                 // at most the ROM window
  SymbolTable symbols;
  std::vector<assembler::LineAddress> lines;  // a source's line table (a ROM has none)
  std::vector<std::string> notices;           // loaded all the same: a cut image, a bad symbol file, warnings
  std::vector<std::string> inputs;            // the ROM and its symbol file, or the source and its COPY files
};

// By extension: .asm (any case) is a source.
bool IsAssemblerSource(const std::string& path);
// NAME.sym beside NAME.EXT.
std::string SymbolFileBeside(const std::string& rom_path);

// library_dir: the installed folder COPY looks in last (empty: none).
LoadedProgram LoadProgram(const std::string& path, const std::string& library_dir);

// Notices that files have changed on disk, written in place or replaced by a rename (as editors
// save). A change is reported once it has held still for one look, so a half-written file is not
// taken; a file that is missing for a moment (between an editor's delete and its write) is waited
// for.
class InputWatch {
 public:
  void Watch(const std::vector<std::string>& paths);
  // True once per change; call a few times a second.
  bool Look();

 private:
  struct Stamp {
    bool exists = false;
    uint64_t inode = 0;
    int64_t modified_ns = 0;
    int64_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::string& path);

  std::vector<std::string> paths_;
  std::vector<Stamp> known_;    // as last built
  std::vector<Stamp> pending_;  // a change seen at the previous look
  bool changing_ = false;
};

}  // namespace tivaloren::host
