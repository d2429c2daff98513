#include "host/dap/debug_adapter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "cpu/disassembler.h"
#include "host/common/address_entry.h"
#include "host/common/frame_pacer.h"
#include "host/common/point_entry.h"
#include "machine/call_chain.h"

namespace tivaloren::dap {
namespace {

using Json = nlohmann::json;
using host::SessionState;

// A request that cannot be done; its text is the error response's message.
struct RequestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr int ThreadId = 1;
enum Reference : int { CpuScope = 1, WorkspaceScope, VdpScope, StatusFlags };
constexpr auto LookInterval = std::chrono::milliseconds(300);
constexpr size_t MaxReadBytes = 0x10000;  // the whole address space

std::string Hex4(unsigned value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%04X", value & 0xFFFF);
  return text.data();
}
std::string Word(unsigned value) { return ">" + Hex4(value); }
std::string MemoryReference(unsigned value) { return "0x" + Hex4(value); }

constexpr std::string_view Base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (n > 1) group |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) group |= bytes[i + 2];
    for (size_t k = 0; k < 4; ++k) text += k <= n ? Base64Digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

std::vector<uint8_t> FromBase64(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const size_t digit = Base64Digits.find(c);
    if (digit == std::string_view::npos)
      throw RequestError("the data is not base64: it holds '" + std::string(1, c) + "'");
    group = (group << 6) | static_cast<uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(group >> bits));
    }
  }
  return bytes;
}

const char* StopReason(const PauseEvent& pause) {
  switch (pause.cause) {
    case PauseCause::Breakpoint:
      return pause.point.kind == WatchKind::Breakpoint ? "breakpoint" : "data breakpoint";
    case PauseCause::PauseRequested:
      return "pause";
    case PauseCause::MachineStop:
      return "exception";
    case PauseCause::StepDone:
    case PauseCause::FrameDone:
    case PauseCause::HistoryStart:
      break;
  }
  return "step";
}

std::string StopText(const PauseEvent& pause) {
  switch (pause.cause) {
    case PauseCause::HistoryStart:
      return "the oldest state kept: stepping back goes no further";
    case PauseCause::MachineStop:
      return "the machine stopped itself (an endless X chain)";
    case PauseCause::Breakpoint:
      if (pause.point.kind == WatchKind::Breakpoint) return {};
      return "the instruction at " + Word(pause.instruction_address) + (pause.write ? " wrote " : " read ") +
             Word(pause.value) + (pause.write ? " to " : " from ") + Word(pause.address);
    default:
      return {};
  }
}

// A memory reference is hex text (0xF000) as the adapter gives it; a client may also send anything
// the debugger's address fields take (a label, an expression).
host::AddressEntry ReadReference(const std::string& text, const SymbolTable& symbols) {
  const std::string_view trimmed = host::Trimmed(text);
  if (trimmed.size() > 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X'))
    return host::ReadAddress(">" + std::string(trimmed.substr(2)), symbols);
  return host::ReadAddress(trimmed, symbols);
}

Json Variable(const std::string& name, const std::string& value, int reference = 0) {
  return {{"name", name}, {"value", value}, {"variablesReference", reference}};
}

}  // namespace

DebugAdapter::DebugAdapter(host::MachineSession& session, Send send, SetSpeed set_speed)
    : session_(session), send_(std::move(send)), set_speed_(std::move(set_speed)) {}

void DebugAdapter::Event(const std::string& event, Json body) {
  send_(Json{{"seq", seq_++}, {"type", "event"}, {"event", event}, {"body", std::move(body)}}.dump());
}

void DebugAdapter::Output(const std::string& text, const std::string& category) {
  Event("output", {{"category", category}, {"output", text + "\n"}});
}

void DebugAdapter::Receive(const Frame& frame) {
  if (!frame.ok) {
    std::fprintf(stderr, "tivaloren --dap: %s\n", frame.text.c_str());
    return Output("tivaloren: " + frame.text, "stderr");
  }
  Json request = Json::parse(frame.text, nullptr, false);
  if (request.is_discarded() || !request.is_object()) {
    const std::string text = "a message that is not a JSON object was dropped";
    std::fprintf(stderr, "tivaloren --dap: %s\n", text.c_str());
    return Output("tivaloren: " + text, "stderr");
  }
  Dispatch(request);
  Tick();
}

void DebugAdapter::Dispatch(const Json& request) {
  static const std::map<std::string, Handler, std::less<>> handlers = {
      {"initialize", {Needs::Nothing, &DebugAdapter::Initialize}},
      {"launch", {Needs::Nothing, &DebugAdapter::Launch}},
      {"configurationDone", {Needs::Program, &DebugAdapter::ConfigurationDone}},
      {"setBreakpoints", {Needs::Program, &DebugAdapter::SetBreakpoints}},
      {"setFunctionBreakpoints", {Needs::Program, &DebugAdapter::SetFunctionBreakpoints}},
      {"dataBreakpointInfo", {Needs::Program, &DebugAdapter::DataBreakpointInfo}},
      {"setDataBreakpoints", {Needs::Program, &DebugAdapter::SetDataBreakpoints}},
      {"setExceptionBreakpoints", {Needs::Nothing, &DebugAdapter::Threads}},
      {"threads", {Needs::Nothing, &DebugAdapter::Threads}},
      {"continue", {Needs::Paused, &DebugAdapter::Continue}},
      {"next", {Needs::Paused, &DebugAdapter::Next}},
      {"stepIn", {Needs::Paused, &DebugAdapter::StepIn}},
      {"stepOut", {Needs::Paused, &DebugAdapter::StepOut}},
      {"stepBack", {Needs::Paused, &DebugAdapter::StepBack}},
      {"reverseContinue", {Needs::Paused, &DebugAdapter::ReverseContinue}},
      {"pause", {Needs::Program, &DebugAdapter::Pause}},
      {"stackTrace", {Needs::Still, &DebugAdapter::StackTrace}},
      {"scopes", {Needs::Still, &DebugAdapter::Scopes}},
      {"variables", {Needs::Still, &DebugAdapter::Variables}},
      {"readMemory", {Needs::Still, &DebugAdapter::ReadMemory}},
      {"writeMemory", {Needs::Paused, &DebugAdapter::WriteMemory}},
      {"disassemble", {Needs::Still, &DebugAdapter::Disassemble}},
      {"evaluate", {Needs::Program, &DebugAdapter::Evaluate}},
      {"disconnect", {Needs::Nothing, &DebugAdapter::Disconnect}},
      {"terminate", {Needs::Nothing, &DebugAdapter::Disconnect}},
  };
  const Json seq = request.value("seq", Json(0));
  const std::string command = request.value("command", Json("")).is_string() ? request["command"] : "";
  Json response{{"seq", 0}, {"type", "response"}, {"request_seq", seq}, {"command", command}};
  if (request.value("type", Json("")) != "request") {
    std::fprintf(stderr, "tivaloren --dap: a message of type %s was dropped: only requests are answered\n",
                 request.value("type", Json("")).dump().c_str());
    return;
  }
  try {
    const auto handler = handlers.find(command);
    if (handler == handlers.end()) throw RequestError("unknown request '" + command + "'");
    CheckNeeds(handler->second.needs);
    const Json arguments = request.contains("arguments") ? request["arguments"] : Json::object();
    if (!arguments.is_object()) throw RequestError("the arguments are not a JSON object");
    response["body"] = (this->*handler->second.handle)(arguments);
    response["success"] = true;
  } catch (const RequestError& error) {
    response["success"] = false;
    response["message"] = error.what();
    response["body"] = {{"error", {{"id", 1}, {"format", error.what()}, {"showUser", true}}}};
  } catch (const Json::exception& error) {
    // A field of the wrong type: the library's text names it.
    const std::string text = "the arguments of '" + command + "' do not fit the request: " + error.what();
    response["success"] = false;
    response["message"] = text;
    response["body"] = {{"error", {{"id", 2}, {"format", text}, {"showUser", true}}}};
  }
  response["seq"] = seq_++;
  send_(response.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (command == "launch" && response["success"] == true) Event("initialized");
}

void DebugAdapter::CheckNeeds(Needs needs) const {
  if (needs == Needs::Nothing) return;
  if (!launched_) throw RequestError("no program yet: send launch with a program first");
  if (needs == Needs::Program) return;
  const SessionState state = session_.State();
  if (state == SessionState::Running) throw RequestError("the machine is running: pause it first");
  if (needs == Needs::Paused && state != SessionState::Paused)
    throw RequestError("the machine is not paused: it has not started yet, or has been stopped");
}

Json DebugAdapter::Initialize(const Json&) {
  return {{"supportsConfigurationDoneRequest", true},
          {"supportsFunctionBreakpoints", true},
          {"supportsConditionalBreakpoints", false},
          {"supportsDataBreakpoints", true},
          {"supportsStepBack", true},
          {"supportsReadMemoryRequest", true},
          {"supportsWriteMemoryRequest", true},
          {"supportsDisassembleRequest", true},
          {"supportsInstructionBreakpoints", false},
          {"supportsEvaluateForHovers", true},
          {"supportsTerminateRequest", true}};
}

Json DebugAdapter::Launch(const Json& arguments) {
  if (launched_) throw RequestError("a program has already been launched in this session");
  if (!arguments.contains("program") || !arguments["program"].is_string())
    throw RequestError("launch needs \"program\": the path of a ROM image or an assembler source (.asm)");
  if (arguments.contains("speed")) {
    const Json& speed = arguments["speed"];
    const std::string text = speed.is_string() ? speed.get<std::string>() : speed.dump();
    const std::optional<int> index = host::FramePacer::SpeedIndexOf(text);
    if (!index)
      throw RequestError("'" + text +
                         "' is not a speed: use 1/4, 1/2, 1, 2, 4 or 8 (times real time) or max");
    set_speed_(*index);
  }
  stop_on_entry_ = arguments.value("stopOnEntry", false);
  const std::string program = arguments["program"];
  if (!session_.Open(program, false)) throw RequestError("cannot launch " + program + ": see the output");
  launched_ = true;
  builds_seen_ = session_.Builds();
  last_state_ = session_.State();
  return Json::object();
}

void DebugAdapter::Problem(const std::string& text, const std::vector<assembler::Diagnostic>& errors) {
  Output(text, "stderr");
  for (const assembler::Diagnostic& error : errors) Output(assembler::FormatDiagnostic(error), "stderr");
}

void DebugAdapter::Loaded(const std::vector<std::string>& notices) {
  for (const std::string& notice : notices) Output(notice);
}

void DebugAdapter::Report(const std::string& text) {
  const std::lock_guard lock(reports_mutex_);
  reports_.push_back(text);
}

Json DebugAdapter::ConfigurationDone(const Json&) {
  if (configured_) return Json::object();
  configured_ = true;
  if (stop_on_entry_) {
    entry_pending_ = true;
    session_.Run(
        [](Debugger& debugger) { return debugger.StepInto(); });  // from Stopped: paused at the start
  } else {
    session_.Continue();
  }
  return Json::object();
}

// ---- points -------------------------------------------------------------------------------------

const std::string& DebugAdapter::Canonical(const std::string& path) {
  const auto known = canonical_.find(path);
  if (known != canonical_.end()) return known->second;
  std::error_code error;
  const std::filesystem::path made = std::filesystem::weakly_canonical(path, error);
  return canonical_[path] = error ? path : made.string();
}

// The first address at the line, or at the next line of the file that placed bytes.
std::optional<std::pair<uint16_t, int>> DebugAdapter::AddressOfLine(const std::string& path, int line) {
  const std::string wanted = Canonical(path);
  std::optional<std::pair<uint16_t, int>> best;
  for (const assembler::LineAddress& entry : session_.Lines()) {
    if (entry.line < line || (best && entry.line >= best->second)) continue;
    if (Canonical(entry.file) != wanted) continue;
    best = {entry.address, entry.line};
    if (entry.line == line) break;
  }
  return best;
}

Json DebugAdapter::ResolveSourceBreakpoints(const std::string& path) {
  Json breakpoints = Json::array();
  for (const auto [line, id] : source_breakpoints_[path]) {
    const auto place = AddressOfLine(path, line);
    if (!place) {
      breakpoints.push_back(
          {{"verified", false},
           {"id", id},
           {"line", line},
           {"message", session_.Lines().empty() ? "a ROM has no line table: launch its source (.asm) instead"
                                                : "no instruction at or after this line in " + path}});
    } else {
      breakpoints.push_back({{"verified", true},
                             {"id", id},
                             {"line", place->second},
                             {"instructionReference", MemoryReference(place->first)}});
    }
  }
  return breakpoints;
}

Json DebugAdapter::SetBreakpoints(const Json& arguments) {
  const std::string path = arguments.at("source").at("path");
  std::vector<SourceLine> lines;
  for (const Json& breakpoint : arguments.value("breakpoints", Json::array()))
    lines.push_back({breakpoint.at("line").get<int>(), next_breakpoint_id_++});
  source_breakpoints_[path] = lines;
  ApplyPoints();
  return {{"breakpoints", ResolveSourceBreakpoints(path)}};
}

Json DebugAdapter::SetFunctionBreakpoints(const Json& arguments) {
  function_breakpoints_ = arguments.value("breakpoints", Json::array()).get<std::vector<Json>>();
  Json breakpoints = Json::array();
  for (const Json& breakpoint : function_breakpoints_) {
    const host::PointEntry entry =
        host::ReadPointEntry(WatchKind::Breakpoint, breakpoint.at("name").get<std::string>(), "",
                             breakpoint.value("condition", ""), session_.Symbols());
    breakpoints.push_back(
        entry.ok ? Json{{"verified", true}, {"instructionReference", MemoryReference(entry.point.address)}}
                 : Json{{"verified", false}, {"message", entry.problem}});
  }
  ApplyPoints();
  return {{"breakpoints", breakpoints}};
}

Json DebugAdapter::DataBreakpointInfo(const Json& arguments) {
  const std::string name = arguments.at("name");
  const host::AddressEntry entry = ReadReference(name, session_.Symbols());
  if (!entry.ok) return {{"dataId", nullptr}, {"description", entry.problem}};
  return {{"dataId", MemoryReference(entry.address)},
          {"description", "the word at " + Word(entry.address)},
          {"accessTypes", {"read", "write", "readWrite"}},
          {"canPersist", true}};
}

Json DebugAdapter::SetDataBreakpoints(const Json& arguments) {
  data_breakpoints_ = arguments.value("breakpoints", Json::array()).get<std::vector<Json>>();
  Json breakpoints = Json::array();
  for (const Json& breakpoint : data_breakpoints_) {
    const host::AddressEntry entry =
        ReadReference(breakpoint.at("dataId").get<std::string>(), session_.Symbols());
    breakpoints.push_back(entry.ok ? Json{{"verified", true}}
                                   : Json{{"verified", false}, {"message", entry.problem}});
  }
  ApplyPoints();
  return {{"breakpoints", breakpoints}};
}

// The client's lists are the points: the session's are made again from them.
void DebugAdapter::ApplyPoints() {
  while (!session_.Points().empty()) session_.DeletePoint(session_.Points().size() - 1);
  for (const auto& [path, lines] : source_breakpoints_) {
    for (const SourceLine& wanted : lines) {
      if (const auto place = AddressOfLine(path, wanted.line))
        session_.AddPointAt(WatchKind::Breakpoint, place->first);
    }
  }
  for (const Json& breakpoint : function_breakpoints_)
    (void)session_.AddPoint(WatchKind::Breakpoint, breakpoint.at("name"), "",
                            breakpoint.value("condition", ""));
  for (const Json& breakpoint : data_breakpoints_) {
    const std::string access = breakpoint.value("accessType", "write");
    const WatchKind kind = access == "read"    ? WatchKind::DataRead
                           : access == "write" ? WatchKind::DataWrite
                                               : WatchKind::DataAccess;
    // A word: a watch on its even address and the byte after it.
    const host::AddressEntry entry =
        ReadReference(breakpoint.at("dataId").get<std::string>(), session_.Symbols());
    if (!entry.ok) continue;
    const uint16_t first = entry.address & 0xFFFE;
    (void)session_.AddPoint(kind, Hex4(first) + ".." + Hex4(first + 1u));
  }
}

// ---- runs ---------------------------------------------------------------------------------------

Json DebugAdapter::Threads(const Json&) { return {{"threads", {{{"id", ThreadId}, {"name", "TMS9900"}}}}}; }

Json DebugAdapter::RunCommand(const host::MachineSession::DebugCommand& command) {
  session_.Run(command);
  last_state_ = session_.State();  // a step that has already ended is still told
  return Json::object();
}

Json DebugAdapter::Continue(const Json&) {
  session_.Continue();
  last_state_ = session_.State();
  return {{"allThreadsContinued", true}};
}
Json DebugAdapter::Next(const Json&) {
  return RunCommand([](Debugger& debugger) { return debugger.StepOver(); });
}
Json DebugAdapter::StepIn(const Json&) {
  return RunCommand([](Debugger& debugger) { return debugger.StepInto(); });
}
Json DebugAdapter::StepOut(const Json&) {
  return RunCommand([](Debugger& debugger) { return debugger.StepOut(); });
}
Json DebugAdapter::StepBack(const Json&) {
  return RunCommand([](Debugger& debugger) { return debugger.StepBack(); });
}
Json DebugAdapter::ReverseContinue(const Json&) {
  return RunCommand([](Debugger& debugger) { return debugger.RunBack(); });
}
Json DebugAdapter::Pause(const Json&) {
  session_.Pause();
  return Json::object();
}

Json DebugAdapter::Disconnect(const Json&) {
  session_.Stop();
  ended_ = true;
  return Json::object();
}

// A run that has ended is told once, with why it paused.
void DebugAdapter::TellStop() {
  const PauseEvent& pause = session_.LastPause();
  Json body{{"reason", entry_pending_ ? "entry" : StopReason(pause)},
            {"threadId", ThreadId},
            {"allThreadsStopped", true}};
  if (const std::string text = StopText(pause); !text.empty()) body["description"] = body["text"] = text;
  entry_pending_ = false;
  Event("stopped", body);
}

void DebugAdapter::Tick() {
  std::vector<std::string> reports;
  {
    const std::lock_guard lock(reports_mutex_);
    reports.swap(reports_);
  }
  for (const std::string& report : reports) Output(report);
  if (!launched_ || ended_) return;
  session_.Poll();
  const auto now = std::chrono::steady_clock::now();
  if (configured_ && now >= next_look_) {
    next_look_ = now + LookInterval;
    session_.CheckInputs();
  }
  // A new build, made here or by the window: its lines move the source breakpoints (labels move
  // the others by themselves).
  if (session_.Builds() != builds_seen_) {
    builds_seen_ = session_.Builds();
    canonical_.clear();
    ApplyPoints();
    for (const auto& [path, lines] : source_breakpoints_) {
      for (Json& breakpoint : ResolveSourceBreakpoints(path))
        Event("breakpoint", {{"reason", "changed"}, {"breakpoint", breakpoint}});
    }
    Output("the program has changed on disk: rebuilt and restarted");
    if (session_.State() == SessionState::Running)
      Event("continued", {{"threadId", ThreadId}, {"allThreadsContinued", true}});
  }
  const SessionState state = session_.State();
  if (state == SessionState::Paused && (last_state_ != SessionState::Paused || entry_pending_)) TellStop();
  last_state_ = state;
}

// ---- what the client reads ----------------------------------------------------------------------

Json DebugAdapter::SourceAt(uint16_t address, Json& frame) {
  const assembler::LineAddress* best = nullptr;
  for (const assembler::LineAddress& entry : session_.Lines()) {
    if (entry.address == address) {
      best = &entry;
      break;
    }
  }
  if (best == nullptr) return frame;
  const std::string& path = Canonical(best->file);
  frame["source"] = {{"name", std::filesystem::path(path).filename().string()}, {"path", path}};
  frame["line"] = best->line;
  return frame;
}

Json DebugAdapter::StackTrace(const Json& arguments) {
  const Machine& machine = *session_.MachineIfNotRunning();
  const std::vector<CallFrame> chain = ReadCallChain(machine);
  const size_t start = std::min<size_t>(arguments.value("startFrame", 0), chain.size());
  const size_t levels = arguments.value("levels", 0);
  const size_t end = levels == 0 ? chain.size() : std::min(chain.size(), start + levels);
  Json frames = Json::array();
  for (size_t i = start; i < end; ++i) {
    const CallFrame& call = chain[i];
    // The routine a frame stands in: the nearest label at or below where it stands.
    std::string name = Word(call.site);
    for (int back = 0; back < 0x1000; back += 2) {
      if (const std::string* label = session_.Symbols().NameOf(static_cast<uint16_t>(call.site - back))) {
        name = *label + (back != 0 ? "+" + std::to_string(back) : "");
        break;
      }
      if (back >= call.site) break;
    }
    Json frame{{"id", static_cast<int>(i)},
               {"name", name + " (WP " + Word(call.wp) + ")"},
               {"line", 0},
               {"column", 0},
               {"instructionPointerReference", MemoryReference(call.site)}};
    frames.push_back(SourceAt(call.site, frame));
  }
  return {{"stackFrames", frames}, {"totalFrames", chain.size()}};
}

Json DebugAdapter::Scopes(const Json&) {
  return {{"scopes",
           {{{"name", "CPU"}, {"variablesReference", CpuScope}, {"expensive", false}},
            {{"name", "Workspace"}, {"variablesReference", WorkspaceScope}, {"expensive", false}},
            {{"name", "VDP"}, {"variablesReference", VdpScope}, {"expensive", false}}}}};
}

Json DebugAdapter::Variables(const Json& arguments) {
  const Machine& machine = *session_.MachineIfNotRunning();
  const CpuRegisters& cpu = machine.cpu;
  Json variables = Json::array();
  switch (arguments.at("variablesReference").get<int>()) {
    case CpuScope: {
      std::string flags;
      for (const StatusFlagName& flag : StatusFlagNames) {
        if ((cpu.ST & flag.bit) != 0) flags += std::string(" ") + flag.name;
      }
      variables.push_back(Variable("PC", Word(cpu.PC)));
      variables.push_back(Variable("WP", Word(cpu.WP)));
      variables.push_back(Variable("ST", Word(cpu.ST) + flags, StatusFlags));
      variables.push_back(Variable("interrupt mask", std::to_string(cpu.ST & 0xF)));
      break;
    }
    case StatusFlags:
      for (const StatusFlagName& flag : StatusFlagNames)
        variables.push_back(Variable(flag.name, (cpu.ST & flag.bit) != 0 ? "1" : "0"));
      break;
    case WorkspaceScope:
      for (unsigned n = 0; n < 16; ++n) {
        Json variable = Variable("R" + std::to_string(n), Word(machine.Register(n)));
        variable["memoryReference"] = MemoryReference(cpu.WP + 2 * n);
        variable["evaluateName"] = "R" + std::to_string(n);
        variables.push_back(variable);
      }
      break;
    case VdpScope: {
      const VdpChip& vdp = machine.cpu.bus.Vdp;
      for (unsigned n = 0; n < 8; ++n)
        variables.push_back(Variable("VR" + std::to_string(n), ">" + Hex4(vdp.VR[n]).substr(2)));
      variables.push_back(Variable("status", ">" + Hex4(vdp.VdpStatus).substr(2)));
      variables.push_back(Variable("address", Word(vdp.VDPADD & 0x3FFF)));
      break;
    }
    default:
      throw RequestError("no variables have the reference " + arguments["variablesReference"].dump());
  }
  return {{"variables", variables}};
}

uint16_t DebugAdapter::AddressOf(const Json& reference, const Json& offset) const {
  const host::AddressEntry entry = ReadReference(reference.get<std::string>(), session_.Symbols());
  if (!entry.ok)
    throw RequestError("the memory reference '" + reference.get<std::string>() +
                       "' is no address: " + entry.problem);
  return static_cast<uint16_t>(entry.address + offset.get<int64_t>());
}

Json DebugAdapter::ReadMemory(const Json& arguments) {
  const Machine& machine = *session_.MachineIfNotRunning();
  const uint16_t address = AddressOf(arguments.at("memoryReference"), arguments.value("offset", Json(0)));
  const auto count = arguments.at("count").get<int64_t>();
  if (count < 0) throw RequestError("readMemory needs a count of 0 or more bytes");
  const size_t readable = std::min<size_t>({static_cast<size_t>(count), MaxReadBytes - address});
  std::vector<uint8_t> bytes(readable);
  for (size_t i = 0; i < readable; ++i) bytes[i] = machine.PeekByte(static_cast<uint16_t>(address + i));
  return {{"address", MemoryReference(address)},
          {"data", Base64(bytes)},
          {"unreadableBytes", static_cast<size_t>(count) - readable}};
}

Json DebugAdapter::WriteMemory(const Json& arguments) {
  const uint16_t address = AddressOf(arguments.at("memoryReference"), arguments.value("offset", Json(0)));
  const std::vector<uint8_t> bytes = FromBase64(arguments.at("data").get<std::string>());
  if (bytes.size() > MaxReadBytes - address)
    throw RequestError("the data runs past the end of memory (FFFF)");
  Debugger& debugger = *session_.PausedDebugger();
  for (size_t i = 0; i < bytes.size(); ++i) debugger.WriteByte(static_cast<uint16_t>(address + i), bytes[i]);
  return {{"offset", 0}, {"bytesWritten", bytes.size()}};
}

Json DebugAdapter::Disassemble(const Json& arguments) {
  const Machine& machine = *session_.MachineIfNotRunning();
  const auto count = arguments.at("instructionCount").get<int64_t>();
  if (count < 0 || count > 0x8000) throw RequestError("disassemble takes 0 to 32768 instructions");
  const uint16_t base = AddressOf(arguments.at("memoryReference"), arguments.value("offset", Json(0)));
  // Instructions before the address are counted as one word each: the start of an earlier one
  // cannot be known from the words alone.
  int64_t address = base + 2 * arguments.value("instructionOffset", int64_t{0});
  Json instructions = Json::array();
  const SymbolTable& symbols = session_.Symbols();
  for (int64_t i = 0; i < count; ++i) {
    if (address < 0 || address > 0xFFFF) {
      instructions.push_back({{"address", "0x" + std::to_string(address)},
                              {"instruction", ""},
                              {"presentationHint", "invalid"}});
      address += 2;
      continue;
    }
    const auto at = static_cast<uint16_t>(address);
    const Disassembly line = DisassembleAt(at, [&machine](uint16_t word) { return machine.PeekWord(word); });
    std::string bytes;
    for (int w = 0; w < line.words; ++w)
      bytes += (w ? " " : "") + Hex4(machine.PeekWord(static_cast<uint16_t>(at + 2 * w)));
    Json instruction{{"address", MemoryReference(at)},
                     {"instructionBytes", bytes},
                     {"instruction", symbols.NameOperands(line.text)}};
    if (const std::string* name = symbols.NameOf(at)) instruction["symbol"] = *name;
    Json place;
    SourceAt(at, place);
    if (place.contains("source")) {
      instruction["location"] = place["source"];
      instruction["line"] = place["line"];
    }
    instructions.push_back(instruction);
    address += 2 * line.words;
  }
  return {{"instructions", instructions}};
}

// A register (R0-R15, PC, WP, ST) reads its value; anything else is an address as the debugger's
// fields take it: hex, a label, an expression.
Json DebugAdapter::Evaluate(const Json& arguments) {
  const std::string expression{host::Trimmed(arguments.at("expression").get<std::string>())};
  std::string upper = expression;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const Machine* machine = session_.MachineIfNotRunning();
  const bool is_register =
      upper == "PC" || upper == "WP" || upper == "ST" ||
      (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'R' &&
       std::all_of(upper.begin() + 1, upper.end(), ::isdigit) && std::stoi(upper.substr(1)) < 16);
  if (is_register) {
    if (machine == nullptr) throw RequestError("the machine is running: pause it to read " + upper);
    const CpuRegisters& cpu = machine->cpu;
    const uint16_t value = upper == "PC"   ? cpu.PC
                           : upper == "WP" ? cpu.WP
                           : upper == "ST" ? cpu.ST
                                           : machine->Register(std::stoi(upper.substr(1)));
    return {{"result", Word(value)}, {"variablesReference", 0}, {"memoryReference", MemoryReference(value)}};
  }
  const host::AddressEntry entry = host::ReadAddress(expression, session_.Symbols());
  if (!entry.ok) throw RequestError(entry.problem);
  std::string result = Word(entry.address);
  if (machine != nullptr) result += " (the word there: " + Word(machine->PeekWord(entry.address)) + ")";
  return {{"result", result}, {"variablesReference", 0}, {"memoryReference", MemoryReference(entry.address)}};
}

}  // namespace tivaloren::dap
