// The assembler on any source text, with COPY of virtual files. The input is the main source,
// then any number of files, each after a NUL byte as its name, a newline and its text:
//   main text \0 vdp.asm \n vdp text \0 harness.asm \n harness text
// COPY finds a file by its name alone, whatever folder the copying file names.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "tools/asm/assembler.h"

namespace {

using namespace tivaloren::assembler;

std::map<std::string, std::string, std::less<>> SplitFiles(std::string_view input, std::string_view& main) {
  std::map<std::string, std::string, std::less<>> files;
  const size_t end_of_main = input.find('\0');
  main = input.substr(0, end_of_main);
  for (size_t at = end_of_main; at != std::string_view::npos;) {
    const size_t next = input.find('\0', at + 1);
    const std::string_view file = input.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
    const size_t newline = file.find('\n');
    if (newline != std::string_view::npos) {
      files.emplace(std::string(file.substr(0, newline)), std::string(file.substr(newline + 1)));
    }
    at = next;
  }
  return files;
}

// Checked after every run; a broken one aborts, which libFuzzer reports with the input.
void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view main;
  const auto files = SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size), main);
  const IncludeProvider read = [&files](const std::string& path, std::string& text, std::string&) {
    const auto found = files.find(std::filesystem::path(path).filename().string());
    if (found == files.end()) return IncludeStatus::NotFound;
    text = found->second;
    return IncludeStatus::Found;
  };
  const AssemblyResult result = Assemble("main.asm", main, read);
  // The image never leaves the ROM window; every error says where it is.
  Require(result.image.size() <= RomEnd - RomStart);
  for (const Diagnostic& error : result.errors) {
    Require(!error.file.empty() && error.line >= 1 && error.column >= 1 && !error.message.empty());
    Require(!FormatDiagnostic(error).empty());
  }
  return 0;
}
