// The language server in process: framed messages in, framed answers and log lines out, for a
// session as an editor runs one and for the faults a client can make.
#include "tools/lsp/server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lsp/message_reader.h"

namespace tivaloren::lsp {
namespace {

using nlohmann::json;

// Because a frame announces the length of its own body, framed messages can be joined with + into
// one client stream.
std::string Message(const json& body) { return Frame(body.dump()); }
// The id is what a test later hands to Session::Answer, so requests within one conversation need
// different ids.
std::string Request(int id, const std::string& method, json params = json::object()) {
  return Message({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}
// A notification has no id, which in JSON-RPC means that no answer may come back; its effects show
// in the log or in published diagnostics.
std::string Notification(const std::string& method, json params = json::object()) {
  return Message({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

const std::string Uri = "file:///nowhere/tivaloren-lsp-test/game.asm";
// The tests address this text by zero-based line and character, so moving a column or adding a
// line shifts their expected ranges. MISSING is deliberately undefined and yields the single
// diagnostic the tests count.
const std::string Source =
    "VDPWD  EQU  >8C00\n"      // 0
    "START  LI   R1,>4100\n"   // 1
    "       MOVB R1,@VDPWD\n"  // 2
    "       JMP  MISSING\n";   // 3

// The handshake uses up id 1, whose answer carries the server's capabilities.
std::string Initialize() {
  return Request(1, "initialize", {{"capabilities", json::object()}}) + Notification("initialized");
}
std::string Open(const std::string& text = Source) {
  return Notification(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", Uri}, {"languageId", "tms9900"}, {"version", 1}, {"text", text}}}});
}
// Both numbers are zero-based, as the protocol has them: At(2, 17) is the second letter of VDPWD
// in the MOVB line, since the @ stands at character 15.
json At(int line, int character) {
  return {{"textDocument", {{"uri", Uri}}}, {"position", {{"line", line}, {"character", character}}}};
}
// The order matters for the exit status: exit after shutdown ends with 0, exit alone with 1.
std::string End() { return Request(99, "shutdown") + Notification("exit"); }

struct Session {
  std::vector<json> messages;
  std::string log;
  int status;

  // The answer to request id, or null.
  json Answer(int id) const {
    for (const json& message : messages) {
      // The contains test must come first: indexing a const json object by a key it lacks is
      // undefined. An answer whose id is null does not match a number and has to be fetched with
      // ErrorsWithoutId.
      if (message.contains("id") && message["id"] == id) return message;
    }
    return nullptr;
  }
  std::vector<json> Published() const {
    std::vector<json> found;
    for (const json& message : messages) {
      // Answers have no method, so value supplies a default for them instead of failing.
      if (message.value("method", "") == "textDocument/publishDiagnostics")
        found.push_back(message["params"]);
    }
    return found;
  }
  // When the server cannot tell which request was at fault, JSON-RPC has it answer with a null id.
  // Such errors are kept here in the order they were sent.
  std::vector<json> ErrorsWithoutId() const {
    std::vector<json> found;
    for (const json& message : messages) {
      if (message.contains("error") && message["id"].is_null()) found.push_back(message["error"]);
    }
    return found;
  }
};

// The whole input is ready before the server starts, so nothing waits on a live client. Serve runs
// until it returns its status, and what it wrote is then unframed and parsed into the session.
Session Converse(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, log;
  Session session{{}, {}, Serve(in, out, log, "")};
  std::istringstream answers(out.str());
  MessageReader reader(answers);
  // Reading stops at the first result that is not a message, be it the end of the output or a
  // framing fault. Answers behind such a fault would be absent from the session.
  for (ReadResult read = reader.Next(); read.kind == ReadResult::Kind::Message; read = reader.Next()) {
    session.messages.push_back(json::parse(read.text));
  }
  session.log = log.str();
  return session;
}

TEST(LanguageServer, AnswersAnEditorsSession) {
  const Session session =
      Converse(Initialize() + Open() + Request(2, "textDocument/hover", At(2, 17)) +
               Request(3, "textDocument/definition", At(2, 17)) +
               Request(4, "textDocument/references",
                       [] {
                         json params = At(0, 1);
                         params["context"] = {{"includeDeclaration", true}};
                         return params;
                       }()) +
               Request(5, "textDocument/documentSymbol", {{"textDocument", {{"uri", Uri}}}}) +
               Request(6, "textDocument/completion", At(2, 7)) +
               Request(7, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", Uri}}}}) +
               Request(8, "textDocument/hover", At(2, 8)) + End());
  EXPECT_EQ(session.status, 0) << session.log;

  const json capabilities = session.Answer(1)["result"]["capabilities"];
  // Change kind 1 is full synchronisation: the client is asked to send the whole text after an
  // edit.
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
  EXPECT_EQ(capabilities["semanticTokensProvider"]["legend"]["tokenTypes"].size(), 9u);

  const auto published = session.Published();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0]["uri"], Uri);
  ASSERT_EQ(published[0]["diagnostics"].size(), 1u);
  const json diagnostic = published[0]["diagnostics"][0];
  EXPECT_EQ(diagnostic["severity"], 1);
  // MISSING starts at character 12 and is 7 long; the end is exclusive, hence 19.
  EXPECT_EQ(diagnostic["range"],
            json({{"start", {{"line", 3}, {"character", 12}}}, {"end", {{"line", 3}, {"character", 19}}}}));
  EXPECT_NE(diagnostic["message"].get<std::string>().find("MISSING"), std::string::npos);

  EXPECT_EQ(session.Answer(2)["result"]["contents"]["value"],
            "VDPWD = >8C00 (35840)\nconstant, defined at /nowhere/tivaloren-lsp-test/game.asm:1");
  EXPECT_EQ(session.Answer(3)["result"],
            json({{"uri", Uri},
                  {"range",
                   {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 5}}}}}}));
  EXPECT_EQ(session.Answer(4)["result"].size(), 2u);
  const json symbols = session.Answer(5)["result"];
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]["name"], "VDPWD");
  EXPECT_EQ(symbols[0]["kind"], 14);  // constant
  EXPECT_EQ(symbols[1]["name"], "START");
  bool offers_movb = false;
  const json completions = session.Answer(6)["result"];
  // The order of the completions is left open; the item only has to be somewhere in the list.
  for (const json& item : completions) offers_movb |= item["label"] == "MOVB";
  EXPECT_TRUE(offers_movb);
  // Line 0: VDPWD (label, type 0), EQU (directive, 2), >8C00 (number, 4), each relative to the last.
  const json tokens = session.Answer(7)["result"]["data"];
  // A token takes five numbers: line step, character step, length, type and modifiers. Three
  // tokens therefore need 15; the number starts at character 12, five after EQU at 7, which gives
  // its step of 5.
  ASSERT_GE(tokens.size(), 15u);
  EXPECT_EQ(json(std::vector<json>(tokens.begin(), tokens.begin() + 15)),
            json({0, 0, 5, 0, 0, 0, 7, 3, 2, 0, 0, 5, 5, 4, 0}));
  // Character 8 lies inside MOVB, so this hover explains an instruction instead of a symbol.
  EXPECT_NE(session.Answer(8)["result"]["contents"]["value"].get<std::string>().find("MOVB src,dst"),
            std::string::npos);
}

// One publication is expected for the open and one for each change, and each must reflect the text
// as it stands after that step.
TEST(LanguageServer, DiagnosticsFollowEveryChange) {
  json fixed = {{"textDocument", {{"uri", Uri}, {"version", 2}}},
                {"contentChanges", json::array({{{"text", "START  LI R1,1\n"}}})}};
  // This change has a range, so it edits the text left by version 2: characters 7 to 9 hold LI,
  // and the line becomes START  LX R1,1. The two changes must therefore be sent in this order.
  json broken = {
      {"textDocument", {{"uri", Uri}, {"version", 3}}},
      {"contentChanges",
       json::array({{{"range",
                      {{"start", {{"line", 0}, {"character", 7}}}, {"end", {{"line", 0}, {"character", 9}}}}},
                     {"text", "LX"}}})}};
  const Session session = Converse(Initialize() + Open() + Notification("textDocument/didChange", fixed) +
                                   Notification("textDocument/didChange", broken) + End());
  const auto published = session.Published();
  ASSERT_EQ(published.size(), 3u);
  EXPECT_EQ(published[0]["diagnostics"].size(), 1u);
  // A clean text still has to be published with an empty list, since that is what clears the old
  // marks in the editor.
  EXPECT_EQ(published[1]["diagnostics"].size(), 0u);
  ASSERT_EQ(published[2]["diagnostics"].size(), 1u);
  EXPECT_NE(published[2]["diagnostics"][0]["message"].get<std::string>().find("unknown mnemonic 'LX'"),
            std::string::npos);
}

// Each fault gets an answer or a log line; the session goes on to answer the hover after it, unless
// the fault ends the stream.
TEST(LanguageServer, FaultsGetAClearAnswerAndNoCrash) {
  struct Case {
    std::string name;
    std::string input;     // sent after initialize and the open document
    int error_code;        // in an answer to id 50 or without an id; 0 when none
    std::string log_text;  // in the log
  };
  // The body is really sent, one byte over the limit, so the server has to get past it to find the
  // next header and answer the hover that follows.
  const std::string oversized = "Content-Length: " + std::to_string(MaxMessageBytes + 1) + "\r\n\r\n" +
                                std::string(MaxMessageBytes + 1, ' ');
  const std::vector<Case> cases = {
      {"not JSON", Frame("{\"jsonrpc\": \"2.0\", \"id\": 50,"), -32700, "not JSON"},
      {"an array", Frame("[1, 2]"), -32600, "not a JSON object"},
      {"an object as id", Frame(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})"), -32600,
       "neither a number"},
      {"an unknown method", Request(50, "textDocument/rename", At(0, 0)), -32601, "unknown method"},
      {"parameters that do not fit", Request(50, "textDocument/hover", {{"textDocument", 5}}), -32602,
       "do not fit"},
      {"initialize again", Request(50, "initialize"), -32600, "came twice"},
      {"an oversized message", oversized, -32600, "more than the 16 MB"},
      {"a length that is no number", "Content-Length: twelve\r\n\r\n", -32600, "not a number"},
      {"no length", "Content-Type: x\r\n\r\n", -32600, "without a Content-Length"},
      {"a header line that never ends", std::string(100000, 'x') + "\r\n\r\n", -32600, "longer than"},
      {"an unknown notification", Notification("workspace/didChangeWatchedFiles"), 0,
       "ignored the notification"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault sits between the open document and a hover with its own id, 60, so that answer
    // shows both that the stream was picked up again and that the document survived.
    const Session session =
        Converse(Initialize() + Open() + c.input + Request(60, "textDocument/hover", At(2, 17)) + End());
    EXPECT_EQ(session.status, 0);
    EXPECT_NE(session.log.find(c.log_text), std::string::npos) << session.log;
    if (c.error_code != 0) {
      // An answer to id 50 is preferred. Where the id could not be read, as in the truncated JSON,
      // the first error with a null id is taken instead.
      json error = session.Answer(50).is_null() ? json(nullptr) : session.Answer(50)["error"];
      if (error.is_null() && !session.ErrorsWithoutId().empty()) error = session.ErrorsWithoutId()[0];
      ASSERT_FALSE(error.is_null());
      EXPECT_EQ(error["code"], c.error_code);
    }
    // Answer returns a json by value, and indexing a null one yields null, so a missing answer
    // fails this check without crashing the test.
    EXPECT_FALSE(session.Answer(60)["result"].is_null());  // still answering
  }
}

TEST(LanguageServer, OutOfOrderAndVanishingClientsEndCleanly) {
  struct Case {
    std::string name;
    std::string input;
    int status;
    int error_code;  // of the answer to id 50, or 0
    std::string log_text;
  };
  // The cut falls after the headers and before the end of the announced body, so the reader is
  // left waiting for bytes that do not come.
  const std::string open_partly = Open().substr(0, 60);
  // A refused request does not spoil the status: the first two sessions still go through shutdown
  // and exit and end with 0. The others lack the shutdown, the exit or both, and end with 1.
  const std::vector<Case> cases = {
      {"a request before initialize", Request(50, "textDocument/hover", At(0, 0)) + Initialize() + End(), 0,
       -32002, "before 'initialize'"},
      {"a request after shutdown",
       Initialize() + Request(2, "shutdown") + Request(50, "textDocument/hover", At(0, 0)) +
           Notification("exit"),
       0, -32600, "after shutdown"},
      {"exit without shutdown", Initialize() + Notification("exit"), 1, 0, ""},
      {"the stream ends without exit", Initialize() + Open(), 1, 0, "without 'exit'"},
      {"the client vanishes inside a body", Initialize() + open_partly, 1, 0, "inside a message"},
      {"the client vanishes inside the headers", Initialize() + "Content-Length: 10\r\n", 1, 0, "headers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Session session = Converse(c.input);
    EXPECT_EQ(session.status, c.status) << session.log;
    EXPECT_NE(session.log.find(c.log_text), std::string::npos) << session.log;
    if (c.error_code != 0) {
      EXPECT_EQ(session.Answer(50)["error"]["code"], c.error_code);
    }
  }
}

TEST(LanguageServer, UrisAndPathsRoundTrip) {
  // Escapes are decoded once: %25b becomes %b, and that result must not be taken for another
  // escape. The host localhost names the same machine and drops out of the path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file:///home/me/game.asm", "/home/me/game.asm"},
      {"file:///home/me/my%20games/a%25b.asm", "/home/me/my games/a%b.asm"},
      {"file://localhost/x.asm", "/x.asm"},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(PathFromUri(uri), path) << uri;
  // The percent sign has to be escaped along with the space, or reading the URI back would take
  // %b. for an escape; the slashes stay as they are.
  EXPECT_EQ(UriFromPath("/home/me/my games/a%b.asm"), "file:///home/me/my%20games/a%25b.asm");
  // None of these names a usable local file: the first has another scheme, the second another
  // host, and the third would put a NUL character into the path.
  for (const std::string uri : {"untitled:Untitled-1", "file://server/share/x.asm", "file:///a%00b"}) {
    EXPECT_EQ(PathFromUri(uri), "") << uri;
  }
}

}  // namespace
}  // namespace tivaloren::lsp
