// The assembler's language service as the page's editor asks it: token spans of a line, an analysis
// of the project as it is typed (its problems, kept for the questions that follow), hover, go to
// definition and completion. The service counts columns in bytes; the editor counts UTF-16 code
// units, so columns are turned from one to the other here, on the line's own text.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "host/web/web_assembler.h"
#include "tools/asm/language_service.h"

namespace tivaloren::web {
namespace {

using emscripten::val;

// The UTF-16 column (1-based) of a byte column of a UTF-8 line, and back.
int Utf16Column(std::string_view line, int byte_column) {
  int units = 0;
  const auto end = std::min<size_t>(line.size(), static_cast<size_t>(std::max(0, byte_column - 1)));
  for (size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units + 1 + std::max(0, byte_column - 1 - static_cast<int>(line.size()));
}
int ByteColumn(std::string_view line, int utf16_column) {
  int units = 0;
  size_t i = 0;
  while (i < line.size() && units < utf16_column - 1) {
    const auto c = static_cast<unsigned char>(line[i]);
    units += c >= 0xF0 ? 2 : 1;
    ++i;
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
  }
  return static_cast<int>(i) + 1;
}

struct Project {
  std::vector<ProjectFile> files;
  language::Analysis analysis;
};
Project& Current() {
  static Project project;
  return project;
}

// Line n (1-based) of a file the analysis read, or of the project's files.
std::string_view LineOf(const std::string& path, int n) {
  const auto& files = Current().analysis.files;
  const auto file = files.find(path);
  if (file == files.end()) return {};
  std::string_view text = file->second;
  for (int i = 1; i < n; ++i) {
    const size_t newline = text.find('\n');
    if (newline == std::string_view::npos) return {};
    text.remove_prefix(newline + 1);
  }
  return text.substr(0, text.find('\n'));
}

val LocationToJs(const language::Location& at) {
  const std::string_view line = LineOf(at.file, at.line);
  val out = val::object();
  out.set("file", FileShown(at.file));
  out.set("line", at.line);
  out.set("column", Utf16Column(line, at.column));
  out.set("endColumn", Utf16Column(line, at.column + at.length));
  return out;
}

// [{from, to, kind}] with from and to 0-based UTF-16 offsets in the line.
val ClassifyLine(const std::string& line) {
  val out = val::array();
  for (const language::Span& span : language::ClassifyLine(line)) {
    val entry = val::object();
    entry.set("from", Utf16Column(line, span.column) - 1);
    entry.set("to", Utf16Column(line, span.column + span.length) - 1);
    entry.set("kind", std::string(language::TokenClassName(span.token_class)));
    out.call<void>("push", entry);
  }
  return out;
}

// Analyses the project (files: [{name, text}], main: the one assembled) and keeps the analysis for
// hover, definition and completion. Returns {ok, problems: [{file, line, column, endColumn, message,
// severity}]}.
val AnalyzeProject(const val& files, const std::string& main) {
  Project& project = Current();
  project.files.clear();
  const auto count = files["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i)
    project.files.push_back({files[i]["name"].as<std::string>(), files[i]["text"].as<std::string>()});
  const ProjectInput input = ForAssembler(project.files, main);
  project.analysis = language::Analyze(input.path, input.source, input.includes, input.options);
  val problems = val::array();
  for (const language::Problem& problem : project.analysis.problems) {
    val entry = LocationToJs(problem.at);
    entry.set("message", problem.message);
    entry.set("severity", std::string(problem.severity == assembler::Severity::Error ? "error" : "warning"));
    problems.call<void>("push", entry);
  }
  val out = val::object();
  out.set("ok", project.analysis.assembled);
  out.set("problems", problems);
  return out;
}

// The analysis's path of a file the page names, and the byte column of its UTF-16 column.
std::string PathOf(const std::string& file) {
  const std::string path = ProjectPath(file);
  return Current().analysis.files.contains(path) ? path : file;
}

val HoverAt(const std::string& file, int line, int column) {
  const std::string path = PathOf(file);
  const auto hover =
      language::HoverAt(Current().analysis, path, line, ByteColumn(LineOf(path, line), column));
  if (!hover) return val::null();
  val out = LocationToJs(hover->span);
  // The page names a project file by its own name ("game.asm", not "project/game.asm").
  std::string text = hover->text;
  for (const ProjectFile& project_file : Current().files) {
    const std::string shown_path = ProjectPath(project_file.name);
    for (size_t at = text.find(shown_path); at != std::string::npos; at = text.find(shown_path, at))
      text.replace(at, shown_path.size(), project_file.name);
  }
  out.set("text", text);
  return out;
}

val DefinitionAt(const std::string& file, int line, int column) {
  const std::string path = PathOf(file);
  const auto target =
      language::DefinitionAt(Current().analysis, path, line, ByteColumn(LineOf(path, line), column));
  return target ? LocationToJs(*target) : val::null();
}

// {from, options: [{label, type, detail}]}: from is the UTF-16 column where the word being typed
// begins (the editor filters the options by it).
val CompletionsAt(const std::string& line_text, int column) {
  static constexpr const char* Types[] = {"keyword", "keyword", "variable", "constant"};
  const int byte_column = ByteColumn(line_text, column);
  val options = val::array();
  for (const language::Completion& c : language::CompletionsAt(&Current().analysis, line_text, byte_column)) {
    val entry = val::object();
    entry.set("label", c.label);
    entry.set("type", std::string(Types[static_cast<int>(c.kind)]));
    entry.set("detail", c.detail);
    options.call<void>("push", entry);
  }
  // The word being typed: the span of the line's classification that ends at the column.
  int from = column;
  for (const language::Span& span : language::ClassifyLine(line_text)) {
    if (span.column < byte_column && span.column + span.length >= byte_column)
      from = Utf16Column(line_text, span.column);
  }
  val out = val::object();
  out.set("from", from);
  out.set("options", options);
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tivaloren_language) {
  emscripten::function("classifyLine", &ClassifyLine);
  emscripten::function("analyzeProject", &AnalyzeProject);
  emscripten::function("hoverAt", &HoverAt);
  emscripten::function("definitionAt", &DefinitionAt);
  emscripten::function("completionsAt", &CompletionsAt);
}

}  // namespace tivaloren::web
