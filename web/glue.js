// The page's side of the game (linked before memory.js): the canvas, the data folder on
// IndexedDB, the browser's back, the page hidden and shown, the hidden text field for the
// phone's keyboard, vibration, sharing, reminders, and the automation entry window.memory.
// Pthread workers load this file too; everything here is for the page's main thread only.
if (typeof window !== 'undefined' && typeof document !== 'undefined') (function () {
  var params = new URLSearchParams(location.search);
  var args = [];
  var backend = params.get('backend');
  if (backend === 'origin') backend = location.origin;
  if (backend) args.push('--backend', backend);
  if (params.get('seed')) args.push('--seed', params.get('seed'));
  var canvas = document.getElementById('canvas');
  // The game's WebGL canvas keeps its pixels between frames, so a frame repaints only what
  // changed (the game checks that the browser granted it).
  if (canvas) {
    var getContext = canvas.getContext.bind(canvas);
    canvas.getContext = function (type, attributes) {
      if (/webgl/.test(type)) attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
      return getContext(type, attributes);
    };
  }
  var noticeEl = document.getElementById('notice');
  var log = [];

  function notice(text) {
    if (!noticeEl) return;
    noticeEl.textContent = text;
    noticeEl.hidden = false;
    clearTimeout(notice.timer);
    notice.timer = setTimeout(function () { noticeEl.hidden = true; }, 8000);
  }

  // The data folder: loaded from IndexedDB before the game starts, saved back after changes.
  var storage = { ok: false, saving: false, again: false, stamp: '', settle: null, failedAt: 0, full: false, told: false };
  function dataStamp() {
    var parts = [];
    try {
      FS.readdir('/data').forEach(function (name) {
        if (name === '.' || name === '..') return;
        var st = FS.stat('/data/' + name);
        parts.push(name + ':' + st.size + ':' + (+st.mtime));
      });
    } catch (e) { return ''; }
    return parts.join('|');
  }
  function save(force) {
    if (!storage.ok) return;
    var stamp = dataStamp();
    if (!force && stamp === storage.stamp) return;
    // After a save refused for want of room, try again now and then, not at every frame.
    if (!force && storage.full && performance.now() - storage.failedAt < 30000) return;
    if (storage.saving) { storage.again = true; return; }
    storage.saving = true;
    var settled = false;
    storage.settle = function (err) {
      if (settled) return;
      settled = true;
      storage.settle = null;
      storage.saving = false;
      if (err) {
        storage.failedAt = performance.now();
        var quota = err && (err.name === 'QuotaExceededError' || /quota/i.test(String(err.message || err)));
        storage.full = quota;
        if (!storage.told) {
          storage.told = true;
          notice(quota ? 'Storage is full: this device cannot keep your progress right now. The game goes on.'
                       : 'Your progress cannot be saved in this browser. The game goes on.');
        }
      } else {
        storage.stamp = stamp;
        storage.failedAt = 0;
        storage.full = false;
        storage.told = false;
      }
      if (storage.again) { storage.again = false; save(false); }
    };
    FS.syncfs(false, function (err) { if (storage.settle) storage.settle(err); });
  }
  // A write refused by the browser (quota) aborts IndexedDB's transaction, which the file
  // system's own callback never hears of; the database hears it (its transactions' aborts come
  // up to it).
  function watchDatabase() {
    var db = IDBFS.dbs && IDBFS.dbs['/data'];
    if (!db) return;
    function failed(e) {
      var err = (e.target && e.target.error) || new Error('the browser refused to store the data');
      if (storage.settle) storage.settle(err);
    }
    db.addEventListener('abort', failed);
  }
  function mountData() {
    FS.mkdir('/data');
    var idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) {
      notice('This browser keeps no storage for the game (private browsing?): progress lasts until the page closes.');
      return;
    }
    FS.mount(IDBFS, {}, '/data');
    Module.addRunDependency('memory-data');
    FS.syncfs(true, function (err) {
      if (err) {
        notice('Saved progress could not be read (private browsing?): the game starts afresh and may not keep it.');
      } else {
        storage.ok = true;
        watchDatabase();
        // SQLite's shared-memory index is only valid while its writer lives; one saved from
        // an earlier page would show an old snapshot. Without it SQLite rebuilds it from the log.
        FS.readdir('/data').forEach(function (name) {
          if (/-shm$/.test(name)) FS.unlink('/data/' + name);
        });
        storage.stamp = dataStamp();
      }
      Module.removeRunDependency('memory-data');
    });
  }

  // The phone's keyboard: a text field off screen that takes the focus while the game's text
  // field has it; what it receives goes to the game, and it is emptied after each piece.
  var field = document.getElementById('keyboard');
  var composing = false;
  var keyCodes = { Enter: 0, Backspace: 1, Delete: 2, ArrowLeft: 3, ArrowRight: 4, Home: 5, End: 6, Tab: 7 };
  function sendText(text) {
    if (!text || !Module._memory_text) return;
    var p = Module.stringToNewUTF8(text);
    Module._memory_text(p);
    Module._free(p);
  }
  if (field) {
    field.addEventListener('compositionstart', function () { composing = true; });
    field.addEventListener('compositionend', function (e) {
      composing = false;
      sendText(e.data);
      field.value = '';
    });
    field.addEventListener('input', function (e) {
      if (composing || e.isComposing) return;
      sendText(field.value);
      field.value = '';
    });
    field.addEventListener('keydown', function (e) {
      if (composing || e.isComposing) return;
      var code = keyCodes[e.key];
      if (code === undefined) return;
      e.preventDefault();
      Module._memory_key(code, e.shiftKey ? 1 : 0);
    });
  }

  // The browser's back: one history entry of our own is always on top; going back past it is
  // the game's back key, and the entry is put back.
  function armBack() { history.pushState({ memory: true }, ''); }
  window.addEventListener('popstate', function () {
    if (Module._memory_back) Module._memory_back();
    armBack();
  });

  document.addEventListener('visibilitychange', function () {
    var visible = document.visibilityState === 'visible';
    if (Module._memory_visibility) Module._memory_visibility(visible ? 1 : 0);
    if (!visible) save(true);
  });
  window.addEventListener('pagehide', function () { save(true); });

  // The first tap also unlocks sound (browsers start audio suspended).
  var vibrations = 0;
  var notifyAsked = false;
  var fonts = {};  // path -> 'coming', 'here' or 'failed'
  var assets = {};  // resource path -> the same
  Module.memoryPage = {
    vibrate: function (pattern) {
      vibrations++;
      return !!(navigator.vibrate && navigator.vibrate(pattern));
    },
    vibrations: function () { return vibrations; },
    keyboard: function (on) {
      if (!field) return;
      if (on) { field.value = ''; field.focus({ preventScroll: true }); }
      else { field.blur(); canvas.focus({ preventScroll: true }); }
    },
    share: function (text) {
      if (navigator.share) {
        navigator.share({ text: text }).catch(function () {});
      } else {
        Module.memoryPage.copy(text);
      }
    },
    copy: function (text) {
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(text).then(function () { notice('Copied to the clipboard'); }, function () {});
    },
    open: function (url) { window.open(url, '_blank', 'noopener'); },
    // The system's reduced-motion setting, asked each time (it can change while the page runs).
    reducedMotion: function () {
      return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
    },
    saveIfChanged: function () { save(false); },
    notify: function (title, body) {
      if (!('Notification' in window) || Notification.permission !== 'granted' || !navigator.serviceWorker) return;
      navigator.serviceWorker.ready.then(function (reg) {
        reg.showNotification(title, { body: body, icon: 'icons/icon-192.png', tag: 'memory-reminder' });
      });
    },
    // Font files for other scripts, fetched on first need into /fonts; each is asked once.
    fetchFont: function (path) {
      var m = /^\/fonts\/([A-Za-z0-9_.-]+\.ttf)$/.exec(path);
      if (!m) return false;
      var known = fonts[path];
      if (known) return known === 'coming';
      fonts[path] = 'coming';
      fetch('fonts/' + m[1]).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) {
        FS.writeFile(path, new Uint8Array(bytes));
        fonts[path] = 'here';
        if (Module._memory_fonts_arrived) Module._memory_fonts_arrived();
      }).catch(function (e) {
        fonts[path] = 'failed';
        console.warn('font ' + path + ' could not be fetched: ' + e);
      });
      return true;
    },
    firstFrame: function () { document.dispatchEvent(new Event('memory-first-frame')); },
    // Assets the first frame does without (the music): fetched into /assets once it is drawn.
    fetchAsset: function (path) {
      if (!/^[A-Za-z0-9_]+(\/[A-Za-z0-9_][A-Za-z0-9_.-]*)*$/.test(path)) return;
      var file = path + '.ogg';
      fetch('assets/' + file).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) {
        FS.mkdirTree('/assets/' + file.replace(/\/[^/]*$/, ''));
        FS.writeFile('/assets/' + file, new Uint8Array(bytes));
        assets[path] = 'here';
        var p = Module.stringToNewUTF8(path);
        Module._memory_asset_arrived(p);
        Module._free(p);
      }).catch(function (e) {
        assets[path] = 'failed';
        console.warn('asset ' + path + ' could not be fetched: ' + e);
      });
      assets[path] = 'coming';
    },
    // The page says the game's language, so the browser reads and hyphenates it as such.
    language: function (code, rtl) {
      document.documentElement.lang = code;
      document.documentElement.dir = rtl ? 'rtl' : 'ltr';
    },
    // Asked once, after a finished game: never on load.
    offerNotifications: function () {
      if (notifyAsked || !('Notification' in window) || Notification.permission !== 'default') return;
      notifyAsked = true;
      Notification.requestPermission().catch(function () {});
    },
    started: function () {
      document.body.classList.add('started');
      armBack();
      window.memory.ready = true;
    },
    fatal: function (text) { notice('The game could not start: ' + text); },
    notice: notice,
  };

  // Automation: the commands of memory-game --script, e.g. memory.run('tap PauseButton').
  // Returns the lines they print (STATE {...} for dump).
  window.memory = {
    run: function (commands) {
      if (!Module._memory_run) return ['EXIT 1 the game has not started'];
      var p = Module.stringToNewUTF8(commands);
      var out = Module._memory_run(p);
      Module._free(p);
      var text = Module.UTF8ToString(out);
      Module._free(out);
      return text.split('\n').filter(function (l) { return l.length > 0; });
    },
    state: function () {
      var line = window.memory.run('dump').filter(function (l) { return l.indexOf('STATE ') === 0; })[0];
      return line ? JSON.parse(line.slice(6)) : null;
    },
    ready: false,
    firstFrameAt: null,
    log: log,
    // Whether the data folder is kept, a save is running, and a change waits for one.
    storage: function () {
      return { kept: storage.ok, saving: storage.saving, unsaved: storage.ok && dataStamp() !== storage.stamp };
    },
    vibrations: function () { return vibrations; },
    fonts: function () { return Object.assign({}, fonts); },
    assets: function () { return Object.assign({}, assets); },
    // For benchmarks: frames presented, and milliseconds spent running frames.
    figures: function () {
      return Module._memory_figure ? { presented: Module._memory_figure(0), stepMs: Module._memory_figure(1) } : null;
    },
    runtimeAt: null,
  };

  Module.onRuntimeInitialized = function () { window.memory.runtimeAt = performance.now(); };
  Module.arguments = args;
  Module.canvas = canvas;
  // The packed files' loader is already on the list (it comes first in memory.js).
  Module.preRun = (Module.preRun || []).concat([mountData]);
  Module.print = function (t) {
    log.push(t);
    console.log(t);
  };
  Module.printErr = function (t) {
    // The game logs its first frame; the page keeps when that was, from the navigation on.
    if (window.memory.firstFrameAt === null && /^First frame drawn/.test(t)) window.memory.firstFrameAt = performance.now();
    log.push(t);
    console.warn(t);
  };
})();
