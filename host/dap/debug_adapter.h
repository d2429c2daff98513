// The debug adapter protocol over a machine session: the requests an editor sends (launch, points,
// runs and steps both ways, the call stack, variables, memory, disassembly, expressions) mapped onto
// the session and its debugger, which do all the machine's work. The adapter is fed whole messages
// (message_reader.h frames them) and sends its responses and events through a callback; it touches
// no stream, no thread and no toolkit, so any front end can carry it. Every request that cannot be
// done gets an error response that says why; nothing a client sends ends the program but
// disconnect.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/common/machine_session.h"
#include "host/dap/message_reader.h"

namespace tivaloren::dap {

class DebugAdapter {
 public:
  using Send = std::function<void(const std::string& body)>;
  using SetSpeed = std::function<void(int index)>;  // an index of host::FramePacer::Speeds

  DebugAdapter(host::MachineSession& session, Send send, SetSpeed set_speed);

  // A message from the client, or a framing problem (said in the log and as an output event).
  void Receive(const Frame& frame);
  // A few times a second, and after each message: a run that has paused is told as a stopped event,
  // the machine's reports as output events, and a change of the program's files on disk rebuilds
  // and restarts it.
  void Tick();
  // The client has disconnected.
  bool Ended() const { return ended_; }

  // The session's platform passes these on. Report may come from any thread.
  void Report(const std::string& text);
  void Problem(const std::string& text, const std::vector<assembler::Diagnostic>& errors);
  void Loaded(const std::vector<std::string>& notices);

 private:
  using Json = nlohmann::json;
  enum class Needs : uint8_t { Nothing, Program, Still, Paused };
  struct Handler {
    Needs needs;
    Json (DebugAdapter::*handle)(const Json& arguments);
  };

  void Dispatch(const Json& request);
  void CheckNeeds(Needs needs) const;
  void Event(const std::string& event, Json body = Json::object());
  void Output(const std::string& text, const std::string& category = "console");

  Json Initialize(const Json& arguments);
  Json Launch(const Json& arguments);
  Json ConfigurationDone(const Json& arguments);
  Json SetBreakpoints(const Json& arguments);
  Json SetFunctionBreakpoints(const Json& arguments);
  Json DataBreakpointInfo(const Json& arguments);
  Json SetDataBreakpoints(const Json& arguments);
  Json Threads(const Json& arguments);
  Json Continue(const Json& arguments);
  Json Next(const Json& arguments);
  Json StepIn(const Json& arguments);
  Json StepOut(const Json& arguments);
  Json StepBack(const Json& arguments);
  Json ReverseContinue(const Json& arguments);
  Json Pause(const Json& arguments);
  Json StackTrace(const Json& arguments);
  Json Scopes(const Json& arguments);
  Json Variables(const Json& arguments);
  Json ReadMemory(const Json& arguments);
  Json WriteMemory(const Json& arguments);
  Json Disassemble(const Json& arguments);
  Json Evaluate(const Json& arguments);
  Json Disconnect(const Json& arguments);

  Json RunCommand(const host::MachineSession::DebugCommand& command);
  // The session's points made again from the three lists the client has set.
  void ApplyPoints();
  Json ResolveSourceBreakpoints(const std::string& path);
  std::optional<std::pair<uint16_t, int>> AddressOfLine(const std::string& path, int line);
  Json SourceAt(uint16_t address, Json& frame);
  const std::string& Canonical(const std::string& path);
  uint16_t AddressOf(const Json& reference, const Json& offset) const;
  void TellStop();

  host::MachineSession& session_;
  Send send_;
  SetSpeed set_speed_;
  int seq_ = 1;
  bool launched_ = false;
  bool configured_ = false;
  bool stop_on_entry_ = false;
  bool ended_ = false;
  host::SessionState last_state_ = host::SessionState::Empty;
  bool entry_pending_ = false;
  uint64_t builds_seen_ = 0;
  std::chrono::steady_clock::time_point next_look_{};

  struct SourceLine {
    int line;  // as asked for
    int id;
  };
  std::map<std::string, std::vector<SourceLine>> source_breakpoints_;  // by path as the client gave it
  int next_breakpoint_id_ = 1;
  std::vector<Json> function_breakpoints_;
  std::vector<Json> data_breakpoints_;
  std::map<std::string, std::string> canonical_;  // paths of the line table, made canonical

  std::mutex reports_mutex_;
  std::vector<std::string> reports_;  // from the machine's thread
};

}  // namespace tivaloren::dap
