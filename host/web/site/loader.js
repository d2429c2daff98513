'use strict';
// Loads the module: its script, then its wasm, compiled while it downloads (streaming), with the
// bytes received reported for the progress bar. When it cannot load, the error says why in the
// reader's words (a page opened as a file, a browser without WebAssembly, a failed download).
const Loader = (() => {
  class LoadError extends Error {
    constructor(key, detail = '') {
      super(detail ? `${Texts.t(key)}: ${detail}. ${Texts.t('loadAdvice')}` : Texts.t(key));
      this.name = 'LoadError';
    }
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new LoadError('loadFailed', `${src} could not be downloaded`));
      document.head.append(script);
    });
  }

  // The wasm's bytes counted as they arrive, still handed to the compiler as a stream. The size
  // to expect is the one the build listed (a compressed transfer's length says nothing of it).
  async function instantiate(imports, onProgress) {
    const response = await fetch('tivaloren.wasm', { credentials: 'same-origin' });
    if (!response.ok) throw new LoadError('loadFailed', `tivaloren.wasm: ${response.status} ${response.statusText}`);
    const expected = (self.TivalorenSite && self.TivalorenSite.sizes['tivaloren.wasm']) || 0;
    let received = 0;
    const counting = new TransformStream({
      transform(chunk, controller) {
        received += chunk.length;
        onProgress(received, expected);
        controller.enqueue(chunk);
      },
    });
    const counted = new Response(response.body.pipeThrough(counting), { headers: { 'Content-Type': 'application/wasm' } });
    if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(counted, imports);
    return WebAssembly.instantiate(await counted.arrayBuffer(), imports);
  }

  return {
    // The module, ready; onProgress(received, expected) while its wasm downloads.
    async load(onProgress = () => {}) {
      if (location.protocol === 'file:') throw new LoadError('loadFromFile');
      if (typeof WebAssembly !== 'object' || typeof TransformStream !== 'function') throw new LoadError('loadNoWasm');
      await loadScript('tivaloren.js');
      let failed;
      const failure = new Promise((resolve, reject) => { failed = reject; });
      const module = createTivaloren({
        instantiateWasm(imports, receive) {
          instantiate(imports, onProgress).then((result) => receive(result.instance, result.module), (error) =>
            failed(error instanceof LoadError ? error : new LoadError('loadFailed', error.message || String(error))));
          return {};  // the exports come later, through receive
        },
      });
      return Promise.race([module, failure]);
    },
  };
})();
