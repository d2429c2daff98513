// Drives `tivaloren --dap` with the debug adapter test client an editor's tests use: launch a
// source, stop at a breakpoint on a source line, read the registers, step in, step back, continue
// to the next hit, reverse continue to the earlier one, read memory, disassemble, disconnect. Then
// the robustness of the stream: a message cut off by a client that goes away, and one too large.
// Usage: node client_test.js TIVALOREN
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
let DebugClient;
try {
  ({ DebugClient } = require('@vscode/debugadapter-testsupport'));
} catch (error) {
  console.error('client_test: @vscode/debugadapter-testsupport is missing: run scripts/setup.sh ' +
                '(npm ci in tests/dap/client)');
  process.exit(1);
}

const exe = process.argv[2];
const headless = { ...process.env, QT_QPA_PLATFORM: '', DISPLAY: '', WAYLAND_DISPLAY: '' };
// An adapter that exits without answering would otherwise end the script with status 0.
const guard = setTimeout(() => {
  console.error('client_test: no answer from the adapter within 60 s');
  process.exit(1);
}, 60000);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dap-client-'));
const source = path.join(dir, 'calls.asm');
fs.writeFileSync(source, [
  'START  LI   R1,>1234',
  'LOOP   BL   @ADD',
  '       INC  R3',
  '       JMP  LOOP',
  'ADD    INC  R2',       // line 5
  '       RT',
  ''].join('\n'));

async function registers(dc) {
  const stack = await dc.stackTraceRequest({ threadId: 1 });
  const scopes = await dc.scopesRequest({ frameId: stack.body.stackFrames[0].id });
  const workspace = scopes.body.scopes.find((scope) => scope.name === 'Workspace');
  const variables = await dc.variablesRequest({ variablesReference: workspace.variablesReference });
  return Object.fromEntries(variables.body.variables.map((v) => [v.name, v.value]));
}

// The stop may come in the same read as the request's response, so the wait starts first.
async function stopped(dc, reason, request) {
  const waiting = dc.waitForEvent('stopped', 10000);
  if (request) await request();
  const event = await waiting;
  assert.strictEqual(event.body.reason, reason);
  return registers(dc);
}

async function session() {
  const dc = new DebugClient(exe, '--dap', 'tivaloren', { env: headless }, true);
  await dc.start();
  try {
    const init = await dc.initializeRequest();
    assert.ok(init.body.supportsStepBack);
    const initialized = dc.waitForEvent('initialized');
    await dc.launchRequest({ program: source, stopOnEntry: false, speed: 'max' });
    await initialized;
    const set = await dc.setBreakpointsRequest({ source: { path: source }, breakpoints: [{ line: 5 }] });
    assert.ok(set.body.breakpoints[0].verified);
    let r = await stopped(dc, 'breakpoint', () => dc.configurationDoneRequest());
    assert.strictEqual(r.R2, '>0000');
    const frames = (await dc.stackTraceRequest({ threadId: 1 })).body.stackFrames;
    assert.strictEqual(frames[0].line, 5);
    assert.strictEqual(frames[1].line, 2);  // the BL in the loop

    r = await stopped(dc, 'step', () => dc.stepInRequest({ threadId: 1 }));
    assert.strictEqual(r.R2, '>0001');
    r = await stopped(dc, 'step', () => dc.stepBackRequest({ threadId: 1 }));
    assert.strictEqual(r.R2, '>0000');
    r = await stopped(dc, 'breakpoint', () => dc.continueRequest({ threadId: 1 }));
    assert.strictEqual(r.R2, '>0001');
    r = await stopped(dc, 'breakpoint', () => dc.reverseContinueRequest({ threadId: 1 }));
    assert.strictEqual(r.R2, '>0000');

    const memory = await dc.customRequest('readMemory', { memoryReference: '0x4000', count: 4 });
    assert.strictEqual(Buffer.from(memory.body.data, 'base64').toString('hex'), '0201' + '1234');  // LI R1,>1234
    const code = await dc.customRequest('disassemble', { memoryReference: '0x4004', instructionCount: 1 });
    assert.match(code.body.instructions[0].instruction, /^BL\s+@ADD$/);

    await dc.disconnectRequest({});
  } catch (error) {
    console.error('client_test:', error);
    process.exit(1);
  }
}

// The adapter ends by itself, says why, and writes nothing but its answers.
function stream(input, expectLog) {
  const run = spawnSync(exe, ['--dap'], { input, timeout: 20000, env: headless });
  assert.strictEqual(run.status, 0, `status ${run.status} signal ${run.signal}: ${run.stderr}`);
  assert.match(run.stderr.toString(), expectLog);
  return run.stdout.toString();
}

function robustness() {
  const frame = (text) => `Content-Length: ${Buffer.byteLength(text)}\r\n\r\n${text}`;
  stream('Content-Length: 100\r\n\r\n{"seq": 1, "type": "requ', /middle of a message/);
  const big = Buffer.concat([Buffer.from('Content-Length: 17000000\r\n\r\n'), Buffer.alloc(17000000, 32),
                             Buffer.from(frame('{"seq":2,"type":"request","command":"fly"}'))]);
  const out = stream(big, /longer than the 16 MB limit/);
  assert.match(out, /unknown request 'fly'/);
}

session()
  .then(() => {
    robustness();
    clearTimeout(guard);
    fs.rmSync(dir, { recursive: true, force: true });
    console.log('client_test: passed');
  })
  .catch((error) => {
    console.error('client_test:', error);
    process.exit(1);
  });
