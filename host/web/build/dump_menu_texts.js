// Build step: writes the module's menu texts and version as a script the page reads before the
// module has loaded, so its buttons have their texts from the first paint.
// usage: node --no-experimental-fetch dump_menu_texts.js MODULE.js OUT.js
'use strict';
const fs = require('fs');
const path = require('path');

const [moduleFile, out] = process.argv.slice(2);
require(path.resolve(moduleFile))().then((module) => {
  const texts = { version: module.version(), ...module.menuTexts() };
  fs.writeFileSync(out, `// Made by the build (host/web/build/dump_menu_texts.js) from the module.\n'use strict';\n` +
                        `const MenuTexts = ${JSON.stringify(texts)};\n`);
}, (error) => {
  console.error(`${moduleFile}: ${error}`);
  process.exit(1);
});
