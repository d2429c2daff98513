"""Keeps the README and the guides in docs/ true to the tree and to the programs.

  check_guides.py SOURCE_DIR RUNNER ASSEMBLER [DESKTOP]

- every relative link resolves to a file of the tree, and its #anchor to a heading of that file;
- no merge marker is left in the text;
- every path of the tree that a guide names (`scripts/test.sh`, `machine/snapshot.h`) exists;
- every option a program's --help lists is described in its guide, and its guide's usage lines name
  no option the program lacks;
- the README's example commands for the assembler and the runner run and succeed.
"""
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

TREE_ROOTS = ('scripts', 'bench', 'tests', 'docs', 'roms', 'tools', 'host', 'runner', 'machine', 'cpu',
              'bus', 'vdp', 'shared', 'fuzz', 'cmake', 'assets', 'editors')
PATH_RE = re.compile(r'(?<![\w/.<>-])((?:%s)/[\w./-]*[\w/])' % '|'.join(TREE_ROOTS))
LINK_RE = re.compile(r'\]\(([^)\s]+)\)')
OPTION_RE = re.compile(r'(?<![\w-])(--[a-z][a-z0-9-]+)')


def slug(heading):
    text = re.sub(r'[^\w\- ]', '', heading.strip().lower())
    return text.replace(' ', '-')


def anchors(path):
    return {slug(line.lstrip('#')) for line in path.read_text().splitlines() if line.startswith('#')}


def check_links(doc, source, problems):
    for target in LINK_RE.findall(doc.read_text()):
        if re.match(r'[a-z]+:', target):
            continue
        name, _, anchor = target.partition('#')
        file = (doc.parent / name).resolve() if name else doc
        if not file.exists():
            problems.append(f'{doc.relative_to(source)}: the link {target} names no file')
        elif anchor and file.suffix == '.md' and anchor not in anchors(file):
            problems.append(f'{doc.relative_to(source)}: the link {target} names no heading of {name or doc.name}')


def check_merge_marks(doc, source, problems):
    for number, line in enumerate(doc.read_text().splitlines(), 1):
        if re.match(r'(<{7}|={7}|>{7})( |$)', line):
            problems.append(f'{doc.relative_to(source)}:{number}: a merge marker is left in the text')


def check_paths(doc, source, problems):
    for path in sorted(set(PATH_RE.findall(doc.read_text()))):
        if any(mark in path for mark in ('NAME', '*', '<')):
            continue
        candidate = source / path
        if not candidate.exists() and not list(candidate.parent.glob(candidate.name + '.*')):
            problems.append(f'{doc.relative_to(source)}: names {path}, which is not in the tree')


def program_options(program):
    result = subprocess.run([program, '--help'], capture_output=True, text=True, timeout=30,
                            env={'QT_QPA_PLATFORM': 'offscreen', 'PATH': '/usr/bin:/bin'})
    return set(OPTION_RE.findall(result.stdout + result.stderr))


def synopsis(text, name):
    """The usage lines: the indented code lines that start with the program's name."""
    lines = [line.strip() for line in text.splitlines() if line.startswith('    ')]
    usage, inside = [], False
    for line in lines:
        inside = line.startswith(name + ' ') or (inside and line.startswith('['))
        if inside:
            usage.append(line)
    return '\n'.join(usage)


def check_options(doc, program, source, problems):
    """Every option --help lists is described, and every option of the usage lines exists."""
    name = pathlib.Path(program).name
    listed = program_options(program)
    if not listed:
        problems.append(f'{program} --help lists no options')
        return
    text = doc.read_text()
    for option in sorted(listed - set(OPTION_RE.findall(text))):
        problems.append(f'{doc.relative_to(source)}: {option} ({name} --help) is not described')
    for option in sorted(set(OPTION_RE.findall(synopsis(text, name))) - listed):
        problems.append(f'{doc.relative_to(source)}: its usage names {option}, which {name} does not have')


def check_examples(readme, programs, source, problems):
    """Runs the README's code lines that call the assembler or the runner, in a scratch folder."""
    with tempfile.TemporaryDirectory() as scratch:
        (pathlib.Path(scratch) / 'roms').symlink_to(source / 'roms')
        for line in readme.read_text().splitlines():
            words = shlex.split(line.split('#')[0]) if line.startswith('    build/default/') else []
            if not words or words[0] not in programs:
                continue
            result = subprocess.run([programs[words[0]]] + words[1:], cwd=scratch, capture_output=True,
                                    text=True, timeout=120)
            if result.returncode != 0:
                problems.append(f'README.md: `{line.strip()}` failed: {result.stderr.strip()[:300]}')


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    runner, assembler = (str(pathlib.Path(p).resolve()) for p in sys.argv[2:4])
    desktop = sys.argv[4] if len(sys.argv) > 4 else None
    docs = [source / 'README.md'] + sorted((source / 'docs').glob('*.md'))
    problems = []
    for doc in docs:
        check_links(doc, source, problems)
        check_paths(doc, source, problems)
        check_merge_marks(doc, source, problems)
    check_options(source / 'docs/runner.md', runner, source, problems)
    check_options(source / 'docs/assembler.md', assembler, source, problems)
    if desktop:
        check_options(source / 'docs/desktop.md', desktop, source, problems)
    check_examples(source / 'README.md', {'build/default/tools/asm/tivaloren-asm': assembler,
                                          'build/default/runner/tivaloren-run': runner}, source, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} places where the guides and the tree disagree; make them agree')
        return 1
    print(f'{len(docs)} documents agree with the tree and the programs')
    return 0


if __name__ == '__main__':
    sys.exit(main())
