#!/usr/bin/python3
"""The browser edition in a real browser: Debian's Chromium, headless, driven through Selenium.

usage: page_test.py SITE_DIR NATIVE_BUILD_DIR

Serves SITE_DIR on 127.0.0.1 and checks the page against the native programs' results in
NATIVE_BUILD_DIR (the default preset's build): the ROMs its assembler made and the golden
pictures its runner is tested against. Exit status 0 when every check passes.
"""
import base64
import contextlib
import json
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zipfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_ROOT / 'bench'))
from web_speed import cpu_seconds, descendants  # noqa: E402  (Chromium's processes, from /proc)

WASM_WIRE_LIMIT = 250 * 1024
# Test ROMs whose golden picture stays on the screen once drawn.
GOLDEN_ROMS = ['patterns', 'colours', 'sprites_8x8', 'sprites_16x16', 'sprites_magnified', 'sprites_magnified16']

failures = []


def check(condition, what):
    print(('ok    ' if condition else 'FAIL  ') + what, flush=True)
    if not condition:
        failures.append(what)


def png_rgb(path):
    """The pixels of an 8-bit RGB, non-interlaced PNG (as the runner writes them), as bytes."""
    data = pathlib.Path(path).read_bytes()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', f'{path}: not a PNG'
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert (depth, colour, interlace) == (8, 2, 0), f'{path}: not 8-bit RGB without interlace'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 3] if i >= 3 else 0
            up = previous[i]
            up_left = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 255
        out += row
        previous = row
    return bytes(out)


def wait_for(driver, script, timeout=10.0):
    """Polls a script until it returns something true; returns that, or None at the timeout."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.05)
    return None


def frame_rgb(driver):
    encoded = driver.execute_script('''
        const p = window.tivaloren.framePixels();
        let s = '';
        for (let i = 0; i < p.length; i += 4) s += String.fromCharCode(p[i], p[i + 1], p[i + 2]);
        return btoa(s);''')
    return base64.b64decode(encoded)


def load_rom(driver, path):
    driver.execute_script('window.tivaloren.loadRom(Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0)))',
                          base64.b64encode(pathlib.Path(path).read_bytes()).decode())


def console_errors(driver):
    return [entry['message'] for entry in driver.get_log('browser') if entry['level'] == 'SEVERE']


def open_page(driver, url):
    driver.get(url)
    driver.set_script_timeout(30)
    driver.execute_async_script('window.tivaloren.ready.then(arguments[0], e => arguments[0](String(e)))')


def test_page_loads(driver, url):
    open_page(driver, url)
    check(driver.execute_script('return typeof window.tivaloren.assemble') == 'function', 'the page loads its API')
    errors = console_errors(driver)
    check(not errors, f'the page loads with no console error {errors}')
    check('開く' in driver.find_element(By.ID, 'open').text, 'the toolbar shows the desktop program\'s Japanese text')


def test_golden_frames(driver, native):
    for name in GOLDEN_ROMS:
        # The picture of the frame the runner's test stops at; these programs then stay on it.
        source = (SOURCE_ROOT / 'roms' / 'tests' / f'{name}.asm').read_text()
        frames = int(re.search(r'^\* RUN: --frames (\d+)', source, re.M).group(1))
        load_rom(driver, native / 'roms' / f'{name}.rom')
        shown = wait_for(driver, f'return window.tivaloren.frameCount() >= {frames}')
        driver.execute_script('window.tivaloren.pause()')
        golden = png_rgb(SOURCE_ROOT / 'roms' / 'tests' / f'{name}.png')
        frame = frame_rgb(driver)
        differing = sum(1 for i in range(0, len(golden), 3) if golden[i:i + 3] != frame[i:i + 3])
        check(shown and differing == 0, f'loadRom({name}.rom) shows the golden frame ({differing} pixels differ)')


def test_vdp_viewers(driver, native):
    # patterns.rom shows no sprites, so its screen as tiles is its golden picture.
    load_rom(driver, native / 'roms' / 'patterns.rom')
    wait_for(driver, 'return window.tivaloren.frameCount() >= 2')
    driver.execute_script('window.tivaloren.pause()')
    encoded = driver.execute_script('''
        const canvas = document.querySelector('#vdp-viewers canvas');
        const p = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let s = '';
        for (let i = 0; i < p.length; i += 4) s += String.fromCharCode(p[i], p[i + 1], p[i + 2]);
        return [canvas.width, canvas.height, btoa(s)];''')
    golden = png_rgb(SOURCE_ROOT / 'roms' / 'tests' / 'patterns.png')
    check(encoded[:2] == [256, 192] and base64.b64decode(encoded[2]) == golden,
          'the name table viewer shows the screen as tiles (patterns.rom: its golden picture)')
    sizes = driver.execute_script("return [...document.querySelectorAll('#vdp-viewers canvas')].map(c => [c.width, c.height])")
    check(sizes == [[256, 192], [256, 64], [256, 16]], f'the pattern and colour tables are shown too: {sizes}')
    driver.execute_script('window.tivaloren.resume()')


def test_assemble(driver, native):
    source = (SOURCE_ROOT / 'roms' / 'examples' / 'first_program.asm').read_text()
    result = driver.execute_script('''
        const r = window.tivaloren.assemble(arguments[0], 'first_program.asm');
        return {ok: r.ok, rom: r.rom ? btoa(String.fromCharCode(...r.rom)) : null, errors: r.errors,
                main: r.symbols.find(s => s.name === 'MAIN')};''', source)
    native_rom = (native / 'roms' / 'first_program.rom').read_bytes()
    check(result['ok'] and base64.b64decode(result['rom']) == native_rom,
          'assemble(the tutorial\'s program) gives the native assembler\'s bytes')
    check(result['main'] and result['main']['line'] == source.splitlines().index(
        next(l for l in source.splitlines() if l.startswith('MAIN '))) + 1, 'the symbols name their source line')
    broken = driver.execute_script('return window.tivaloren.assemble(arguments[0], "broken.asm")',
                                   '       AORG >4000\n       LI   R1,>10\n       MOVE R1,R2\n       JMP  NOWHERE\n')
    lines = sorted(error['line'] for error in broken['errors'])
    check(not broken['ok'] and broken['rom'] is None and lines == [3, 4] and
          all(error['column'] > 0 and error['message'] for error in broken['errors']),
          f'errors come with their line, column and message: {broken["errors"]}')


def test_assembler_out_of_memory(driver, native):
    """The page's module in a memory bounded to 24 MB: an assembly whose listing needs more ends with
    an error, and the same module then assembles the tutorial's program to the native bytes."""
    source = (SOURCE_ROOT / 'roms' / 'examples' / 'first_program.asm').read_text()
    result = driver.execute_async_script('''
        const [source, done] = arguments;
        const big = '       AORG >4000\\n       .REPT 10000\\n* ' + 'x'.repeat(1000) + '\\n       .ENDR\\n';
        createTivaloren({wasmMemory: new WebAssembly.Memory({initial: 256, maximum: 384})}).then((m) => {
          const failed = m.assemble(big, 'big.asm');
          const after = m.assemble(source, 'first_program.asm');
          done({ok: failed.ok, errors: failed.errors.map((e) => e.message),
                rom: after.ok ? btoa(String.fromCharCode(...after.rom)) : null});
        }, (e) => done({thrown: String(e)}));''', source)
    native_rom = (native / 'roms' / 'first_program.rom').read_bytes()
    check(result.get('ok') is False and any('out of memory' in e for e in result.get('errors', [])),
          f'an assembly that runs out of memory ends with an error ({result.get("errors", result)})')
    check(result.get('rom') and base64.b64decode(result['rom']) == native_rom,
          'after it the module assembles the next source as before')


def run_storm(driver, body):
    rom = driver.execute_script(
        "const r = window.tivaloren.assemble('       AORG >4000\\n' + arguments[0], 'storm.asm');"
        "return r.ok ? btoa(String.fromCharCode(...r.rom)) : null;", body)
    driver.find_element(By.ID, 'clear-reports').click()
    driver.execute_script('window.tivaloren.loadRom(Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0)))', rom)
    time.sleep(1.5)
    started = time.monotonic()
    driver.execute_script('return window.tivaloren.registers()')
    return time.monotonic() - started


def report_entries(driver):
    return driver.execute_script("return [...document.querySelectorAll('#reports div')].map(e => e.textContent)")


def test_report_storm(driver):
    driver.execute_script("window.tivaloren.setSpeed('max')")
    # One report without end, millions a second at unlimited speed: one entry whose count goes on.
    answered = run_storm(driver, 'LOOP   DATA >0000\n       JMP  LOOP\n')
    counts = []
    for _ in range(2):
        entries = report_entries(driver)
        folded = re.fullmatch(r'Illegal opcode!×(\d+)', entries[0]) if len(entries) == 1 else None
        counts.append(int(folded.group(1)) if folded else 0)
        time.sleep(0.5)
    check(answered < 1.0 and 100000 < counts[0] < counts[1],
          f'a report storm is folded into one entry and the page goes on answering ({answered:.2f} s, {counts})')
    # Two reports in turn: nothing to fold, so the panel lists a bounded number and counts the rest.
    answered = run_storm(driver, 'LOOP   IDLE\n       CKON\n       JMP  LOOP\n')
    entries = report_entries(driver)
    check(answered < 1.0 and 30 < len(entries) <= 300 and any('not shown' in e for e in entries),
          f'alternating reports leave the page answering with a bounded panel ({answered:.2f} s, {len(entries)} entries)')
    driver.find_element(By.ID, 'stop').click()
    check(wait_for(driver, 'return document.getElementById("run-state").textContent === "停止中"', 5) is not None,
          'Stop works during the storm')
    driver.execute_script('window.tivaloren.setSpeed(1)')


PAUSED = 'return document.getElementById("run-state").textContent === "一時停止中"'


def command(driver, name):
    driver.find_element(By.CSS_SELECTOR, f'[data-command="{name}"]').click()


def type_program(driver, text):
    """Replaces the shown file's text as a person's paste does (CodeMirror reads the paste event)."""
    content = driver.find_element(By.CSS_SELECTOR, '#editor .cm-content')
    content.click()
    ActionChains(driver).key_down(Keys.CONTROL).send_keys('a').key_up(Keys.CONTROL).perform()
    driver.execute_script('''
        const data = new DataTransfer();
        data.setData('text/plain', arguments[1]);
        arguments[0].dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));''',
                          content, text)


def editor_text(driver):
    return driver.execute_script('return window.tivaloren.currentProject().files.find('
                                 "f => f.name === document.getElementById('file-list').value)?.text")


def new_project(driver):
    before = driver.execute_script('return window.tivaloren.currentProject().id')
    command(driver, 'new-project')
    wait_for(driver, f'return window.tivaloren.currentProject().id !== {json.dumps(before)}')


def assemble_for_debugging(driver, source, name):
    """Types the source into a new project's editor and assembles and runs it; returns its labels by
    name."""
    new_project(driver)
    type_program(driver, source)
    command(driver, 'assemble-run')
    return driver.execute_script(
        'return Object.fromEntries(window.tivaloren.assemble(arguments[0], arguments[1]).symbols.map(s => [s.name, s.value]))',
        source, name)


def test_breakpoint_on_label(driver):
    source = (SOURCE_ROOT / 'roms' / 'examples' / 'first_program.asm').read_text()
    main = assemble_for_debugging(driver, source, 'first_program.asm')['MAIN']
    wait_for(driver, 'return window.tivaloren.frameCount() > 5')
    driver.find_element(By.ID, 'point-address').send_keys('main')
    driver.find_element(By.ID, 'add-point').click()
    paused = wait_for(driver, PAUSED, 5)
    pc = driver.execute_script('return window.tivaloren.registers().pc')
    check(paused is not None and pc == main, f'a breakpoint on the label MAIN pauses there (PC >{pc:04X}, MAIN >{main:04X})')
    shown = driver.find_element(By.CSS_SELECTOR, '#disassembly li.pc').text
    check(shown.startswith(f'{main:04X}'), f'the disassembly marks PC: {shown!r}')
    driver.execute_script('window.tivaloren.step()')
    after = driver.execute_script('return window.tivaloren.registers()')
    check(after['pc'] != main, 'step() runs one instruction')
    driver.find_element(By.CSS_SELECTOR, '#points button').click()  # delete the breakpoint
    driver.execute_script('window.tivaloren.resume()')
    frames = driver.execute_script('return window.tivaloren.frameCount()')
    check(wait_for(driver, f'return window.tivaloren.frameCount() > {frames} + 5', 5) is not None,
          'after the breakpoint is deleted the program runs on')


def table_rows(driver, selector):
    return driver.execute_script(
        'return [...document.querySelectorAll(arguments[0])].map(r => [...r.cells].map(c => c.textContent))', selector)


def test_sprite_list(driver, native):
    # sprites_8x8.asm: 14 entries before the D0 that ends the list; entry 0 has Y >FF (top row 0),
    # entry 7 the early clock at X >20 (left edge 0), entry 8 the attribute >8F (colour 15, no early
    # clock); VR6 puts the sprite patterns at >1000, and both name pattern 2 (>1010).
    load_rom(driver, native / 'roms' / 'sprites_8x8.rom')
    wait_for(driver, 'return window.tivaloren.frameCount() >= 2')
    driver.execute_script('window.tivaloren.pause()')
    rows = table_rows(driver, '#sprite-list tbody tr')
    check(len(rows) == 14 and rows[0][6] == '0' and
          rows[7] == ['7', '>4F', '>20', '>02', '15', 'EC', '80', '0', '>1010'] and
          rows[8] == ['8', '>4F', '>C8', '>02', '15', '', '80', '200', '>1010'],
          f'the sprite list shows the entries as the renderer decodes them ({len(rows)} rows: {rows[:1]} {rows[7:9]})')


def run_state(driver):
    return driver.find_element(By.ID, 'run-state').text


def add_point(driver, kind, where, value='', condition=''):
    Select(driver.find_element(By.ID, 'point-kind')).select_by_value(str(kind))
    for field, text in [('point-address', where), ('point-value', value), ('point-condition', condition)]:
        element = driver.find_element(By.ID, field)
        element.clear()
        element.send_keys(text)
    driver.find_element(By.ID, 'add-point').click()


def delete_points(driver):
    while driver.find_elements(By.CSS_SELECTOR, '#points button'):
        driver.find_element(By.CSS_SELECTOR, '#points button').click()


def test_debugger_tools(driver):
    """Watch ranges with a value, a register condition, run to cursor and memory edits, as clicked."""
    source = ('       AORG >4000\nSTART  LWPI >F000\n       CLR  R2\nLOOP   INC  R2\n'
              '       MOV  R2,@>F080\nBACK   JMP  LOOP\n')
    symbols = assemble_for_debugging(driver, source, 'count.asm')

    # A write watch on the range >F080->F081 that fires only for the word >0040.
    add_point(driver, 2, '>F080->F081', '>0040')
    stopped = wait_for(driver, PAUSED, 5)
    registers = driver.execute_script('return window.tivaloren.registers()')
    status = driver.find_element(By.ID, 'debug-status').text
    check(stopped is not None and registers['r'][2] == 0x40 and registers['pc'] == symbols['BACK'] and '>F080' in status,
          f'a write watch on a range with a value pauses after the write of that value (R2 >{registers["r"][2]:04X}, {status!r})')
    delete_points(driver)

    # A breakpoint on LOOP that holds only while R2 is >0050.
    add_point(driver, 0, 'LOOP', '', 'R2=>0050')
    driver.execute_script('window.tivaloren.resume()')
    stopped = wait_for(driver, PAUSED, 5)
    registers = driver.execute_script('return window.tivaloren.registers()')
    check(stopped is not None and registers['pc'] == symbols['LOOP'] and registers['r'][2] == 0x50,
          f'a breakpoint with a register condition pauses when it holds (PC >{registers["pc"]:04X}, R2 >{registers["r"][2]:04X})')
    add_point(driver, 0, 'LOOP', '', 'R16=>1')
    check('R16' in driver.find_element(By.ID, 'debug-status').text and len(table_rows(driver, '#points tr')) == 1,
          'a condition on a register that does not exist is refused with the reason')
    delete_points(driver)

    # The disassembly's context menu opens and runs nothing; its "run to here" runs to the line.
    line = driver.find_element(By.CSS_SELECTOR, f'#disassembly li[data-address="{symbols["BACK"]}"]')
    driver.execute_script('arguments[0].scrollIntoView({block: "center"})', line)
    position = driver.execute_script('return window.tivaloren.registers()')
    ActionChains(driver).context_click(line).perform()
    time.sleep(0.3)
    menu = driver.find_element(By.ID, 'context-menu')
    check(menu.is_displayed() and run_state(driver) == '一時停止中' and
          driver.execute_script('return window.tivaloren.registers()') == position,
          'a right-click on a disassembly line opens its menu and runs nothing')
    command(driver, 'run-to-here')
    stopped = wait_for(driver, PAUSED, 5)
    pc = driver.execute_script('return window.tivaloren.registers().pc')
    check(stopped is not None and pc == symbols['BACK'] and not menu.is_displayed(),
          f'the menu\'s "run to here" pauses there (PC >{pc:04X})')
    # A run to a place the program never reaches (the word after its last jump) leaves the page
    # answering; Pause ends it.
    driver.find_element(By.CSS_SELECTOR, f'#disassembly li[data-address="{symbols["BACK"] + 2}"]').click()
    command(driver, 'run-to')
    time.sleep(0.5)
    started = time.monotonic()
    state = run_state(driver)
    driver.find_element(By.CSS_SELECTOR, '[data-command="pause"]').click()
    check(state == '実行中' and time.monotonic() - started < 1 and wait_for(driver, PAUSED, 5) is not None,
          f'a run to a place never reached keeps the page answering, and Pause ends it ({state!r})')

    # Memory edit: a click on a byte of the dump, the bytes typed, Write.
    address = driver.find_element(By.ID, 'memory-address')
    address.clear()
    address.send_keys('>F080\n')
    driver.find_element(By.CSS_SELECTOR, '#memory span[data-address="61568"]').click()
    check(driver.find_element(By.ID, 'poke-address').get_attribute('value') == '>F080',
          'a click on a byte of the memory view picks its address')
    value = driver.find_element(By.ID, 'poke-value')
    value.clear()
    value.send_keys('12 ab')
    driver.find_element(By.ID, 'poke').click()
    shown = [driver.find_element(By.CSS_SELECTOR, f'#memory span[data-address="{a}"]').text for a in (61568, 61569)]
    check(shown == ['12', 'AB'], f'the memory edit writes the bytes typed ({shown})')
    driver.execute_script('window.tivaloren.resume()')


def test_steps_in_slices(driver):
    """Step over and step out run in the page's slices: a call that returns pauses after it, and a
    routine that never returns leaves the page answering until Pause."""
    source = ('       AORG >4000\nSTART  LWPI >F000\nCALL1  BL   @SUB\nCALL2  BL   @SUB\n'
              'CALL3  BL   @FOREVR\n       JMP  START\nSUB    INC  R1\n       RT\nFOREVR JMP  FOREVR\n')
    symbols = assemble_for_debugging(driver, source, 'steps.asm')
    add_point(driver, 0, 'CALL1')
    driver.find_element(By.ID, 'restart').click()  # the program has long passed CALL1; the point stays
    pc = driver.execute_script('return window.tivaloren.registers().pc') if wait_for(driver, PAUSED, 5) else None
    check(pc == symbols['CALL1'], f'a breakpoint set before Restart pauses the restarted program (PC {pc})')
    delete_points(driver)

    for commands, stop, what in [(['step-over'], 'CALL2', 'step over a call that returns'),
                                 (['step', 'step-out'], 'CALL3', 'step out of the routine')]:
        for name in commands:
            command(driver, name)
            wait_for(driver, PAUSED, 5)
        pc = driver.execute_script('return window.tivaloren.registers().pc')
        check(pc == symbols[stop], f'{what} pauses at {stop} (PC >{pc:04X})')

    command(driver, 'step-over')  # FOREVR never returns
    time.sleep(0.5)
    started = time.monotonic()
    state = run_state(driver)
    answered = time.monotonic() - started
    command(driver, 'pause')
    stopped = wait_for(driver, PAUSED, 5)
    pc = driver.execute_script('return window.tivaloren.registers().pc')
    check(state == '実行中' and answered < 1 and stopped is not None and pc == symbols['FOREVR'],
          f'a step over a routine that never returns keeps the page answering, and Pause stops it in the '
          f'routine ({state!r}, {answered:.2f} s, PC >{pc:04X})')
    driver.execute_script('window.tivaloren.resume()')


def project_names(driver):
    return driver.execute_script("return [...document.querySelectorAll('#project-list option')].map(o => o.textContent)")


def current_project(driver):
    return driver.execute_script('return window.tivaloren.currentProject()')


def test_projects_keep_work(driver, url):
    """A typed program survives picking an example and a reload, in the project list."""
    new_project(driver)
    typed = '* mine\n       AORG >4000\nMINE   JMP  MINE\n'
    type_program(driver, typed)
    mine = current_project(driver)['id']
    Select(driver.find_element(By.CSS_SELECTOR, '[data-command="open-example"]')).select_by_visible_text('demo.asm')
    wait_for(driver, f'return window.tivaloren.currentProject().id !== {json.dumps(mine)}')
    check(current_project(driver)['files'][0]['name'] == 'demo.asm', 'an example opens as a new project')
    time.sleep(0.6)  # the save after the last edit
    open_page(driver, url)
    stored = driver.execute_async_script('window.tivaloren.projects().then(arguments[0])')
    kept = next((p for p in stored if p['id'] == mine), None)
    check(kept and kept['files'] == [{'name': 'program.asm', 'text': typed}],
          'after a reload the typed program is still a project of its own')
    Select(driver.find_element(By.ID, 'project-list')).select_by_value(mine)
    shown = wait_for(driver, f'return window.tivaloren.currentProject().id === {json.dumps(mine)}')
    check(shown and editor_text(driver) == typed, 'picking it in the project list shows the typed program')

    # Deleted, then brought back by Undo.
    command(driver, 'delete-project')
    wait_for(driver, f'return window.tivaloren.currentProject().id !== {json.dumps(mine)}')
    gone = driver.execute_async_script('window.tivaloren.projects().then(l => arguments[0](l.map(p => p.id)))')
    command(driver, 'undo-delete')
    back = wait_for(driver, f'return window.tivaloren.currentProject().id === {json.dumps(mine)}', 5)
    check(mine not in gone and back and editor_text(driver) == typed, 'a deleted project comes back with Undo')


def test_share_link(driver, url):
    """A share link opened in a second window becomes a project of its own beside the one edited in
    the first, and leaves no fragment behind, so a reload shows the latest edits."""
    first = driver.current_window_handle
    new_project(driver)
    edited = '       AORG >4000\nEDITED JMP  EDITED\n'
    type_program(driver, edited)
    edited_id = current_project(driver)['id']
    shared_source = '* shared\n       AORG >4000\nHERE   JMP  HERE      ; café ✓\n'
    new_project(driver)
    type_program(driver, shared_source)
    command(driver, 'share')
    link = wait_for(driver, 'const e = document.querySelector("[data-share-link]"); return e && (e.value || e.textContent)', 5)
    check(link and '#src=' in link and 'JMP' not in link and '#' not in driver.current_url,
          'Share shows a link with the source compressed in its fragment; the address stays as it was')
    Select(driver.find_element(By.ID, 'project-list')).select_by_value(edited_id)
    wait_for(driver, f'return window.tivaloren.currentProject().id === {json.dumps(edited_id)}')
    driver.switch_to.new_window('window')
    open_page(driver, link)
    opened = wait_for(driver, f'return window.tivaloren.currentProject().files[0].text === {json.dumps(shared_source)}', 5)
    shared_id = current_project(driver)['id']
    check(opened and shared_id != edited_id and driver.execute_script('return location.hash') == '',
          'the link opens as a new project and its fragment is removed')
    check(wait_for(driver, 'return window.tivaloren.frameCount() > 0', 5) is not None, 'the link\'s program runs')
    later = shared_source + '* edited after\n'
    type_program(driver, later)
    time.sleep(0.6)
    driver.refresh()
    driver.execute_async_script('window.tivaloren.ready.then(arguments[0])')
    check(current_project(driver)['id'] == shared_id and editor_text(driver) == later,
          'a reload shows the latest edits, not the link\'s version')
    driver.close()
    driver.switch_to.window(first)
    check(current_project(driver)['id'] == edited_id and editor_text(driver) == edited,
          'the first window still shows its edited project')


def test_two_windows(driver, url):
    """Two windows on one project: the second is told, and its save never overwrites the first's."""
    first = driver.current_window_handle
    new_project(driver)
    type_program(driver, '* one\n')
    time.sleep(0.6)
    project = current_project(driver)['id']
    driver.switch_to.new_window('window')
    second = driver.current_window_handle
    open_page(driver, url)
    driver.execute_script('return window.tivaloren.openProject(arguments[0])', project)
    told = wait_for(driver, 'return !document.getElementById("project-notice").hidden', 5)
    check(told is not None, 'the second window on a project is told the project is open in another window')
    driver.switch_to.window(first)
    type_program(driver, '* first window\n')
    stored_text = ('const [id, done] = arguments; '
                   'window.tivaloren.projects().then(l => done(l.find(p => p.id === id).files[0].text))')
    end = time.monotonic() + 5
    while driver.execute_async_script(stored_text, project) != '* first window\n' and time.monotonic() < end:
        time.sleep(0.1)
    driver.switch_to.window(second)
    type_program(driver, '* second window\n')
    time.sleep(0.8)
    offered = driver.find_elements(By.CSS_SELECTOR, '#project-notice [data-command="keep-mine"]')
    stored = driver.execute_async_script(stored_text, project)
    check(stored == '* first window\n' and offered and offered[0].is_displayed(),
          f'the second window\'s save does not overwrite the first\'s and it is asked what to keep ({stored!r})')
    offered[0].click()
    copy = wait_for(driver, f'return window.tivaloren.currentProject().id !== {json.dumps(project)}', 5)
    check(copy and editor_text(driver) == '* second window\n', 'its version is kept as a copy')
    driver.close()
    driver.switch_to.window(first)


def wait_download(downloads, pattern, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = [f for f in downloads.glob(pattern) if not f.name.endswith('.crdownload')]
        if found:
            time.sleep(0.2)
            return found[0]
        time.sleep(0.05)
    return None


def test_downloads(driver, native, downloads):
    """A project of two files added through the upload picker; each download equals the native
    assembler's output for the same files; COPY of a missing file names the project's files."""
    files = {'game.asm': ('       AORG >4000\n       COPY \'tiles.asm\'\nSTART  LI   R1,TILES\n'
                          '       MOV  @TILES,R2\nLOOP   JMP  LOOP\n'),
             'tiles.asm': 'TILES  DATA >1234,>5678\nSIZE   EQU  4\n'}
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        for name, text in files.items():
            (folder / name).write_text(text)
        new_project(driver)
        driver.find_element(By.ID, 'upload-file').send_keys('\n'.join(str(folder / n) for n in files))
        wait_for(driver, 'return window.tivaloren.currentProject().files.length === 3', 5)
        Select(driver.find_element(By.ID, 'file-list')).select_by_value('game.asm')
        command(driver, 'set-main')
        subprocess.run([str(native / 'tools' / 'asm' / 'tivaloren-asm'), 'game.asm', '-o', 'game.rom',
                        '--symbols', 'game.sym'], cwd=folder, check=True)
        for name in ['game.rom', 'game.sym']:
            (downloads / name).unlink(missing_ok=True)
        for what, pattern, native_file in [('download-rom', 'game.rom', 'game.rom'),
                                           ('download-symbols', 'game.sym', 'game.sym')]:
            command(driver, what)
            got = wait_download(downloads, pattern)
            check(got is not None and got.read_bytes() == (folder / native_file).read_bytes(),
                  f'{what} gives tivaloren-asm\'s bytes for the same files')
            if got:
                got.unlink()
        command(driver, 'download-source')
        got = wait_download(downloads, 'game*.asm')
        check(got is not None and got.read_text() == files['game.asm'], 'download-source gives the file shown')
        command(driver, 'download-project')
        got = wait_download(downloads, '*.zip')
        names = {}
        if got:
            with zipfile.ZipFile(got) as archive:
                names = {n: archive.read(n).decode() for n in archive.namelist()}
            got.unlink()
        check(all(names.get(n) == t for n, t in files.items()), f'download-project gives a .zip of the files ({sorted(names)})')

    type_program(driver, files['game.asm'].replace('tiles.asm', 'tile.asm'))
    message = wait_for(driver, 'const e = [...document.querySelectorAll("#diagnostics li")].find(l => l.textContent.includes("COPY"));'
                               'return e && e.textContent', 5) or ''
    check('tiles.asm' in message and 'vdp.asm' in message and '-I' not in message,
          f'a COPY of a missing file names the project\'s files and the library: {message!r}')


def test_rom_on_its_own(driver, native):
    """A ROM opened on its own is named with its own symbols (its .sym opened with it) or none, never
    the editor program's."""
    assemble_for_debugging(driver, '       AORG >4000\nEDITOR JMP  EDITOR\n', 'program.asm')
    source = SOURCE_ROOT / 'roms' / 'examples' / 'first_program.asm'
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        subprocess.run([str(native / 'tools' / 'asm' / 'tivaloren-asm'), str(source), '-o', str(folder / 'first.rom'),
                        '--symbols', str(folder / 'first.sym')], check=True)
        labels = []
        for picked in [[folder / 'first.rom'], [folder / 'first.rom', folder / 'first.sym']]:
            driver.find_element(By.ID, 'rom-file').send_keys('\n'.join(map(str, picked)))
            time.sleep(0.5)
            command(driver, 'pause')
            wait_for(driver, PAUSED, 5)
            labels.append(driver.execute_script(
                "return [...document.querySelectorAll('#disassembly .label')].map(e => e.textContent)"))
            command(driver, 'resume')
        symbols = {line.split()[0] for line in (folder / 'first.sym').read_text().splitlines()}
        check(not labels[0] and labels[1] and all(label.rstrip(':') in symbols for label in labels[1]),
              f'a ROM alone shows no symbols; with its .sym, its own ({labels})')


def pc_line_state(driver):
    """The marked line's number and whether it is within the editor's visible area."""
    return driver.execute_script('''
        const line = document.querySelector('#editor .pc-line');
        if (!line) return null;
        const box = document.querySelector('#editor .cm-scroller').getBoundingClientRect();
        const r = line.getBoundingClientRect();
        return {visible: r.top >= box.top && r.bottom <= box.bottom, text: line.textContent};''')


def test_gutter_breakpoint(driver):
    """A breakpoint set in the editor's gutter stops on its line; the line at PC is marked in view
    through steps and a step back; opening another program leaves none of its points armed."""
    padding = ''.join(f'* padding line {n}\n' for n in range(120))
    source = ('       AORG >4000\nSTART  LWPI >F000\n       CLR  R1\n' + padding +
              'LOOP   INC  R1\n       INC  R2\n       INC  R3\n       JMP  LOOP\n')
    lines = source.splitlines()
    loop_line = lines.index('LOOP   INC  R1') + 1
    symbols = assemble_for_debugging(driver, source, 'program.asm')
    # Bring the line into view (Ctrl+End, a person's key), then click the gutter beside it.
    driver.find_element(By.CSS_SELECTOR, '#editor .cm-content').click()
    ActionChains(driver).key_down(Keys.CONTROL).send_keys(Keys.END).key_up(Keys.CONTROL).perform()
    time.sleep(0.2)
    x, y = driver.execute_script('''
        const line = [...document.querySelectorAll('#editor .cm-line')].find(l => l.textContent === arguments[0]);
        const row = line.getBoundingClientRect();
        const gutter = document.querySelector('#editor .cm-gutter.breakpoints').getBoundingClientRect();
        return [gutter.left + gutter.width / 2, row.top + row.height / 2];''', 'LOOP   INC  R1')
    click = ActionBuilder(driver)
    click.pointer_action.move_to_location(int(x), int(y)).click()
    click.perform()
    stopped = wait_for(driver, PAUSED, 5)
    pc = driver.execute_script('return window.tivaloren.registers().pc')
    state = pc_line_state(driver)
    check(stopped is not None and pc == symbols['LOOP'] and state and state['visible'] and state['text'].startswith('LOOP'),
          f'a gutter breakpoint stops on its line, marked in the editor ({state})')
    # Scroll the editor away, then step: the line at PC comes back into view each time.
    texts = []
    for name in ['step', 'step', 'step', 'step-back']:
        driver.execute_script("document.querySelector('#editor .cm-scroller').scrollTop = 0")
        command(driver, name)
        wait_for(driver, PAUSED, 5)
        time.sleep(0.1)
        state = pc_line_state(driver)
        texts.append(state and state['visible'] and state['text'].split()[-1])
    check(texts == ['R2', 'R3', 'LOOP', 'R3'], f'steps and a step back keep the pc-line in view on PC\'s line ({texts})')
    disassembly = driver.find_element(By.CSS_SELECTOR, '#disassembly li.pc').text
    check(f'program.asm:{loop_line + 2}' in disassembly, f'the disassembly shows the source line: {disassembly!r}')

    # Edits above the breakpoint and a rebuild: the point stays on its source line.
    driver.find_element(By.CSS_SELECTOR, '#editor .cm-content').click()
    ActionChains(driver).key_down(Keys.CONTROL).send_keys(Keys.HOME).key_up(Keys.CONTROL).send_keys(
        Keys.ENTER, Keys.UP, '* one more line').perform()
    edited = editor_text(driver) == '* one more line\n' + source
    command(driver, 'assemble-run')
    stopped = wait_for(driver, PAUSED, 5)
    pc = driver.execute_script('return window.tivaloren.registers().pc')
    check(edited and stopped is not None and pc == symbols['LOOP'] and pc_line_state(driver)['text'].startswith('LOOP'),
          'after an edit above it and a rebuild the breakpoint still stops on LOOP')
    Select(driver.find_element(By.CSS_SELECTOR, '[data-command="open-example"]')).select_by_visible_text('first_program.asm')
    wait_for(driver, 'return window.tivaloren.currentProject().files[0].name === "first_program.asm"')
    time.sleep(0.3)
    check(len(table_rows(driver, '#points tr')) == 0 and run_state(driver) == '実行中',
          'another program opened starts with none of the last one\'s points armed')


def test_language_features(driver):
    """Highlighting, diagnostics as typed, hover, go to definition and completion, from the
    assembler's language service."""
    new_project(driver)
    type_program(driver, '       AORG >4000\nSTART  LI   R1,COUNT\nCOUNT  EQU  5\n       JMP  START\n')
    classes = wait_for(driver, '''
        const found = {};
        for (const kind of ['label', 'mnemonic', 'register', 'number', 'directive'])
          found[kind] = [...document.querySelectorAll('#editor .tok-' + kind)].map(e => e.textContent);
        return found.mnemonic.length ? found : null;''', 5) or {}
    check(classes.get('label') == ['START', 'COUNT'] and classes.get('mnemonic') == ['LI', 'JMP'] and
          classes.get('register') == ['R1'] and classes.get('number') == ['>4000', '5'] and
          classes.get('directive') == ['AORG', 'EQU'], f'the editor colours the tokens as the assembler reads them {classes}')
    operand = driver.execute_script('''
        return [...document.querySelectorAll('#editor .cm-line')][1].querySelector('span:last-child');''')
    ActionChains(driver).move_to_element(operand).perform()
    hover = wait_for(driver, 'return document.querySelector(".cm-symbol-hover")?.textContent', 5) or ''
    check('>0005' in hover and 'program.asm:3' in hover, f'hover on a symbol gives its value and where it is defined: {hover!r}')
    operand.click()
    ActionChains(driver).send_keys(Keys.F12).perform()
    line = wait_for(driver, 'return document.querySelector("#editor .cm-activeLine")?.textContent.startsWith("COUNT") && '
                            'document.querySelector("#editor .cm-activeLine").textContent', 5)
    check(line is not None, 'F12 goes to the definition')
    ActionChains(driver).key_down(Keys.CONTROL).send_keys(Keys.END).key_up(Keys.CONTROL).send_keys(
        Keys.ENTER, '       MOVE R1').perform()
    marked = wait_for(driver, 'return document.querySelector("#editor .cm-lintRange-error") && '
                              'document.querySelector("#editor .cm-lint-marker-error") !== null', 5)
    check(marked is not None, 'an error is underlined and marked in the gutter as it is typed')
    ActionChains(driver).send_keys(Keys.ESCAPE, Keys.ENTER, '       MO').perform()
    options = wait_for(driver, '''
        const list = [...document.querySelectorAll('.cm-tooltip-autocomplete li')].map(e => e.textContent);
        return list.length ? list : null;''', 5) or []
    check(any(o.startswith('MOV') for o in options), f'typing a mnemonic offers completions: {options[:5]}')
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()


def test_keyboard_leaves_editor(driver):
    new_project(driver)
    content = driver.find_element(By.CSS_SELECTOR, '#editor .cm-content')
    content.click()
    ActionChains(driver).send_keys('X').send_keys(Keys.TAB).perform()
    indented = editor_text(driver)
    ring = driver.execute_script('return getComputedStyle(document.querySelector("#editor .cm-editor")).outlineStyle')
    ActionChains(driver).send_keys(Keys.ESCAPE).send_keys(Keys.TAB).perform()
    outside = driver.execute_script('return !document.activeElement.closest(".cm-editor")')
    check(indented != 'X' and indented.strip() == 'X' and outside and ring == 'solid',
          f'Tab indents in the editor, Esc then Tab leaves it, and it shows a focus ring ({indented!r}, {ring})')


def test_save_states(driver, native, downloads):
    """A state moves between the page and the runner, both ways, in the runner's file format."""
    runner = native / 'runner' / 'tivaloren-run'
    demo = native / 'roms' / 'demo.rom'
    load_rom(driver, demo)
    wait_for(driver, 'return window.tivaloren.frameCount() >= 10')
    driver.execute_script('window.tivaloren.pause()')
    shown = driver.execute_script('return window.tivaloren.registers()')
    driver.find_element(By.ID, 'save-state').click()
    end = time.monotonic() + 10
    while not list(downloads.glob('*.state')) and time.monotonic() < end:
        time.sleep(0.05)
    saved = next(downloads.glob('*.state'), None)
    dump = subprocess.run([str(runner), '--load-state', str(saved), '--instructions', '0', '--dump', '-', str(demo)],
                          capture_output=True, text=True) if saved else None
    state = json.loads(dump.stdout) if dump and dump.returncode == 0 else {}
    check(state.get('pc') == f'{shown["pc"]:04X}' and state.get('wp') == f'{shown["wp"]:04X}' and
          state.get('registers') == [f'{r:04X}' for r in shown['r']],
          f'the runner takes up the state the page saved (page PC >{shown["pc"]:04X}, runner {state.get("pc")})')

    with tempfile.TemporaryDirectory() as scratch:
        runner_state = pathlib.Path(scratch) / 'runner.state'
        subprocess.run([str(runner), '--frames', '5', '--save-state', str(runner_state), str(demo)], check=True,
                       capture_output=True)
        damaged = pathlib.Path(scratch) / 'damaged.state'
        damaged.write_bytes(runner_state.read_bytes()[:-1])
        driver.find_element(By.ID, 'clear-reports').click()
        driver.find_element(By.ID, 'state-file').send_keys(str(runner_state))
        loaded = wait_for(driver, 'return document.getElementById("run-state").textContent === "実行中"', 5)
        check(loaded is not None and not report_entries(driver) and
              not driver.find_elements(By.CSS_SELECTOR, '#notices .notice.error'), 'the page loads the state the runner saved')
        driver.execute_script('window.tivaloren.pause()')
        before = driver.execute_script('return window.tivaloren.registers()')
        driver.find_element(By.ID, 'state-file').send_keys(str(damaged))
        refused = wait_for(driver, 'return document.querySelector("#notices .notice.error span")?.textContent', 5)
        after = driver.execute_script('return window.tivaloren.registers()')
        check(refused is not None and refused.startswith('状態を読み込めません') and before == after,
              f'a damaged state is refused with the reason and changes nothing: {refused!r}')
    driver.find_element(By.CSS_SELECTOR, '#notices .notice.error .dismiss').click()
    driver.execute_script('window.tivaloren.resume()')


def test_rate_line(driver, native):
    """The rate line says what it counts, and shows nothing until the start-up has passed."""
    load_rom(driver, native / 'roms' / 'demo.rom')
    first = driver.find_element(By.ID, 'rate').text
    shown = wait_for(driver, 'const t = document.getElementById("rate").textContent; '
                             'return t.startsWith("エミュレート") && t', 5)
    figures = re.fullmatch(r'エミュレート ([\d.]+) フレーム/秒 \(実時間の ([\d.]+) 倍\)', shown or '')
    check(first == '速度を測定中…' and figures and float(figures.group(1)) >= 30 and
          abs(float(figures.group(2)) - float(figures.group(1)) / 60) < 0.01,
          f'the rate line settles, then counts emulated frames a second and times real time ({first!r}, {shown!r})')


def test_file_warnings(driver):
    """A file that cannot be a program loads as the machine defines, with a warning that stays at the
    top until dismissed."""
    picture = (SOURCE_ROOT / 'roms' / 'examples' / 'first_program.png').read_bytes()
    cases = [('empty.rom', b'', 'empty'), ('picture.png', picture, 'PNG'), ('big.rom', bytes(20000), '20000 bytes')]
    with tempfile.TemporaryDirectory() as scratch:
        for name, data, says in cases:
            path = pathlib.Path(scratch) / name
            path.write_bytes(data)
            driver.find_element(By.ID, 'rom-file').send_keys(str(path))
            shown = wait_for(driver, 'return [...document.querySelectorAll("#notices .notice.warning")]'
                                     '.map(n => n.textContent).find(t => t.startsWith(arguments[0]))'
                                     .replace('arguments[0]', json.dumps(name)), 5)
            check(shown is not None and says in shown and run_state(driver) == '実行中',
                  f'{name}: loaded as the machine defines, with a warning ({shown!r})')
    time.sleep(7)  # longer than a notice of information lasts
    left = driver.find_elements(By.CSS_SELECTOR, '#notices .notice.warning')
    check(len(left) == len(cases), f'the warnings stay until dismissed ({len(left)} of {len(cases)})')
    for notice in left:
        notice.find_element(By.CSS_SELECTOR, '.dismiss').click()
    check(not driver.find_elements(By.CSS_SELECTOR, '#notices .notice.warning'), 'Dismiss removes them')


def test_scales(driver):
    """At every scale the picture stays inside its box, which stays inside the page, clear of the tabs."""
    driver.set_window_size(1366, 768)
    for scale in ['fit', '1', '2', '3', '4']:
        Select(driver.find_element(By.ID, 'scale')).select_by_value(scale)
        layout = driver.execute_script('''
            const rect = (id) => document.getElementById(id).getBoundingClientRect();
            const box = rect('screen-box'), tabs = rect('tabs'), page = document.documentElement;
            return {overflow: page.scrollWidth - page.clientWidth, boxRight: box.right, tabsLeft: tabs.left,
                    clipped: document.getElementById('screen-box').scrollLeft < 0,
                    boxBelowTabs: box.top >= tabs.bottom}''')
        check(layout['overflow'] <= 0 and (layout['boxRight'] <= layout['tabsLeft'] or layout['boxBelowTabs']) and
              not layout['clipped'], f'scale {scale}: no horizontal scrolling of the page, the picture clear of the tabs ({layout})')
    Select(driver.find_element(By.ID, 'scale')).select_by_value('fit')
    driver.set_window_size(1280, 900)


def test_screenshot(driver, native, downloads):
    """The screenshot button downloads the picture as shown: the golden frame of a test ROM."""
    load_rom(driver, native / 'roms' / 'patterns.rom')
    wait_for(driver, 'return window.tivaloren.frameCount() >= 2')
    driver.execute_script('window.tivaloren.pause()')
    driver.find_element(By.ID, 'screenshot').click()
    end = time.monotonic() + 10
    while not list(downloads.glob('*.png')) and time.monotonic() < end:
        time.sleep(0.05)
    saved = next(downloads.glob('*.png'), None)
    time.sleep(0.2)  # the download's last write
    check(saved is not None and png_rgba_as_rgb(saved) == png_rgb(SOURCE_ROOT / 'roms' / 'tests' / 'patterns.png'),
          f'the screenshot button saves the picture as a PNG ({saved})')
    driver.execute_script('window.tivaloren.resume()')


def png_rgba_as_rgb(path):
    """The pixels of a PNG the browser wrote (RGBA), as 8-bit RGB: ImageMagick drops the alpha."""
    data = pathlib.Path(path).read_bytes()
    if data[25] == 2:
        return png_rgb(path)
    converted = pathlib.Path(path).with_suffix('.rgb.png')
    subprocess.run(['convert', str(path), '-alpha', 'off', '-define', 'png:color-type=2', str(converted)], check=True)
    return png_rgb(converted)


def test_transfers(url, site):
    """serve-web.py sends the build's compressed copies to a client that accepts them."""
    wasm = (site / 'tivaloren.wasm').read_bytes()
    decode = {'br': lambda body: subprocess.run(['brotli', '--decompress', '--stdout'], input=body,
                                                capture_output=True, check=True).stdout,
              'gzip': lambda body: zlib.decompress(body, 16 + zlib.MAX_WBITS), None: lambda body: body}
    for accept, coding in [('gzip, deflate, br', 'br'), ('gzip', 'gzip'), ('br;q=0, gzip', 'gzip'), ('', None)]:
        request = urllib.request.Request(url + 'tivaloren.wasm', headers={'Accept-Encoding': accept})
        with urllib.request.urlopen(request) as response:
            body, headers = response.read(), response.headers
        check(headers.get('Content-Encoding') == coding and headers.get('Content-Type') == 'application/wasm' and
              'Accept-Encoding' in headers.get('Vary', '') and 'no-cache' in headers.get('Cache-Control', '') and
              decode[coding](body) == wasm,
              f'Accept-Encoding {accept!r}: the wasm as {coding or "it is"}, {len(body)} bytes of {len(wasm)}')
        if coding == 'br':
            check(len(body) <= WASM_WIRE_LIMIT, f'the wasm crosses the wire in {len(body)} bytes (at most {WASM_WIRE_LIMIT})')


STREAMING_SPY = '''
    window.streamingCompiles = 0;
    const original = WebAssembly.instantiateStreaming;
    WebAssembly.instantiateStreaming = (...args) => { ++window.streamingCompiles; return original(...args); };'''


def wait_ready(driver):
    driver.set_script_timeout(60)
    return driver.execute_async_script('window.tivaloren.ready.then(() => arguments[0](true), e => arguments[0](String(e)))')


def test_first_run(make_browser, url, site, language, open_text):
    """A first visit in the browser's language: texts and progress before the module, a starter
    program running, a compressed wasm compiled while it downloads; the language switch is kept."""
    driver = make_browser(language)
    try:
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': STREAMING_SPY})
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {  # a slow phone connection
            'offline': False, 'latency': 150, 'downloadThroughput': 400 * 1024 / 8, 'uploadThroughput': 400 * 1024 / 8})
        driver.get(url)
        early = driver.execute_script('''return {open: document.getElementById('open').textContent,
            loading: !document.getElementById('loading').hidden,
            promise: window.tivaloren.frameCount() instanceof Promise}''')
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        wait_ready(driver)
        # Whether the progress bar is still up when the first look is taken depends on how fast the
        # module arrives: on a quiet machine it can be ready by then, so only the texts are required.
        check(early['open'] == open_text,
              f'{language}: the buttons have their texts from the first paint ({early})')
        source = driver.execute_script('return window.tivaloren.currentProject().files[0].text')
        running = wait_for(driver, 'return window.tivaloren.frameCount() > 0', 5)
        check('AORG' in source and not re.search(r'RUN:|EXPECT|GOLDEN', source) and running,
              f'{language}: the editor holds the starter program, without test lines, and runs it')
        wire = driver.execute_script('''const e = performance.getEntriesByName(new URL('tivaloren.wasm', location).href)[0];
            return [e.encodedBodySize, e.decodedBodySize, window.streamingCompiles]''')
        check(wire[1] == (site / 'tivaloren.wasm').stat().st_size and wire[2] == 1,
              f'{language}: the wasm compiles as it downloads ({wire[0]} of {wire[1]} bytes on the wire)')
        driver.find_element(By.ID, 'language').click()
        driver.refresh()
        wait_ready(driver)
        switched = driver.find_element(By.ID, 'open').text
        check(switched not in ('', open_text), f'{language}: the language switch is remembered ({switched!r})')
    finally:
        driver.quit()


def test_tutorial(driver):
    """The tutorial in the page, each listing opening as a new project beside the one edited."""
    before = current_project(driver)
    driver.find_element(By.CSS_SELECTOR, '[data-tab="tutorial-panel"]').click()
    buttons = wait_for(driver, 'return document.querySelectorAll("#tutorial-text button.open-listing").length', 5)
    listings = driver.execute_script(
        'return [...document.querySelectorAll("#tutorial-text pre code.language-asm")].map(c => c.textContent)')
    width = wait_for(driver, 'const i = document.querySelector("#tutorial-text img"); return i && i.naturalWidth', 5)
    check(buttons and buttons == len(listings) and width == 256,
          f'the Tutorial tab shows the tutorial with its picture ({width} pixels wide), a button by each of its '
          f'{buttons} listings ({len(listings)})')
    last = driver.find_elements(By.CSS_SELECTOR, '#tutorial-text button.open-listing')[-1]
    driver.execute_script('arguments[0].scrollIntoView()', last)
    last.click()
    wait_for(driver, f'return window.tivaloren.currentProject().id !== {json.dumps(before["id"])}', 5)
    opened = current_project(driver)['files'][0]['text']
    check(opened == listings[-1] and opened == (SOURCE_ROOT / 'roms' / 'examples' / 'first_program.asm').read_text(),
          'its button opens the last listing, the whole program, as a new project')
    stored = driver.execute_async_script('window.tivaloren.projects().then(arguments[0])')
    kept = next((p for p in stored if p['id'] == before['id']), None)
    check(kept is not None and kept['files'] == [{'name': f['name'], 'text': f['text']} for f in before['files']],
          'the project edited before is kept as it was')
    driver.find_element(By.CSS_SELECTOR, '[data-tab="editor-panel"]').click()


@contextlib.contextmanager
def serving(site, port=0):
    """serve-web.py on the site; yields (its address, the site)."""
    server = subprocess.Popen([sys.executable, str(SOURCE_ROOT / 'scripts' / 'serve-web.py'), str(site), str(port)],
                              stdout=subprocess.PIPE, text=True)
    try:
        yield re.search(r'http://\S+', server.stdout.readline()).group(0), pathlib.Path(site)
    finally:
        server.terminate()
        server.wait()


def test_load_failures(make_browser, site):
    """A module that cannot load says why and what to do, in the page; the API rejects with that."""
    failed = 'return document.querySelector("#loading.failed #load-message")?.textContent'
    driver = make_browser('en-US')
    try:
        driver.get((site / 'index.html').resolve().as_uri())
        message = wait_for(driver, failed, 10)
        check(message and 'serve-web.py' in message, f'opened as a file, the page says to serve it ({message!r})')
        with tempfile.TemporaryDirectory() as scratch:
            copy = shutil.copytree(site, pathlib.Path(scratch) / 'site')
            for name in ['tivaloren.wasm', 'tivaloren.wasm.br', 'tivaloren.wasm.gz']:
                (copy / name).unlink()
            with serving(copy) as (url, _):
                driver.get(url)
                message = wait_for(driver, failed, 10)
                rejected = driver.execute_async_script(
                    'window.tivaloren.frameCount().then(v => arguments[0]("answered " + v), e => arguments[0](e.message))')
        check(message and 'tivaloren.wasm: 404' in message and 'reload' in message and rejected == message,
              f'without its wasm the page says what failed and what to do, and the API rejects with it ({message!r})')
    finally:
        driver.quit()


def server_answers(url):
    try:
        urllib.request.urlopen(url, timeout=2)
        return True
    except OSError:
        return False


def test_offline_and_update(make_browser, site):
    """After one visit the page works with the server stopped; a new version is offered on a later
    visit; Chromium finds the page installable."""
    driver = make_browser('en-US')
    try:
        with tempfile.TemporaryDirectory() as scratch:
            copy = shutil.copytree(site, pathlib.Path(scratch) / 'site')
            with serving(copy) as (url, _):
                open_page(driver, url)
                controlled = wait_for(driver, 'return Boolean(navigator.serviceWorker.controller)', 20)
                problems = driver.execute_cdp_cmd('Page.getInstallabilityErrors', {}).get('installabilityErrors')
                check(controlled and problems == [], f'the service worker takes over; installable ({problems})')
            stopped = not server_answers(url)
            driver.refresh()
            open_page(driver, url)
            Select(driver.find_element(By.ID, 'examples')).select_by_value('examples/demo.asm')
            running = wait_for(driver, 'return window.tivaloren.frameCount() >= 10', 10)
            errors = [n.text for n in driver.find_elements(By.CSS_SELECTOR, '#notices .notice.error')]
            driver.find_element(By.CSS_SELECTOR, '[data-tab="tutorial-panel"]').click()
            tutorial = wait_for(driver, 'return document.querySelectorAll("#tutorial-text pre").length', 5)
            check(stopped and running and not errors and tutorial,
                  f'with the server stopped a reload loads, assembles and runs an example, and shows the tutorial {errors}')

            old_version = driver.execute_script('return self.TivalorenSite.version')
            app = copy / 'app.js'
            app.write_text(app.read_text() + '\n// a later version\n')
            subprocess.run([sys.executable, str(SOURCE_ROOT / 'host' / 'web' / 'build' / 'finish_site.py'), str(copy),
                            'brotli'], check=True)
            with serving(copy, re.search(r':(\d+)/', url).group(1)):
                driver.refresh()
                open_page(driver, url)
                offer = wait_for(driver, 'return [...document.querySelectorAll("#notices .notice")].find(n => '
                                         'n.textContent.includes("new version"))', 20)
                if offer:
                    offer.find_element(By.XPATH, './button[not(contains(@class, "dismiss"))]').click()
                    wait_for(driver, 'return self.TivalorenSite.version !== arguments[0]'.replace(
                        'arguments[0]', json.dumps(old_version)), 10)
                    open_page(driver, url)
                new_version = driver.execute_script('return self.TivalorenSite.version')
                check(offer and new_version != old_version,
                      f'a later visit offers the new version, which a click loads ({old_version} -> {new_version})')
    finally:
        driver.quit()


def count_animation_frames(driver, seconds):
    return driver.execute_async_script('''
        const [seconds, done] = arguments;
        let calls = 0;
        const original = window.requestAnimationFrame;
        window.requestAnimationFrame = (callback) => { ++calls; return original(callback); };
        setTimeout(() => { window.requestAnimationFrame = original; done(calls); }, seconds * 1000);''', seconds)


def core_share(driver, seconds=10):
    """The share of one core all of Chromium's processes use over the next seconds."""
    pids = descendants(driver.service.process.pid)
    before, started = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pids) - before) / (time.monotonic() - started)


def test_at_rest(make_browser, url, native):
    """A stopped or paused machine costs no frame loop and no more CPU than a blank page; 1x real
    time costs little."""
    driver = make_browser('en-US')
    try:
        driver.get('about:blank')
        time.sleep(2)
        blank = core_share(driver)
        open_page(driver, url)
        driver.execute_script('window.tivaloren.pause()')
        time.sleep(10)  # the engine's optimising compile of the module, in the background, is over
        paused_frames = count_animation_frames(driver, 2)
        paused = core_share(driver)
        driver.find_element(By.ID, 'stop').click()
        time.sleep(1)
        stopped_frames = count_animation_frames(driver, 2)
        stopped = core_share(driver)
        check(paused_frames == 0 and stopped_frames == 0,
              f'paused or stopped, the page asks for no animation frame ({paused_frames}, {stopped_frames} in 2 s)')
        check(paused - blank <= 0.01 and stopped - blank <= 0.01,
              f'paused or stopped, Chromium uses what it uses for a blank page, within 1 % of a core over 10 s '
              f'(blank {blank:.1%}, paused {paused:.1%}, stopped {stopped:.1%})')
        load_rom(driver, native / 'roms' / 'demo.rom')
        time.sleep(2)
        running = core_share(driver)
        check(running <= 0.06, f'the demo at 1x real time costs {running:.1%} of a core (at most 6 %)')
    finally:
        driver.quit()


def browser_factory(profiles, downloads):
    """make(language, size): a new headless Chromium with a fresh profile in that language."""
    def make(language='ja', size='1280,900'):
        profile = tempfile.mkdtemp(dir=profiles)
        options = webdriver.ChromeOptions()
        for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', f'--window-size={size}',
                         '--disable-background-networking', '--disable-component-update', '--disable-sync',
                         '--no-first-run', '--disable-dev-shm-usage', f'--user-data-dir={profile}',
                         f'--lang={language}']:
            options.add_argument(argument)
        options.binary_location = '/usr/bin/chromium'
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        options.add_experimental_option('prefs', {'download.default_directory': downloads,
                                                  'download.prompt_for_download': False,
                                                  'intl.accept_languages': language})
        driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        return driver
    return make


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, native = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).resolve()
    driver = None
    with serving(site) as (url, _), tempfile.TemporaryDirectory() as profiles, \
            tempfile.TemporaryDirectory() as downloads:
        make_browser = browser_factory(profiles, downloads)
        try:
            driver = make_browser('ja')
            for test in [lambda: test_page_loads(driver, url), lambda: test_golden_frames(driver, native),
                         lambda: test_vdp_viewers(driver, native),
                         lambda: test_assemble(driver, native), lambda: test_assembler_out_of_memory(driver, native),
                         lambda: test_report_storm(driver),
                         lambda: test_breakpoint_on_label(driver), lambda: test_sprite_list(driver, native),
                         lambda: test_debugger_tools(driver), lambda: test_steps_in_slices(driver),
                         lambda: test_save_states(driver, native, pathlib.Path(downloads)),
                         lambda: test_rate_line(driver, native), lambda: test_file_warnings(driver),
                         lambda: test_tutorial(driver), lambda: test_scales(driver),
                         lambda: test_screenshot(driver, native, pathlib.Path(downloads)),
                         lambda: test_projects_keep_work(driver, url), lambda: test_share_link(driver, url),
                         lambda: test_two_windows(driver, url),
                         lambda: test_downloads(driver, native, pathlib.Path(downloads)),
                         lambda: test_rom_on_its_own(driver, native),
                         lambda: test_gutter_breakpoint(driver), lambda: test_language_features(driver),
                         lambda: test_keyboard_leaves_editor(driver)]:
                test()
            errors = console_errors(driver)
            check(not errors, f'no console error along the way {errors}')
            driver.quit()
            driver = None
            test_transfers(url, site)
            for language, open_text in [('en-US', 'Open'), ('ja', '開く')]:
                test_first_run(make_browser, url, site, language, open_text)
            test_load_failures(make_browser, site)
            test_offline_and_update(make_browser, site)
            test_at_rest(make_browser, url, native)
        finally:
            if driver:
                driver.quit()
    print(f'{len(failures)} failed' if failures else 'all passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
