'use strict';
// The page's texts, in the browser's language (Japanese for ja, English otherwise) until the reader
// picks one with the language button, which is remembered. Japanese is the desktop program's
// wording; the menu's own items (Open, Restart, Stop, the screen sizes) come from the program's
// menu table, which the build writes into menu-texts.js from the module. The texts are put into
// the page as soon as this script runs, before the module has loaded.
const Texts = (() => {
  const ja = {
    project: 'プロジェクト', projectName: 'プロジェクト名', newProject: '新規', duplicateProject: '複製',
    deleteProject: '削除', file: 'ファイル', newFile: '新しいファイル', upload: 'ファイルを追加',
    deleteFile: 'ファイルを削除', setMain: 'メインにする', downloadRom: 'ROM (.rom)', downloadSource: 'ソース',
    downloadSymbols: 'シンボル (.sym)', downloadProject: 'プロジェクト (.zip)', undo: '元に戻す',
    projectDeleted: 'プロジェクトを削除しました', mainFile: 'メイン', newFileName: '新しいファイルの名前',
    badFileName: 'ファイル名に使えない名前です', fileExists: '同じ名前のファイルがあります',
    otherWindowSaved: 'このプロジェクトは別のウィンドウで変更されました。このウィンドウの編集は保存していません。',
    otherWindowOpen: 'このプロジェクトは別のウィンドウでも開いています。後から保存する方には確認が出ます。',
    otherWindowDeleted: 'このプロジェクトは別のウィンドウで削除されました。このウィンドウの内容は残っています。',
    loadTheirs: '別のウィンドウの版を読み込む', keepMineAsCopy: 'こちらの版を複製として保存',
    storageFailed: 'ブラウザの保存領域に保存できません', storageAdvice: 'このウィンドウの内容は残っています。プロジェクト (.zip) をダウンロードして保管してください。',
    sharedProject: '共有リンクを新しいプロジェクトとして開きました', noRomYet: 'アセンブルできません: エラーを直してください',
    runToHere: 'ここまで実行', breakpointHere: 'ここにブレークポイント', goToSource: 'ソースを表示',
    noSource: 'この番地のソース行はありません', filesAdded: 'プロジェクトに追加しました',
    speed: '速度', screen: '画面', speedQuarter: '1/4倍', speedHalf: '1/2倍', speedOne: '1倍',
    speedTwo: '2倍', speedFour: '4倍', speedEight: '8倍', speedMax: '無制限', scaleFit: 'ウィンドウに合わせる',
    scaleFour: '4倍', saveState: '状態を保存', loadState: '状態を読み込む', dropHint: 'ROM をここにドロップ',
    reports: 'レポート', clear: '消去', editor: 'エディタ', debugger: 'デバッガ', examples: 'サンプルを開く…',
    assembleRun: 'アセンブルして実行', share: '共有リンク', pause: '一時停止', continue: '続行',
    stepInto: 'ステップイン', stepOver: 'ステップオーバー', stepOut: 'ステップアウト', runFrame: '1フレーム進む',
    stepBack: '1ステップ戻る', runBack: '前のブレークポイントまで戻る', registers: 'レジスタ',
    disassembly: '逆アセンブル', points: 'ブレークポイント', memory: 'メモリ', onChipRam: '内蔵RAM',
    lowRom: '低位ROM', add: '追加', remove: '削除', kindBreakpoint: 'ブレークポイント (PC)',
    kindRead: 'データ読み出し', kindWrite: 'データ書き込み', kindAccess: 'データ読み書き', kindVram: 'VRAM書き込み',
    kindVdpRegister: 'VDPレジスタ書き込み', kindReport: 'レポート', kindVblank: '垂直帰線',
    running: '実行中', paused: '一時停止中', stopped: '停止中', noRom: 'ROM がありません',
    pattern: 'パターン', name: 'ネーム', colour: 'カラー', sprite: 'スプライト', savePng: 'PNGで保存',
    stepDone: 'ステップ完了', frameDone: '1フレーム完了', historyStart: '記録の最初に戻りました',
    machineStop: 'マシンが停止しました (終わらない X の連鎖)', pausedAt: '一時停止しました',
    hitPoint: '停止', assembled: 'アセンブル完了', errors: 'エラー', linkCopied: 'リンクをコピーしました',
    cannotLoadState: '状態を読み込めません', unknownAddress: 'アドレスかラベルを入力してください',
    vdpStatus: 'ステータス', vdpAddress: 'アドレス',
    vdpNames: 'ネーム', vdpPatterns: 'パターン', vdpColours: 'カラー', vdpSprites: 'スプライト属性',
    vdpSpritePatterns: 'スプライトパターン',
    runToCursor: 'カーソル位置まで実行', pickLine: '逆アセンブルの行を選んでください', kindRegister: 'レジスタの値',
    registerNumber: 'レジスタ番号 (R0-R15) を入力してください', badValue: '値が読めません',
    badCondition: '条件は R3=>0005 の形で入力してください', when: '条件', cannotAdd: '追加できません',
    pointValue: '値 (任意)', pointCondition: '条件 R3=>5', address: 'アドレス', pokeValue: '値 (バイト): 12 34',
    write: '書き込む', badPoke: 'アドレスとバイト値 (00-FF) を入力してください', magnified: '拡大',
    spriteName: 'ネーム', spriteColour: '色', earlyClock: 'EC', spriteTop: '上端', spriteLeft: '左端', spritePattern: 'パターン',
    loading: 'マシンを読み込んでいます…',
    loadFromFile: 'このページはファイルとして開かれています。ブラウザは WebAssembly をウェブサーバーからしか読み込みません。' +
      'フォルダをサーバーで配信してください: python3 scripts/serve-web.py build/web/site を実行し、表示されたアドレスを開きます。',
    loadNoWasm: 'このブラウザでは WebAssembly が使えないか、無効になっています。最新の Chrome、Edge、Firefox、Safari を使うか、' +
      'このサイトで WebAssembly を許可してください。',
    loadFailed: 'マシンを読み込めませんでした', loadAdvice: '接続を確かめて再読み込みしてください。続く場合はサイトのファイルが欠けています。',
    notReady: 'ページはまだ準備中です: window.tivaloren.ready を待ってから呼んでください',
    rateSettling: '速度を測定中…', rateLine: 'エミュレート {fps} フレーム/秒 (実時間の {times} 倍)',
    builtOk: '{name}: アセンブル完了、{bytes} バイト。実行しています', dismiss: '閉じる',
    newVersion: '新しい版を読み込みました。', reloadNow: '再読み込みして使う', offlineReady: 'オフラインでも使えるようになりました',
    tutorial: 'チュートリアル', openListing: 'エディタで開く', opened: '{name} を開きました。', restorePrevious: '前のソースに戻す',
    tutorialMissing: 'チュートリアルを読み込めません', exampleMissing: 'サンプルを読み込めません',
    keys: 'キー操作', keysTitle: 'キー操作', close: '閉じる', keysDebuggerOnly: 'デバッガにフォーカスがあるときだけ',
    keyAssemble: 'アセンブルして実行 (エディタ)', keyToggle: 'ブレークポイントの切り替え (選んだ行)',
    notProgram: 'プログラムではないようです',
    notices: 'お知らせ', language: 'Language / 言語', sourceName: 'ファイル名', screenLabel: 'マシンの画面',
    fullScreen: '全画面', screenshot: 'スクリーンショット (PNG)',
  };
  const en = {
    project: 'Project', projectName: 'Project name', newProject: 'New', duplicateProject: 'Duplicate',
    deleteProject: 'Delete', file: 'File', newFile: 'New file', upload: 'Add files', deleteFile: 'Delete file',
    setMain: 'Make main', downloadRom: 'ROM (.rom)', downloadSource: 'Source', downloadSymbols: 'Symbols (.sym)',
    downloadProject: 'Project (.zip)', undo: 'Undo', projectDeleted: 'Project deleted', mainFile: 'main',
    newFileName: 'Name of the new file', badFileName: 'That name cannot be a file name',
    fileExists: 'The project already has a file of that name',
    otherWindowSaved: 'Another window changed this project. The edits in this window are not saved.',
    otherWindowOpen: 'This project is open in another window too. The window that saves second will be asked what to keep.',
    otherWindowDeleted: 'Another window deleted this project. What this window shows is kept.',
    loadTheirs: 'Load the other window\'s version', keepMineAsCopy: 'Save this version as a copy',
    storageFailed: 'Cannot save in the browser\'s storage', storageAdvice: 'What this window shows is kept. Download the project (.zip) to keep it.',
    sharedProject: 'The shared link opened as a new project', noRomYet: 'Cannot assemble: correct the errors first',
    runToHere: 'Run to here', breakpointHere: 'Breakpoint here', goToSource: 'Go to source',
    noSource: 'No source line at this address', filesAdded: 'Added to the project',
    Open: 'Open', Restart: 'Restart', Stop: 'Stop', ScreenNormal: '1x', ScreenDouble: '2x', ScreenTriple: '3x',
    speed: 'Speed', screen: 'Screen', speedQuarter: '1/4x', speedHalf: '1/2x', speedOne: '1x', speedTwo: '2x',
    speedFour: '4x', speedEight: '8x', speedMax: 'Unlimited', scaleFit: 'Fit', scaleFour: '4x',
    saveState: 'Save state', loadState: 'Load state', dropHint: 'Drop a ROM here', reports: 'Reports',
    clear: 'Clear', editor: 'Editor', debugger: 'Debugger', examples: 'Open an example…',
    assembleRun: 'Assemble and run', share: 'Share link', pause: 'Pause', continue: 'Continue',
    stepInto: 'Step into', stepOver: 'Step over', stepOut: 'Step out', runFrame: 'One frame',
    stepBack: 'Step back', runBack: 'Run back', registers: 'Registers', disassembly: 'Disassembly',
    points: 'Breakpoints and watches', memory: 'Memory', onChipRam: 'On-chip RAM', lowRom: 'Low ROM', add: 'Add',
    remove: 'Delete', kindBreakpoint: 'Breakpoint (PC)', kindRead: 'Data read', kindWrite: 'Data write',
    kindAccess: 'Data read/write', kindVram: 'VRAM write', kindVdpRegister: 'VDP register write',
    kindReport: 'Report', kindVblank: 'Vertical blank', running: 'Running', paused: 'Paused', stopped: 'Stopped',
    noRom: 'No ROM', pattern: 'Patterns', name: 'Names', colour: 'Colours', sprite: 'Sprites',
    savePng: 'Save PNG', stepDone: 'Step done', frameDone: 'Frame done', historyStart: 'Back at the oldest state kept',
    machineStop: 'The machine stopped (an endless X chain)', pausedAt: 'Paused', hitPoint: 'Stopped',
    assembled: 'Assembled', errors: 'errors', linkCopied: 'Link copied', cannotLoadState: 'Cannot load the state',
    unknownAddress: 'Type an address or a label',
    vdpStatus: 'status', vdpAddress: 'address', vdpNames: 'names ', vdpPatterns: 'patterns ', vdpColours: 'colours ',
    vdpSprites: 'sprite attributes ', vdpSpritePatterns: 'sprite patterns ',
    runToCursor: 'Run to cursor', pickLine: 'Pick a line of the disassembly', kindRegister: 'Register value',
    registerNumber: 'Type a register number (R0-R15)', badValue: 'Cannot read the value',
    badCondition: 'Write the condition as R3=>0005', when: 'when', cannotAdd: 'Cannot add', pointValue: 'value (optional)',
    pointCondition: 'when R3=>5', address: 'address', pokeValue: 'bytes: 12 34', write: 'Write',
    badPoke: 'Type an address and byte values (00-FF)', magnified: 'magnified', spriteName: 'name', spriteColour: 'colour',
    earlyClock: 'EC', spriteTop: 'top', spriteLeft: 'left', spritePattern: 'pattern',
    loading: 'Loading the machine…',
    loadFromFile: 'This page was opened as a file, and a browser loads WebAssembly only from a web server. ' +
      'Serve the folder: run python3 scripts/serve-web.py build/web/site and open the address it prints.',
    loadNoWasm: 'This browser cannot run WebAssembly, or it is turned off. Use a current Chrome, Edge, Firefox or ' +
      'Safari, or allow WebAssembly for this site.',
    loadFailed: 'The machine could not be loaded', loadAdvice: 'Check the connection and reload; if it keeps failing, ' +
      'the site\'s files are incomplete.',
    notReady: 'the page is not ready yet: wait for window.tivaloren.ready before calling',
    rateSettling: 'Measuring the speed…', rateLine: '{fps} emulated frames a second ({times} × real time)',
    builtOk: '{name}: assembled, {bytes} bytes; running it', dismiss: 'Dismiss',
    newVersion: 'A new version has been downloaded.', reloadNow: 'Reload to use it', offlineReady: 'Ready to work offline',
    tutorial: 'Tutorial', openListing: 'Open in the editor', opened: 'Opened {name}.', restorePrevious: 'Bring back the previous source',
    tutorialMissing: 'Cannot load the tutorial', exampleMissing: 'Cannot load the example',
    keys: 'Keys', keysTitle: 'Keyboard shortcuts', close: 'Close', keysDebuggerOnly: 'only while the debugger has the focus',
    keyAssemble: 'Assemble and run (in the editor)', keyToggle: 'Toggle a breakpoint (on the selected line)',
    notProgram: 'This does not look like a program',
    notices: 'Notices', language: 'Language / 言語', sourceName: 'File name', screenLabel: 'The machine\'s screen',
    fullScreen: 'Full screen', screenshot: 'Screenshot (PNG)',
  };
  const stored = () => { try { return localStorage.getItem('tivaloren.language'); } catch (e) { return null; } };
  const fromBrowser = () => ((navigator.languages && navigator.languages[0]) || navigator.language || 'en')
    .toLowerCase().startsWith('ja') ? 'ja' : 'en';
  let language = stored() === 'en' || stored() === 'ja' ? stored() : fromBrowser();
  let menu = typeof MenuTexts === 'object' ? MenuTexts : { items: {}, popups: [] };
  // "開く(&O)" -> "開く": the page has no mnemonics.
  const plain = (text) => text.replace(/\(&.\)/, '').replace('&', '');
  return {
    setMenu(menuTexts) { menu = menuTexts; },
    get language() { return language; },
    set language(value) { language = value === 'en' ? 'en' : 'ja'; },
    // The text of key, with {name} places filled from values.
    t(key, values = {}) {
      let text;
      if (language === 'en') text = en[key] ?? key;
      else if (menu.items[key] !== undefined) text = plain(menu.items[key]);
      else text = ja[key] ?? key;
      return text.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
    },
    // The reader's own choice, kept for the next visit.
    choose(value) {
      this.language = value;
      try { localStorage.setItem('tivaloren.language', language); } catch (e) { /* no storage */ }
    },
    apply(root = document) {
      document.documentElement.lang = language;
      for (const element of root.querySelectorAll('[data-t]')) element.textContent = this.t(element.dataset.t);
      for (const element of root.querySelectorAll('[data-placeholder]')) element.placeholder = this.t(element.dataset.placeholder);
      for (const element of root.querySelectorAll('[data-label]')) element.setAttribute('aria-label', this.t(element.dataset.label));
      for (const element of root.querySelectorAll('[data-title]')) element.title = this.t(element.dataset.title);
    },
  };
})();
Texts.apply();
