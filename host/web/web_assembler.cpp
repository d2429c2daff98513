/*
 * Turns a project held in memory into the assembler's input and its paths back into the names the
 * page shows. ForAssembler puts project files under a made-up folder, and its reader answers for
 * that folder alone, wrapped by the built-in library's. ProjectPath and FileShown must stay
 * inverses for project files, since the reader relies on both.
 */
#include "host/web/web_assembler.h"

#include <algorithm>

#include "tools/asm/include_library.h"

namespace tivaloren::web {
namespace {

// The folder the project's files seem to be in, so that COPY looks there first and names it when
// a file is found nowhere.
constexpr std::string_view ProjectDir = "project";

// "the project holds main.asm, tiles.asm; the built-in library holds font.asm, ..."
std::string CopyAdvice(const std::vector<ProjectFile>& files) {
  std::string advice = "the project holds ";
  for (size_t i = 0; i < files.size(); ++i) advice += (i ? ", " : "") + files[i].name;
  advice += "; the built-in library holds ";
  const auto library = assembler::BuiltInLibrary();
  for (size_t i = 0; i < library.size(); ++i) advice += (i ? ", " : "") + std::string(library[i].name);
  return advice + "; add the file to the project or correct the name";
}

}  // namespace

std::string FileShown(const std::string& path) {
  // The length test comes first so that the index of the slash is in range. Only a whole folder
  // name counts: "project/game.asm" becomes "game.asm", while "projects/game.asm" stays as it is.
  for (const std::string_view folder : {ProjectDir, assembler::BuiltInLibraryDir}) {
    if (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/')
      return path.substr(folder.size() + 1);
  }
  return path;
}

std::string ProjectPath(const std::string& name) { return std::string(ProjectDir) + "/" + name; }

ProjectInput ForAssembler(const std::vector<ProjectFile>& files, const std::string& main) {
  const auto find = [&files](const std::string& name) {
    return std::find_if(files.begin(), files.end(), [&](const ProjectFile& f) { return f.name == name; });
  };
  ProjectInput input;
  input.path = ProjectPath(main);
  const auto main_file = find(main);
  // With no file of that name the source stays empty and nothing is reported here.
  if (main_file != files.end()) input.source = main_file->text;
  // The reader outlives this call, so it takes its own copy of find; both still refer to the
  // caller's files.
  input.includes =
      assembler::WithBuiltInLibrary([&files, find](const std::string& path, std::string& text, std::string&) {
        const std::string name = FileShown(path);
        const auto file = find(name);
        // FileShown strips the library's folder too, so the path is rebuilt and compared;
        // otherwise a library path would pick up a project file of the same name.
        if (path != ProjectPath(name) || file == files.end()) return assembler::IncludeStatus::NotFound;
        text = file->text;
        return assembler::IncludeStatus::Found;
      });
  input.options.library_dir = std::string(assembler::BuiltInLibraryDir);
  input.options.copy_advice = CopyAdvice(files);
  return input;
}

assembler::AssemblyResult AssembleProject(const std::vector<ProjectFile>& files, const std::string& main) {
  const ProjectInput input = ForAssembler(files, main);
  return assembler::Assemble(input.path, input.source, input.includes, input.options);
}

}  // namespace tivaloren::web
