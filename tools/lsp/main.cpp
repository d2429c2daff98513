// tivaloren-lsp: the language server editors start; it speaks the protocol on its standard input and
// output and logs on its standard error.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>

#include "tivaloren_version.h"
#include "tools/lsp/server.h"

namespace {

// The /proc link names the running program itself, even when it was started by its bare name or
// through a symbolic link; argv0, taken against the working directory, is the fallback.
// lexically_normal folds ".." as text, without looking at the disk.
std::string LibraryFolder(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) program = fs::absolute(argv0, error);
  return (program.parent_path() / TIVALOREN_LIBRARY_FROM_BIN).lexically_normal().string();
}

int Run(int argc, char** argv) {
  CLI::App app{
      "The TMS9900 assembly language server: the language server protocol on standard input and output.",
      "tivaloren-lsp"};
  bool stdio = false;
  app.add_flag("--stdio", stdio, "talk on standard input and output (the only way, and the default)");
  app.set_version_flag("--version", std::string("tivaloren-lsp ") + tivaloren::version::Number);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help and --version too, with exit code 0; its other codes all become 1.
    return app.exit(error) == 0 ? 0 : 1;
  }
  // Has to come before the first input or output on the standard streams.
  std::ios::sync_with_stdio(false);
  return tivaloren::lsp::Serve(std::cin, std::cout, std::cerr, LibraryFolder(argv[0]));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // A fixed text, since building a message could need memory again.
    std::fputs("tivaloren-lsp: out of memory; stopping\n", stderr);
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tivaloren-lsp: %s; stopping\n", error.what());
    return 1;
  }
}
