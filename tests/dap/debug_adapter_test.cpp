// The debug adapter with a real session and its thread, fed requests as a client would send them:
// requests out of order, unknown or malformed get error responses that say why; a session stops
// at a source line, shows its call chain, steps both ways, reads and writes memory.
#include "host/dap/debug_adapter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/dap/headless_session.h"
#include "machine/call_chain.h"

namespace tivaloren::dap {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// MAIN calls ADD through BL, ADD calls INNER through BLWP; line numbers matter to the tests.
const char* const Program =
    "START  LI   R1,>1234\n"  // 1
    "LOOP   BL   @ADD\n"      // 2
    "       INC  R3\n"        // 3
    "       JMP  LOOP\n"      // 4
    "ADD    INC  R2\n"        // 5
    "       BLWP @VECTOR\n"   // 6
    "       RT\n"             // 7
    "INNER  INC  R4\n"        // 8
    "       RTWP\n"           // 9
    "VECTOR DATA >F020,INNER\n";

class DebugAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dap_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    source_ = (dir_ / "calls.asm").string();
    std::ofstream(source_) << Program;
    platform_.Connect(adapter_);
  }
  void TearDown() override {
    session_.Stop();
    fs::remove_all(dir_);
  }

  Json Request(const std::string& command, const Json& arguments = Json::object()) {
    const size_t before = sent_.size();
    adapter_.Receive(
        {true,
         Json{{"seq", ++seq_}, {"type", "request"}, {"command", command}, {"arguments", arguments}}.dump()});
    for (size_t i = before; i < sent_.size(); ++i) {
      if (sent_[i]["type"] == "response" && sent_[i]["request_seq"] == seq_) return sent_[i];
    }
    ADD_FAILURE() << "no response to " << command;
    return {};
  }
  // The first event of this kind from now on, ticking the adapter as a front end would.
  Json WaitFor(const std::string& event) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      for (; looked_ < sent_.size(); ++looked_) {
        if (sent_[looked_]["type"] == "event" && sent_[looked_]["event"] == event) return sent_[looked_++];
      }
      adapter_.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "no " << event << " event";
    return {};
  }
  void Launch(bool stop_on_entry) {
    ASSERT_EQ(Request("initialize")["success"], true);
    ASSERT_EQ(Request("launch",
                      {{"program", source_}, {"stopOnEntry", stop_on_entry}, {"speed", "max"}})["success"],
              true);
    WaitFor("initialized");
  }
  Json Registers() {
    const Json frames = Request("stackTrace", {{"threadId", 1}})["body"]["stackFrames"];
    return Request("variables", {{"variablesReference", 2}})["body"]["variables"];
  }

  fs::path dir_;
  std::string source_;
  std::vector<Json> sent_;
  size_t looked_ = 0;
  int seq_ = 0;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
  HeadlessPlatform platform_;
  host::MachineSession session_{platform_, *machine_};
  DebugAdapter adapter_{session_, [this](const std::string& body) { sent_.push_back(Json::parse(body)); },
                        [this](int index) { platform_.SetSpeed(index); }};
};

TEST_F(DebugAdapterTest, RefusesWhatItCannotDoAndSaysWhy) {
  struct Case {
    const char* command;
    Json arguments;
    const char* reason;
  };
  const Case before_launch[] = {
      {"fly", Json::object(), "unknown request 'fly'"},
      {"stackTrace", Json::object(), "no program yet"},
      {"next", Json::object(), "no program yet"},
      {"launch", Json::object(), "launch needs \"program\""},
      {"launch", {{"program", (dir_ / "missing.asm").string()}}, "cannot launch"},
      {"launch", {{"program", source_}, {"speed", "3"}}, "'3' is not a speed"},
      {"launch", {{"program", 5}}, "launch needs \"program\""},
  };
  for (const Case& c : before_launch) {
    SCOPED_TRACE(c.command);
    const Json response = Request(c.command, c.arguments);
    EXPECT_EQ(response["success"], false);
    EXPECT_NE(response["message"].get<std::string>().find(c.reason), std::string::npos)
        << response["message"];
  }
  Launch(false);
  Request("configurationDone");
  const Case running[] = {
      {"next", Json::object(), "running: pause it first"},
      {"readMemory", {{"memoryReference", "0x4000"}, {"count", 4}}, "running: pause it first"},
      {"variables", {{"variablesReference", 1}}, "running: pause it first"},
      {"launch", {{"program", source_}}, "already been launched"},
      {"evaluate", {{"expression", "NOWHERE"}}, "NOWHERE"},
      {"setBreakpoints", {{"source", 7}}, "do not fit the request"},
  };
  for (const Case& c : running) {
    SCOPED_TRACE(c.command);
    const Json response = Request(c.command, c.arguments);
    EXPECT_EQ(response["success"], false);
    EXPECT_NE(response["message"].get<std::string>().find(c.reason), std::string::npos)
        << response["message"];
  }
  EXPECT_EQ(Request("pause")["success"], true);
  EXPECT_EQ(WaitFor("stopped")["body"]["reason"], "pause");
  EXPECT_EQ(Request("variables", {{"variablesReference", 99}})["success"], false);
  // Not JSON, or not an object: said in the output, and the session goes on.
  adapter_.Receive({true, "{\"seq\": 1, "});
  adapter_.Receive({true, "[1, 2]"});
  EXPECT_NE(WaitFor("output")["body"]["output"].get<std::string>().find("not a JSON object"),
            std::string::npos);
  EXPECT_EQ(Request("threads")["success"], true);
  // A launch whose file is missing names it in the output.
  const bool names_missing = std::any_of(sent_.begin(), sent_.end(), [](const Json& message) {
    return message["type"] == "event" && message["event"] == "output" &&
           message["body"]["output"].get<std::string>().find("missing.asm") != std::string::npos;
  });
  EXPECT_TRUE(names_missing);
}

TEST_F(DebugAdapterTest, StopsAtALineStepsBothWaysAndReadsTheMachine) {
  Launch(true);
  const Json set = Request(
      "setBreakpoints", {{"source", {{"path", source_}}}, {"breakpoints", {{{"line", 8}}, {{"line", 10}}}}});
  ASSERT_EQ(set["success"], true);
  EXPECT_EQ(set["body"]["breakpoints"][0]["verified"], true);
  EXPECT_EQ(set["body"]["breakpoints"][0]["line"], 8);
  EXPECT_EQ(set["body"]["breakpoints"][1]["verified"], true);  // DATA places bytes too
  Request("setBreakpoints", {{"source", {{"path", source_}}}, {"breakpoints", {{{"line", 8}}}}});
  Request("configurationDone");
  EXPECT_EQ(WaitFor("stopped")["body"]["reason"], "entry");

  ASSERT_EQ(Request("continue")["success"], true);
  EXPECT_EQ(WaitFor("stopped")["body"]["reason"], "breakpoint");
  // INNER, called through BLWP from ADD, called through BL from the loop.
  const Json frames = Request("stackTrace", {{"threadId", 1}})["body"]["stackFrames"];
  ASSERT_EQ(frames.size(), 3U) << frames;
  const int lines[] = {8, 6, 2};
  const char* names[] = {"INNER", "ADD+2", "LOOP"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i]["line"], lines[i]);
    EXPECT_EQ(frames[i]["name"].get<std::string>().rfind(names[i], 0), 0U) << frames[i]["name"];
    EXPECT_EQ(fs::path(frames[i]["source"]["path"].get<std::string>()), fs::canonical(source_));
  }
  EXPECT_EQ(Registers()[4]["value"], ">0000");  // R4 of INNER's workspace, before its INC

  Request("stepIn");
  WaitFor("stopped");
  EXPECT_EQ(Registers()[4]["value"], ">0001");
  Request("stepBack");
  WaitFor("stopped");
  EXPECT_EQ(Registers()[4]["value"], ">0000");
  Request("continue");
  WaitFor("stopped");
  EXPECT_EQ(Registers()[4]["value"], ">0001");  // the second call
  Request("reverseContinue");
  EXPECT_EQ(WaitFor("stopped")["body"]["reason"], "breakpoint");
  EXPECT_EQ(Registers()[4]["value"], ">0000");

  // Memory both ways through the reference the variables give.
  const std::string r4 = Registers()[4]["memoryReference"];
  EXPECT_EQ(r4, "0xF028");
  ASSERT_EQ(Request("writeMemory", {{"memoryReference", r4}, {"data", "q80="}})["success"], true);  // AB CD
  const Json read = Request("readMemory", {{"memoryReference", r4}, {"offset", -1}, {"count", 4}})["body"];
  EXPECT_EQ(read["address"], "0xF027");
  EXPECT_EQ(read["data"], "AKvNAA==");  // 00 AB CD 00
  EXPECT_EQ(Request("evaluate", {{"expression", "r4"}})["body"]["result"], ">ABCD");
  EXPECT_EQ(Request("evaluate", {{"expression", "VECTOR+2"}})["body"]["memoryReference"], "0x401A");
  const Json end = Request("readMemory", {{"memoryReference", "0xFFFE"}, {"count", 4}})["body"];
  EXPECT_EQ(end["unreadableBytes"], 2);

  const Json code = Request("disassemble",
                            {{"memoryReference", "0x4004"}, {"instructionCount", 2}})["body"]["instructions"];
  ASSERT_EQ(code.size(), 2U);
  EXPECT_EQ(code[0]["symbol"], "LOOP");
  EXPECT_NE(code[0]["instruction"].get<std::string>().find("@ADD"), std::string::npos) << code[0];
  EXPECT_EQ(code[0]["line"], 2);
  EXPECT_EQ(code[1]["address"], "0x4008");

  EXPECT_EQ(Request("disconnect")["success"], true);
  EXPECT_TRUE(adapter_.Ended());
}

// A function breakpoint by label and a data breakpoint on a word both stop the run.
TEST_F(DebugAdapterTest, StopsAtALabelAndAtAWrite) {
  Launch(false);
  const Json function =
      Request("setFunctionBreakpoints", {{"breakpoints", {{{"name", "add"}}, {{"name", "NOPE"}}}}});
  EXPECT_EQ(function["body"]["breakpoints"][0]["verified"], true);
  EXPECT_EQ(function["body"]["breakpoints"][1]["verified"], false);
  Request("configurationDone");
  EXPECT_EQ(WaitFor("stopped")["body"]["reason"], "breakpoint");
  EXPECT_EQ(Request("evaluate", {{"expression", "PC"}})["body"]["result"], ">400C");

  Request("setFunctionBreakpoints", {{"breakpoints", Json::array()}});
  const Json info = Request("dataBreakpointInfo", {{"name", "0xF006"}})["body"];  // R3 of the main workspace
  ASSERT_EQ(info["dataId"], "0xF006");
  Request("setDataBreakpoints", {{"breakpoints", {{{"dataId", info["dataId"]}, {"accessType", "write"}}}}});
  Request("continue");
  const Json stopped = WaitFor("stopped");
  EXPECT_EQ(stopped["body"]["reason"], "data breakpoint");
  EXPECT_EQ(Request("evaluate", {{"expression", "R3"}})["body"]["result"], ">0001");
}

// A save of the source while debugging rebuilds and restarts the program, and a breakpoint on a
// source line moves with its line to the new build's address.
TEST_F(DebugAdapterTest, RebuildsOnASaveAndMovesLineBreakpoints) {
  Launch(false);
  Request("setBreakpoints", {{"source", {{"path", source_}}}, {"breakpoints", {{{"line", 3}}}}});
  Request("configurationDone");
  WaitFor("stopped");
  EXPECT_EQ(Request("evaluate", {{"expression", "PC"}})["body"]["result"], ">4008");
  Request("continue");
  std::ofstream(source_) << "       NOP\n" << Program;  // every line one down, two bytes on
  const Json moved = WaitFor("breakpoint")["body"]["breakpoint"];
  EXPECT_NE(WaitFor("output")["body"]["output"].get<std::string>().find("rebuilt"), std::string::npos);
  EXPECT_EQ(moved["line"], 3);
  EXPECT_EQ(moved["instructionReference"], "0x4006");  // line 3 is now the BL
  EXPECT_EQ(WaitFor("stopped")["body"]["reason"], "breakpoint");
  EXPECT_EQ(Request("evaluate", {{"expression", "PC"}})["body"]["result"], ">4006");
}

}  // namespace
}  // namespace tivaloren::dap
