#!/usr/bin/env python3
"""The last step of the site's build, run over whatever the build put in it:
- site-files.js: the list of the site's files, their sizes and a version made from their contents,
  which the service worker caches for offline use and the page reads (the module's size, for its
  progress bar);
- NAME.br and NAME.gz beside each large text or wasm file, which scripts/serve-web.py (or any server
  set up to) sends to a browser that accepts them.

usage: finish_site.py SITE_DIR BROTLI
Files are rewritten only when their content changes, so a build that changes nothing changes no file.
"""
import gzip
import hashlib
import json
import pathlib
import subprocess
import sys

LIST = 'site-files.js'
COMPRESSED = {'.br', '.gz'}
COMPRESSIBLE = {'.wasm', '.js', '.html', '.css', '.json', '.webmanifest', '.svg', '.asm', '.txt', '.map'}
SMALLEST = 1024  # below this the headers cost as much as compression saves


def write_if_changed(path, data):
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def site_files(site):
    """The site's own files (not the list, not the compressed copies), as sorted relative paths."""
    return sorted(p.relative_to(site).as_posix() for p in site.rglob('*')
                  if p.is_file() and p.suffix not in COMPRESSED and p.name != LIST)


def write_list(site, files):
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b'\0' + (site / name).read_bytes() + b'\0')
    listing = {'version': digest.hexdigest()[:16], 'files': files,
               'sizes': {name: (site / name).stat().st_size for name in files}}
    text = ('// Made by the build (host/web/build/finish_site.py): the site\'s files and their version.\n'
            f'self.TivalorenSite = {json.dumps(listing, indent=1)};\n')
    write_if_changed(site / LIST, text.encode())


def compress(site, brotli):
    wanted = set()
    for path in [site / name for name in site_files(site)] + [site / LIST]:
        if path.suffix not in COMPRESSIBLE or path.stat().st_size < SMALLEST:
            continue
        for suffix in COMPRESSED:
            copy = path.with_name(path.name + suffix)
            wanted.add(copy)
            if copy.exists() and copy.stat().st_mtime >= path.stat().st_mtime:
                continue
            if suffix == '.gz':
                copy.write_bytes(gzip.compress(path.read_bytes(), compresslevel=9, mtime=0))
            else:
                subprocess.run([brotli, '--quality=11', '--force', '--output=' + str(copy), str(path)], check=True)
    for stale in (p for p in site.rglob('*') if p.suffix in COMPRESSED and p not in wanted):
        stale.unlink()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site = pathlib.Path(sys.argv[1])
    write_list(site, site_files(site))
    compress(site, sys.argv[2])


if __name__ == '__main__':
    main()
