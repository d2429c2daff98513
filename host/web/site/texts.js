'use strict';
// The page's texts. Japanese is the desktop program's wording; the menu's own items (Open, Restart,
// Stop, the screen sizes, the menu titles) come from the program's menu table through the module.
const Texts = (() => {
  const ja = {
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
    romWarning: '警告', fps: 'フレーム/秒', instructions: '命令', vdpStatus: 'ステータス', vdpAddress: 'アドレス',
    vdpNames: 'ネーム', vdpPatterns: 'パターン', vdpColours: 'カラー', vdpSprites: 'スプライト属性',
    vdpSpritePatterns: 'スプライトパターン',
    runToCursor: 'カーソル位置まで実行', pickLine: '逆アセンブルの行を選んでください', kindRegister: 'レジスタの値',
    registerNumber: 'レジスタ番号 (R0-R15) を入力してください', badValue: '値が読めません',
    badCondition: '条件は R3=>0005 の形で入力してください', when: '条件', cannotAdd: '追加できません',
    pointValue: '値 (任意)', pointCondition: '条件 R3=>5', address: 'アドレス', pokeValue: '値 (バイト): 12 34',
    write: '書き込む', badPoke: 'アドレスとバイト値 (00-FF) を入力してください', magnified: '拡大',
    spriteName: 'ネーム', spriteColour: '色', earlyClock: 'EC', spriteTop: '上端', spriteLeft: '左端', spritePattern: 'パターン',
  };
  const en = {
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
    unknownAddress: 'Type an address or a label', romWarning: 'Warning', fps: 'frames/s', instructions: 'instructions',
    vdpStatus: 'status', vdpAddress: 'address', vdpNames: 'names ', vdpPatterns: 'patterns ', vdpColours: 'colours ',
    vdpSprites: 'sprite attributes ', vdpSpritePatterns: 'sprite patterns ',
    runToCursor: 'Run to cursor', pickLine: 'Pick a line of the disassembly', kindRegister: 'Register value',
    registerNumber: 'Type a register number (R0-R15)', badValue: 'Cannot read the value',
    badCondition: 'Write the condition as R3=>0005', when: 'when', cannotAdd: 'Cannot add', pointValue: 'value (optional)',
    pointCondition: 'when R3=>5', address: 'address', pokeValue: 'bytes: 12 34', write: 'Write',
    badPoke: 'Type an address and byte values (00-FF)', magnified: 'magnified', spriteName: 'name', spriteColour: 'colour',
    earlyClock: 'EC', spriteTop: 'top', spriteLeft: 'left', spritePattern: 'pattern',
  };
  let language = 'ja';
  let menu = { items: {}, popups: [] };
  // "開く(&O)" -> "開く": the page has no mnemonics.
  const plain = (text) => text.replace(/\(&.\)/, '').replace('&', '');
  return {
    setMenu(menuTexts) { menu = menuTexts; },
    get language() { return language; },
    set language(value) { language = value === 'en' ? 'en' : 'ja'; },
    t(key) {
      if (language === 'en') return en[key] ?? key;
      if (menu.items[key] !== undefined) return plain(menu.items[key]);
      return ja[key] ?? key;
    },
    apply(root = document) {
      document.documentElement.lang = language;
      for (const element of root.querySelectorAll('[data-t]')) element.textContent = this.t(element.dataset.t);
      for (const element of root.querySelectorAll('[data-placeholder]')) element.placeholder = this.t(element.dataset.placeholder);
    },
  };
})();
