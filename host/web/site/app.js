'use strict';
// The machine page: runs the module's machine at real time (or the chosen speed), shows its frames and
// reports, and wires the toolbar, the editor and the debugger. The machine runs from a timer; the
// display's animation callback is asked for only when there is something to show (a new picture,
// reports), so a still picture costs the browser no frame loop, and a stopped or paused machine
// nothing at all.
(() => {
  const LinesPerFrame = 262;
  const InstructionsPerLine = 22;
  const FramesPerSecond = 60;
  const Speeds = [0.25, 0.5, 1, 2, 4, 8, 'max'];
  const RunOn = -1;    // runLines' target: on until a debug point or the slice's end
  const RunStep = -2;  // toward the step over or step out that beginStep began
  const BlackFrame = () => {
    const pixels = new Uint8ClampedArray(256 * 192 * 4);
    for (let i = 3; i < pixels.length; i += 4) pixels[i] = 255;
    return pixels;
  };
  const byId = (id) => document.getElementById(id);
  const notify = (text) => Notices.info(text);

  let module = null;
  let state = 'stopped';   // 'stopped' (no machine runs), 'running', 'paused'
  let romLoaded = false;
  let romName = 'program';
  let speed = 1;
  // Real-time schedule: lines due since start at the chosen speed, and lines run.
  let scheduleStart = 0;
  let linesRun = 0;
  let maxSliceLines = 262 * 4;  // unlimited speed: lines per slice, adapted to the time taken
  let runTarget = RunOn;        // the address a run to the cursor goes to, RunStep, or RunOn
  let shownFrames = -1;
  let context = null;
  let frameRequested = false;
  let runTimer = 0;
  let pictureDirty = false;  // changed since the last animation callback
  const SliceMs = 16;  // between two runs of the lines due at a set speed
  // Emulated frames counted over whole seconds, from one second after the machine starts running
  // (or changes speed), so the first figure shown is not one the start-up dragged down.
  const RateSettles = 1000;  // ms
  let rate = { since: 0, frames: 0 };

  // ---- reports: a panel with repeats folded, and a toast for the newest; nothing blocks ----
  const MaxReportEntries = 300;  // the newest, in the panel
  const reports = {
    list: null, toasts: null, last: null,
    // A batch of {text, count} at once: one change of the page however long the storm.
    add(batch, kind = 'report') {
      if (batch.length === 0) return;
      const added = [];
      let newest = null;
      for (const { text, count } of batch) {
        if (this.last && this.last.text === text && this.last.kind === kind) {
          this.last.count += count;
          this.last.countElement.textContent = `×${this.last.count}`;
          continue;
        }
        const item = document.createElement('div');
        item.textContent = text;
        const countElement = document.createElement('span');
        countElement.className = 'count';
        if (count > 1) countElement.textContent = `×${count}`;
        item.append(countElement);
        added.push(item);
        this.last = { text, kind, count, countElement };
        newest = text;
      }
      // Newest first, so the panel never has to be scrolled (which would force a layout each time).
      this.list.prepend(...added.slice(-MaxReportEntries).reverse());
      const excess = this.list.children.length - MaxReportEntries;
      if (excess > 0) {  // one removal of the oldest, not one per entry
        const range = document.createRange();
        range.setStartBefore(this.list.children[MaxReportEntries]);
        range.setEndAfter(this.list.lastElementChild);
        range.deleteContents();
      }
      if (newest !== null) this.toast(newest);
    },
    toast(text) {
      const toast = document.createElement('div');
      toast.className = 'toast';
      toast.textContent = text;
      this.toasts.append(toast);
      while (this.toasts.children.length > 3) this.toasts.firstElementChild.remove();
      setTimeout(() => toast.remove(), 4000);
    },
    clear() { this.list.innerHTML = ''; this.last = null; },
  };

  // ---- the screen ----
  // Whether the machine's picture differs from the one last drawn (a new frame that looks the same
  // does not count, so a still picture is never drawn again).
  function pictureChanged() {
    const frames = module.frameCount();
    if (frames === shownFrames) return false;
    const always = shownFrames < 0;
    shownFrames = frames;
    return module.framePixelsToDraw(always) !== null;
  }
  function paint() {
    const pixels = module.frameCount() === 0 ? BlackFrame() : (() => {
      const view = module.framePixels();
      return new Uint8ClampedArray(view.buffer, view.byteOffset, view.length);
    })();
    context.putImageData(new ImageData(pixels, 256, 192), 0, 0);
  }
  function drawSplash() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, 256, 192);
    context.fillStyle = '#5c7';
    context.font = 'bold 22px sans-serif';
    context.textAlign = 'center';
    context.fillText('Tivaloren', 128, 88);
    context.font = '11px sans-serif';
    context.fillStyle = '#aaa';
    context.fillText(Texts.t(!module ? 'loading' : romLoaded ? 'stopped' : 'dropHint'), 128, 112);
  }
  // One animation callback (a frame to draw, reports to take).
  function wake() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(tick);
  }
  function redraw() {
    shownFrames = -1;
    wake();
  }
  function fitScreen() {
    const canvas = byId('screen');
    const choice = byId('scale').value;
    let scale;
    if (document.fullscreenElement === byId('screen-box')) {
      scale = Math.min(window.innerWidth / 256, window.innerHeight / 192);
    } else if (choice === 'fit') {
      const box = byId('screen-box').getBoundingClientRect();
      const height = Math.max(192, window.innerHeight - box.top - 230);
      scale = Math.max(1, Math.min(box.width / 256, height / 192));
    } else {
      scale = Number(choice);
    }
    canvas.style.width = `${Math.floor(256 * scale)}px`;
    canvas.style.height = `${Math.floor(192 * scale)}px`;
  }

  // ---- running ----
  function resetSchedule(now = performance.now()) {
    scheduleStart = now;
    linesRun = 0;
  }
  function setState(next) {
    const wasRunning = state === 'running';
    state = next;
    if (next !== 'running') runTarget = RunOn;
    if (next === 'running') resetSchedule();
    if (next !== 'running' || !wasRunning) resetRate();
    byId('run-state').textContent = Texts.t(next === 'stopped' && !romLoaded ? 'noRom' : next);
    byId('drop-hint').hidden = romLoaded || !module;
    DebuggerPanel.stateChanged(next);
    if (next === 'stopped') drawSplash();
    wake();
    keepRunning();
  }
  // The machine's loop while it runs: the lines due since the last run, then a picture to draw only
  // if it changed.
  function keepRunning() {
    if (runTimer || state !== 'running') return;
    runTimer = setTimeout(runTick, speed === 'max' ? 0 : SliceMs);
  }
  function runTick() {
    runTimer = 0;
    if (state !== 'running') return;
    const now = performance.now();
    runDue(now);
    showRate(now);
    if (pictureChanged()) pictureDirty = true;
    if (state !== 'running' || pictureDirty || module.reportsPending()) wake();
    keepRunning();
  }
  function afterSlice(slice) {
    rate.frames += slice.frames;
    if (slice.paused) {
      setState('paused');
      DebuggerPanel.paused(module.pauseEvent());
    }
  }
  function runDue(now) {
    if (speed === 'max') {
      // As many slices as fit in most of a display frame, leaving time to draw and to answer input.
      const end = now + 12;
      do {
        const started = performance.now();
        const slice = module.runLines(maxSliceLines, runTarget);
        afterSlice(slice);
        const took = performance.now() - started;
        if (took < 2 && maxSliceLines < 262 * 64) maxSliceLines *= 2;
        else if (took > 6 && maxSliceLines > 22) maxSliceLines = Math.floor(maxSliceLines / 2);
      } while (state === 'running' && performance.now() < end);
      return;
    }
    const perMs = (speed * FramesPerSecond * LinesPerFrame) / 1000;
    let due = Math.floor((now - scheduleStart) * perMs) - linesRun;
    // Far behind (a hidden tab, a slow machine): start a new schedule instead of racing to catch up.
    if (due > perMs * 250) {
      resetSchedule(now);
      due = Math.floor(perMs * 17);
      linesRun = -due;
    }
    if (due <= 0) return;
    linesRun += due;
    afterSlice(module.runLines(due, runTarget));
  }
  function resetRate() {
    rate = { since: performance.now() + RateSettles, frames: 0 };
    byId('rate').textContent = state === 'running' ? Texts.t('rateSettling') : '';
  }
  function showRate(now) {
    if (state !== 'running') return;
    if (now < rate.since) {  // still settling: what ran so far is not counted
      rate.frames = 0;
      return;
    }
    if (now - rate.since < 1000) return;
    const fps = rate.frames / ((now - rate.since) / 1000);
    byId('rate').textContent = Texts.t('rateLine', { fps: fps.toFixed(1), times: (fps / FramesPerSecond).toFixed(2) });
    rate = { since: now, frames: 0 };
  }
  function tick() {
    frameRequested = false;
    if (module.reportsPending()) reports.add(module.takeReports());
    if (state === 'stopped') return;
    if (pictureChanged() || pictureDirty) paint();
    pictureDirty = false;
  }

  // ---- commands ----
  function loadRom(bytes, name) {
    const image = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    const warning = module.loadRom(image);
    module.setSymbols('');  // a ROM on its own is named by nothing; an assembled one sets its own after
    // Loaded all the same, as the machine defines; the warning stays until it is dismissed.
    if (warning) Notices.warning(`${name || 'ROM'}: ${Texts.t('notProgram')}: ${warning}`);
    romLoaded = true;
    romName = name ? name.replace(/\.[^.]*$/, '') : 'rom';
    redraw();
    setState('running');
  }
  function restart() {
    if (!romLoaded) return;
    module.restart();
    redraw();
    setState('running');
  }
  function stop() {
    if (state === 'stopped') return;
    setState('stopped');
  }
  function setSpeed(factor) {
    const value = factor === 'max' ? 'max' : Number(factor);
    if (!Speeds.includes(value)) throw new RangeError(`speed ${factor}: use 0.25, 0.5, 1, 2, 4, 8 or 'max'`);
    speed = value;
    byId('speed').value = String(value);
    try { localStorage.setItem('tivaloren.speed', String(value)); } catch (e) { /* no storage */ }
    resetSchedule();
    resetRate();
  }
  function pause() {
    if (state !== 'running') return;
    const event = module.command('pause', 0);
    setState('paused');
    DebuggerPanel.paused(event);
  }
  function resume() {
    if (state === 'paused') setState('running');
  }
  // Runs at the chosen speed until PC is the address (or a debug point pauses first); the page
  // keeps answering, so a place the program never reaches costs only a click on Pause.
  function runTo(address) {
    if (state === 'stopped') return;
    setState('running');
    runTarget = address;
  }
  // Step over and step out run the same way: a routine that never returns costs a click on Pause.
  function step(name) {
    if (state === 'stopped') return;
    if (state === 'running') pause();
    const event = module.beginStep(name);
    if (event) {
      redraw();
      DebuggerPanel.paused(event);
      return;
    }
    setState('running');
    runTarget = RunStep;
  }

  // Files opened: a ROM image or a save state (its header says so) runs on its own, named with its
  // own symbols (a .sym of its name opened with it or in the project) or none; sources and .zip
  // files open as a new project.
  async function openFiles(files) {
    const sources = files.filter((f) => /\.(asm|a99|s|inc|txt|zip)$/i.test(f.name));
    const symbolFiles = files.filter((f) => /\.sym$/i.test(f.name));
    if (sources.length) await Workspace.openSources(sources);
    for (const file of files.filter((f) => !sources.includes(f) && !symbolFiles.includes(f))) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const symbols = await symbolsFor(file.name, symbolFiles);
      if (new TextDecoder().decode(bytes.subarray(0, 8)) === 'TIVALSAV') loadState(bytes, file.name, symbols);
      else runOnItsOwn(bytes, file.name, symbols);
    }
  }
  // The picture as shown, 256x192, as a PNG download named after the program.
  function screenshot() {
    byId('screen').toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `${romName}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  }
  async function symbolsFor(name, symbolFiles) {
    const wanted = `${name.replace(/\.[^.]*$/, '')}.sym`;
    const picked = symbolFiles.find((f) => f.name === wanted);
    const text = picked ? await picked.text() : Workspace.project.files.find((f) => f.name === wanted)?.text;
    if (text === undefined) return [];
    const parsed = module.parseSymbolFile(text);
    if (parsed.problem) notify(`${wanted}: ${parsed.problem}`);
    else symbolText = text;
    return parsed.symbols || [];
  }
  // A ROM loaded on its own: its own debug points (none the first time) and symbols.
  let symbolText = '';
  function runOnItsOwn(bytes, name, symbols = []) {
    switchProgram(`file:${name}`, symbols, []);
    loadRom(bytes, name);
    module.setSymbols(symbols.length ? symbolText : '');
  }

  // ---- debug points belong to the program they were set for ----
  let programKey = null;
  const pointsByProgram = new Map();  // program key -> its points, while another program runs
  const gutterPoints = new Set();     // ids of the points the editor's gutter made
  function switchProgram(key, symbols, lines) {
    if (key !== programKey) {
      if (programKey !== null) pointsByProgram.set(programKey, module.points().filter((p) => !gutterPoints.has(p.id)));
      for (const point of module.points()) module.deletePoint(point.id);
      gutterPoints.clear();
      for (const point of pointsByProgram.get(key) || []) {
        const added = module.addPoint(point);
        if (added.id && !point.enabled) module.setPointEnabled(added.id, false);
      }
      programKey = key;
    }
    if (!symbols.length) module.setSymbols('');
    DebuggerPanel.setSymbols(symbols, lines);
  }
  const editedProgramRuns = () => programKey === `project:${Workspace.projectId}`;
  // The editor's breakpoints as points of the machine, at the first address placed at or after each
  // marked line (a mark on a comment stops at the next instruction).
  function syncGutterPoints() {
    for (const id of gutterPoints) module.deletePoint(id);
    gutterPoints.clear();
    if (editedProgramRuns()) {
      const editor = Workspace.editor;
      for (const file of editor.files()) {
        for (const line of editor.breakpoints(file)) {
          const address = DebuggerPanel.addressOfLine(file, line);
          if (address === null || DebuggerPanel.breakpointAt(address)) continue;
          const added = module.addPoint({ kind: 0, address, last: address, value: null, register: null, registerValue: null });
          if (added.id) gutterPoints.add(added.id);
        }
      }
    }
    DebuggerPanel.refresh();
  }
  function runProgram(result, key, main) {
    switchProgram(key, result.symbols, result.lines);
    Notices.info(Texts.t('builtOk', { name: main, bytes: result.rom.length }));
    loadRom(result.rom, main);
    module.setSymbols(result.symbolFile);
    syncGutterPoints();
  }

  function saveState() {
    if (!romLoaded) return;
    const blob = new Blob([module.saveState()], { type: 'application/octet-stream' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `${romName}.state`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  function loadState(bytes, name = 'state', symbols = []) {
    const problem = module.loadState(bytes);
    if (problem) {
      Notices.error(`${Texts.t('cannotLoadState')}: ${problem}`);
      return;
    }
    switchProgram(`file:${name}`, symbols, []);
    romLoaded = true;
    redraw();
    setState('running');
  }

  // ---- the editor ----
  function assemble(source, name = 'program.asm') {
    const result = module.assemble(String(source), String(name));
    return {
      ok: result.ok,
      rom: result.rom,
      errors: result.errors.map(({ line, column, message, file }) => ({ line, column, message, file })),
      warnings: result.warnings,
      symbols: result.symbols,
      symbolFile: result.symbolFile,
      lines: result.lines,
    };
  }
  // The link carries the project; the address bar keeps the page's own address, so that a reload
  // shows the latest edits, not the link's version.
  async function share() {
    const { files, main } = Workspace.project;
    const link = await Share.link(files, main);
    const field = byId('share-link');
    field.value = link;
    byId('share-box').hidden = false;
    field.select();
    try {
      await navigator.clipboard.writeText(link);
      Notices.info(Texts.t('linkCopied'));
    } catch (e) { /* no clipboard permission: the link is selected in its field */ }
  }
  // A source (from the tutorial) as a new project, never over the one being edited.
  function openSource(text, name) {
    return Workspace.newProject(name.replace(/\.[^.]*$/, ''), [{ name, text }]);
  }
  async function openExample(path) {
    let text;
    try {
      const response = await fetch(path);
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      text = await response.text();
    } catch (error) {  // offline before the page was ever cached, or a missing file
      Notices.error(`${Texts.t('exampleMissing')} ${path}: ${error.message}. ${Texts.t('loadAdvice')}`);
      return;
    }
    await openSource(text, path.split('/').pop());
    Workspace.assembleAndRun();
  }
  // A project in the address's fragment opens once as a new project, and the fragment goes.
  async function importSharedLink() {
    if (!Share.carriesProject(location.hash)) return;
    const fragment = location.hash;
    history.replaceState(null, '', location.pathname + location.search);
    try {
      const shared = await Share.decode(fragment);
      if (!shared) return;
      const mainName = shared.main.replace(/\.[^.]*$/, '');
      await Workspace.newProject(mainName, shared.files, shared.main);
      notify(Texts.t('sharedProject'));
      Workspace.assembleAndRun();
    } catch (e) {
      notify(`${fragment.slice(0, 40)}…: ${e.message}`);
    }
  }

  // ---- wiring ----
  function showLanguage() {
    Texts.apply();
    byId('language').textContent = Texts.language === 'en' ? '日本語' : 'English';
    if (!module) return;
    setState(state);
    DebuggerPanel.refresh();
  }
  function wire() {
    byId('open').addEventListener('click', () => byId('rom-file').click());
    byId('rom-file').addEventListener('change', (event) => {
      openFiles([...event.target.files]).catch((e) => notify(String(e.message || e)));
      event.target.value = '';
    });
    byId('restart').addEventListener('click', restart);
    byId('stop').addEventListener('click', stop);
    byId('speed').addEventListener('change', (event) => setSpeed(event.target.value));
    byId('scale').addEventListener('change', (event) => {
      fitScreen();
      try { localStorage.setItem('tivaloren.scale', event.target.value); } catch (e) { /* no storage */ }
    });
    window.addEventListener('resize', fitScreen);
    byId('save-state').addEventListener('click', saveState);
    byId('screenshot').addEventListener('click', screenshot);
    byId('full-screen').addEventListener('click', () => {
      byId('screen-box').requestFullscreen().catch((e) => Notices.error(`${Texts.t('fullScreen')}: ${e.message}`));
    });
    document.addEventListener('fullscreenchange', fitScreen);
    byId('load-state').addEventListener('click', () => byId('state-file').click());
    byId('state-file').addEventListener('change', async (event) => {
      const file = event.target.files[0];
      event.target.value = '';
      if (file) loadState(new Uint8Array(await file.arrayBuffer()), file.name);
    });
    byId('clear-reports').addEventListener('click', () => reports.clear());
    const box = byId('screen-box');
    document.addEventListener('dragover', (event) => { event.preventDefault(); box.classList.add('dragging'); });
    document.addEventListener('dragleave', () => box.classList.remove('dragging'));
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      box.classList.remove('dragging');
      openFiles([...event.dataTransfer.files]).catch((e) => notify(String(e.message || e)));
    });
    for (const button of document.querySelectorAll('#tabs button')) {
      button.addEventListener('click', () => {
        for (const other of document.querySelectorAll('#tabs button')) {
          other.classList.toggle('active', other === button);
          byId(other.dataset.tab).hidden = other !== button;
        }
        if (button.dataset.tab === 'tutorial-panel') {
          Tutorial.load().catch((error) => Notices.error(`${Texts.t('tutorialMissing')}: ${error.message}`));
        }
        DebuggerPanel.refresh();
      });
    }
    byId('share').addEventListener('click', () => share().catch((e) => Notices.error(String(e))));
    Tutorial.onOpen = (text, name) => openSource(text, name).catch((e) => Notices.error(String(e.message || e)));
    const examples = byId('examples');
    for (const [path, title] of [['examples/first_program.asm', 'first_program.asm'], ['examples/demo.asm', 'demo.asm']]) {
      const option = document.createElement('option');
      option.value = path;
      option.textContent = title;
      examples.append(option);
    }
    examples.addEventListener('change', () => {
      if (examples.value) openExample(examples.value);
      examples.value = '';
    });
  }

  // The service worker keeps the site for offline use; a new version waits for the reader's word.
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    const hadController = Boolean(navigator.serviceWorker.controller);
    const offer = (worker) => Notices.info(Texts.t('newVersion'), {
      sticky: true, action: { label: Texts.t('reloadNow'), run: () => worker.postMessage('take-new-version') },
    });
    let reloading = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadController && !reloading) {  // the new version took over: load the page from it
        reloading = true;
        location.reload();
      }
    });
    navigator.serviceWorker.register('sw.js').then((registration) => {
      if (registration.waiting && hadController) offer(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => {
          if (worker.state !== 'installed') return;
          if (navigator.serviceWorker.controller) offer(worker);
          else Notices.info(Texts.t('offlineReady'));
        });
      });
    }, (error) => console.warn(`sw.js: ${error.message}; the page works, but not offline`));
  }

  function showLoadProgress(received, expected) {
    const bar = byId('load-progress');
    if (expected <= 0) return;
    bar.max = expected;
    bar.value = Math.min(received, expected);
  }
  function showLoadProblem(error) {
    const message = byId('load-message');
    message.removeAttribute('data-t');
    message.textContent = error.message;
    message.setAttribute('role', 'alert');
    byId('load-progress').hidden = true;
    byId('loading').classList.add('failed');
  }

  // The page's texts, language switch and help work from the first paint; the rest once the module
  // has loaded.
  async function start() {
    context = byId('screen').getContext('2d');
    if (typeof MenuTexts === 'object') byId('version').textContent = `v${MenuTexts.version}`;
    byId('language').addEventListener('click', () => {
      Texts.choose(Texts.language === 'en' ? 'ja' : 'en');
      showLanguage();
    });
    byId('keys').addEventListener('click', () => byId('keys-dialog').showModal());
    showLanguage();
    fitScreen();
    drawSplash();
    registerServiceWorker();
    try {
      module = await Loader.load(showLoadProgress);
    } catch (error) {
      showLoadProblem(error);
      throw error;
    }
    byId('loading').hidden = true;
    Texts.setMenu(module.menuTexts());
    reports.list = byId('reports');
    reports.toasts = byId('toasts');
    byId('version').textContent = `v${module.version()}`;
    DebuggerPanel.init(module, {
      pause, resume, runTo, step, get state() { return state; },
      afterCommand: (event) => { redraw(); DebuggerPanel.paused(event); },
      // The editor's gutter holds the breakpoints of the program being edited.
      toggleSourceBreakpoint(file, line) {
        if (!editedProgramRuns() || !Workspace.editor.files().includes(file)) return false;
        const lines = Workspace.editor.breakpoints(file);
        Workspace.editor.setBreakpoints(file, lines.includes(line) ? lines.filter((n) => n !== line) : [...lines, line]);
        syncGutterPoints();
        return true;
      },
      removedPoint(id) {
        if (!gutterPoints.has(id)) return;
        const place = DebuggerPanel.pointSource(id);
        gutterPoints.delete(id);
        if (place) Workspace.editor.setBreakpoints(place.file, Workspace.editor.breakpoints(place.file).filter((n) => n !== place.line));
      },
      showPc(file, line) {
        const editor = Workspace.editor;
        if (editedProgramRuns() && file) editor.setPcLine(file, line);
        else editor.setPcLine(null, 0);
      },
      gotoSource: (file, line) => Workspace.editor.gotoLine(file, line),
      sourceText: (file, line) => {
        if (!editedProgramRuns() || !Workspace.editor.files().includes(file)) return '';
        return Workspace.editor.lineText(file, line);
      },
    });
    wire();
    await Workspace.init(module, {
      notify,
      runProgram,
      breakpointsChanged: () => { if (editedProgramRuns()) syncGutterPoints(); },
      projectShown: () => { if (state !== 'stopped') DebuggerPanel.refresh(); },
      // A first visit starts with the tutorial's program, running.
      firstProject: () => openExample('examples/first_program.asm'),
    }, LanguageHooks(module, notify));
    try {
      const storedSpeed = localStorage.getItem('tivaloren.speed');
      if (storedSpeed) setSpeed(storedSpeed);
      const storedScale = localStorage.getItem('tivaloren.scale');
      if (storedScale) byId('scale').value = storedScale;
    } catch (e) { /* no storage */ }
    showLanguage();
    fitScreen();
    drawSplash();
    await importSharedLink();
  }

  // The embedding and test interface.
  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  // Before ready, a call returns a promise of its answer once the module is there, or rejects
  // with the reason it could not load.
  const whenReady = (member) => (...args) => (module ? member(...args) : ready.then(() => member(...args)));
  ready.catch(() => {});  // the reason is shown in the page; a caller of ready sees it too
  window.tivaloren = {
    ready,
    loadRom: whenReady((bytes, name = 'rom') => runOnItsOwn(bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : Uint8Array.from(bytes), name)),
    assemble: whenReady((source, name = 'program.asm') => {
      const { ok, rom, errors, symbols } = assemble(source, name);
      return { ok, rom, errors, symbols };
    }),
    framePixels: whenReady(() => (module.frameCount() > 0 ? new Uint8ClampedArray(module.framePixels().buffer) : BlackFrame())),
    frameCount: whenReady(() => module.frameCount()),
    setSpeed: whenReady(setSpeed),
    pause: whenReady(pause),
    resume: whenReady(resume),
    step: whenReady(() => {
      if (state === 'running') pause();
      if (state !== 'paused') return;
      DebuggerPanel.command('stepInto');
    }),
    registers: whenReady(() => {
      const r = module.registers();
      return { pc: r.pc, wp: r.wp, st: r.st, r: r.r };
    }),
    // The stored projects: [{id, name, files: [{name, text}]}], newest first.
    projects: whenReady(() => Workspace.projects()),
    currentProject() {
      const { id, name, main, files } = Workspace.project;
      return { id, name, main, files: files.map(({ name: file, text }) => ({ name: file, text })) };
    },
    openProject: whenReady((id) => Workspace.openProject(id)),
  };
  start().then(() => resolveReady(), (error) => {
    console.error(error.message);
    rejectReady(error);
  });
})();
