// Diagnostics of a 3,000-line source after a change: the language service's analysis alone, and the
// language server's whole path from a didChange message to the publishDiagnostics it sends. The
// editor's budget is 100 ms.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tools/asm/include_library.h"
#include "tools/asm/language_service.h"
#include "tools/lsp/server.h"

namespace {

using namespace tivaloren;

// A program of 3,000 lines as people write them: constants, routines of instructions with labels,
// jumps and calls, data tables, comments; one error (an undefined symbol) so that there is a
// diagnostic to publish.
std::string ThreeThousandLines() {
  std::string text = "* A generated program for the benchmark\nVDPWD  EQU  >8C00\nVDPWA  EQU  >8C02\n";
  int lines = 3;
  for (int routine = 0; lines < 2990; ++routine) {
    const std::string name = "R" + std::to_string(routine) + "X";
    text += "* routine " + std::to_string(routine) + "\n";
    text += name + "    LI   R0," + std::to_string(routine) + "     count\n";
    text += name + "L   MOVB @TAB" + std::to_string(routine) + "(R1),@VDPWD\n";
    text += "       INC  R1\n       DEC  R0\n       JNE  " + name + "L\n";
    text += "       BL   @" + (routine > 0 ? "R" + std::to_string(routine - 1) + "X" : name) + "\n";
    text += "       RT\n";
    text += "TAB" + std::to_string(routine) + "   DATA >0102,:1010,'AB'\n";
    lines += 9;
  }
  while (lines < 2999) {
    text += "* padding\n";
    ++lines;
  }
  text += "       B    @NOWHERE\n";
  return text;
}

void AnalyzeSource(benchmark::State& state) {
  const std::string source = ThreeThousandLines();
  const assembler::IncludeProvider library = assembler::WithBuiltInLibrary();
  const assembler::AssemblyOptions options{
      .include_dirs = {}, .library_dir = std::string(assembler::BuiltInLibraryDir), .defines = {}};
  for (auto _ : state) {
    const language::Analysis analysis = language::Analyze("/bench/main.asm", source, library, options);
    if (analysis.problems.size() != 1) state.SkipWithError("expected one problem");
    benchmark::DoNotOptimize(analysis);
  }
}
BENCHMARK(AnalyzeSource)->Unit(benchmark::kMillisecond);

void ServerChange(benchmark::State& state) {
  const std::string source = ThreeThousandLines();
  std::string sent;
  lsp::Server server([&sent](const std::string& body) { sent = body; }, [](const std::string&) {}, "");
  server.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  server.Handle(nlohmann::json({{"jsonrpc", "2.0"},
                                {"method", "textDocument/didOpen"},
                                {"params",
                                 {{"textDocument",
                                   {{"uri", "file:///bench/main.asm"},
                                    {"languageId", "tms9900"},
                                    {"version", 1},
                                    {"text", source}}}}}})
                    .dump());
  const std::string change =
      nlohmann::json({{"jsonrpc", "2.0"},
                      {"method", "textDocument/didChange"},
                      {"params",
                       {{"textDocument", {{"uri", "file:///bench/main.asm"}, {"version", 2}}},
                        {"contentChanges", nlohmann::json::array({{{"text", source}}})}}}})
          .dump();
  for (auto _ : state) {
    sent.clear();
    server.Handle(change);
    if (sent.find("publishDiagnostics") == std::string::npos) state.SkipWithError("no diagnostics sent");
  }
}
BENCHMARK(ServerChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
