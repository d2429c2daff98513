// tivaloren-asm SRC.asm -o OUT.rom [-L LISTING] [--symbols FILE] [-I DIR]... [-D NAME[=VALUE]]...
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tivaloren_version.h"
#include "tools/asm/assembler.h"
#include "tools/asm/source_files.h"
#include "tools/common/file_io.h"
#include "tools/common/option_checks.h"

namespace {

namespace file_io = tivaloren::file_io;
using tivaloren::assembler::AssemblyResult;
using tivaloren::assembler::IncludeStatus;

constexpr const char* Program = "tivaloren-asm";

// Reads the source and every file it copies from regular files only, and remembers each (read or
// not), so that no output is written over one of them.
class SourceFiles {
 public:
  IncludeStatus Read(const std::string& path, std::string& text, std::string& reason) {
    file_io::InputFile file;
    const IncludeStatus status = tivaloren::assembler::ReadSourceInput(path, file, reason);
    if (status != IncludeStatus::Found) {
      // Still an input: a failed build must not remove it as a stale output.
      if (file_io::FindFileId(path, file.id)) read_.push_back({path, file.id});
      return status;
    }
    read_.push_back({path, file.id});
    text = std::move(file.bytes);
    return IncludeStatus::Found;
  }
  const std::vector<file_io::NamedInput>& read() const { return read_; }

 private:
  std::vector<file_io::NamedInput> read_;
};

struct Output {
  std::string option;
  std::string path;
  std::string contents;
};

std::vector<file_io::NamedOutput> Named(const std::vector<Output>& outputs) {
  std::vector<file_io::NamedOutput> named;
  for (const Output& output : outputs) named.push_back({output.option, output.path});
  return named;
}

bool Clashes(const std::vector<file_io::NamedInput>& inputs, const std::vector<Output>& outputs) {
  const std::string clash = file_io::FindOutputClash(inputs, Named(outputs));
  if (!clash.empty()) std::cerr << Program << ": " << clash << "\n";
  return !clash.empty();
}

// No output is left behind after a failed build, not even one from an earlier run; but only a
// regular file is removed, never a device, a FIFO or standard output.
int Fail(const std::vector<Output>& outputs) {
  for (const Output& output : outputs) file_io::RemoveStaleOutput(output.path);
  return 1;
}

// A write that fails leaves every old output as it was: only the temporaries go.
int CannotWrite(const Output& output, const std::string& problem) {
  std::cerr << Program << ": cannot write '" << output.path << "': " << problem << "\n";
  return 1;
}

// Every output is written in full before any replaces its old file.
int WriteAll(const std::vector<Output>& outputs) {
  std::vector<std::unique_ptr<file_io::OutputFile>> files;
  for (const Output& output : outputs) {
    files.push_back(std::make_unique<file_io::OutputFile>(output.path));
    const std::string problem = files.back()->Write([&output](std::FILE* out) {
      std::fwrite(output.contents.data(), 1, output.contents.size(), out);
      return std::string();
    });
    if (!problem.empty()) return CannotWrite(output, problem);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string problem = files[i]->Commit();
    if (!problem.empty()) return CannotWrite(outputs[i], problem);
  }
  return 0;
}

// The library folder found from where this program is: <bin>/../share/tivaloren/include once
// installed under any prefix, and the same place in the build tree.
std::string LibraryFolder(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) program = fs::absolute(argv0, error);
  return (program.parent_path() / TIVALOREN_ASM_LIBRARY_FROM_BIN).lexically_normal().string();
}

int AssembleFromCommandLine(int argc, char** argv) {
  CLI::App app{"Assembles TMS9900 source into a raw ROM image of the bytes from >4000 up.", Program};
  std::string source, output, listing, symbols;
  tivaloren::assembler::AssemblyOptions options{
      .include_dirs = {}, .library_dir = LibraryFolder(argv[0]), .defines = {}};
  std::vector<std::string> defines;
  app.add_option("SRC", source, "assembly source file")->required()->check(tivaloren::NonEmptyFileName);
  app.add_option("-o,--output", output, "ROM image to write (- for stdout)")
      ->required()
      ->check(tivaloren::NonEmptyFileName);
  app.add_option("-L,--listing", listing, "listing to write: address, words and source line")
      ->check(tivaloren::NonEmptyFileName);
  app.add_option("--symbols", symbols, "symbol file to write: one 'NAME >XXXX file.asm:LINE' per line")
      ->check(tivaloren::NonEmptyFileName);
  const bool library_found = std::filesystem::is_directory(options.library_dir);
  app.add_option("-I,--include", options.include_dirs,
                 "folder where COPY looks after the copying file's own (repeatable); the library folder " +
                     options.library_dir + (library_found ? "" : " (missing: install the project)") +
                     " comes last")
      ->check(CLI::ExistingDirectory);
  app.add_option("-D,--define", defines,
                 "symbol NAME[=VALUE] (VALUE 1 when left out) for .IFDEF and the like")
      ->each([&options](const std::string& text) {
        std::pair<std::string, int32_t> define;
        std::string error;
        if (!tivaloren::assembler::ParseDefine(text, define, error))
          throw CLI::ValidationError("-D " + text, error);
        options.defines.push_back(define);
      });
  app.set_version_flag("--version", std::string(Program) + " " + tivaloren::version::Number);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 1;
  }
  // Each output the run writes; another output (a symbol file) is one more row.
  std::vector<Output> outputs{{"-o", output, {}}};
  if (!listing.empty()) outputs.push_back({"-L", listing, {}});
  if (!symbols.empty()) outputs.push_back({"--symbols", symbols, {}});

  SourceFiles files;
  std::string text, reason;
  const IncludeStatus read = files.Read(source, text, reason);
  if (Clashes(files.read(), outputs)) return 1;
  if (read != IncludeStatus::Found) {
    if (read == IncludeStatus::NotFound) reason = "no such file";
    std::cerr << Program << ": cannot read '" << source << "': " << reason << "\n";
    return Fail(outputs);
  }
  const AssemblyResult result = tivaloren::assembler::Assemble(
      source, text,
      [&files](const std::string& path, std::string& copied, std::string& why) {
        return files.Read(path, copied, why);
      },
      options);
  if (Clashes(files.read(), outputs)) return 1;
  for (const auto& warning : result.warnings) std::cerr << FormatDiagnostic(warning) << "\n";
  if (!result.errors.empty()) {
    for (const auto& error : result.errors) std::cerr << FormatDiagnostic(error) << "\n";
    std::cerr << Program << ": " << result.errors.size() << (result.errors.size() == 1 ? " error" : " errors")
              << ", no output written\n";
    return Fail(outputs);
  }

  outputs[0].contents.assign(result.image.begin(), result.image.end());
  for (Output& output : outputs) {
    if (output.option == "-L") output.contents = result.listing;
    if (output.option == "--symbols") output.contents = FormatSymbols(result.symbols);
  }
  return WriteAll(outputs);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return AssembleFromCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    // Reading or keeping a source (up to 16 MB, with its listing) can need more than the system gives.
    std::fputs("tivaloren-asm: out of memory; no output written\n", stderr);
    return 1;
  }
}
