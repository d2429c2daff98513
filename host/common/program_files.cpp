#include "host/common/program_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "bus/memory_map.h"
#include "shared/input_file.h"
#include "tools/asm/source_files.h"

namespace tivaloren::host {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A symbol file is a help, not a need: a missing one is fine, a bad one is said and left out.
void ReadSymbolsBeside(const std::string& rom_path, LoadedProgram& program) {
  const std::string path = SymbolFileBeside(rom_path);
  program.inputs.push_back(path);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  file_io::InputFile file;
  file_io::ReadProblem problem;
  std::string parse_problem;
  if (!file_io::ReadInputFile(path, file, problem)) {
    program.notices.push_back("cannot open " + path + ": " + problem.text + " (shown without labels)");
  } else if (!program.symbols.Parse(file.bytes, parse_problem)) {
    program.symbols = {};
    program.notices.push_back(path + ": " + parse_problem + " (shown without labels)");
  }
}

void LoadRom(const std::string& path, LoadedProgram& program) {
  file_io::InputFile rom;
  file_io::ReadProblem problem;
  if (!file_io::ReadInputFile(path, rom, problem)) {
    program.problem = "cannot open " + path + ": " + problem.text;
    return;
  }
  program.inputs.push_back(path);
  if (rom.bytes.empty()) {
    program.notices.push_back(path + " is empty; the machine runs on a ROM of zero words");
  } else if (rom.bytes.size() > static_cast<size_t>(RomImageSize)) {
    program.notices.push_back(path + " holds " + std::to_string(rom.bytes.size()) +
                              " bytes; only the first " + std::to_string(RomImageSize) +
                              " (>4000->7FFF) are loaded");
    rom.bytes.resize(RomImageSize);
  }
  program.image.assign(rom.bytes.begin(), rom.bytes.end());
  ReadSymbolsBeside(path, program);
}

void AssembleSource(const std::string& path, const std::string& library_dir, LoadedProgram& program) {
  std::string text, error;
  if (const assembler::IncludeStatus status = assembler::ReadSourceFile(path, text, error);
      status != assembler::IncludeStatus::Found) {
    program.problem = "cannot open " + path + ": " +
                      (status == assembler::IncludeStatus::NotFound ? "no such file" : error);
    return;
  }
  program.inputs.push_back(path);
  // Every file COPY reads is watched as well.
  const assembler::IncludeProvider read = [&program](const std::string& file, std::string& contents,
                                                     std::string& problem) {
    const assembler::IncludeStatus status = assembler::ReadSourceFile(file, contents, problem);
    if (status == assembler::IncludeStatus::Found) program.inputs.push_back(file);
    return status;
  };
  assembler::AssemblyOptions options;
  options.library_dir = library_dir;
  assembler::AssemblyResult result = assembler::Assemble(path, text, read, options);
  for (const assembler::Diagnostic& warning : result.warnings)
    program.notices.push_back(assembler::FormatDiagnostic(warning));
  if (!result.errors.empty()) {
    program.errors = std::move(result.errors);
    program.problem = path + " does not assemble: " + std::to_string(program.errors.size()) + " error" +
                      (program.errors.size() == 1 ? "" : "s");
    return;
  }
  program.image = std::move(result.image);
  program.lines = std::move(result.line_addresses);
  std::string parse_problem;
  (void)program.symbols.Parse(assembler::FormatSymbols(result.symbols), parse_problem);
}

}  // namespace

bool IsAssemblerSource(const std::string& path) {
  return Lower(std::filesystem::path(path).extension().string()) == ".asm";
}

std::string SymbolFileBeside(const std::string& rom_path) {
  return std::filesystem::path(rom_path).replace_extension(".sym").string();
}

LoadedProgram LoadProgram(const std::string& path, const std::string& library_dir) {
  LoadedProgram program;
  if (IsAssemblerSource(path)) {
    AssembleSource(path, library_dir, program);
  } else {
    LoadRom(path, program);
  }
  return program;
}

void InputWatch::Watch(const std::vector<std::string>& paths) {
  paths_ = paths;
  known_.clear();
  for (const std::string& path : paths_) known_.push_back(StampOf(path));
  pending_.clear();
  changing_ = false;
}

bool InputWatch::Look() {
  std::vector<Stamp> now;
  for (const std::string& path : paths_) now.push_back(StampOf(path));
  bool missing = false;  // a file of the build that is gone for now
  for (size_t i = 0; i < now.size(); ++i) missing = missing || (known_[i].exists && !now[i].exists);
  if (now == known_ || missing) {
    changing_ = false;
    return false;
  }
  // Changed since the build: taken once the same stamps are seen twice in a row.
  if (!changing_ || now != pending_) {
    pending_ = std::move(now);
    changing_ = true;
    return false;
  }
  known_ = std::move(now);
  changing_ = false;
  return true;
}

InputWatch::Stamp InputWatch::StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {true, static_cast<uint64_t>(status.st_ino),
          static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<int64_t>(status.st_size)};
}

}  // namespace tivaloren::host
