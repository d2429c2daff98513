// The editor's side of the language: tivaloren-lsp for diagnostics, hover, definitions, completion
// and semantic tokens, and `tivaloren --dap` for the debugger of type "tivaloren".
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function setting(name) {
  return vscode.workspace.getConfiguration('tivaloren').get(name);
}

function activate(context) {
  client = new LanguageClient(
    'tivaloren',
    'Tivaloren assembly',
    { command: setting('languageServer'), args: ['--stdio'] },
    { documentSelector: [{ language: 'tms9900' }] },
  );
  client.start().catch((error) => {
    vscode.window.showErrorMessage(
      `Tivaloren: cannot start the language server '${setting('languageServer')}' (${error.message}); ` +
        'install the project or set tivaloren.languageServer to the program\'s full path.');
  });
  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory('tivaloren', {
      createDebugAdapterDescriptor() {
        return new vscode.DebugAdapterExecutable(setting('debugger'), ['--dap']);
      },
    }),
  );
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
