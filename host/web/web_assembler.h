// The assembler as the page uses it: a project's files held in memory; COPY finds the project's
// files first, then the library built into the assembler (vdp.asm, font.asm, harness.asm).
#pragma once

#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace tivaloren::web {

struct ProjectFile {
  std::string name;  // "game.asm", as the project lists it
  std::string text;
};

// What the assembler (or the language service) is given for the project's file main (one of files):
// the main file's path and text, the reader of the files COPY names and the options. The reader
// refers to files, which must outlive it.
struct ProjectInput {
  std::string path;
  std::string source;
  assembler::IncludeProvider includes;
  assembler::AssemblyOptions options;
};
ProjectInput ForAssembler(const std::vector<ProjectFile>& files, const std::string& main);

// The path the assembler knows a project file by ("project/game.asm").
std::string ProjectPath(const std::string& name);

// Assembles the project's file main (one of files). Diagnostics, symbols and lines name files as
// FileShown gives them.
assembler::AssemblyResult AssembleProject(const std::vector<ProjectFile>& files, const std::string& main);

// The name the page shows for a path the assembler gave: "game.asm" for a project file, "vdp.asm"
// for a file of the built-in library.
std::string FileShown(const std::string& path);

}  // namespace tivaloren::web
