'use strict';
// The debugger panel, on the core's debugger through the module: run commands, registers with ST's
// flags, the disassembly with the assembled program's labels, debug points, memory and the VDP.
const DebuggerPanel = (() => {
  const KindKeys = ['kindBreakpoint', 'kindRead', 'kindWrite', 'kindAccess', 'kindVram', 'kindVdpRegister',
    'kindReport', 'kindVblank', 'kindRegister'];
  const Breakpoint = 0;
  const VdpRegister = 5;
  const Report = 6;
  const VerticalBlank = 7;
  const RegisterValue = 8;
  const byId = (id) => document.getElementById(id);
  const hex = (value, digits = 4) => `>${value.toString(16).toUpperCase().padStart(digits, '0')}`;

  let module = null;
  let host = null;
  let symbols = [];          // of the program running (none for a ROM or state on its own)
  let lineAddresses = [];    // its lines that placed bytes: {file, line, address}
  let lineByAddress = new Map();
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

  // A plain breakpoint on this one address (not a range, no condition).
  function breakpointAt(address) {
    return module.points().find((p) => p.kind === Breakpoint && p.address === address && p.last === address &&
      p.register === null);
  }
  function toggleBreakpoint(address) {
    const place = lineByAddress.get(address);
    if (place && host.toggleSourceBreakpoint(place.file, place.line)) return;
    const existing = breakpointAt(address);
    if (existing) module.deletePoint(existing.id);
    else module.addPoint({ kind: Breakpoint, address, last: address, value: null, register: null });
    refresh();
  }
  const coversAddress = (point, address) => address >= point.address && address <= point.last;

  // "R3=>0005" (or "R3 = 5"): the register and the value it must hold; null for an empty text.
  function parseCondition(text) {
    const match = /^\s*R(\d{1,2})\s*=\s*(\S+)\s*$/i.exec(text);
    if (!match) return text.trim() === '' ? null : undefined;
    const value = parseAddress(match[2]);
    return value === null || Number(match[1]) > 15 ? undefined : { register: Number(match[1]), value };
  }
  // The point the add row describes, or a message saying which field is wrong.
  function pointFromFields() {
    const kind = Number(byId('point-kind').value);
    const point = { kind, address: 0, last: 0, value: null, register: null, registerValue: null };
    const where = byId('point-address').value.trim();
    if (kind === RegisterValue) {
      const match = /^R?(\d{1,2})$/i.exec(where);
      if (!match) return { problem: `${Texts.t('registerNumber')}: ${where}` };
      point.address = point.last = Number(match[1]);
    } else if (kind !== Report && kind !== VerticalBlank) {
      // One address, or a range "FIRST-LAST" / "FIRST..LAST" (each a number or a label).
      const [first, last = first] = where.split(/\s*(?:\.\.|-)\s*/);
      point.address = parseAddress(first);
      point.last = parseAddress(last);
      if (point.address === null || point.last === null) return { problem: `${Texts.t('unknownAddress')}: ${where}` };
    }
    const valueText = byId('point-value').value.trim();
    if (valueText !== '') {
      point.value = parseAddress(valueText);
      if (point.value === null) return { problem: `${Texts.t('badValue')}: ${valueText}` };
    }
    const condition = parseCondition(byId('point-condition').value);
    if (condition === undefined) return { problem: `${Texts.t('badCondition')}: ${byId('point-condition').value}` };
    if (condition) {
      point.register = condition.register;
      point.registerValue = condition.value;
    }
    return { point };
  }
  function describePoint(point) {
    let text = '';
    if (point.kind === VdpRegister) text = point.address === point.last ? `VR${point.address}` : `VR${point.address}-VR${point.last}`;
    else if (point.kind === RegisterValue) text = `R${point.address}`;
    else if (point.kind !== Report && point.kind !== VerticalBlank) {
      text = describeAddress(point.address);
      if (point.last !== point.address) text += ` - ${describeAddress(point.last)}`;
    }
    if (point.value !== null) text += ` = ${hex(point.value)}`;
    if (point.register !== null) text += ` ${Texts.t('when')} R${point.register} = ${hex(point.registerValue)}`;
    return text.trim();
  }
  // The first address placed by a line of the file at or after the line, and the line of an address.
  function addressOfLine(file, line) {
    let best = null;
    for (const placed of lineAddresses) {
      if (placed.file === file && placed.line >= line && (best === null || placed.line < best.line)) best = placed;
    }
    return best ? best.address : null;
  }

  // The page's names of the commands (data-command) and the module's.
  const ModuleCommands = {
    pause: 'pause', resume: 'continue', step: 'stepInto', 'step-over': 'stepOver', 'step-out': 'stepOut',
    'run-to': 'runTo', 'run-frame': 'runFrame', 'step-back': 'stepBack', 'run-back': 'runBack',
  };
  function command(given) {
    const name = ModuleCommands[given] ?? given;
    if (name === 'pause') { host.pause(); return; }
    if (name === 'continue') { host.resume(); return; }
    if (host.state === 'stopped') return;
    if (name === 'runTo' && selectedAddress === null) {
      byId('debug-status').textContent = Texts.t('pickLine');
      return;
    }
    if (name === 'runTo') {
      host.runTo(selectedAddress);
      return;
    }
    if (name === 'stepOver' || name === 'stepOut') {
      host.step(name);
      return;
    }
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
        row.insertCell().textContent = module.statusFlags().filter(([, bit]) => value & bit).map(([flag]) => flag).join(' ') +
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
    const breakpoints = module.points().filter((p) => p.kind === Breakpoint && p.enabled);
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
      item.classList.toggle('breakpoint', breakpoints.some((p) => coversAddress(p, line.address)));
      item.classList.toggle('selected', line.address === selectedAddress);
      const place = lineByAddress.get(line.address);
      if (place) {
        const source = document.createElement('span');
        source.className = 'source-line';
        source.textContent = `  ${place.file}:${place.line}  ${host.sourceText(place.file, place.line).trim()}`;
        item.append(source);
      }
      item.addEventListener('click', () => { selectedAddress = line.address; renderDisassembly(); });
      item.addEventListener('dblclick', () => toggleBreakpoint(line.address));
      item.addEventListener('contextmenu', (event) => {
        event.preventDefault();
        selectedAddress = line.address;
        renderDisassembly();
        openMenu(event.clientX, event.clientY, line.address);
      });
      list.append(item);
    }
  }

  // The disassembly's context menu: it only opens; its items do what they say.
  let menuAddress = null;
  function openMenu(x, y, address) {
    const menu = byId('context-menu');
    menuAddress = address;
    menu.querySelector('[data-command="go-to-source"]').disabled = !lineByAddress.has(address);
    menu.hidden = false;
    menu.style.left = `${x}px`;
    menu.style.top = `${y}px`;
    menu.querySelector('button').focus();
  }
  function closeMenu() { byId('context-menu').hidden = true; }
  function menuCommand(name) {
    const address = menuAddress;
    closeMenu();
    if (address === null) return;
    if (name === 'run-to-here') { selectedAddress = address; command('run-to'); }
    if (name === 'breakpoint-here') toggleBreakpoint(address);
    if (name === 'go-to-source') {
      const place = lineByAddress.get(address);
      if (place) host.gotoSource(place.file, place.line);
      else byId('debug-status').textContent = Texts.t('noSource');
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
      row.insertCell().textContent = describePoint(point);
      const remove = document.createElement('button');
      remove.className = 'small';
      remove.textContent = Texts.t('remove');
      remove.addEventListener('click', () => { host.removedPoint(point.id); module.deletePoint(point.id); refresh(); });
      row.insertCell().append(remove);
    }
  }

  // 256 bytes from the chosen address; a click on a byte puts its address and value into the edit
  // row below, which writes while the machine is paused.
  function renderMemory() {
    const start = (parseAddress(byId('memory-address').value) ?? 0xF000) & 0xFFF0;
    const bytes = module.memory(start, 256);
    const view = byId('memory');
    view.textContent = '';
    for (let offset = 0; offset < 256; offset += 16) {
      view.append(`${hex((start + offset) & 0xFFFF).slice(1)} `);
      for (let i = offset; i < offset + 16; ++i) {
        const byte = document.createElement('span');
        const address = (start + i) & 0xFFFF;
        byte.textContent = bytes[i].toString(16).toUpperCase().padStart(2, '0');
        byte.dataset.address = address;
        byte.addEventListener('click', () => {
          byId('poke-address').value = hex(address);
          byId('poke-value').value = hex(bytes[i], 2);
          byId('poke-value').focus();
        });
        view.append(' ', byte);
      }
      const text = Array.from(bytes.subarray(offset, offset + 16), (b) => (b >= 32 && b < 127 ? String.fromCharCode(b) : '.'));
      view.append(`  ${text.join('')}\n`);
    }
    byId('poke').disabled = host.state !== 'paused';
  }
  // Writes the bytes typed ("12 34 >56") from the address, through the debugger, so that a step back
  // returns to the edited state.
  function poke() {
    const address = parseAddress(byId('poke-address').value);
    const values = byId('poke-value').value.trim().split(/[\s,]+/).map((v) => parseAddress(/^[0-9a-f]{1,2}$/i.test(v) ? `>${v}` : v));
    if (address === null || values.length === 0 || values.some((v) => v === null || v > 255)) {
      byId('debug-status').textContent = Texts.t('badPoke');
      return;
    }
    if (host.state !== 'paused') return;
    values.forEach((value, n) => module.writeByte((address + n) & 0xFFFF, value));
    refresh();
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
    // The sprite list as the renderer decodes it (the core's decoding, through the module).
    const sprites = module.vdpView('sprites');
    const table = document.createElement('table');
    table.id = 'sprite-list';
    table.createCaption().textContent = `${Texts.t('sprite')}: ${sprites.list.length} ` +
      `(${sprites.large ? '16×16' : '8×8'}${sprites.magnified ? `, ${Texts.t('magnified')}` : ''})`;
    const heading = table.createTHead().insertRow();
    for (const key of ['#', 'Y', 'X', 'spriteName', 'spriteColour', 'earlyClock', 'spriteTop', 'spriteLeft', 'spritePattern']) {
      heading.append(Object.assign(document.createElement('th'), { textContent: Texts.t(key) }));
    }
    const body = table.createTBody();
    sprites.list.forEach((sprite, n) => {
      const row = body.insertRow();
      for (const text of [n, hex(sprite.y, 2), hex(sprite.x, 2), hex(sprite.name, 2), sprite.colour,
        sprite.earlyClock ? 'EC' : '', sprite.top, sprite.left, hex(sprite.patternAddress)]) {
        row.insertCell().textContent = String(text);
      }
    });
    box.append(table);
  }

  function refresh() {
    if (!module) return;
    if (host.state === 'paused') {
      const place = lineByAddress.get(module.registers().pc);
      host.showPc(place?.file, place?.line);
    }
    if (byId('debugger-panel').offsetParent === null && host.state !== 'paused') {
      renderPoints();
      return;
    }
    renderRegisters();
    renderDisassembly();
    renderPoints();
    renderMemory();
    renderVdp();
    renderVdpViewers();
    byId('debug-status').textContent = lastEvent ? describeEvent(lastEvent) : '';
  }

  function keyCommand(event) {
    if (host.state === 'stopped') return null;
    const shift = event.shiftKey;
    switch (event.key) {
      case 'F5': return shift ? 'runBack' : 'continue';
      case 'F6': return 'runFrame';
      case 'F9': return 'toggle';
      case 'F10': return event.ctrlKey ? 'runTo' : shift ? 'stepBack' : 'stepOver';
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
      for (const item of document.querySelectorAll('#context-menu button')) {
        item.addEventListener('click', () => menuCommand(item.dataset.command));
      }
      document.addEventListener('mousedown', (event) => { if (!event.target.closest('#context-menu')) closeMenu(); });
      byId('context-menu').addEventListener('keydown', (event) => { if (event.key === 'Escape') closeMenu(); });
      const addPoint = () => {
        const { point, problem } = pointFromFields();
        const added = point ? module.addPoint(point) : { id: 0, problem };
        byId('debug-status').textContent = added.id ? '' : `${Texts.t('cannotAdd')}: ${added.problem}`;
        if (added.id) refresh();
      };
      byId('add-point').addEventListener('click', addPoint);
      for (const id of ['point-address', 'point-value', 'point-condition']) {
        byId(id).addEventListener('keydown', (event) => { if (event.key === 'Enter') addPoint(); });
      }
      byId('poke').addEventListener('click', poke);
      byId('poke-value').addEventListener('keydown', (event) => { if (event.key === 'Enter') poke(); });
      byId('memory-address').addEventListener('change', renderMemory);
      for (const button of document.querySelectorAll('[data-memory]')) {
        button.addEventListener('click', () => { byId('memory-address').value = button.dataset.memory; renderMemory(); });
      }
      // The debugger's keys only while it has the focus: elsewhere F5, F11 and the rest stay the
      // browser's.
      document.addEventListener('keydown', (event) => {
        if (!byId('debugger-panel').contains(document.activeElement)) return;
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
    setSymbols(list, lines) {
      symbols = list;
      lineAddresses = lines;
      lineByAddress = new Map();
      for (const placed of lines) if (!lineByAddress.has(placed.address)) lineByAddress.set(placed.address, placed);
      labelsByAddress = new Map();
      for (const s of list) if (!labelsByAddress.has(s.value)) labelsByAddress.set(s.value, s.name);
      refresh();
    },
    stateChanged(state) {
      for (const button of document.querySelectorAll('#debug-buttons button')) {
        const name = button.dataset.command;
        button.disabled = state === 'stopped' || (name === 'pause' ? state !== 'running' : name === 'continue' && state !== 'paused');
      }
      if (state !== 'paused') host.showPc(null, 0);
      refresh();
    },
    paused(event) {
      lastEvent = event;
      selectedAddress = null;
      refresh();
    },
    refresh,
    command,
    addressOfLine,
    breakpointAt: (address) => module.points().some((p) => p.kind === Breakpoint && p.address === address && p.last === address),
    // The file and line of the breakpoint a point is (its address's line), or null.
    pointSource(id) {
      const point = module.points().find((p) => p.id === id);
      return point ? lineByAddress.get(point.address) || null : null;
    },
  };
})();
