'use strict';
// The editor's language features, all from the assembler's language service in the module: token
// spans for highlighting, hover, go to definition and completion (on the analysis of the project
// the workspace last made as it was typed).
const LanguageHooks = (module, notify) => ({
  tokens: (file, text) => module.classifyLine(text),
  hover(file, line, column) {
    const hover = module.hoverAt(file, line, column);
    return hover ? hover.text : null;
  },
  definition: (file, line, column) => module.definitionAt(file, line, column),
  // A definition outside the project (in the built-in library): said, not opened.
  elsewhere: (target) => notify(`${target.file}:${target.line}`),
  complete: (file, line, column, text) => module.completionsAt(text, column),
});
