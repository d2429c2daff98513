'use strict';
// A project carried in the link's fragment, deflated and base64url-encoded, so nothing is uploaded
// anywhere: the browser never sends the fragment to the server. One file travels as #src=...&name=;
// several as #files=... (their names and texts as JSON) with main= naming the one assembled.
const Share = (() => {
  const toBase64Url = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  const fromBase64Url = (text) => {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  };
  const through = async (bytes, stream) =>
    new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  const pack = async (text) => toBase64Url(await through(new TextEncoder().encode(text), new CompressionStream('deflate-raw')));
  const unpack = async (packed) => new TextDecoder().decode(await through(fromBase64Url(packed), new DecompressionStream('deflate-raw')));

  return {
    // files: [{name, text}]; main: the name of the one assembled.
    async encode(files, main) {
      if (files.length === 1) return `src=${await pack(files[0].text)}&name=${encodeURIComponent(files[0].name)}`;
      const list = files.map(({ name, text }) => ({ name, text }));
      return `files=${await pack(JSON.stringify(list))}&main=${encodeURIComponent(main)}`;
    },
    // {files, main} from a fragment made by encode, or null when it carries none. Throws on a
    // damaged link.
    async decode(fragment) {
      const params = new URLSearchParams(fragment.replace(/^#/, ''));
      if (params.get('files')) {
        const files = JSON.parse(await unpack(params.get('files')));
        if (!Array.isArray(files) || !files.length || files.some((f) => typeof f.name !== 'string' || typeof f.text !== 'string')) {
          throw new Error('the link carries no files');
        }
        const main = params.get('main');
        return { files, main: files.some((f) => f.name === main) ? main : files[0].name };
      }
      if (!params.get('src')) return null;
      const name = params.get('name') || 'program.asm';
      return { files: [{ name, text: await unpack(params.get('src')) }], main: name };
    },
    carriesProject: (fragment) => /(^|[#&])(src|files)=/.test(fragment),
    async link(files, main) {
      return `${location.origin}${location.pathname}#${await this.encode(files, main)}`;
    },
  };
})();
