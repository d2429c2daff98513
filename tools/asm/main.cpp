// tivaloren-asm SRC.asm -o OUT.rom [-L LISTING] [--symbols FILE] [-I DIR]... [-D NAME[=VALUE]]...
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/asm/assembler.h"

namespace {

namespace fs = std::filesystem;
using tivaloren::assembler::AssemblyResult;

constexpr const char* Program = "tivaloren-asm";

struct PendingFile {
  std::string path;
  std::string temporary;
};

// Writes beside the target under a temporary name; the caller renames it once everything is written.
bool WriteTemporary(const std::string& path, const char* data, size_t size, PendingFile& pending) {
  pending = {path, path + ".tmp-" + std::to_string(getpid())};
  std::ofstream out(pending.temporary, std::ios::binary | std::ios::trunc);
  if (out) out.write(data, static_cast<std::streamsize>(size));
  if (out) out.close();
  if (!out) {
    const std::string reason = std::strerror(errno);
    std::error_code ignored;
    fs::remove(pending.temporary, ignored);
    std::cerr << Program << ": cannot write '" << path << "': " << reason << "\n";
    return false;
  }
  return true;
}

// No output is left behind after a failure, not even one from an earlier run.
int Fail(const std::vector<PendingFile>& pending, const std::vector<std::string>& outputs) {
  std::error_code ignored;
  for (const PendingFile& file : pending) fs::remove(file.temporary, ignored);
  for (const std::string& path : outputs) {
    if (!path.empty() && !fs::is_directory(path, ignored)) fs::remove(path, ignored);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Assembles TMS9900 source into a raw ROM image of the bytes from >4000 up.", Program};
  std::string source, output, listing, symbols;
  tivaloren::assembler::AssemblyOptions options{
      .include_dirs = {}, .library_dir = TIVALOREN_ASM_LIBRARY_DIR, .defines = {}};
  std::vector<std::string> defines;
  app.add_option("SRC", source, "assembly source file")->required();
  app.add_option("-o,--output", output, "ROM image to write")->required();
  app.add_option("-L,--listing", listing, "listing to write: address, words and source line");
  app.add_option("--symbols", symbols, "symbol file to write: one 'NAME >XXXX file.asm:LINE' per line");
  app.add_option("-I,--include", options.include_dirs,
                 "folder where COPY looks after the copying file's own (repeatable); the library folder " +
                     options.library_dir + " comes last")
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
  app.set_version_flag("--version", std::string(Program) + " 0.2.0");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 1;
  }
  const std::vector<std::string> outputs{output, listing, symbols};
  for (const std::string& path : outputs) {
    std::error_code ignored;
    if (!path.empty() && fs::equivalent(path, source, ignored)) {
      std::cerr << Program << ": '" << path << "' is the source file; choose another output\n";
      return 1;
    }
  }

  std::string text, reason;
  if (!tivaloren::assembler::ReadSourceFile(source, text, reason)) {
    std::cerr << Program << ": cannot read '" << source << "': " << reason << "\n";
    return Fail({}, outputs);
  }
  const AssemblyResult result =
      tivaloren::assembler::Assemble(source, text, tivaloren::assembler::ReadSourceFile, options);
  for (const auto& warning : result.warnings) std::cerr << FormatDiagnostic(warning) << "\n";
  if (!result.errors.empty()) {
    for (const auto& error : result.errors) std::cerr << FormatDiagnostic(error) << "\n";
    std::cerr << Program << ": " << result.errors.size() << (result.errors.size() == 1 ? " error" : " errors")
              << ", no output written\n";
    return Fail({}, outputs);
  }

  std::vector<PendingFile> pending(1);
  if (!WriteTemporary(output, reinterpret_cast<const char*>(result.image.data()), result.image.size(),
                      pending[0])) {
    return Fail({}, outputs);
  }
  if (!listing.empty()) {
    pending.emplace_back();
    if (!WriteTemporary(listing, result.listing.data(), result.listing.size(), pending.back())) {
      return Fail(pending, outputs);
    }
  }
  if (!symbols.empty()) {
    pending.emplace_back();
    const std::string table = FormatSymbols(result.symbols);
    if (!WriteTemporary(symbols, table.data(), table.size(), pending.back())) return Fail(pending, outputs);
  }
  for (const PendingFile& file : pending) {
    std::error_code error;
    fs::rename(file.temporary, file.path, error);
    if (error) {
      std::cerr << Program << ": cannot write '" << file.path << "': " << error.message() << "\n";
      return Fail(pending, outputs);
    }
  }
  return 0;
}
