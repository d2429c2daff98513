'use strict';
// The project being edited: its files in the code editor, kept in the project store as they are
// edited, assembled as they are typed (the diagnostics shown in the editor, the machine left alone
// until Assemble and run), and the project list, the downloads and the uploads around them.
const Workspace = (() => {
  const SaveDelay = 400;      // ms after the last edit
  const AssembleDelay = 250;  // ms after the last edit
  const SourcePattern = /\.(asm|a99|s|inc|txt)$/i;
  const byId = (id) => document.getElementById(id);

  let module = null;
  let host = null;
  let editor = null;
  let project = null;       // {id, name, main, files: [{name, text, breakpoints}], revision}; id null: not stored
  let storageWorks = true;
  let conflict = false;     // another window saved this project since it was opened here: saves stop
  let dirty = false;        // edited since the last save
  let saveTimer = 0;
  let assembleTimer = 0;
  let lastAssembly = null;  // of the project as it is now, or null when edited since
  let saving = Promise.resolve();

  // ---- notices: a line above the editor with its own buttons, for what must not go unseen ----
  function showNotice(text, actions = []) {
    const box = byId('project-notice');
    box.hidden = false;
    byId('project-notice-text').textContent = text;
    for (const old of box.querySelectorAll('button')) old.remove();
    for (const [label, command, action] of actions) {
      const button = document.createElement('button');
      button.textContent = label;
      button.dataset.command = command;
      button.addEventListener('click', () => { hideNotice(); action(); });
      box.append(button);
    }
  }
  function hideNotice() { byId('project-notice').hidden = true; }
  function storageFailed(error) {
    storageWorks = false;
    showNotice(`${Texts.t('storageFailed')} (${error?.name || ''} ${error?.message || error}). ${Texts.t('storageAdvice')}`,
      [[Texts.t('downloadProject'), 'download-project', downloadProject]]);
  }

  // ---- the project's text, as the editor holds it ----
  function snapshot() {
    if (!project) return null;
    const files = editor.files().map((name) => ({ name, text: editor.text(name), breakpoints: editor.breakpoints(name) }));
    return { ...project, files };
  }
  const filesForAssembler = () => editor.files().map((name) => ({ name, text: editor.text(name) }));
  const baseName = (name) => name.replace(/\.[^.]*$/, '');

  function scheduleSave() {
    dirty = true;
    clearTimeout(saveTimer);
    saveTimer = setTimeout(() => { saving = saving.then(save); }, SaveDelay);
  }
  async function save() {
    clearTimeout(saveTimer);
    if (!project || conflict || (!dirty && project.id !== null)) return;
    dirty = false;
    const next = snapshot();
    try {
      if (project.id === null) {
        if (!storageWorks) return;
        const created = await Projects.create(next.name, next.files, next.main);
        project.id = created.id;
        project.revision = created.revision;
        rememberCurrent();
        await refreshList();
        return;
      }
      const outcome = await Projects.save(next);
      if (outcome.ok) {
        project.revision = next.revision;
        if (!storageWorks) { storageWorks = true; hideNotice(); }
        return;
      }
      dirty = true;
      otherWindowChanged(outcome.stored);
    } catch (error) {
      dirty = true;
      storageFailed(error);
    }
  }
  const flush = () => { clearTimeout(saveTimer); saving = saving.then(save); return saving; };

  // Another window saved (or deleted) this project: nothing here is written over it or lost; the
  // person picks which version to keep.
  function otherWindowChanged(stored) {
    conflict = true;
    const keepMine = async () => {
      const mine = snapshot();
      const copy = await Projects.create(await Projects.freeName(mine.name), mine.files, mine.main);
      await openProject(copy.id);
    };
    if (!stored) {
      showNotice(Texts.t('otherWindowDeleted'), [[Texts.t('keepMineAsCopy'), 'keep-mine', keepMine]]);
      return;
    }
    showNotice(Texts.t('otherWindowSaved'), [
      [Texts.t('loadTheirs'), 'load-theirs', () => openProject(stored.id)],
      [Texts.t('keepMineAsCopy'), 'keep-mine', keepMine],
    ]);
  }
  function onOtherWindow(message) {
    if (message.kind === 'opened' && project && message.id === project.id) {
      Projects.announce({ kind: 'here', id: project.id });
      showNotice(Texts.t('otherWindowOpen'));
    } else if (message.kind === 'here' && project && message.id === project.id) {
      showNotice(Texts.t('otherWindowOpen'));
    } else if (message.kind === 'saved' && project && message.id === project.id && message.revision > project.revision) {
      Projects.get(project.id).then(otherWindowChanged, storageFailed);
    } else if (message.kind === 'deleted' && project && message.id === project.id) {
      otherWindowChanged(null);
    }
    if (message.kind === 'saved' || message.kind === 'deleted') refreshList();
  }

  // ---- assembling ----
  // The image, symbols and line table, for a run or a download.
  function assemble() {
    const result = module.assembleFiles(filesForAssembler(), project.main);
    lastAssembly = result;
    showProblems([...result.errors.map((d) => ({ ...d, severity: 'error' })),
      ...result.warnings.map((d) => ({ ...d, severity: 'warning' }))]);
    return result;
  }
  // As typed: the language service's analysis (problems with their spans; symbols for hover,
  // definition and completion). The machine goes on with the program it runs.
  function check() {
    showProblems(module.analyzeProject(filesForAssembler(), project.main).problems);
  }
  function showProblems(problems) {
    const byFile = {};
    const list = byId('diagnostics');
    list.innerHTML = '';
    for (const d of problems) {
      (byFile[d.file] ||= []).push(d);
      const item = document.createElement('li');
      item.className = d.severity;
      item.textContent = `${d.file}:${d.line}:${d.column}: ${d.message}`;
      item.addEventListener('click', () => editor.gotoLine(d.file, d.line, d.column));
      list.append(item);
    }
    editor.setDiagnostics(byFile);
  }
  function edited() {
    lastAssembly = null;
    scheduleSave();
    clearTimeout(assembleTimer);
    assembleTimer = setTimeout(() => { if (project) check(); }, AssembleDelay);
  }
  const currentAssembly = () => lastAssembly || assemble();
  // Assembles the project and runs it, or shows why it cannot.
  function assembleAndRun() {
    clearTimeout(assembleTimer);
    const result = assemble();
    if (!result.ok) {
      host.notify(`${project.main}: ${result.errors.length} ${Texts.t('errors')}`);
      return result;
    }
    host.runProgram(result, `project:${project.id ?? 'unsaved'}`, project.main);
    return result;
  }

  // ---- the project list and the file list ----
  function rememberCurrent() {
    try { if (project?.id) localStorage.setItem('tivaloren.project', project.id); } catch (e) { /* no storage */ }
  }
  async function refreshList() {
    const select = byId('project-list');
    let list = [];
    try { list = storageWorks ? await Projects.list() : []; } catch (e) { /* shown when saving */ }
    select.innerHTML = '';
    if (project && !list.some((p) => p.id === project.id)) list.unshift(project);
    for (const p of list) {
      const option = document.createElement('option');
      option.value = p.id ?? '';
      option.textContent = p.name;
      option.selected = project && p.id === project.id;
      select.append(option);
    }
  }
  function refreshFiles() {
    const select = byId('file-list');
    select.innerHTML = '';
    for (const name of editor.files()) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name === project.main ? `${name} (${Texts.t('mainFile')})` : name;
      option.selected = name === editor.file;
      select.append(option);
    }
    byId('project-name').value = project.name;
  }
  // Shows a project (as stored or just made) in the editor.
  function show(next) {
    project = { id: next.id, name: next.name, main: next.main, revision: next.revision, files: [] };
    conflict = false;
    dirty = false;
    hideNotice();
    editor.load(next.files, next.main);
    project.files = snapshot().files;
    rememberCurrent();
    refreshFiles();
    refreshList();
    lastAssembly = null;
    check();
    host.projectShown?.(project);
    if (project.id) Projects.announce({ kind: 'opened', id: project.id });
  }
  // (In a conflict the edits here are not saved over the other window's: keepMine saves them apart.)
  async function openProject(id) {
    if (!conflict) await flush();
    const stored = await Projects.get(id);
    if (!stored) throw new Error(`no project ${id}`);
    show(stored);
  }
  // A new project from files, stored at once; never over the one being edited.
  async function newProject(name, files, main = files[0].name) {
    if (!conflict) await flush();
    const given = { id: null, name, main, files, revision: 0 };
    if (storageWorks) {
      try {
        show(await Projects.create(await Projects.freeName(name), files, main));
        return;
      } catch (error) {
        storageFailed(error);
      }
    }
    show(given);
  }

  const validName = (name) => /^[^/\\:*?"<>|]+$/.test(name) && name.trim() === name && name !== '.' && name !== '..';
  function addFiles(files) {
    for (const { name, text } of files) {
      if (editor.files().includes(name)) editor.replace(name, text);
      else editor.add(name, text);
    }
    refreshFiles();
    edited();
  }

  // ---- downloads ----
  function download(bytes, name, type = 'application/octet-stream') {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 2000);
  }
  function downloadRom() {
    const result = currentAssembly();
    if (!result.ok) { host.notify(Texts.t('noRomYet')); return; }
    download(result.rom, `${baseName(project.main)}.rom`);
  }
  function downloadSymbols() {
    const result = currentAssembly();
    if (!result.ok) { host.notify(Texts.t('noRomYet')); return; }
    download(result.symbolFile, `${baseName(project.main)}.sym`, 'text/plain');
  }
  const downloadSource = () => download(editor.text(), editor.file, 'text/plain');
  function downloadProject() {
    download(Zip.zip(filesForAssembler()), `${project.name}.zip`, 'application/zip');
  }

  // ---- files opened or added: text sources; a .zip's files ----
  async function readFiles(fileList) {
    const files = [];
    for (const file of fileList) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (/\.zip$/i.test(file.name)) {
        for (const entry of Zip.unzip(bytes)) files.push({ name: entry.name.split('/').pop(), text: Zip.text(entry.bytes) });
      } else {
        files.push({ name: file.name, text: new TextDecoder().decode(bytes) });
      }
    }
    return files;
  }
  async function upload(fileList) {
    const files = await readFiles(fileList);
    if (files.length) {
      addFiles(files);
      host.notify(`${Texts.t('filesAdded')}: ${files.map((f) => f.name).join(', ')}`);
    }
  }
  // Opened sources (or a .zip) as a new project named after the first; the main file is the first
  // source (or the project's own when the zip holds one of its name).
  async function openSources(fileList) {
    const files = await readFiles(fileList);
    const sources = files.filter((f) => SourcePattern.test(f.name));
    if (!sources.length) return;
    const zipName = [...fileList].find((f) => /\.zip$/i.test(f.name))?.name;
    const name = baseName(zipName || sources[0].name);
    const main = sources.find((f) => baseName(f.name) === name) || sources[0];
    await newProject(name, files, main.name);
    assembleAndRun();
  }

  async function deleteProject() {
    const removed = snapshot();
    clearTimeout(saveTimer);
    let stored = null;
    if (removed.id) {
      try { stored = await Projects.remove(removed.id); } catch (error) { storageFailed(error); return; }
    }
    const list = storageWorks ? await Projects.list() : [];
    if (list.length) await openProject(list[0].id);
    else await newProject('program', [{ name: 'program.asm', text: '' }]);
    showNotice(`${Texts.t('projectDeleted')}: ${removed.name}`, [[Texts.t('undo'), 'undo-delete', async () => {
      await Projects.restore({ ...(stored || removed), files: removed.files });
      await openProject(removed.id);
    }]]);
  }

  function wire() {
    const on = (command, event, handler) => document.querySelector(`[data-command="${command}"]`).addEventListener(event, handler);
    const report = (promise) => Promise.resolve(promise).catch((e) => host.notify(String(e.message || e)));
    on('switch-project', 'change', (event) => report(openProject(event.target.value)));
    on('rename-project', 'change', (event) => {
      const name = event.target.value.trim();
      if (!name) { event.target.value = project.name; return; }
      project.name = name;
      dirty = true;
      report(flush().then(refreshList));
    });
    on('new-project', 'click', () => report(newProject('program', [{ name: 'program.asm', text: '' }])));
    on('duplicate-project', 'click', () => {
      const copy = snapshot();
      report(newProject(copy.name, copy.files, copy.main));
    });
    on('delete-project', 'click', () => report(deleteProject()));
    on('switch-file', 'change', (event) => { editor.show(event.target.value); refreshFiles(); });
    on('new-file', 'click', () => {
      const name = prompt(Texts.t('newFileName'), 'new.asm');
      if (name === null) return;
      if (!validName(name)) { host.notify(`${Texts.t('badFileName')}: ${name}`); return; }
      if (editor.files().includes(name)) { host.notify(`${Texts.t('fileExists')}: ${name}`); return; }
      editor.add(name, '');
      editor.show(name);
      refreshFiles();
      edited();
    });
    on('delete-file', 'click', () => {
      if (editor.files().length < 2) return;
      const name = editor.file;
      const text = editor.text(name);
      editor.remove(name);
      if (project.main === name) project.main = editor.files()[0];
      refreshFiles();
      edited();
      showNotice(`${name}`, [[Texts.t('undo'), 'undo-delete-file', () => addFiles([{ name, text }])]]);
    });
    on('set-main', 'click', () => { project.main = editor.file; refreshFiles(); edited(); });
    on('upload', 'click', () => byId('upload-file').click());
    byId('upload-file').addEventListener('change', (event) => {
      report(upload([...event.target.files]));
      event.target.value = '';
    });
    // Files dropped on the editor join the project (caught before the editor would insert their
    // text); text dragged within the editor moves as usual.
    const pane = byId('editor');
    const carriesFiles = (event) => event.dataTransfer?.types.includes('Files');
    pane.addEventListener('dragover', (event) => {
      if (carriesFiles(event)) { event.preventDefault(); event.stopPropagation(); }
    }, true);
    pane.addEventListener('drop', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.stopPropagation();
      report(upload([...event.dataTransfer.files]));
    }, true);
    on('assemble-run', 'click', assembleAndRun);
    on('download-rom', 'click', downloadRom);
    on('download-source', 'click', downloadSource);
    on('download-symbols', 'click', downloadSymbols);
    on('download-project', 'click', downloadProject);
    window.addEventListener('pagehide', () => { flush(); });
  }

  return {
    // hooks for the editor's language features (from the module's language service)
    async init(theModule, theHost, languageHooks = {}) {
      module = theModule;
      host = theHost;
      editor = Editor.create(byId('editor'), {
        ...languageHooks,
        changed: edited,
        breakpointsChanged: (file, lines, toggled) => { scheduleSave(); if (toggled) host.breakpointsChanged?.(file, lines); },
        run: assembleAndRun,
      });
      wire();
      Projects.listen(onOtherWindow);
      let list = [];
      try {
        list = await Projects.list();
      } catch (error) {
        storageFailed(error);
      }
      let wanted = null;
      try { wanted = localStorage.getItem('tivaloren.project'); } catch (e) { /* no storage */ }
      const first = list.find((p) => p.id === wanted) || list[0];
      if (first) show(first);
      else if (host.firstProject) await host.firstProject();
      if (!project) await newProject('program', [{ name: 'program.asm', text: '' }]);
    },
    get editor() { return editor; },
    get project() { return snapshot(); },
    get projectId() { return project?.id ?? 'unsaved'; },
    get assembly() { return currentAssembly(); },
    newProject,
    openProject,
    openSources,
    assembleAndRun,
    flush,
    download,
    async projects() {
      await flush();
      const list = storageWorks ? await Projects.list() : [];
      return list.map((p) => ({ id: p.id, name: p.name, files: p.files.map(({ name, text }) => ({ name, text })) }));
    },
    showNotice,
  };
})();
