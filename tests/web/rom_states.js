'use strict';
// The WebAssembly build of the core against the native runner: every ROM with a "* RUN:" line
// (the test ROMs, the examples, the demo) runs in both as that line says, and the save states
// after the runs must be the same bytes, so every register, store, VDP register and pixel agrees.
//
// usage: node rom_states.js MODULE.js RUNNER SOURCE_ROOT ROM_DIR
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [modulePath, runner, sourceRoot, romDir] = process.argv.slice(2);
if (!romDir) {
  console.error('usage: node rom_states.js MODULE.js RUNNER SOURCE_ROOT ROM_DIR');
  process.exit(2);
}
const DefaultInstructionLimit = 100000000;  // the runner's cap on any run

function sources() {
  const folders = ['roms', 'roms/tests', 'roms/examples'].map((f) => path.join(sourceRoot, f));
  return folders.flatMap((folder) => fs.readdirSync(folder).filter((f) => f.endsWith('.asm'))
    .map((f) => path.join(folder, f)));
}

require(path.resolve(modulePath))().then((module) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'rom-states-'));
  let failed = 0;
  let checked = 0;
  for (const source of sources()) {
    const run = /^\* RUN: (.*)$/m.exec(fs.readFileSync(source, 'utf8'));
    if (!run) continue;
    const name = path.basename(source, '.asm');
    const options = run[1].trim().split(/\s+/);
    const instructions = options.includes('--instructions')
      ? Number(options[options.indexOf('--instructions') + 1]) : DefaultInstructionLimit;
    const frames = options.includes('--frames') ? Number(options[options.indexOf('--frames') + 1]) : Infinity;
    const rom = path.join(romDir, `${name}.rom`);
    const nativeState = path.join(scratch, `${name}.state`);
    execFileSync(runner, [...options, '--save-state', nativeState, rom], { stdio: ['ignore', 'ignore', 'ignore'] });
    module.loadRom(fs.readFileSync(rom));
    module.runLimited(instructions, frames === Infinity ? Number.MAX_SAFE_INTEGER : frames);
    const ours = Buffer.from(module.saveState());
    const theirs = fs.readFileSync(nativeState);
    const same = ours.equals(theirs);
    let where = '';
    if (!same) {
      const first = ours.findIndex((byte, i) => byte !== theirs[i]);
      where = ` (${ours.length} against ${theirs.length} bytes, first difference at byte ${first})`;
    }
    console.log(`${same ? 'ok  ' : 'FAIL'}  ${name} (${run[1].trim()})${where}`);
    failed += same ? 0 : 1;
    checked += 1;
  }
  fs.rmSync(scratch, { recursive: true });
  if (checked === 0) {
    console.log('FAIL  no ROM with a RUN line found');
    failed = 1;
  }
  console.log(failed ? `${failed} of ${checked} differ` : `all ${checked} ROMs end in the native runner's state`);
  process.exit(failed ? 1 : 0);
});
