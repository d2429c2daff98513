#!/usr/bin/env python3
"""Serves the browser edition's static site on 127.0.0.1 and prints its address; Ctrl+C stops it.

usage: serve-web.py SITE_DIR [PORT]   (PORT 0 or left out: the first free one from 8000)
"""
import functools
import http.server
import socket
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.asm': 'text/plain; charset=utf-8',
                      '.html': 'text/html; charset=utf-8', '.css': 'text/css'}

    def end_headers(self):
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
