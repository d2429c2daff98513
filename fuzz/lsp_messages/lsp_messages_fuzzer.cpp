// The language server's message reader and handlers on any byte stream, as a client (or a broken
// one) may send it: every answer must be a whole frame of valid JSON, and the server must end with
// status 0 or 1, whatever came.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tools/lsp/message_reader.h"
#include "tools/lsp/server.h"

namespace {

// Checked after every run; a broken one aborts, which libFuzzer reports with the input.
void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, log;
  // An empty library folder: COPY reaches the built-in library and no installed one.
  const int status = tivaloren::lsp::Serve(in, out, log, "");
  Require(status == 0 || status == 1);
  std::istringstream answers(out.str());
  tivaloren::lsp::MessageReader reader(answers);
  tivaloren::lsp::ReadResult read = reader.Next();
  for (; read.kind == tivaloren::lsp::ReadResult::Kind::Message; read = reader.Next()) {
    Require(!nlohmann::json::parse(read.text, nullptr, false).is_discarded());
  }
  Require(read.kind == tivaloren::lsp::ReadResult::Kind::End);
  return 0;
}
