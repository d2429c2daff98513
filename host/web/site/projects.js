'use strict';
// The page's projects, kept in the browser's IndexedDB: each a name and a set of files (a main source
// and the files it COPYs), with a revision that every save checks, so that two windows on one project
// never silently overwrite each other. Saves of one window are announced to the others on a
// BroadcastChannel. When the storage is full or refused, the store says so and the page keeps what is
// open.
const Projects = (() => {
  const DatabaseName = 'tivaloren';
  const StoreName = 'projects';
  let database = null;
  let channel = null;
  const tabId = Math.random().toString(36).slice(2);
  const listeners = new Set();

  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  function open() {
    if (database) return Promise.resolve(database);
    return new Promise((resolve, reject) => {
      let opening;
      try {
        opening = indexedDB.open(DatabaseName, 1);
      } catch (e) {
        reject(e);
        return;
      }
      opening.onupgradeneeded = () => opening.result.createObjectStore(StoreName, { keyPath: 'id' });
      opening.onsuccess = () => { database = opening.result; resolve(database); };
      opening.onerror = () => reject(opening.error);
      opening.onblocked = () => reject(new Error('the storage is held by an older version of this page in another window'));
    });
  }
  async function withStore(mode, work) {
    const db = await open();
    const transaction = db.transaction(StoreName, mode);
    const done = new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error('the save was cancelled'));
    });
    const result = await work(transaction.objectStore(StoreName));
    await done;
    return result;
  }
  const announce = (message) => { try { channel?.postMessage({ ...message, tab: tabId }); } catch (e) { /* closed */ } };
  const newId = () => `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;

  // A project as stored: {id, name, main, files: [{name, text, breakpoints}], revision, updated}.
  return {
    tabId,
    announce,
    // Calls listener({kind: 'saved' | 'deleted', id, revision}) for another window's change.
    listen(listener) {
      if (!channel && typeof BroadcastChannel === 'function') {
        channel = new BroadcastChannel('tivaloren.projects');
        channel.onmessage = (event) => {
          if (event.data.tab !== tabId) for (const l of listeners) l(event.data);
        };
      }
      listeners.add(listener);
    },
    async list() {
      const all = await withStore('readonly', (store) => request(store.getAll()));
      return all.sort((a, b) => b.updated - a.updated);
    },
    get: (id) => withStore('readonly', (store) => request(store.get(id))),
    // Stores a new project and returns it.
    async create(name, files, main = files[0]?.name) {
      const project = { id: newId(), name, main, files, revision: 1, updated: Date.now() };
      await withStore('readwrite', (store) => request(store.add(project)));
      announce({ kind: 'saved', id: project.id, revision: project.revision });
      return project;
    },
    // Writes the project over the stored one if that is still at project.revision; then the
    // revision goes up by one. Returns {ok: true} or {ok: false, stored} (another window saved first,
    // or deleted it: stored is then null).
    async save(project) {
      const outcome = await withStore('readwrite', async (store) => {
        const stored = await request(store.get(project.id));
        if (!stored || stored.revision !== project.revision) return { ok: false, stored: stored || null };
        const next = { ...project, revision: project.revision + 1, updated: Date.now() };
        await request(store.put(next));
        return { ok: true, revision: next.revision };
      });
      if (outcome.ok) {
        project.revision = outcome.revision;
        announce({ kind: 'saved', id: project.id, revision: project.revision });
      }
      return outcome;
    },
    // Removes the project and returns it, for an undo (restore).
    async remove(id) {
      const stored = await this.get(id);
      await withStore('readwrite', (store) => request(store.delete(id)));
      announce({ kind: 'deleted', id });
      return stored;
    },
    async restore(project) {
      await withStore('readwrite', (store) => request(store.put(project)));
      announce({ kind: 'saved', id: project.id, revision: project.revision });
    },
    // A name no stored project has: "demo", "demo (2)", ...
    async freeName(name) {
      const taken = new Set((await this.list()).map((p) => p.name));
      if (!taken.has(name)) return name;
      for (let n = 2; ; ++n) if (!taken.has(`${name} (${n})`)) return `${name} (${n})`;
    },
  };
})();
