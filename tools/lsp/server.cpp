/*
 * Answers an editor's requests about assembly sources by running the language service over the
 * documents it has open. Serve reads framed messages and gives each body to Handle, which checks
 * its form and the session's state, lets Dispatch choose the method and sends the answer. Open,
 * Change and Close keep documents_ current and, through Analyze, store an analysis per document
 * and publish its problems; the queries read what is stored and start no new analysis. Positions
 * pass between the protocol's 0-based offsets and the service's 1-based byte columns, in the
 * encoding Initialize settles.
 */
#include "tools/lsp/server.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>

#include "tivaloren_version.h"
#include "tools/asm/include_library.h"
#include "tools/asm/source_files.h"
#include "tools/asm/source_line.h"
#include "tools/lsp/message_reader.h"

namespace tivaloren::lsp {
namespace {

using nlohmann::json;

// JSON-RPC's error codes and the protocol's own.
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;
constexpr int InternalError = -32603;
constexpr int ServerNotInitialized = -32002;

// The service's token classes as the protocol's standard token types, so that every theme colours them.
constexpr std::array<std::string_view, language::TokenClassCount> TokenTypes{
    "function",   // label
    "keyword",    // mnemonic
    "macro",      // directive
    "parameter",  // register
    "number",    "string", "comment", "operator",
    "variable",  // symbol
};

// The protocol's SymbolKind and CompletionItemKind numbers.
int SymbolKindNumber(language::SymbolKind kind) {
  // Indexed by the enum's value, so the order must follow language::SymbolKind, and a kind added
  // there needs a number here.
  static constexpr std::array<int, 4> Numbers{12 /*Function*/, 13 /*Variable*/, 14 /*Constant*/, 20 /*Key*/};
  return Numbers[static_cast<size_t>(kind)];
}
int CompletionKindNumber(language::CompletionKind kind) {
  static constexpr std::array<int, 4> Numbers{14 /*Keyword*/, 14 /*Keyword*/, 6 /*Variable*/,
                                              18 /*Reference*/};
  return Numbers[static_cast<size_t>(kind)];
}

// Sources need not be UTF-8. The library's default handler throws on an invalid byte; replace puts
// U+FFFD there, so an answer that quotes such a line still goes out.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Lines count from 1 and lose their LF or CR LF. A number past the last line gives an empty view,
// on which every column comes out as the first.
std::string_view LineOf(std::string_view text, int number) {
  size_t start = 0;
  for (int n = 1; n < number; ++n) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  // On the last line find gives npos, and substr cuts the huge count that follows to what is left.
  std::string_view line = text.substr(start, text.find('\n', start) - start);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Bytes of the UTF-8 sequence a lead byte starts, and the UTF-16 units it makes.
size_t SequenceBytes(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// A protocol character offset (0-based) on line as a 1-based byte column, and back.
int ByteColumn(std::string_view line, int64_t character, bool utf16) {
  if (!utf16)
    return static_cast<int>(std::clamp<int64_t>(character, 0, static_cast<int64_t>(line.size()))) + 1;
  size_t i = 0;
  // For "é=5" and character 2: é adds 1 unit and 2 bytes, = adds 1 and 1, so i is 3 and the column
  // 4. A four-byte sequence adds 2 units, and an offset into its middle lands after it.
  for (int64_t units = 0; i < line.size() && units < character;) {
    const size_t bytes = SequenceBytes(static_cast<unsigned char>(line[i]));
    units += bytes == 4 ? 2 : 1;
    // A sequence cut off by the line's end must not carry i past it.
    i = std::min(line.size(), i + bytes);
  }
  return static_cast<int>(i) + 1;
}

int Character(std::string_view line, int column, bool utf16) {
  // Columns below 1 count as 1, and those past the line's end as its end.
  const size_t end = std::min(line.size(), static_cast<size_t>(std::max(column, 1) - 1));
  if (!utf16) return static_cast<int>(end);
  // The way back from ByteColumn: column 4 of "é=5" has 3 bytes before it, which are 2 units.
  int units = 0;
  for (size_t i = 0; i < end;) {
    const size_t bytes = SequenceBytes(static_cast<unsigned char>(line[i]));
    units += bytes == 4 ? 2 : 1;
    i += bytes;
  }
  return units;
}

// A byte offset in text for a protocol position.
size_t Offset(std::string_view text, const json& position, bool utf16) {
  const int64_t line = position.at("line").get<int64_t>();
  size_t start = 0;
  for (int64_t n = 0; n < line; ++n) {
    const size_t newline = text.find('\n', start);
    // A position after the last line means the end of the text.
    if (newline == std::string_view::npos) return text.size();
    start = newline + 1;
  }
  const std::string_view rest = text.substr(start);
  const std::string_view line_text = rest.substr(0, rest.find('\n'));
  return start +
         static_cast<size_t>(ByteColumn(line_text, position.at("character").get<int64_t>(), utf16) - 1);
}

bool IsBuiltIn(const std::string& path) { return path.starts_with(assembler::BuiltInLibraryDir); }

}  // namespace

std::string PathFromUri(const std::string& uri) {
  if (!uri.starts_with("file://")) return {};
  std::string_view rest = std::string_view(uri).substr(7);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view authority = rest.substr(0, slash);
  if (!authority.empty() && authority != "localhost") return {};
  rest.remove_prefix(slash);
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    // The two digits are checked first, so stoi cannot throw; a % without them is kept as it is.
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      path += static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path.find('\0') == std::string::npos ? path : std::string();
}

std::string UriFromPath(const std::string& path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Works on bytes, so a two-byte é becomes %C3%A9; the slash stays, to keep the folders apart.
    if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos) {
      uri += c;
    } else {
      uri += '%';
      uri += Hex[byte >> 4];
      uri += Hex[byte & 15];
    }
  }
  return uri;
}

Server::Server(Send send, Log log, const std::string& library_dir)
    : send_(std::move(send)), log_(std::move(log)) {
  // COPY reads an open document first, then the disk; the library folder comes last in its search.
  assembler::IncludeProvider buffers_then_disk = [this](const std::string& path, std::string& text,
                                                        std::string& error) {
    // The lambda holds this and looks in documents_ at each call, so it sees the buffers as they
    // are then; the Server must therefore stay where it was built. The path has to match the
    // document's key.
    if (const auto open = documents_.find(path); open != documents_.end()) {
      text = open->second.text;
      return assembler::IncludeStatus::Found;
    }
    return assembler::ReadSourceFile(path, text, error);
  };
  std::error_code error;
  // With the error argument, a folder that cannot be examined counts as absent instead of
  // throwing. The built-in library then takes its place, under the prefix that IsBuiltIn tests.
  if (!library_dir.empty() && std::filesystem::is_directory(library_dir, error)) {
    options_.library_dir = library_dir;
    includes_ = std::move(buffers_then_disk);
  } else {
    options_.library_dir = std::string(assembler::BuiltInLibraryDir);
    includes_ = assembler::WithBuiltInLibrary(std::move(buffers_then_disk));
  }
}

void Server::Respond(const json& id, json result) {
  send_(Dump({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
}

// Logs the message as well as sending it. Callers pass a null id where the request's own could not
// be read, as JSON-RPC asks.
void Server::Fail(const json& id, int code, const std::string& message) {
  log_(message);
  send_(Dump({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}));
}

void Server::Notify(const std::string& method, json params) {
  send_(Dump({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}));
}

void Server::Unreadable(const std::string& why) { Fail(nullptr, InvalidRequest, "message skipped: " + why); }

// Order matters: the form is checked before the state, 'exit' is taken in every state, and other
// methods run only after 'initialize' and before 'shutdown'. A message with an id counts as a
// request, and its errors are sent back; those of a notification are logged or dropped.
void Server::Handle(const std::string& body) {
  const json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    return Fail(nullptr, ParseError,
                "a message that is not JSON (" + std::to_string(body.size()) + " bytes)");
  }
  if (!message.is_object()) return Fail(nullptr, InvalidRequest, "a message that is not a JSON object");
  const auto id_it = message.find("id");
  const bool is_request = id_it != message.end();
  const json id = is_request ? *id_it : json(nullptr);
  // 7 and "a" pass; 1.5 and an explicit null do not.
  if (is_request && !id.is_number_integer() && !id.is_string()) {
    return Fail(nullptr, InvalidRequest, "a request id that is neither a number nor a string");
  }
  const auto method_it = message.find("method");
  if (method_it == message.end() || !method_it->is_string()) {
    if (is_request && (message.contains("result") || message.contains("error"))) return;  // a client's answer
    return is_request ? Fail(id, InvalidRequest, "a request without a method")
                      : log_("ignored a message without a method");
  }
  const std::string method = method_it->get<std::string>();
  // Absent params become an empty object, so a field the method needs is reported by the json
  // exception caught below.
  const json params = message.value("params", json::object());
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (shutdown_) {
    if (is_request) Fail(id, InvalidRequest, "'" + method + "' after shutdown; only 'exit' is expected");
    return;
  }
  if (method == "initialize" && initialized_) {
    if (is_request) Fail(id, InvalidRequest, "'initialize' came twice");
    return;
  }
  if (!initialized_ && method != "initialize") {
    if (is_request)
      Fail(id, ServerNotInitialized, "'" + method + "' before 'initialize'");
    else
      log_("ignored '" + method + "' before 'initialize'");
    return;
  }
  try {
    bool found = false;
    json result = Dispatch(method, params, found);
    if (!found) {
      if (is_request) return Fail(id, MethodNotFound, "unknown method '" + method + "'");
      // The protocol lets a server ignore notifications that start with "$/", so these are not
      // worth a log line.
      if (!method.starts_with("$/")) log_("ignored the notification '" + method + "'");
      return;
    }
    if (is_request) Respond(id, std::move(result));
  } catch (const json::exception& error) {
    // The handlers read fields with at and get, which throw when one is absent or of the wrong
    // type; the server then goes on with the next message.
    if (is_request)
      return Fail(id, InvalidParams, "'" + method + "' with parameters that do not fit: " + error.what());
    log_("ignored '" + method + "' with parameters that do not fit: " + error.what());
  } catch (const std::bad_alloc&) {
    if (is_request) return Fail(id, InternalError, "'" + method + "' ran out of memory");
    log_("'" + method + "' ran out of memory");
  }
}

// found tells an unknown name from a method whose result is null. Handlers that return nothing are
// joined to nullptr by a comma, which runs them first.
json Server::Dispatch(const std::string& method, const json& params, bool& found) {
  found = true;
  if (method == "initialize") return Initialize(params);
  if (method == "initialized" || method == "textDocument/didSave") return nullptr;
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  if (method == "textDocument/didOpen") return Open(params), nullptr;
  if (method == "textDocument/didChange") return Change(params), nullptr;
  if (method == "textDocument/didClose") return Close(params), nullptr;
  if (method == "textDocument/hover") return Hover(params);
  if (method == "textDocument/definition") return Definition(params);
  if (method == "textDocument/references") return References(params);
  if (method == "textDocument/documentSymbol") return DocumentSymbols(params);
  if (method == "textDocument/completion") return Completion(params);
  if (method == "textDocument/semanticTokens/full") return SemanticTokens(params);
  found = false;
  return nullptr;
}

json Server::Initialize(const json& params) {
  initialized_ = true;
  const json encodings = params.value("capabilities", json::object())
                             .value("general", json::object())
                             .value("positionEncodings", json::array());
  // UTF-16 is the protocol's default and is left only when the client offers "utf-8"; the later
  // conversions all go by utf16_.
  utf16_ = std::find(encodings.begin(), encodings.end(), "utf-8") == encodings.end();
  json types = json::array();
  // A name's place in this list is the number SemanticTokens sends, so the order must follow
  // language::TokenClass.
  for (std::string_view type : TokenTypes) types.push_back(type);
  // A "change" of 1 asks the client for the whole text each time, though Change takes ranges as
  // well.
  return {
      {"capabilities",
       {{"positionEncoding", utf16_ ? "utf-16" : "utf-8"},
        {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentSymbolProvider", true},
        {"completionProvider", {{"triggerCharacters", json::array({"@", "*", ","})}}},
        {"semanticTokensProvider",
         {{"legend", {{"tokenTypes", types}, {"tokenModifiers", json::array()}}}, {"full", true}}}}},
      {"serverInfo", {{"name", "tivaloren-lsp"}, {"version", version::Number}}},
  };
}

void Server::Open(const json& params) {
  const json& item = params.at("textDocument");
  const std::string uri = item.at("uri").get<std::string>();
  std::string path = PathFromUri(uri);
  if (path.empty()) path = uri;
  documents_[path] = {uri, item.at("text").get<std::string>(), {}};
  Analyze(path);
}

void Server::Change(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  std::string path = PathFromUri(uri);
  if (path.empty()) path = uri;
  const auto it = documents_.find(path);
  if (it == documents_.end()) return log_("ignored a change to '" + uri + "', which is not open");
  std::string& text = it->second.text;
  // Edits apply in order, each range counted in the text that the ones before it left.
  for (const json& change : params.at("contentChanges")) {
    const std::string& replacement = change.at("text").get_ref<const std::string&>();
    if (!change.contains("range")) {
      text = replacement;
      continue;
    }
    const size_t start = Offset(text, change.at("range").at("start"), utf16_);
    // An end before the start becomes an empty range, so the text is inserted at start and end -
    // start cannot wrap.
    const size_t end = std::max(start, Offset(text, change.at("range").at("end"), utf16_));
    if (text.size() - (end - start) + replacement.size() > MaxMessageBytes) {
      return log_("ignored a change that makes '" + uri + "' larger than 16 MB");
    }
    text.replace(start, end - start, replacement);
  }
  Analyze(path);
}

void Server::Close(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  std::string path = PathFromUri(uri);
  if (path.empty()) path = uri;
  // The document must be gone before the loop below, or COPY would still find its buffer.
  if (documents_.erase(path) == 0) return;
  // Clients keep diagnostics until new ones replace them, so an empty list clears them.
  Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  // Those that copy it read the disk's copy again.
  for (auto& [other, document] : documents_) {
    if (document.analysis.files.contains(path)) Analyze(other);
  }
}

// Renews the document's analysis and that of each open one whose last analysis read this file: if
// A copies B, a change to B renews B, then A. The names are gathered before any analysis is
// replaced. The path must be open, since at throws otherwise.
void Server::Analyze(const std::string& path) {
  std::vector<std::string> stale{path};
  for (const auto& [other, document] : documents_) {
    if (other != path && document.analysis.files.contains(path)) stale.push_back(other);
  }
  for (const std::string& name : stale) {
    Document& document = documents_.at(name);
    document.analysis = language::Analyze(name, document.text, includes_, options_);
    Publish(document);
  }
}

// A problem in a COPY'd file is shown at the top of the document that copies it, with its place.
void Server::Publish(const Document& document) {
  json diagnostics = json::array();
  const std::string& main = document.analysis.main;
  for (const language::Problem& problem : document.analysis.problems) {
    language::Location at = problem.at;
    std::string message = problem.message;
    // Diagnostics belong to one document, so the foreign place moves into the message, as in
    // "lib.asm:12:3: ", and the range becomes an empty one at the first character.
    if (at.file != main) {
      message = at.file;
      message.append(":").append(std::to_string(at.line)).append(":").append(std::to_string(at.column));
      message.append(": ").append(problem.message);
      at = {main, 1, 1, 0};
    }
    // Severity 1 is the protocol's error, 2 its warning.
    diagnostics.push_back({{"range", RangeJson(document.text, at)},
                           {"severity", problem.severity == assembler::Severity::Error ? 1 : 2},
                           {"source", "tivaloren-asm"},
                           {"message", message}});
  }
  Notify("textDocument/publishDiagnostics", {{"uri", document.uri}, {"diagnostics", std::move(diagnostics)}});
}

json Server::RangeJson(const std::string& text, const language::Location& location) const {
  const std::string_view line = LineOf(text, location.line);
  return {{"start", {{"line", location.line - 1}, {"character", Character(line, location.column, utf16_)}}},
          {"end",
           {{"line", location.line - 1},
            {"character", Character(line, location.column + location.length, utf16_)}}}};
}

// An open document answers with the URI the client gave, which may be spelled unlike the one
// UriFromPath builds or not be a file URI at all.
std::string Server::UriFor(const std::string& path) const {
  if (const auto open = documents_.find(path); open != documents_.end()) return open->second.uri;
  return UriFromPath(std::filesystem::absolute(path).lexically_normal().string());
}

// The text, needed to count characters, comes from an open document's analysis that read the file,
// not from the disk. When there is none it stays empty, and the range falls to character 0.
json Server::LocationJson(const language::Location& location) const {
  if (IsBuiltIn(location.file)) return nullptr;  // no file to show
  std::string text;
  for (const auto& [name, document] : documents_) {
    if (const auto file = document.analysis.files.find(location.file);
        file != document.analysis.files.end()) {
      text = file->second;
      break;
    }
  }
  return {{"uri", UriFor(location.file)}, {"range", RangeJson(text, location)}};
}

// Turns the protocol position into the service's line and column. Both stay untouched when the
// document is not open; callers then answer null or an empty list. The pointer leads into
// documents_, so it must not be kept past the document's closing.
const Server::Document* Server::At(const json& params, int& line, int& column) const {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  std::string path = PathFromUri(uri);
  if (path.empty()) path = uri;
  const auto it = documents_.find(path);
  if (it == documents_.end()) return nullptr;
  const json& position = params.at("position");
  // Kept within 0 to 2^30, so neither the cast nor the + 1 can overflow an int.
  line = static_cast<int>(std::clamp<int64_t>(position.at("line").get<int64_t>(), 0, 1 << 30)) + 1;
  column = ByteColumn(LineOf(it->second.text, line), position.at("character").get<int64_t>(), utf16_);
  return &it->second;
}

json Server::Hover(const json& params) {
  int line = 0, column = 0;
  const Document* document = At(params, line, column);
  if (document == nullptr) return nullptr;
  const auto hover = language::HoverAt(document->analysis, document->analysis.main, line, column);
  if (!hover) return nullptr;
  return {{"contents", {{"kind", "plaintext"}, {"value", hover->text}}},
          {"range", RangeJson(document->text, hover->span)}};
}

json Server::Definition(const json& params) {
  int line = 0, column = 0;
  const Document* document = At(params, line, column);
  if (document == nullptr) return nullptr;
  const auto target = language::DefinitionAt(document->analysis, document->analysis.main, line, column);
  return target ? LocationJson(*target) : nullptr;
}

json Server::References(const json& params) {
  int line = 0, column = 0;
  const Document* document = At(params, line, column);
  json found = json::array();
  if (document == nullptr) return found;
  const bool declaration = params.value("context", json::object()).value("includeDeclaration", true);
  for (const auto& use :
       language::ReferencesAt(document->analysis, document->analysis.main, line, column, declaration)) {
    // Places in the built-in library come back as null and are left out.
    if (json location = LocationJson(use); !location.is_null()) found.push_back(std::move(location));
  }
  return found;
}

json Server::DocumentSymbols(const json& params) {
  int line = 0, column = 0;
  // This request carries no position, but At needs one; 0:0 serves, and the line and column it
  // gives go unused.
  json with_position = params;
  with_position["position"] = {{"line", 0}, {"character", 0}};
  const Document* document = At(with_position, line, column);
  json symbols = json::array();
  if (document == nullptr) return symbols;
  for (const auto& symbol : language::SymbolsIn(document->analysis, document->analysis.main)) {
    // The protocol wants selectionRange to lie inside range; one span for both meets that.
    const json range = RangeJson(document->text, symbol.definition);
    symbols.push_back({{"name", symbol.name},
                       {"detail", ">" + assembler::Hex4(symbol.value) + " " +
                                      std::string(language::SymbolKindName(symbol.kind))},
                       {"kind", SymbolKindNumber(symbol.kind)},
                       {"range", range},
                       {"selectionRange", range}});
  }
  return symbols;
}

json Server::Completion(const json& params) {
  int line = 0, column = 0;
  const Document* document = At(params, line, column);
  json items = json::array();
  if (document == nullptr) return items;
  for (const auto& item :
       language::CompletionsAt(&document->analysis, LineOf(document->text, line), column)) {
    items.push_back(
        {{"label", item.label}, {"kind", CompletionKindNumber(item.kind)}, {"detail", item.detail}});
  }
  return items;
}

json Server::SemanticTokens(const json& params) {
  int line = 0, column = 0;
  json with_position = params;
  with_position["position"] = {{"line", 0}, {"character", 0}};
  const Document* document = At(with_position, line, column);
  json data = json::array();
  if (document == nullptr) return {{"data", data}};
  std::string_view rest = document->text;
  int previous_line = 0, previous_start = 0;
  for (int number = 0; !rest.empty(); ++number) {
    const size_t newline = rest.find('\n');
    std::string_view text = rest.substr(0, newline);
    // On the last line newline is npos, and npos + 1 wraps to 0; without this test rest would stay
    // the same and the loop would never end.
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    for (const language::Span& span : language::ClassifyLine(text)) {
      const int start = Character(text, span.column, utf16_);
      const int length = Character(text, span.column + span.length, utf16_) - start;
      data.push_back(number - previous_line);
      data.push_back(number == previous_line ? start - previous_start : start);
      data.push_back(length);
      data.push_back(static_cast<int>(span.token_class));
      data.push_back(0);
      previous_line = number;
      previous_start = start;
    }
  }
  return {{"data", data}};
}

// Runs one session and gives the program's exit code: 1 when the stream ends without 'exit',
// inside a message or between two, otherwise the server's ExitCode. A skipped message is answered
// with an error and the loop goes on.
int Serve(std::istream& in, std::ostream& out, std::ostream& log, const std::string& library_dir) {
  // Flushed at once, since the client waits for the answer while the next read blocks.
  Server server([&out](const std::string& body) { out << Frame(body) << std::flush; },
                [&log](const std::string& line) { log << "tivaloren-lsp: " << line << std::endl; },
                library_dir);
  MessageReader reader(in);
  while (!server.Exited()) {
    ReadResult read = reader.Next();
    switch (read.kind) {
      case ReadResult::Kind::Message:
        server.Handle(read.text);
        break;
      case ReadResult::Kind::Skipped:
        server.Unreadable(read.text);
        break;
      case ReadResult::Kind::End:
        log << "tivaloren-lsp: the client closed the connection without 'exit'" << std::endl;
        return 1;
      case ReadResult::Kind::Broken:
        log << "tivaloren-lsp: " << read.text << "; stopping" << std::endl;
        return 1;
    }
  }
  return server.ExitCode();
}

}  // namespace tivaloren::lsp
