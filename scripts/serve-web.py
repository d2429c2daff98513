#!/usr/bin/env python3
"""Serves the browser edition's static site on 127.0.0.1 and prints its address; Ctrl+C stops it.

usage: serve-web.py SITE_DIR [PORT]   (PORT 0 or left out: the first free one from 8000)

A file the build compressed ahead (NAME.br, NAME.gz beside NAME) goes out compressed to a browser
that accepts it, with Content-Encoding; every answer says Vary: Accept-Encoding and no-cache, so
the browser asks again (a 304 when unchanged) and the page's service worker holds the copy kept
for offline use.
"""
import functools
import http.server
import os
import socket
import sys

# Preferred first.
ENCODINGS = [('br', '.br'), ('gzip', '.gz')]


def accepted_encodings(header):
    """The codings an Accept-Encoding header allows (q=0 refuses one)."""
    accepted = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        quality = params.strip().removeprefix('q=') if params.strip().startswith('q=') else '1'
        try:
            if float(quality) > 0:
                accepted.add(name.strip().lower())
        except ValueError:
            continue
    return accepted


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.asm': 'text/plain; charset=utf-8',
                      '.html': 'text/html; charset=utf-8', '.css': 'text/css',
                      '.webmanifest': 'application/manifest+json', '.png': 'image/png'}
    encoding = None  # (coding, suffix) of the copy being sent, if compressed

    def send_head(self):
        self.encoding = None
        path = super().translate_path(self.path)
        if os.path.isfile(path):
            accepted = accepted_encodings(self.headers.get('Accept-Encoding'))
            self.encoding = next(((coding, suffix) for coding, suffix in ENCODINGS
                                  if coding in accepted and os.path.isfile(path + suffix)), None)
        return super().send_head()

    def translate_path(self, path):
        real = super().translate_path(path)
        return real + self.encoding[1] if self.encoding else real

    def guess_type(self, path):
        if self.encoding and path.endswith(self.encoding[1]):
            path = path[:-len(self.encoding[1])]
        return super().guess_type(path)

    def end_headers(self):
        if self.encoding:
            self.send_header('Content-Encoding', self.encoding[0])
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):  # quiet: errors still reach stderr
        if not str(args[1] if len(args) > 1 else '').startswith(('2', '3')):
            super().log_message(format, *args)


def free_port(start):
    for port in range(start, start + 100):
        with socket.socket() as probe:
            try:
                probe.bind(('127.0.0.1', port))
                return port
            except OSError:
                continue
    sys.exit(f'serve-web: no free port from {start} to {start + 99}; name one: serve-web.py SITE PORT')


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    site = sys.argv[1]
    if not os.path.isfile(os.path.join(site, 'index.html')):
        sys.exit(f'serve-web: {site} has no index.html; build the site first: cmake --build --preset web')
    port = int(sys.argv[2]) if len(sys.argv) == 3 and sys.argv[2] != '0' else free_port(8000)
    handler = functools.partial(SiteHandler, directory=site)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        print(f'Tivaloren in the browser: http://127.0.0.1:{port}/  (Ctrl+C stops)', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
