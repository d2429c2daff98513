'use strict';
// The Tutorial panel: the tutorial the build rendered from docs/tutorial.md, fetched when the panel
// first opens. Each asm listing gets a button that opens it in the editor as a source of its own,
// named after the section it stands in.
const Tutorial = (() => {
  let loaded = null;
  let openSource = () => {};

  function decorate(article) {
    for (const code of article.querySelectorAll('pre > code.language-asm')) {
      const pre = code.parentElement;
      let heading = pre.previousElementSibling;
      while (heading && !/^H[1-3]$/.test(heading.tagName)) heading = heading.previousElementSibling;
      const name = `${heading ? heading.id : 'tutorial'}.asm`;
      const button = document.createElement('button');
      button.className = 'open-listing';
      button.dataset.t = 'openListing';
      button.textContent = Texts.t('openListing');
      button.addEventListener('click', () => openSource(code.textContent, name));
      pre.before(button);
      pre.tabIndex = 0;  // a long listing scrolls by keyboard too
    }
  }

  return {
    set onOpen(handler) { openSource = handler; },
    // Fetches and shows the tutorial once; later calls return the same promise.
    load() {
      if (!loaded) {
        loaded = fetch('tutorial.html').then((response) => {
          if (!response.ok) throw new Error(`tutorial.html: ${response.status} ${response.statusText}`);
          return response.text();
        }).then((html) => {
          const article = document.getElementById('tutorial-text');
          article.innerHTML = html;
          decorate(article);
        }).catch((error) => {
          loaded = null;  // a later try may work (the network back)
          throw error;
        });
      }
      return loaded;
    },
  };
})();
