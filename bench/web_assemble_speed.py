#!/usr/bin/python3
"""How long the page takes to assemble a 3,000-line project as it is typed, in Debian's Chromium
(headless): the call the editor makes after each pause in typing (module.analyzeProject, the
language service's assembly and index of the project's files, a main file and the two files it
COPYs), and the assembly Assemble and run makes (module.assembleFiles), best and median of 30 each
after 10 to warm up.

usage: web_assemble_speed.py SITE_DIR
"""
import pathlib
import re
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[1]
BLOCKS = 600  # five lines each


def project():
    """A main file of 1,003 lines that COPYs two files of 1,000 lines each."""
    def part(first, last):
        lines = []
        for n in range(first, last):
            lines += [f'L{n:04}  LI   R1,>{n:04X}        increments the count', f'       MOV  R1,@V{n:04}',
                      f'       JNE  L{n:04}', f'* block {n}: one comment line', f'V{n:04}  DATA 0']
        return '\n'.join(lines) + '\n'
    third = BLOCKS // 3
    main = "       AORG >4000\n       COPY 'one.asm'\n       COPY 'two.asm'\n" + part(2 * third, BLOCKS)
    files = [{'name': 'main.asm', 'text': main}, {'name': 'one.asm', 'text': part(0, third)},
             {'name': 'two.asm', 'text': part(third, 2 * third)}]
    return files


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    server = subprocess.Popen([sys.executable, str(SOURCE_ROOT / 'scripts' / 'serve-web.py'), sys.argv[1]],
                              stdout=subprocess.PIPE, text=True)
    driver = None
    try:
        url = re.search(r'http://\S+', server.stdout.readline()).group(0)
        with tempfile.TemporaryDirectory() as profile:
            options = webdriver.ChromeOptions()
            for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', f'--user-data-dir={profile}']:
                options.add_argument(argument)
            options.binary_location = '/usr/bin/chromium'
            driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
            driver.get(url)
            driver.set_script_timeout(120)
            files = project()
            lines = sum(f['text'].count('\n') for f in files)
            result = driver.execute_async_script('''
                const [files, done] = arguments;
                createTivaloren().then((m) => {
                  const measure = (call) => {
                    const times = [];
                    let ok = true;
                    for (let i = 0; i < 40; ++i) {
                      const started = performance.now();
                      const r = call();
                      if (i >= 10) times.push(performance.now() - started);
                      ok = ok && r.ok;
                    }
                    times.sort((a, b) => a - b);
                    return {ok, best: times[0], median: times[times.length >> 1]};
                  };
                  done({typed: measure(() => m.analyzeProject(files, 'main.asm')),
                        run: measure(() => m.assembleFiles(files, 'main.asm'))});
                });''', files)
            for what, figures in [('as typed (analyzeProject)', result['typed']),
                                  ('to run (assembleFiles)', result['run'])]:
                if not figures['ok']:
                    sys.exit('the project did not assemble')
                print(f'{lines} lines in 3 files, {what}: best {figures["best"]:.1f} ms, '
                      f'median {figures["median"]:.1f} ms')
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait()


if __name__ == '__main__':
    main()
