// tivaloren-lsp's server: the language server protocol (3.17) over the language service. It keeps the
// open documents, assembles one on every change (its COPY files from the open documents first, then
// the disk, then the include library) and answers hover, definition, references, document symbols,
// completion and semantic tokens from the analysis. It writes nothing but its messages and its log.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "tools/asm/language_service.h"

namespace tivaloren::lsp {

class Server {
 public:
  using Send = std::function<void(const std::string& body)>;
  using Log = std::function<void(const std::string& line)>;

  // library_dir: the installed include library; when it is no folder, the built-in copy serves COPY.
  Server(Send send, Log log, const std::string& library_dir);

  // One message's body, whatever it holds: every request gets an answer, every fault a log line.
  void Handle(const std::string& body);
  // A message the reader could not take (why): the client gets an error with no id.
  void Unreadable(const std::string& why);

  bool Exited() const { return exited_; }
  int ExitCode() const { return shutdown_ ? 0 : 1; }  // exit without shutdown is an error

 private:
  struct Document {
    std::string uri;
    std::string text;
    language::Analysis analysis;
  };

  nlohmann::json Dispatch(const std::string& method, const nlohmann::json& params, bool& found);
  nlohmann::json Initialize(const nlohmann::json& params);
  void Open(const nlohmann::json& params);
  void Change(const nlohmann::json& params);
  void Close(const nlohmann::json& params);
  void Analyze(const std::string& path);  // and every open document that copies it
  void Publish(const Document& document);
  nlohmann::json Hover(const nlohmann::json& params);
  nlohmann::json Definition(const nlohmann::json& params);
  nlohmann::json References(const nlohmann::json& params);
  nlohmann::json DocumentSymbols(const nlohmann::json& params);
  nlohmann::json Completion(const nlohmann::json& params);
  nlohmann::json SemanticTokens(const nlohmann::json& params);

  // The open document and the 1-based line and byte column a TextDocumentPositionParams names.
  const Document* At(const nlohmann::json& params, int& line, int& column) const;
  nlohmann::json LocationJson(const language::Location& location) const;
  nlohmann::json RangeJson(const std::string& text, const language::Location& location) const;
  std::string UriFor(const std::string& path) const;

  void Respond(const nlohmann::json& id, nlohmann::json result);
  void Fail(const nlohmann::json& id, int code, const std::string& message);
  void Notify(const std::string& method, nlohmann::json params);

  Send send_;
  Log log_;
  assembler::AssemblyOptions options_;
  assembler::IncludeProvider includes_;
  std::map<std::string, Document> documents_;  // by path (or URI, for one that is no file)
  bool initialized_ = false, shutdown_ = false, exited_ = false;
  bool utf16_ = true;  // positions count UTF-16 units unless the client takes UTF-8
};

// Reads framed messages from in until exit or the end of the stream, answering on out and logging on
// log; returns the process's exit status.
int Serve(std::istream& in, std::ostream& out, std::ostream& log, const std::string& library_dir);

// file:///a%20b/c.asm <-> /a b/c.asm; nullopt-like empty string for a URI that names no local file.
std::string PathFromUri(const std::string& uri);
std::string UriFromPath(const std::string& path);

}  // namespace tivaloren::lsp
