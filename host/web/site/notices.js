'use strict';
// The page's own notices (a program built, a link copied, a file that is not a program, a new
// version), in a strip at the top of the page, apart from the machine's reports. Information goes
// after a while; a warning or an error stays until it is dismissed.
const Notices = (() => {
  const InfoLasts = 6000;  // ms
  const strip = () => document.getElementById('notices');

  // kind: 'info' | 'warning' | 'error'; action: {label, run} adds a button that does it and
  // dismisses the notice. Returns the notice's element.
  function show(text, { kind = 'info', sticky = kind !== 'info', action = null } = {}) {
    const notice = document.createElement('div');
    notice.className = `notice ${kind}`;
    notice.setAttribute('role', kind === 'info' ? 'status' : 'alert');
    const message = document.createElement('span');
    message.textContent = text;
    notice.append(message);
    if (action) {
      const button = document.createElement('button');
      button.textContent = action.label;
      button.addEventListener('click', () => { notice.remove(); action.run(); });
      notice.append(button);
    }
    const dismiss = document.createElement('button');
    dismiss.className = 'dismiss';
    dismiss.textContent = '×';
    dismiss.setAttribute('aria-label', Texts.t('dismiss'));
    dismiss.title = Texts.t('dismiss');
    dismiss.addEventListener('click', () => notice.remove());
    notice.append(dismiss);
    strip().prepend(notice);
    if (!sticky) setTimeout(() => notice.remove(), InfoLasts);
    return notice;
  }

  return {
    show,
    info: (text, options = {}) => show(text, { ...options, kind: 'info' }),
    warning: (text, options = {}) => show(text, { ...options, kind: 'warning' }),
    error: (text, options = {}) => show(text, { ...options, kind: 'error' }),
    clear() { strip().replaceChildren(); },
  };
})();
