'use strict';
// The source editor: a plain text area with a gutter of line numbers that marks errors, warnings,
// breakpoints and the line being run. The source and its name are kept in the browser's storage.
const Editor = (() => {
  const storageKey = 'tivaloren.source';
  const nameKey = 'tivaloren.sourceName';
  const lineHeight = 18;
  let area, gutter, nameField, diagnosticsList;
  let marks = new Map();  // line -> 'error' | 'warning'
  let breakpointLines = new Set();
  let currentLine = 0;
  let saveTimer = 0;
  let onGutterClick = () => {};
  let firstRun = false;  // nothing kept from an earlier visit

  function renderGutter() {
    const lines = area.value.split('\n').length;
    const rows = [];
    for (let n = 1; n <= lines; ++n) {
      const classes = [marks.get(n), breakpointLines.has(n) ? 'breakpoint' : '', n === currentLine ? 'current' : '']
        .filter(Boolean).join(' ');
      rows.push(`<div data-line="${n}"${classes ? ` class="${classes}"` : ''}>${n}</div>`);
    }
    gutter.innerHTML = rows.join('');
    gutter.scrollTop = area.scrollTop;
  }

  function save() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(() => {
      try {
        localStorage.setItem(storageKey, area.value);
        localStorage.setItem(nameKey, nameField.value);
      } catch (e) { /* storage full or disabled: the source stays in the page */ }
    }, 300);
  }

  function gotoLine(line, column = 1) {
    const lines = area.value.split('\n');
    let offset = 0;
    for (let n = 1; n < line && n <= lines.length; ++n) offset += lines[n - 1].length + 1;
    offset += Math.max(0, column - 1);
    area.focus();
    area.setSelectionRange(offset, offset);
    area.scrollTop = Math.max(0, (line - 5) * lineHeight);
    gutter.scrollTop = area.scrollTop;
  }

  return {
    init() {
      area = document.getElementById('source');
      gutter = document.getElementById('gutter');
      nameField = document.getElementById('source-name');
      diagnosticsList = document.getElementById('diagnostics');
      try {
        const kept = localStorage.getItem(storageKey);
        firstRun = kept === null;
        area.value = kept ?? '';
        nameField.value = localStorage.getItem(nameKey) || 'program.asm';
      } catch (e) { /* no storage */ }
      area.addEventListener('input', () => { marks.clear(); renderGutter(); save(); });
      nameField.addEventListener('input', save);
      area.addEventListener('scroll', () => { gutter.scrollTop = area.scrollTop; });
      area.addEventListener('keydown', (event) => {
        if (event.key === 'Tab' && !event.ctrlKey && !event.altKey) {  // a tab in the source, not a focus move
          event.preventDefault();
          document.execCommand('insertText', false, '\t');
        }
      });
      gutter.addEventListener('click', (event) => {
        const line = Number(event.target.dataset?.line);
        if (line) onGutterClick(line);
      });
      renderGutter();
    },
    get source() { return area.value; },
    get firstRun() { return firstRun; },
    get name() { return nameField.value.trim() || 'program.asm'; },
    set(source, name) {
      area.value = source;
      if (name) nameField.value = name;
      marks.clear();
      breakpointLines.clear();
      currentLine = 0;
      diagnosticsList.innerHTML = '';
      renderGutter();
      save();
    },
    // Lists the assembler's errors and warnings and marks their lines; a click goes to the place.
    showDiagnostics(errors, warnings) {
      marks = new Map();
      diagnosticsList.innerHTML = '';
      const add = (d, kind) => {
        const inMain = d.file === this.name;
        if (inMain && (kind === 'error' || !marks.has(d.line))) marks.set(d.line, kind);
        const item = document.createElement('li');
        item.className = kind;
        item.textContent = `${d.file}:${d.line}:${d.column}: ${d.message}`;
        if (inMain) item.addEventListener('click', () => gotoLine(d.line, d.column));
        diagnosticsList.append(item);
      };
      errors.forEach((d) => add(d, 'error'));
      warnings.forEach((d) => add(d, 'warning'));
      renderGutter();
    },
    setBreakpointLines(lines) { breakpointLines = new Set(lines); renderGutter(); },
    setCurrentLine(line) {
      if (line === currentLine) return;
      currentLine = line;
      renderGutter();
    },
    set onGutterClick(handler) { onGutterClick = handler; },
    gotoLine,
  };
})();
