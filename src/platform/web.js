// SPDX-License-Identifier: MIT
// The JavaScript half of the browser machine (web.cpp), run inside the module before the program:
// the canvas, the keyboard and pointer events, the waits of the editor's loop, and the folder of the
// editor's files in the browser's persistent storage (Emscripten's IDBFS), seeded with the default
// font and palette on the first visit.
//
// The page creates the module with { canvas, arguments, onText } and runs its main.
Module.glyph13 = (() => {
  const folder = '/glyph13';
  const defaultFiles = ['fnt8x8.fnt', 'mode13h.pal'];
  let canvas = null;
  let context = null;
  let image = null;
  let wake = null;         // ends the wait of the editor's loop, while it waits for input
  let listeners = [];      // the events taken while the display is open
  let storageKept = true;  // the browser's storage answered at start-up
  let syncing = 0;         // syncs of the folder under way
  const storedTimes = {};  // the times of the editor's files as last stored
  let refreshWanted = false;  // another page of the same storage stored files: read them in
  const otherPages = typeof BroadcastChannel === 'function' ? new BroadcastChannel('glyph13-storage') : null;
  // canvas uploads, times from navigation; the waits of the editor's loop
  const stats = { uploads: 0, firstUpload: 0, lastUpload: 0, waits: 0 };
  let clipboard = '';      // the page's own clipboard, where the browser's is not the page's to use
  const clipboardWaitMs = 3000;  // a browser that neither gives nor refuses the clipboard by then refused it

  function awaken() {
    if (wake) wake();
  }

  // Form fields and buttons of the page keep their keys.
  function keyForPage(event) {
    return event.target instanceof Element && event.target.closest('input, select, textarea, button, a, dialog');
  }

  // The shift keys and locks, at every key that goes down or up.
  function reportModifiers(event) {
    const held = (on) => (on ? 1 : 0);
    Module._web_modifiers(held(event.shiftKey), held(event.ctrlKey), held(event.altKey),
      held(event.getModifierState('CapsLock')), held(event.getModifierState('NumLock')));
  }

  // A key by the browser's names to the keyboard; true when the page must not act on it.
  function giveKey(key, code) {
    const names = Module._web_key_names();
    stringToUTF8(key, names, 32);
    stringToUTF8(code, names + 32, 32);
    const claimed = Module._web_key() !== 0;
    awaken();
    return claimed;
  }

  function onKeyDown(event) {
    reportModifiers(event);
    if (keyForPage(event) || event.isComposing || event.metaKey) return;
    if (giveKey(event.key, event.code)) event.preventDefault();
  }

  // The pointer in the mouse driver's units: horizontally half pixels 0-639, vertically 0-199.
  function onPointer(event) {
    const box = canvas.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    const clamp = (value, highest) => Math.min(Math.max(Math.floor(value), 0), highest);
    const x = clamp(((event.clientX - box.left) * 640) / box.width, 639);
    const y = clamp(((event.clientY - box.top) * 200) / box.height, 199);
    Module._web_pointer(x, y, event.type === 'pointercancel' ? 0 : event.buttons & 7);
    awaken();
  }

  // A press keeps the pointer's events coming while a button is down, also outside the picture.
  // It reports the shift keys too, which a click with Shift, Ctrl or Alt reads even when the
  // page had no key event since they went down.
  function onPointerDown(event) {
    canvas.setPointerCapture(event.pointerId);
    reportModifiers(event);
    onPointer(event);
  }

  // The storage's own syncing reports neither a transaction that the browser aborts (it never
  // calls back) nor a refused write (it calls back as if all was well), so a sync also ends, with
  // the error, at the first abort or error that reaches the database.
  function guardSyncing() {
    const syncfs = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, callback) => {
      let finished = false;
      IDBFS.getDB(mount.mountpoint, (error, db) => {
        if (error) return callback(error);
        const refused = (event) => finish(event.target.error || new Error('the browser refused to store the files'));
        function finish(result) {
          if (finished) return;
          finished = true;
          syncing -= 1;
          db.removeEventListener('abort', refused);
          db.removeEventListener('error', refused);
          if (!populate && !result) reportStored();
          callback(result);
          refreshIfWanted();
        }
        db.addEventListener('abort', refused);
        db.addEventListener('error', refused);
        syncing += 1;
        syncfs(mount, populate, finish);
      });
    };
  }

  function fileTime(name) {
    const path = `${folder}/${name}`;
    return FS.analyzePath(path).exists ? FS.stat(path).mtime.getTime() : 0;
  }

  // The editor's files: the default ones and the font its arguments name.
  function editorFiles() {
    const named = (Module.arguments || []).filter((word) => !word.startsWith('--')).map((name) => name.replace(/^\.\//, ''));
    return [...new Set([...defaultFiles, ...named])];
  }

  // The editor's files whose times changed since they were last stored, now stored.
  function changedFiles() {
    const changed = editorFiles().filter((name) => storedTimes[name] !== fileTime(name));
    for (const name of editorFiles()) storedTimes[name] = fileTime(name);
    return changed;
  }

  // After the folder was stored: the page hears which of the editor's files are new in the
  // storage, and the other pages of the same storage that something was stored.
  function reportStored() {
    const changed = changedFiles();
    if (changed.length > 0 && Module.onStored) Module.onStored(changed);
    if (otherPages) otherPages.postMessage('stored');
  }

  // The folder read again from the storage after another page (another tab of the same site)
  // stored files there, so that the editor sees what is now in its files, as on a disk that two
  // programs share; never in the middle of a sync of this page's.
  function refreshIfWanted() {
    if (!refreshWanted || syncing > 0 || !storageKept) return;
    refreshWanted = false;
    FS.syncfs(true, () => changedFiles());
  }

  if (otherPages) {
    otherPages.onmessage = () => {
      refreshWanted = true;
      refreshIfWanted();
    };
  }

  function listen(target, type, handler) {
    target.addEventListener(type, handler);
    listeners.push({ target, type, handler });
  }

  return {
    folder,
    stats,

    open() {
      canvas = Module.canvas;
      canvas.width = 320;
      canvas.height = 200;
      context = canvas.getContext('2d', { alpha: false });
      image = context.createImageData(320, 200);
      listen(window, 'keydown', onKeyDown);
      listen(window, 'keyup', reportModifiers);
      listen(canvas, 'pointerdown', onPointerDown);
      for (const type of ['pointermove', 'pointerup', 'pointercancel']) listen(canvas, type, onPointer);
      listen(canvas, 'contextmenu', (event) => event.preventDefault());
    },

    close() {
      for (const listener of listeners) listener.target.removeEventListener(listener.type, listener.handler);
      listeners = [];
      canvas = null;
      awaken();
    },

    show(pixels) {
      image.data.set(HEAPU8.subarray(pixels, pixels + 4 * 320 * 200));
      context.putImageData(image, 0, 0);
      if (Module.onPicture) Module.onPicture();
      stats.uploads += 1;
      stats.lastUpload = performance.now();
      if (stats.uploads === 1) stats.firstUpload = stats.lastUpload;
    },

    print(text) {
      if (Module.onText) Module.onText(text);
    },

    // The browser's clipboard, as far as it lets the page write and read it; the page's own always.
    putClipboard(text) {
      clipboard = text;
      if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(() => {});
    },

    async clipboardText() {
      if (!navigator.clipboard || !navigator.clipboard.readText) return clipboard;
      const refused = new Promise((resolve, reject) => setTimeout(reject, clipboardWaitMs));
      try {
        return await Promise.race([navigator.clipboard.readText(), refused]);
      } catch (error) {
        return clipboard;
      }
    },

    wait(ms) {
      stats.waits += 1;
      return new Promise((resolve) => {
        let timer = 0;
        wake = () => {
          wake = null;
          clearTimeout(timer);
          resolve(1);
        };
        if (ms >= 0) {
          timer = setTimeout(() => {
            wake = null;
            resolve(0);
          }, ms);
        }
      });
    },

    // Copies the folder's changes into the storage; true when it has them. When the browser
    // refuses, the folder is read back from the storage, so that it shows the files that are kept.
    // (The program's saves need none of this: on the web fsync does the same and waits for it.)
    sync() {
      return new Promise((resolve) => {
        if (!storageKept) return resolve(0);
        FS.syncfs(false, (error) => {
          if (!error) return resolve(1);
          FS.syncfs(true, () => resolve(0));
        });
      });
    },

    // A key pressed and let go with Ctrl or without, as from the keyboard, for the page's own
    // buttons; true when the editor has a command for it. No other shift key is held afterwards.
    press(key, ctrl = false) {
      if (!canvas) return false;
      Module._web_modifiers(0, ctrl ? 1 : 0, 0, 0, 0);
      const claimed = giveKey(key, '');
      Module._web_modifiers(0, 0, 0, 0, 0);
      return claimed;
    },

    // The pointer at x (half pixels, 0-639) and y (0-199) of the picture with buttons held, from a
    // view of the page's other than the picture itself.
    point(x, y, buttons) {
      if (!canvas) return;
      Module._web_pointer(x, y, buttons & 7);
      awaken();
    },

    // True while the editor says it has work not in its files.
    unsaved() {
      return canvas !== null && Module._web_unsaved() !== 0;
    },

    // The page's end of the editor, as closing its window: it ends as on ESC.
    quit() {
      Module._web_quit();
      awaken();
    },

    // The Download menus of the page, from the format rows: { font: [row...], palette: [row...] }
    // (lib/glyph13/download_menus.h).
    downloadMenus() {
      return JSON.parse(UTF8ToString(Module._web_download_menus()));
    },

    // True when the editor has taken every input, polled since, and the canvas shows its picture.
    settled() {
      return Module._web_settled() !== 0;
    },

    storageKept() {
      return storageKept;
    },

    // Before the program starts: the storage folder becomes the current folder, filled from the
    // browser's storage, with the default font and palette where a file is missing; the program's
    // settings folder ($XDG_CONFIG_HOME) is in it.
    prepareStorage() {
      addRunDependency('glyph13-storage');
      guardSyncing();
      FS.mkdir(folder);
      FS.mount(IDBFS, {}, folder);
      ENV.XDG_CONFIG_HOME = `${folder}/.config`;  // the preview text is kept in the storage too
      FS.syncfs(true, (error) => {
        if (error) {
          storageKept = false;
          Module.glyph13.print('The browser keeps no files here: saved work lasts until the page closes.\n');
        }
        let seeded = false;
        for (const name of defaultFiles) {
          if (FS.analyzePath(`${folder}/${name}`).exists) continue;
          FS.writeFile(`${folder}/${name}`, FS.readFile(`/defaults/${name}`));
          seeded = true;
        }
        FS.chdir(folder);
        changedFiles();  // the files as they are now count as stored
        const done = () => removeRunDependency('glyph13-storage');
        if (seeded && storageKept) {
          FS.syncfs(false, done);
        } else {
          done();
        }
      });
    },
  };
})();

Module.preRun = [].concat(Module.preRun || [], Module.glyph13.prepareStorage);
