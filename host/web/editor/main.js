// The page's code editor, built on CodeMirror 6 and bundled by esbuild into the site's editor.js.
// It knows nothing of the assembly language itself: what a token is, what a symbol means, what to
// complete and where a name is defined all come from the page (which asks the assembler's language
// service in the module). It keeps one editor state per file, so that each file has its own undo
// history and its breakpoints, which move with the lines they are on as the text is edited.
import { EditorState, StateEffect, StateField, RangeSet, Prec } from '@codemirror/state';
import {
  EditorView, keymap, lineNumbers, gutter, GutterMarker, Decoration, ViewPlugin, hoverTooltip,
  highlightActiveLine, highlightActiveLineGutter, drawSelection, highlightSpecialChars,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { indentService } from '@codemirror/language';
import { searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { autocompletion, completionKeymap } from '@codemirror/autocomplete';
import { setDiagnostics, lintGutter, lintKeymap } from '@codemirror/lint';
import { zipSync, unzipSync, strToU8, strFromU8 } from 'fflate';

// ---- breakpoints: markers in the "breakpoints" gutter, mapped through every edit ----
const toggleBreakpoint = StateEffect.define();   // {pos}
const setBreakpoints = StateEffect.define();     // [line numbers]
const breakpointMarker = new (class extends GutterMarker {
  toDOM() {
    const dot = document.createElement('span');
    dot.className = 'breakpoint-dot';
    dot.textContent = '●';
    return dot;
  }
})();
const breakpointField = StateField.define({
  create: () => RangeSet.empty,
  update(set, transaction) {
    let next = set.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(setBreakpoints)) {
        const doc = transaction.state.doc;
        const starts = [...new Set(effect.value.filter((n) => n >= 1 && n <= doc.lines))].sort((a, b) => a - b)
          .map((n) => breakpointMarker.range(doc.line(n).from));
        next = RangeSet.of(starts);
      } else if (effect.is(toggleBreakpoint)) {
        const at = effect.value.pos;
        let found = false;
        next.between(at, at, () => { found = true; });
        next = found ? next.update({ filter: (from) => from !== at }) : next.update({ add: [breakpointMarker.range(at)] });
      }
    }
    return next;
  },
});
const breakpointLines = (state) => {
  const lines = [];
  const seen = new Set();
  state.field(breakpointField).between(0, state.doc.length, (from) => {
    const n = state.doc.lineAt(from).number;
    if (!seen.has(n)) { seen.add(n); lines.push(n); }
  });
  return lines;
};

// ---- the line at PC ----
const setPcLine = StateEffect.define();  // a line number, or 0 for none
const pcDecoration = Decoration.line({ class: 'pc-line' });
const pcField = StateField.define({
  create: () => Decoration.none,
  update(set, transaction) {
    let next = set.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(setPcLine)) continue;
      const n = effect.value;
      next = n >= 1 && n <= transaction.state.doc.lines
        ? Decoration.set([pcDecoration.range(transaction.state.doc.line(n).from)]) : Decoration.none;
    }
    return next;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// ---- highlighting from the language service's token spans, line by line, for the visible lines ----
function tokenHighlighter(tokensOf) {
  const cache = new Map();  // line text -> decorations relative to the line's start
  const marks = new Map();
  const markFor = (kind) => {
    if (!marks.has(kind)) marks.set(kind, Decoration.mark({ class: `tok-${kind}` }));
    return marks.get(kind);
  };
  const spansOf = (text) => {
    let spans = cache.get(text);
    if (!spans) {
      spans = tokensOf(text) || [];
      if (cache.size > 20000) cache.clear();
      cache.set(text, spans);
    }
    return spans;
  };
  const build = (view) => {
    const ranges = [];
    for (const { from, to } of view.visibleRanges) {
      for (let pos = from; pos <= to;) {
        const line = view.state.doc.lineAt(pos);
        for (const span of spansOf(line.text)) {
          if (span.to > span.from) ranges.push(markFor(span.kind).range(line.from + span.from, line.from + span.to));
        }
        pos = line.to + 1;
      }
    }
    return Decoration.set(ranges, true);
  };
  return ViewPlugin.fromClass(class {
    constructor(view) { this.decorations = build(view); }
    update(update) {
      if (update.docChanged || update.viewportChanged || update.transactions.some((t) => t.effects.some((e) => e.is(refreshTokens)))) {
        this.decorations = build(update.view);
      }
    }
  }, { decorations: (plugin) => plugin.decorations });
}
const refreshTokens = StateEffect.define();

// Line and column (1-based) of a position, and back.
const placeOf = (state, pos) => {
  const line = state.doc.lineAt(pos);
  return { line: line.number, column: pos - line.from + 1 };
};
const positionOf = (state, line, column = 1) => {
  const n = Math.min(Math.max(1, line), state.doc.lines);
  const text = state.doc.line(n);
  return Math.min(text.from + Math.max(0, column - 1), text.to);
};

// An editor over a set of files, one shown at a time. hooks (all optional):
//   changed(file, text), breakpointsChanged(file, lines, toggled: a click, not an edit that moved them), tokens(file, lineText) -> [{from, to, kind}],
//   hover(file, line, column) -> text or null,
//   complete(file, line, column, lineText) -> {from: column, options: [{label, type, detail}]},
//   definition(file, line, column) -> {file, line, column} or null, elsewhere(target) for a
//   definition in no file of the editor, run() (Ctrl+Enter)
function createEditor(parent, hooks = {}) {
  const states = new Map();       // file -> EditorState
  const diagnostics = new Map();  // file -> [{line, column, message, severity}]
  let current = null;
  let view = null;
  let silent = false;

  const definitionAt = (pos) => {
    if (!hooks.definition) return false;
    const { line, column } = placeOf(view.state, pos);
    const target = hooks.definition(current, line, column);
    if (!target) return false;
    if (!api.gotoLine(target.file, target.line, target.column)) hooks.elsewhere?.(target);
    return true;
  };
  const extensions = () => [
    lineNumbers({ domEventHandlers: { mousedown: (v, block) => { toggleAt(v, block.from); return true; } } }),
    gutter({
      class: 'breakpoints',
      markers: (v) => v.state.field(breakpointField),
      initialSpacer: () => breakpointMarker,
      domEventHandlers: { mousedown: (v, block) => { toggleAt(v, block.from); return true; } },
    }),
    breakpointField,
    pcField,
    lintGutter(),
    highlightActiveLineGutter(),
    highlightSpecialChars(),
    history(),
    drawSelection(),
    highlightActiveLine(),
    highlightSelectionMatches(),
    EditorState.tabSize.of(8),
    // A new line keeps the indentation of the line it was made from (the fields of a source line
    // are separated by blanks, so an empty label field is an indentation worth keeping).
    indentService.of(() => null),
    tokenHighlighter((text) => (hooks.tokens ? hooks.tokens(current, text) : [])),
    autocompletion({
      override: [(context) => {
        if (!hooks.complete) return null;
        const { line, column } = placeOf(context.state, context.pos);
        const answer = hooks.complete(current, line, column, context.state.doc.lineAt(context.pos).text);
        if (!answer || answer.options.length === 0) return null;
        const from = context.state.doc.lineAt(context.pos).from + answer.from - 1;
        if (from === context.pos && !context.explicit) return null;
        return { from, options: answer.options, validFor: /^[\w$]*$/ };
      }],
    }),
    hoverTooltip((v, pos) => {
      if (!hooks.hover) return null;
      const { line, column } = placeOf(v.state, pos);
      const text = hooks.hover(current, line, column);
      if (!text) return null;
      return {
        pos,
        create() {
          const dom = document.createElement('div');
          dom.className = 'cm-symbol-hover';
          dom.textContent = text;
          return { dom };
        },
      };
    }),
    Prec.highest(keymap.of([
      { key: 'Mod-Enter', run: () => { hooks.run?.(); return true; } },
      { key: 'F12', run: (v) => definitionAt(v.state.selection.main.head) },
    ])),
    keymap.of([...defaultKeymap, ...searchKeymap, ...historyKeymap, ...completionKeymap, ...lintKeymap, indentWithTab]),
    EditorView.domEventHandlers({
      mousedown(event, v) {
        if (!(event.ctrlKey || event.metaKey)) return false;
        const pos = v.posAtCoords({ x: event.clientX, y: event.clientY });
        return pos !== null && definitionAt(pos);
      },
    }),
    EditorView.updateListener.of((update) => {
      if (silent) return;
      if (update.docChanged) hooks.changed?.(current, update.state.doc.toString());
      const toggled = update.transactions.some((t) => t.effects.some((e) => e.is(toggleBreakpoint)));
      if (toggled || (update.docChanged && update.startState.field(breakpointField).size > 0)) {
        hooks.breakpointsChanged?.(current, breakpointLines(update.state), toggled);
      }
    }),
  ];
  function toggleAt(v, pos) {
    v.dispatch({ effects: toggleBreakpoint.of({ pos: v.state.doc.lineAt(pos).from }) });
  }
  const newState = (text, breakpoints = []) => {
    let state = EditorState.create({ doc: text, extensions: extensions() });
    if (breakpoints.length) state = state.update({ effects: setBreakpoints.of(breakpoints) }).state;
    return state;
  };
  const lintEntries = (state, file) => (diagnostics.get(file) || []).map((d) => {
    const from = positionOf(state, d.line, d.column);
    const line = state.doc.lineAt(from);
    const end = d.endColumn > d.column ? positionOf(state, d.line, d.endColumn) : line.to;
    return { from, to: Math.max(end, from), severity: d.severity, message: d.message };
  });
  // Replaces the shown state without telling the page (it is a switch, not an edit).
  const show = (file) => {
    if (view && current !== null) states.set(current, view.state);
    current = file;
    silent = true;
    const state = states.get(file);
    if (!view) view = new EditorView({ state, parent });
    else view.setState(state);
    view.dispatch(setDiagnostics(view.state, lintEntries(view.state, file)));
    silent = false;
  };
  const stateOf = (file) => (file === current && view ? view.state : states.get(file));

  const api = {
    get view() { return view; },
    get file() { return current; },
    files() { return [...states.keys()]; },
    // Sets the project's files, each with its breakpoint lines, and shows one of them.
    load(files, shown) {
      states.clear();
      current = null;
      for (const file of files) states.set(file.name, newState(file.text, file.breakpoints || []));
      diagnostics.clear();
      show(states.has(shown) ? shown : files[0].name);
    },
    add(name, text) {
      states.set(name, newState(text));
    },
    remove(name) {
      states.delete(name);
      diagnostics.delete(name);
      if (current === name) { current = null; show(states.keys().next().value); }
    },
    rename(from, to) {
      if (current === from && view) states.set(from, view.state);
      states.set(to, states.get(from));
      states.delete(from);
      if (current === from) current = to;
    },
    // Replaces a file's text as an edit of its own (undo brings the old text back).
    replace(name, text) {
      if (name === current) view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
      else states.set(name, states.get(name).update({ changes: { from: 0, to: states.get(name).doc.length, insert: text } }).state);
    },
    show(name) { if (name !== current && states.has(name)) show(name); },
    text(name = current) { return stateOf(name).doc.toString(); },
    lineText(name, n) {
      const state = stateOf(name);
      return state && n >= 1 && n <= state.doc.lines ? state.doc.line(n).text : '';
    },
    breakpoints(name = current) { return breakpointLines(stateOf(name)); },
    setBreakpoints(name, lines) {
      if (name === current) view.dispatch({ effects: setBreakpoints.of(lines) });
      else states.set(name, states.get(name).update({ effects: setBreakpoints.of(lines) }).state);
    },
    // byFile: {file: [{line, column, endColumn (or none: to the line's end), message, severity: 'error' | 'warning'}]}
    setDiagnostics(byFile) {
      diagnostics.clear();
      for (const [file, list] of Object.entries(byFile)) diagnostics.set(file, list);
      if (view) view.dispatch(setDiagnostics(view.state, lintEntries(view.state, current)));
    },
    // Marks the line at PC (showing its file), scrolled into view; a file of null clears the mark.
    setPcLine(file, line) {
      for (const [name, state] of states) {
        if (name !== current && state.field(pcField).size) states.set(name, state.update({ effects: setPcLine.of(0) }).state);
      }
      if (file === null || !states.has(file)) {
        view?.dispatch({ effects: setPcLine.of(0) });
        return;
      }
      if (file !== current) show(file);
      const pos = positionOf(view.state, line);
      view.dispatch({ effects: [setPcLine.of(line), EditorView.scrollIntoView(pos, { y: 'center' })] });
    },
    gotoLine(file, line, column = 1) {
      if (!states.has(file)) return false;
      if (file !== current) show(file);
      const pos = positionOf(view.state, line, column);
      view.dispatch({ selection: { anchor: pos }, effects: EditorView.scrollIntoView(pos, { y: 'center' }) });
      view.focus();
      return true;
    },
    // The token spans changed their meaning (the language service learnt new symbols): draw again.
    refreshHighlighting() { view?.dispatch({ effects: refreshTokens.of(null) }); },
    focus() { view?.focus(); },
  };
  return api;
}

const Zip = {
  // [{name, text or bytes}] -> the bytes of a .zip
  zip(files) {
    const entries = {};
    for (const file of files) entries[file.name] = [file.bytes || strToU8(file.text), { mtime: new Date() }];
    return zipSync(entries, { level: 6 });
  },
  // the bytes of a .zip -> [{name, bytes}] (folders left out)
  unzip(bytes) {
    return Object.entries(unzipSync(bytes)).filter(([name]) => !name.endsWith('/')).map(([name, data]) => ({ name, bytes: data }));
  },
  text: (bytes) => strFromU8(bytes),
};

window.Editor = { create: createEditor };
window.Zip = Zip;
