#!/usr/bin/python3
"""The browser edition's speed in Debian's Chromium (headless), beside the native runner's.

usage: web_speed.py SITE_DIR NATIVE_BUILD_DIR [ROM]     (ROM: the demo, as the default build made it)

Prints:
- emulated instructions a second at unlimited speed: the page's module running the ROM for
  INSTRUCTIONS instructions in the page's largest slices (after four seconds of warm-up: the engine
  compiles a function with its optimising tier only once it has run a while, in the background, and
  uses it only from its next call on), against `tivaloren-run --instructions INSTRUCTIONS`, best of
  three runs each, taken in turn; by wall clock, and by the CPU time the runner, or all of Chromium's
  processes, used (the figure to trust on a machine that other work keeps busy);
- the CPU time all of Chromium's processes use while the page shows the ROM at real time, 1x
  and fitted, over ten seconds, as a share of one core.
"""
import os
import pathlib
import re
import resource
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

INSTRUCTIONS = 100_000_000
LINE = 22
SLICE_LINES = 262 * 64  # the page's largest slice at unlimited speed
SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[1]


def child_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def native_rate(runner, rom):
    """(by wall clock, by CPU time) in instructions a second."""
    started, cpu_before = time.perf_counter(), child_cpu_seconds()
    subprocess.run([str(runner), '--instructions', str(INSTRUCTIONS), str(rom)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return INSTRUCTIONS / (time.perf_counter() - started), INSTRUCTIONS / (child_cpu_seconds() - cpu_before)


def wasm_rate(driver, rom_bytes):
    """(by wall clock, by CPU time) in instructions a second; the CPU time is that of all of
    Chromium's processes during the measured run, so the page's own rest counts against it."""
    # The engine's optimising tier: it compiles the loop in the background once the loop has run a
    # while (a second or more for the loop's one large function on a busy machine) and uses it from
    # the next call on. The warm-up is a call of its own, outside the CPU time measured.
    driver.execute_async_script('''
        const [bytes, sliceLines, done] = arguments;
        window.benchModule = window.benchModule || createTivaloren();
        window.benchModule.then(m => {
          m.loadRom(Uint8Array.from(bytes));
          for (const warm = performance.now(); performance.now() - warm < 4000;) m.runLines(sliceLines, -1);
          done();
        });''', list(rom_bytes), SLICE_LINES)
    pids = descendants(driver.service.process.pid)
    cpu_before = cpu_seconds(pids)
    seconds = driver.execute_async_script('''
        const [bytes, lines, sliceLines, done] = arguments;
        window.benchModule.then(m => {
          m.loadRom(Uint8Array.from(bytes));
          const started = performance.now();
          let instructions = 0;
          for (let left = lines; left > 0; left -= sliceLines)
            instructions += m.runLines(Math.min(left, sliceLines), -1).instructions;
          done([(performance.now() - started) / 1000, instructions]);
        });''', list(rom_bytes), INSTRUCTIONS // LINE, SLICE_LINES)
    return seconds[1] / seconds[0], seconds[1] / (cpu_seconds(pids) - cpu_before)


def descendants(pid):
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                parent = int(pathlib.Path(f'/proc/{entry}/stat').read_text().rsplit(')', 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, IndexError):
                pass
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo += children.get(current, [])
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = pathlib.Path(f'/proc/{pid}/stat').read_text().rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime + stime
        except (OSError, IndexError):
            pass
    return total / os.sysconf('SC_CLK_TCK')


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    site, native = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    rom = pathlib.Path(sys.argv[3]) if len(sys.argv) == 4 else native / 'roms' / 'demo.rom'
    rom_bytes = rom.read_bytes()
    server = subprocess.Popen([sys.executable, str(SOURCE_ROOT / 'scripts' / 'serve-web.py'), str(site)],
                              stdout=subprocess.PIPE, text=True)
    url = re.search(r'http://\S+', server.stdout.readline()).group(0)
    driver = None
    try:
        with tempfile.TemporaryDirectory() as profile:
            options = webdriver.ChromeOptions()
            for argument in ['--headless=new', '--no-sandbox', '--window-size=1280,900',
                             '--disable-background-networking', '--disable-component-update', '--disable-sync',
                             '--no-first-run', f'--user-data-dir={profile}']:
                options.add_argument(argument)
            options.binary_location = '/usr/bin/chromium'
            driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
            driver.set_script_timeout(300)
            driver.get(url)
            driver.execute_async_script('window.tivaloren.ready.then(arguments[0])')
            native_rates, wasm_rates = [], []
            for _ in range(3):
                native_rates.append(native_rate(native / 'runner' / 'tivaloren-run', rom))
                wasm_rates.append(wasm_rate(driver, rom_bytes))
            print(f'{rom.name}, {INSTRUCTIONS:,} instructions, best of 3, million instructions a second:')
            for index, measure in enumerate(['wall clock', 'CPU time']):
                best_native = max(rate[index] for rate in native_rates)
                best_wasm = max(rate[index] for rate in wasm_rates)
                print(f'  by {measure:10}: native runner {best_native / 1e6:6.1f}, wasm in Chromium '
                      f'{best_wasm / 1e6:6.1f} ({best_wasm / best_native:.0%} of native)')

            driver.execute_script('window.tivaloren.setSpeed(1); window.tivaloren.loadRom(arguments[0])', list(rom_bytes))
            time.sleep(2)
            pids = descendants(driver.service.process.pid)
            frames_before = driver.execute_script('return window.tivaloren.frameCount()')
            cpu_before, started = cpu_seconds(pids), time.monotonic()
            time.sleep(10)
            cpu_after, elapsed = cpu_seconds(pids), time.monotonic() - started
            frames = driver.execute_script('return window.tivaloren.frameCount()') - frames_before
            print(f'  real time (1x, fitted): {frames / elapsed:.1f} emulated frames/s, Chromium uses '
                  f'{(cpu_after - cpu_before) / elapsed:.0%} of one core')
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait()


if __name__ == '__main__':
    main()
