#!/usr/bin/env python3
"""Renders docs/tutorial.md into the HTML the page's Tutorial panel shows, so the tutorial has one
source. Pictures are taken from the site's examples folder (the build copies them there); a link to
another document of the project becomes its text (the site has only this one); links inside the
tutorial keep working through the headings' ids. Each asm listing stays a <pre><code
class="language-asm">, which the page gives a button that opens it in the editor.

usage: render_tutorial.py TUTORIAL.md OUT.html
"""
import pathlib
import re
import sys

import markdown


def render(text):
    html = markdown.markdown(text, extensions=['fenced_code', 'toc', 'tables'], output_format='html')
    html = re.sub(r'src="(?:\.\./)*roms/examples/([^"/]+)"', r'src="examples/\1"', html)
    html = re.sub(r'<a href="(?!#|https?:)[^"]*">(.*?)</a>', r'\1', html)  # other documents: their text
    return '<!-- Made by the build from docs/tutorial.md (host/web/build/render_tutorial.py). -->\n' + html


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[2])
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(render(pathlib.Path(sys.argv[1]).read_text(encoding='utf-8')), encoding='utf-8')


if __name__ == '__main__':
    main()
