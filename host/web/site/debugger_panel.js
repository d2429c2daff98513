'use strict';
// The debugger panel, on the core's debugger through the module: run commands, registers with ST's
// flags, the disassembly with the assembled program's labels, debug points, memory and the VDP.
const DebuggerPanel = (() => {
  const KindKeys = ['kindBreakpoint', 'kindRead', 'kindWrite', 'kindAccess', 'kindVram', 'kindVdpRegister',
    'kindReport', 'kindVblank'];
  const Breakpoint = 0;
  const Flags = [['L>', 0x8000], ['A>', 0x4000], ['EQ', 0x2000], ['C', 0x1000], ['OV', 0x0800], ['OP', 0x0400],
    ['X', 0x0200]];
  const byId = (id) => document.getElementById(id);
  const hex = (value, digits = 4) => `>${value.toString(16).toUpperCase().padStart(digits, '0')}`;

  let module = null;
  let host = null;
  let symbols = [];          // of the program last assembled
  let lineAddresses = [];    // its lines that placed bytes: {file, line, address}
  let mainFile = '';
  let labelsByAddress = new Map();
  let selectedAddress = null;
  let lastEvent = null;

  function parseAddress(text) {
    const value = String(text).trim();
    if (/^>[0-9a-f]{1,4}$/i.test(value)) return parseInt(value.slice(1), 16);
    if (/^0x[0-9a-f]{1,4}$/i.test(value)) return parseInt(value.slice(2), 16);
    if (/^\d{1,5}$/.test(value) && Number(value) < 0x10000) return Number(value);
    const symbol = symbols.find((s) => s.name.toUpperCase() === value.toUpperCase());
    return symbol ? symbol.value : null;
  }
  const nameOf = (address) => labelsByAddress.get(address);
  // Addresses in operands and jump targets by name where the program names them: "BL @WAITVB".
  const withLabels = (text) => text.replace(/(@|^(\S+\s+))>([0-9A-F]{4})\b/g, (whole, lead, _, digits) => {
    const name = nameOf(parseInt(digits, 16));
    return name ? `${lead}${name}` : whole;
  });
  const describeAddress = (address) => (nameOf(address) ? `${hex(address)} ${nameOf(address)}` : hex(address));

  function breakpointAt(address) {
    return module.points().find((p) => p.kind === Breakpoint && p.address === address);
  }
  function toggleBreakpoint(address) {
    const existing = breakpointAt(address);
    if (existing) module.deletePoint(existing.id);
    else module.addPoint(Breakpoint, address);
    refresh();
  }
  // The address where a line of the main file placed its first byte, and the line of an address.
  function sourceLineAddress(line) {
    const placed = lineAddresses.find((l) => l.file === mainFile && l.line === line);
    return placed ? placed.address : null;
  }
  function sourceLineOf(address) {
    const placed = lineAddresses.find((l) => l.file === mainFile && l.address === address);
    return placed ? placed.line : 0;
  }

  function command(name) {
    if (name === 'pause') { host.pause(); return; }
    if (name === 'continue') { host.resume(); return; }
    if (host.state === 'stopped') return;
    if (host.state === 'running') host.pause();
    const event = module.command(name, selectedAddress ?? 0);
    host.afterCommand(event);
  }

  function describeEvent(event) {
    switch (event.cause) {
      case 'point': {
        const kind = Texts.t(KindKeys[event.pointKind]);
        if (event.pointKind === 6) return `${Texts.t('hitPoint')}: ${kind} "${event.report}"`;
        if (event.pointKind === Breakpoint) return `${Texts.t('hitPoint')}: ${kind} ${describeAddress(event.address)}`;
        return `${Texts.t('hitPoint')}: ${kind} ${hex(event.address)} = ${hex(event.value)} ` +
          `(${describeAddress(event.instructionAddress)})`;
      }
      case 'step': return Texts.t('stepDone');
      case 'frame': return Texts.t('frameDone');
      case 'historyStart': return Texts.t('historyStart');
      case 'machineStop': return Texts.t('machineStop');
      default: return Texts.t('pausedAt');
    }
  }

  function renderRegisters() {
    const r = module.registers();
    const editable = host.state === 'paused';
    const rows = [['PC', r.pc], ['WP', r.wp], ['ST', r.st]];
    r.r.forEach((value, n) => rows.push([`R${n}`, value]));
    const table = byId('registers');
    table.innerHTML = '';
    for (const [name, value] of rows) {
      const row = table.insertRow();
      row.insertCell().textContent = name;
      const cell = row.insertCell();
      if (editable) {
        const input = document.createElement('input');
        input.value = hex(value);
        input.dataset.register = name;
        input.addEventListener('change', () => {
          const parsed = parseAddress(input.value);
          if (parsed !== null) module.setRegister(name, parsed);
          refresh();
        });
        cell.append(input);
      } else {
        cell.textContent = hex(value);
      }
      if (name === 'ST') {
        row.insertCell().textContent = Flags.filter(([, bit]) => value & bit).map(([flag]) => flag).join(' ') +
          ` M=${value & 15}`;
      } else if (name === 'PC') {
        row.insertCell().textContent = nameOf(value) ?? '';
      }
    }
  }

  function renderDisassembly() {
    const list = byId('disassembly');
    const pc = module.registers().pc;
    const lines = module.disassemble(pc, 40);
    const breakpoints = new Set(module.points().filter((p) => p.kind === Breakpoint && p.enabled).map((p) => p.address));
    list.innerHTML = '';
    for (const line of lines) {
      if (line.label) {
        const label = document.createElement('li');
        label.innerHTML = '<span class="label"></span>';
        label.firstChild.textContent = `${line.label}:`;
        list.append(label);
      }
      const item = document.createElement('li');
      const words = line.words.map((w) => w.toString(16).toUpperCase().padStart(4, '0')).join(' ');
      item.textContent = `${hex(line.address).slice(1)}  ${words.padEnd(15)} ${withLabels(line.text)}`;
      item.dataset.address = line.address;
      item.classList.toggle('pc', line.address === pc);
      item.classList.toggle('breakpoint', breakpoints.has(line.address));
      item.classList.toggle('selected', line.address === selectedAddress);
      item.addEventListener('click', () => { selectedAddress = line.address; renderDisassembly(); });
      item.addEventListener('dblclick', () => toggleBreakpoint(line.address));
      list.append(item);
    }
  }

  function renderPoints() {
    const table = byId('points');
    table.innerHTML = '';
    for (const point of module.points()) {
      const row = table.insertRow();
      const enabled = document.createElement('input');
      enabled.type = 'checkbox';
      enabled.checked = point.enabled;
      enabled.addEventListener('change', () => { module.setPointEnabled(point.id, enabled.checked); refresh(); });
      row.insertCell().append(enabled);
      row.insertCell().textContent = Texts.t(KindKeys[point.kind]);
      row.insertCell().textContent = point.kind >= 6 ? '' :
        point.kind === 5 ? `VR${point.address}` : describeAddress(point.address);
      const remove = document.createElement('button');
      remove.className = 'small';
      remove.textContent = Texts.t('remove');
      remove.addEventListener('click', () => { module.deletePoint(point.id); refresh(); });
      row.insertCell().append(remove);
    }
    const breakpoints = module.points().filter((p) => p.kind === Breakpoint).map((p) => p.address);
    Editor.setBreakpointLines(breakpoints.map(sourceLineOf).filter(Boolean));
  }

  function renderMemory() {
    const start = (parseAddress(byId('memory-address').value) ?? 0xF000) & 0xFFF0;
    const bytes = module.memory(start, 256);
    const rows = [];
    for (let offset = 0; offset < 256; offset += 16) {
      const row = Array.from(bytes.subarray(offset, offset + 16), (b) => b.toString(16).toUpperCase().padStart(2, '0'));
      const text = Array.from(bytes.subarray(offset, offset + 16), (b) => (b >= 32 && b < 127 ? String.fromCharCode(b) : '.'));
      rows.push(`${hex((start + offset) & 0xFFFF).slice(1)}  ${row.join(' ')}  ${text.join('')}`);
    }
    byId('memory').textContent = rows.join('\n');
  }

  function renderVdp() {
    const vdp = module.vdpState();
    const registers = vdp.registers.map((value, n) => `VR${n}=${hex(value, 2)}`).join(' ');
    const t = (key) => Texts.t(key);
    byId('vdp-registers').textContent =
      `${registers}\n${t('vdpStatus')}=${hex(vdp.status, 2)}  ${t('vdpAddress')}=${hex(vdp.address)}\n` +
      `${t('vdpNames')}${hex(vdp.names)} ${t('vdpPatterns')}${hex(vdp.patterns)} ${t('vdpColours')}${hex(vdp.colours)} ` +
      `${t('vdpSprites')}${hex(vdp.sprites)} ${t('vdpSpritePatterns')}${hex(vdp.spritePatterns)}`;
  }

  // The pattern, name and colour tables as pictures (2x), each with its PNG download, and the
  // sprite attribute list.
  function renderVdpViewers() {
    const box = byId('vdp-viewers');
    box.innerHTML = '';
    for (const [table, key] of [['names', 'name'], ['patterns', 'pattern'], ['colours', 'colour']]) {
      const picture = module.vdpView(table);
      const canvas = document.createElement('canvas');
      canvas.width = picture.width;
      canvas.height = picture.height;
      canvas.style.width = `${picture.width * 2}px`;
      canvas.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(picture.rgba.buffer), picture.width, picture.height), 0, 0);
      const figure = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.textContent = `${Texts.t(key)} `;
      const save = document.createElement('button');
      save.className = 'small';
      save.textContent = Texts.t('savePng');
      save.addEventListener('click', () => canvas.toBlob((blob) => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = `vdp-${table}.png`;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
      }, 'image/png'));
      caption.append(save);
      figure.append(caption, canvas);
      box.append(figure);
    }
    const sprites = module.vdpView('sprites');
    const list = document.createElement('pre');
    list.textContent = `${Texts.t('sprite')} (Y X ${Texts.t('name')} attr)\n` +
      sprites.map((e, n) => `${String(n).padStart(2)}: ${e.map((b) => hex(b, 2)).join(' ')}`).join('\n');
    box.append(list);
  }

  function refresh() {
    if (!module || byId('debugger-panel').hidden && host.state !== 'paused') {
      if (module) renderPoints();
      return;
    }
    renderRegisters();
    renderDisassembly();
    renderPoints();
    renderMemory();
    renderVdp();
    renderVdpViewers();
    if (host.state === 'paused') Editor.setCurrentLine(sourceLineOf(module.registers().pc));
    byId('debug-status').textContent = lastEvent ? describeEvent(lastEvent) : '';
  }

  function keyCommand(event) {
    if (host.state === 'stopped') return null;
    const shift = event.shiftKey;
    switch (event.key) {
      case 'F5': return shift ? 'runBack' : 'continue';
      case 'F6': return 'runFrame';
      case 'F9': return 'toggle';
      case 'F10': return shift ? 'stepBack' : 'stepOver';
      case 'F11': return shift ? 'stepOut' : 'stepInto';
      case 'Pause': return 'pause';
      default: return null;
    }
  }

  return {
    init(theModule, theHost) {
      module = theModule;
      host = theHost;
      for (const button of document.querySelectorAll('#debug-buttons button')) {
        button.addEventListener('click', () => command(button.dataset.command));
      }
      byId('add-point').addEventListener('click', () => {
        const kind = Number(byId('point-kind').value);
        let address = 0;
        if (kind < 6) {
          address = parseAddress(byId('point-address').value);
          if (address === null) {
            byId('debug-status').textContent = Texts.t('unknownAddress');
            return;
          }
        }
        module.addPoint(kind, address);
        refresh();
      });
      byId('memory-address').addEventListener('change', renderMemory);
      for (const button of document.querySelectorAll('[data-memory]')) {
        button.addEventListener('click', () => { byId('memory-address').value = button.dataset.memory; renderMemory(); });
      }
      Editor.onGutterClick = (line) => {
        const address = sourceLineAddress(line);
        if (address !== null) toggleBreakpoint(address);
      };
      document.addEventListener('keydown', (event) => {
        const name = keyCommand(event);
        if (!name) return;
        event.preventDefault();
        if (name === 'toggle') {
          if (selectedAddress !== null) toggleBreakpoint(selectedAddress);
        } else {
          command(name);
        }
      });
    },
    setSymbols(list, lines, fileName) {
      symbols = list;
      lineAddresses = lines;
      mainFile = fileName;
      labelsByAddress = new Map();
      for (const s of list) if (!labelsByAddress.has(s.value)) labelsByAddress.set(s.value, s.name);
      refresh();
    },
    stateChanged(state) {
      for (const button of document.querySelectorAll('#debug-buttons button')) {
        const name = button.dataset.command;
        button.disabled = state === 'stopped' || (name === 'pause' ? state !== 'running' : name === 'continue' && state !== 'paused');
      }
      if (state !== 'paused') Editor.setCurrentLine(0);
      refresh();
    },
    paused(event) {
      lastEvent = event;
      selectedAddress = null;
      refresh();
    },
    refresh,
    command,
  };
})();
