// What the page's script calls: one session, its machine, the debugger and the assembler, with
// results as plain JavaScript objects.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <string>

#include "cpu/cpu_state.h"
#include "cpu/disassembler.h"
#include "host/common/address_entry.h"
#include "host/web/vdp_views.h"
#include "host/web/web_assembler.h"
#include "host/web/web_session.h"
#include "tivaloren_version.h"

namespace tivaloren::web {
namespace {

using emscripten::val;

WebSession& Session() {
  static WebSession session;
  return session;
}

std::span<const uint8_t> BytesOf(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// A copy the page owns: a view into the module's memory would move when the memory grows.
val CopyToJs(const uint8_t* bytes, size_t size) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(size, bytes)).call<val>("slice");
}

const char* PauseCauseName(PauseCause cause) {
  switch (cause) {
    case PauseCause::Breakpoint:
      return "point";
    case PauseCause::PauseRequested:
      return "pause";
    case PauseCause::StepDone:
      return "step";
    case PauseCause::FrameDone:
      return "frame";
    case PauseCause::HistoryStart:
      return "historyStart";
    case PauseCause::MachineStop:
      return "machineStop";
  }
  return "pause";
}

val PointToJs(const host::SessionPoint& point) {
  val out = val::object();
  out.set("id", point.id);
  out.set("kind", static_cast<int>(point.kind));
  out.set("address", point.address);
  out.set("last", point.last);
  out.set("enabled", point.enabled);
  out.set("value", point.value ? val(*point.value) : val::null());
  out.set("register", point.when ? val(point.when->number) : val::null());
  out.set("registerValue", point.when ? val(point.when->value) : val::null());
  out.set("label", point.label_text);
  return out;
}

val EventToJs(const PauseEvent& event) {
  val out = val::object();
  out.set("cause", std::string(PauseCauseName(event.cause)));
  out.set("pointKind", static_cast<int>(event.point.kind));
  out.set("pointId", event.point.id);
  out.set("address", event.address);
  out.set("value", event.value);
  out.set("instructionAddress", event.instruction_address);
  out.set("report", event.report);
  return out;
}

std::string LoadRom(const std::string& bytes) { return Session().LoadRom(BytesOf(bytes)); }
void Restart() { Session().Restart(); }

// What runLines gives the page at every display frame, as one plain object (a value object costs no
// call back into JavaScript per field); the event of a slice that paused comes from pauseEvent.
struct SliceToJs {
  double instructions = 0;
  double frames = 0;
  bool paused = false;
};

PauseEvent& LastPause() {
  static PauseEvent event;
  return event;
}

// What a slice runs to through the debugger: an address, or one of these.
constexpr int RunOn = -1;
constexpr int RunStep = -2;  // the step beginStep began

SliceToJs RunLines(double lines, int run_to) {
  const auto count = static_cast<uint64_t>(lines);
  SliceResult slice;
  if (run_to == RunStep) {
    slice = Session().RunStep(count);
  } else if (run_to == RunOn) {
    slice = Session().RunLines(count);
  } else {
    slice = Session().RunLines(count, static_cast<uint16_t>(run_to));
  }
  if (slice.paused) LastPause() = slice.event;
  return {static_cast<double>(slice.instructions), static_cast<double>(slice.frames), slice.paused};
}

val PauseEventToJs() { return EventToJs(LastPause()); }

val RunLimited(double instruction_limit, double frame_limit) {
  const SliceResult run =
      Session().RunLimited(static_cast<uint64_t>(instruction_limit), static_cast<uint64_t>(frame_limit));
  val out = val::object();
  out.set("instructions", static_cast<double>(run.instructions));
  out.set("frames", static_cast<double>(run.frames));
  return out;
}

val FramePixels() { return CopyToJs(Session().FramePixels(), FrameWidth * FrameHeight * 4); }
// The same pixels without a copy, for drawing at once (the view lasts until the module's memory
// grows), or null when the picture is the one drawn last and always is false.
val FramePixelsToDraw(bool always) {
  const uint8_t* pixels = Session().FramePixelsToDraw(always);
  if (pixels == nullptr) return val::null();
  return val(emscripten::typed_memory_view(FrameWidth * FrameHeight * 4, pixels));
}
bool ReportsPending() { return Session().ReportsPending(); }
double FrameCount() { return static_cast<double>(Session().FrameCount()); }

val TakeReports() {
  val out = val::array();
  for (const FoldedReport& report : Session().TakeReports()) {
    val entry = val::object();
    entry.set("text", report.text);
    entry.set("count", static_cast<double>(report.count));
    out.call<void>("push", entry);
  }
  return out;
}

val Registers() {
  const Machine& machine = Session().machine();
  val out = val::object();
  out.set("pc", machine.cpu.PC);
  out.set("wp", machine.cpu.WP);
  out.set("st", machine.cpu.ST);
  val r = val::array();
  for (unsigned n = 0; n < 16; ++n) r.call<void>("push", machine.Register(n));
  out.set("r", r);
  return out;
}

// ST's flags as the debugger names them, from the highest bit.
val StatusFlags() {
  val out = val::array();
  for (const StatusFlagName& flag : StatusFlagNames) {
    val entry = val::array();
    entry.call<void>("push", std::string(flag.name));
    entry.call<void>("push", flag.bit);
    out.call<void>("push", entry);
  }
  return out;
}

val Memory(int address, int length) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < length; ++i)
    bytes.push_back(Session().machine().PeekByte(static_cast<uint16_t>(address + i)));
  return CopyToJs(bytes.data(), bytes.size());
}

// The VDP's registers and the table addresses they give, as the renderers read them.
val VdpState() {
  const VdpChip& vdp = Session().machine().cpu.bus.Vdp;
  val out = val::object();
  val registers = val::array();
  for (const uint8_t value : vdp.VR) registers.call<void>("push", value);
  out.set("registers", registers);
  out.set("status", vdp.VdpStatus);
  out.set("address", vdp.VDPADD);
  const VdpTableBases bases = VdpTableBasesOf(vdp);
  out.set("names", bases.names);
  out.set("patterns", bases.patterns);
  out.set("colours", bases.colours);
  out.set("sprites", bases.sprites);
  out.set("spritePatterns", bases.sprite_patterns);
  return out;
}

val PictureToJs(const VdpPicture& picture) {
  val out = val::object();
  out.set("width", picture.width);
  out.set("height", picture.height);
  out.set("rgba", CopyToJs(picture.rgba.data(), picture.rgba.size()));
  return out;
}

// The debugger's VDP viewers: "names", "patterns", "colours" as pictures, "sprites" as the list.
val VdpView(const std::string& table) {
  const Machine& machine = Session().machine();
  const VdpChip& vdp = machine.cpu.bus.Vdp;
  if (table == "names") return PictureToJs(NameTablePicture(vdp, machine.screen));
  if (table == "patterns") return PictureToJs(PatternTablePicture(vdp, machine.screen));
  if (table == "colours") return PictureToJs(ColourTablePicture(vdp));
  val sprites = val::array();
  const bool large = LargeSprites(vdp);
  for (const SpriteAttributes& sprite : SpriteList(vdp)) {
    val entry = val::object();
    entry.set("y", sprite.y);
    entry.set("x", sprite.x);
    entry.set("name", sprite.name);
    entry.set("colour", sprite.colour);
    entry.set("earlyClock", sprite.early_clock);
    entry.set("top", sprite.top);
    entry.set("left", sprite.left);
    entry.set("firstPattern", sprite.first_pattern);
    entry.set("patternAddress", VdpTableBasesOf(vdp).sprite_patterns + sprite.first_pattern * 8);
    sprites.call<void>("push", entry);
  }
  val out = val::object();
  out.set("large", large);
  out.set("magnified", MagnifiedSprites(vdp));
  out.set("list", sprites);
  return out;
}

val Vram(int address, int length) {
  const VdpChip& vdp = Session().machine().cpu.bus.Vdp;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < length; ++i) bytes.push_back(vdp.VRAM[(address + i) & (VramSize - 1)]);
  return CopyToJs(bytes.data(), bytes.size());
}

val Disassemble(int address, int count) {
  const Machine& machine = Session().machine();
  val out = val::array();
  auto at = static_cast<uint16_t>(address);
  for (int i = 0; i < count; ++i) {
    const Disassembly line = DisassembleAt(at, [&](uint16_t a) { return machine.PeekWord(a); });
    val entry = val::object();
    entry.set("address", at);
    val words = val::array();
    for (int w = 0; w < line.words; ++w)
      words.call<void>("push", machine.PeekWord(static_cast<uint16_t>(at + 2 * w)));
    entry.set("words", words);
    const SymbolTable& symbols = Session().Symbols();
    entry.set("text", symbols.NameOperands(line.text));
    if (const std::string* name = symbols.NameOf(at)) {
      entry.set("label", *name);
      entry.set("defined", *symbols.LocationOf(at));
    }
    out.call<void>("push", entry);
    at = static_cast<uint16_t>(at + 2 * line.words);
  }
  return out;
}

val Command(const std::string& name, int address) {
  return EventToJs(Session().Command(name, static_cast<uint16_t>(address)));
}

// Step over or step out: null when the step goes on in the slices of runLines(lines, -2), else the
// event of the one instruction it was.
val BeginStep(const std::string& name) {
  const std::optional<PauseEvent> event = Session().BeginStep(name);
  return event ? EventToJs(*event) : val::null();
}

// {kind, where, value, condition}: the point list's fields as typed, read by the desktop program's
// reader (hex as the views show it, labels, expressions, ranges FIRST..LAST); or a point as numbers
// {kind, address, last, value, register, registerValue} (the last four may be null), as a click on a
// line sets one. {id} of the new point, or {id: 0, problem} with the field and the reason.
val AddPoint(const val& fields) {
  const auto text = [&](const char* name) {
    return fields[name].isString() ? fields[name].as<std::string>() : std::string();
  };
  const auto given = [&](const char* name) { return !fields[name].isNull() && !fields[name].isUndefined(); };
  const auto number = [&](const char* name) { return static_cast<uint16_t>(fields[name].as<int>()); };
  const auto kind = static_cast<WatchKind>(fields["kind"].as<int>());
  std::string problem;
  int id = 0;
  if (fields["where"].isString() || !given("address")) {
    id = Session().AddPoint(kind, text("where"), text("value"), text("condition"), problem);
  } else {
    DebugPoint point{.kind = kind, .address = number("address")};
    point.last = given("last") ? number("last") : point.address;
    if (given("value")) point.value = number("value");
    if (given("register"))
      point.when =
          RegisterCondition{static_cast<uint8_t>(fields["register"].as<int>()), number("registerValue")};
    id = Session().AddPoint(point, problem);
  }
  val out = val::object();
  out.set("id", id);
  if (id == 0) out.set("problem", problem);
  return out;
}
// A breakpoint (or another kind of point) at one address, as a click sets it.
int AddPointAt(int kind, int address) {
  return Session().AddPointAt(static_cast<WatchKind>(kind), static_cast<uint16_t>(address));
}
void ClearPoints() { Session().ClearPoints(); }
// An address as the debugger's fields read it: {address} or {problem}.
val ReadAddressText(const std::string& text) {
  const host::AddressEntry entry = host::ReadAddress(text, Session().Symbols());
  val out = val::object();
  if (entry.ok) {
    out.set("address", entry.address);
  } else {
    out.set("problem", entry.problem);
  }
  return out;
}
// The symbols of the program that runs, as the symbol file tivaloren-asm --symbols writes them
// (empty: none); returns why the text is refused, or "".
std::string SetSymbols(const std::string& text) {
  SymbolTable symbols;
  std::string problem;
  if (!text.empty() && !symbols.Parse(text, problem)) return problem;
  Session().SetSymbols(std::move(symbols));
  return {};
}
// What each kind of point takes, from the debugger's table: [{takesAddress, takesValue, needsValue}].
val PointKinds() {
  val out = val::array();
  for (const WatchKindRule& rule : WatchKindRules) {
    val kind = val::object();
    kind.set("takesAddress", rule.takes_address);
    kind.set("takesValue", rule.takes_value);
    kind.set("needsValue", rule.needs_value);
    out.call<void>("push", kind);
  }
  return out;
}
bool SetPointEnabled(int id, bool enabled) { return Session().SetPointEnabled(id, enabled); }
bool DeletePoint(int id) { return Session().DeletePoint(id); }
val Points() {
  val out = val::array();
  for (const host::SessionPoint& point : Session().Points()) out.call<void>("push", PointToJs(point));
  return out;
}
bool DebuggerAttached() { return Session().DebuggerAttached(); }
double Position() { return static_cast<double>(Session().Position()); }
int HistoryFrameCount() { return static_cast<int>(Session().HistoryFrameCount()); }
int HistoryFrameOnShow() { return static_cast<int>(Session().HistoryFrameOnShow()); }
double HistoryBytes() { return static_cast<double>(Session().HistoryBytes()); }
val SeekFrame(int index) { return EventToJs(Session().SeekFrame(static_cast<size_t>(std::max(index, 0)))); }
val RewindFrames(int frames) {
  return EventToJs(Session().RewindFrames(static_cast<size_t>(std::max(frames, 0))));
}
void WriteByte(int address, int value) {
  Session().WriteByte(static_cast<uint16_t>(address), static_cast<uint8_t>(value));
}
void SetRegister(const std::string& name, int value) {
  Session().SetRegister(name, static_cast<uint16_t>(value));
}

val SaveState() {
  const std::vector<uint8_t> bytes = Session().SaveState();
  return CopyToJs(bytes.data(), bytes.size());
}
std::string LoadState(const std::string& bytes) { return Session().LoadState(BytesOf(bytes)); }

val DiagnosticToJs(const assembler::Diagnostic& diagnostic) {
  val out = val::object();
  out.set("file", FileShown(diagnostic.file));
  out.set("line", diagnostic.line);
  out.set("column", diagnostic.column);
  out.set("message", diagnostic.message);
  return out;
}

val AssemblyToJs(assembler::AssemblyResult result) {
  val out = val::object();
  const bool ok = result.errors.empty();
  out.set("ok", ok);
  out.set("rom", ok ? CopyToJs(result.image.data(), result.image.size()) : val::null());
  val errors = val::array();
  for (const auto& error : result.errors) errors.call<void>("push", DiagnosticToJs(error));
  out.set("errors", errors);
  val warnings = val::array();
  for (const auto& warning : result.warnings) warnings.call<void>("push", DiagnosticToJs(warning));
  out.set("warnings", warnings);
  val symbols = val::array();
  for (auto& symbol : result.symbols) {
    symbol.file = FileShown(symbol.file);
    val entry = val::object();
    entry.set("name", symbol.name);
    entry.set("value", symbol.value);
    entry.set("file", symbol.file);
    entry.set("line", symbol.line);
    symbols.call<void>("push", entry);
  }
  out.set("symbols", symbols);
  // The symbol file tivaloren-asm --symbols writes for the same files.
  out.set("symbolFile", assembler::FormatSymbols(result.symbols));
  val lines = val::array();
  for (const auto& placed : result.line_addresses) {
    val entry = val::object();
    entry.set("file", FileShown(placed.file));
    entry.set("line", placed.line);
    entry.set("address", placed.address);
    lines.call<void>("push", entry);
  }
  out.set("lines", lines);
  out.set("listing", result.listing);
  return out;
}

// files: [{name, text}]; main: the name of the one assembled.
val AssembleFiles(const val& files, const std::string& main) {
  std::vector<ProjectFile> project;
  const auto count = files["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i)
    project.push_back({files[i]["name"].as<std::string>(), files[i]["text"].as<std::string>()});
  return AssemblyToJs(AssembleProject(project, main));
}

val Assemble(const std::string& source, const std::string& name) {
  return AssemblyToJs(AssembleProject({{name, source}}, name));
}

// A symbol file as tivaloren-asm --symbols writes it: {symbols: [{name, value, file, line}]} or
// {problem}.
val ParseSymbolFile(const std::string& text) {
  std::vector<assembler::SymbolEntry> symbols;
  std::string problem;
  val out = val::object();
  if (!assembler::ParseSymbols(text, symbols, problem)) {
    out.set("problem", problem);
    return out;
  }
  val list = val::array();
  for (const auto& symbol : symbols) {
    val entry = val::object();
    entry.set("name", symbol.name);
    entry.set("value", symbol.value);
    entry.set("file", symbol.file);
    entry.set("line", symbol.line);
    list.call<void>("push", entry);
  }
  out.set("symbols", list);
  return out;
}

// The desktop program's menu texts, from the same table: {Open: "開く(&O)", ...} and the menus' own
// titles in order.
val MenuTexts() {
  val items = val::object();
  val popups = val::array();
#define MENU_POPUP(text) popups.call<void>("push", std::string(text));
#define MENU_END()
#define MENU_SEPARATOR()
#define MENU_ITEM(name, number, text) items.set(#name, std::string(text));
#include "host/common/menu_bar.def"
#undef MENU_POPUP
#undef MENU_END
#undef MENU_SEPARATOR
#undef MENU_ITEM
  val out = val::object();
  out.set("items", items);
  out.set("popups", popups);
  return out;
}

std::string Version() { return version::DesktopNumber; }

EMSCRIPTEN_BINDINGS(tivaloren) {
  emscripten::function("loadRom", &LoadRom);
  emscripten::function("restart", &Restart);
  emscripten::value_object<SliceToJs>("Slice")
      .field("instructions", &SliceToJs::instructions)
      .field("frames", &SliceToJs::frames)
      .field("paused", &SliceToJs::paused);
  emscripten::function("runLines", &RunLines);
  emscripten::function("pauseEvent", &PauseEventToJs);
  emscripten::function("framePixelsToDraw", &FramePixelsToDraw);
  emscripten::function("reportsPending", &ReportsPending);
  emscripten::function("runLimited", &RunLimited);
  emscripten::function("framePixels", &FramePixels);
  emscripten::function("frameCount", &FrameCount);
  emscripten::function("takeReports", &TakeReports);
  emscripten::function("registers", &Registers);
  emscripten::function("statusFlags", &StatusFlags);
  emscripten::function("memory", &Memory);
  emscripten::function("disassemble", &Disassemble);
  emscripten::function("vdpState", &VdpState);
  emscripten::function("vram", &Vram);
  emscripten::function("vdpView", &VdpView);
  emscripten::function("command", &Command);
  emscripten::function("beginStep", &BeginStep);
  emscripten::function("addPoint", &AddPoint);
  emscripten::function("addPointAt", &AddPointAt);
  emscripten::function("clearPoints", &ClearPoints);
  emscripten::function("readAddress", &ReadAddressText);
  emscripten::function("setSymbols", &SetSymbols);
  emscripten::function("pointKinds", &PointKinds);
  emscripten::function("setPointEnabled", &SetPointEnabled);
  emscripten::function("deletePoint", &DeletePoint);
  emscripten::function("points", &Points);
  emscripten::function("debuggerAttached", &DebuggerAttached);
  emscripten::function("position", &Position);
  emscripten::function("historyFrameCount", &HistoryFrameCount);
  emscripten::function("historyFrameOnShow", &HistoryFrameOnShow);
  emscripten::function("historyBytes", &HistoryBytes);
  emscripten::function("seekFrame", &SeekFrame);
  emscripten::function("rewindFrames", &RewindFrames);
  emscripten::function("writeByte", &WriteByte);
  emscripten::function("setRegister", &SetRegister);
  emscripten::function("saveState", &SaveState);
  emscripten::function("loadState", &LoadState);
  emscripten::function("assemble", &Assemble);
  emscripten::function("assembleFiles", &AssembleFiles);
  emscripten::function("parseSymbolFile", &ParseSymbolFile);
  emscripten::function("menuTexts", &MenuTexts);
  emscripten::function("version", &Version);
}

}  // namespace
}  // namespace tivaloren::web
