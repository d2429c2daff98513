'use strict';
// A source carried in the link's fragment (#src=...), deflated and base64url-encoded, so nothing is
// uploaded anywhere: the browser never sends the fragment to the server.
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

  return {
    async encode(source, name) {
      const packed = await through(new TextEncoder().encode(source), new CompressionStream('deflate-raw'));
      return `src=${toBase64Url(packed)}&name=${encodeURIComponent(name)}`;
    },
    // {source, name} from a fragment made by encode, or null when it carries none. Throws on a
    // damaged link.
    async decode(fragment) {
      const params = new URLSearchParams(fragment.replace(/^#/, ''));
      const packed = params.get('src');
      if (!packed) return null;
      const bytes = await through(fromBase64Url(packed), new DecompressionStream('deflate-raw'));
      return { source: new TextDecoder().decode(bytes), name: params.get('name') || 'program.asm' };
    },
    async link(source, name) {
      return `${location.origin}${location.pathname}#${await this.encode(source, name)}`;
    },
  };
})();
