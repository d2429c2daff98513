#!/usr/bin/python3
"""The browser edition's speed in Debian's Chromium (headless), beside the native runner's.

usage: web_speed.py SITE_DIR NATIVE_BUILD_DIR [ROM]     (ROM: the demo, as the default build made it)

Prints three figures:
- emulated instructions a second at unlimited speed: the page's module running the ROM for
  INSTRUCTIONS instructions in one call, against `tivaloren-run --instructions INSTRUCTIONS` (wall
  clock, best of three runs each, taken in turn so that other work on the machine weighs on both);
- the CPU time all of Chromium's processes use while the page shows the ROM at real time, 1x
  and fitted, over ten seconds, as a share of one core.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

INSTRUCTIONS = 100_000_000
LINE = 22
SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[1]


def native_rate(runner, rom):
    started = time.perf_counter()
    subprocess.run([str(runner), '--instructions', str(INSTRUCTIONS), str(rom)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return INSTRUCTIONS / (time.perf_counter() - started)


def wasm_rate(driver, rom_bytes):
    seconds = driver.execute_async_script('''
        const [bytes, lines, done] = arguments;
        createTivaloren().then(m => {
          m.loadRom(Uint8Array.from(bytes));
          const started = performance.now();
          const slice = m.runLines(lines);
          done([(performance.now() - started) / 1000, slice.instructions]);
        });''', list(rom_bytes), INSTRUCTIONS // LINE)
    return seconds[1] / seconds[0]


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
            best_native, best_wasm = max(native_rates), max(wasm_rates)
            print(f'{rom.name}, {INSTRUCTIONS:,} instructions, best of 3:')
            print(f'  native runner:         {best_native / 1e6:7.1f} million instructions/s')
            print(f'  wasm in Chromium:      {best_wasm / 1e6:7.1f} million instructions/s '
                  f'({best_wasm / best_native:.0%} of native)')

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
