#!/usr/bin/env python3
"""Copies an example source for the page without the header its test reads: the comment paragraph
holding the RUN:, EXPECT and GOLDEN lines (and the blank comment line before it) goes; the rest,
code included, is kept as it is, so the page assembles the same bytes.

usage: example_for_people.py SOURCE OUT
"""
import pathlib
import re
import sys

TEST_LINE = re.compile(r'^\* ?(RUN:|EXPECT\b|GOLDEN\b)')
BLANK_COMMENT = re.compile(r'^\*\s*$')


def for_people(text):
    lines = text.splitlines(keepends=True)
    paragraphs, current = [], []
    for line in lines:  # comment paragraphs end at a blank comment line or a line that is not a comment
        current.append(line)
        if BLANK_COMMENT.match(line) or not line.startswith('*'):
            paragraphs.append(current)
            current = []
    paragraphs.append(current)
    kept = []
    for paragraph in paragraphs:
        if any(TEST_LINE.match(line) for line in paragraph):
            ending = paragraph[-1]
            if kept and kept[-1] and BLANK_COMMENT.match(kept[-1][-1]):
                kept[-1] = kept[-1][:-1]  # the blank comment line that introduced the test's paragraph
            kept.append([ending] if not ending.startswith('*') else [])
        else:
            kept.append(paragraph)
    return ''.join(line for paragraph in kept for line in paragraph)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(for_people(source.read_text(encoding='utf-8')), encoding='utf-8')


if __name__ == '__main__':
    main()
