// The game's page in Debian's chromium, in phone emulation, served by the real memory-backend
// (--web-root) on loopback: sign-up through the on-screen keyboard path, a whole game by touch,
// progress kept across a reload, a high score reaching a remote backend from the same origin and
// from another one (CORS), storage missing, refused or full, a name in another script (its face
// fetched on need), CJK composition, "Update ready", the page hidden, the browser's back,
// vibration, offline start, the page's language and the "My data" download.
//
// usage: node run.mjs --backend PATH/memory-backend --web-root build-web [--only NAME]
// (MEMORY_WEB_CONSOLE=1 prints the pages' console.)
// Chromium is the one on PATH (or $MEMORY_CHROMIUM); nothing is downloaded.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const argv = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = argv.indexOf('--' + name);
  return i >= 0 ? argv[i + 1] : dflt;
};
const backendBinary = path.resolve(opt('backend', 'build/server/memory-backend'));
const webRoot = path.resolve(opt('web-root', 'build-web'));
const only = opt('only', '');

function findChromium() {
  if (process.env.MEMORY_CHROMIUM) return process.env.MEMORY_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh installs it)');
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'memory-web-test-'));
const servers = [];

// A memory-backend on a free loopback port, on its own SQLite file; stops with this process.
async function startBackend(name, extra) {
  const dir = path.join(tmp, name);
  fs.mkdirSync(dir, { recursive: true });
  const portFile = path.join(dir, 'port');
  const args = ['serve', '--host', '127.0.0.1', '--port', '0', '--db', `sqlite:${dir}/backend.sqlite`,
                '--port-file', portFile, '--stop-on-stdin-eof', '--quiet', ...extra];
  const proc = spawn(backendBinary, args, { stdio: ['pipe', 'ignore', 'pipe'] });
  let errors = '';
  proc.on('error', (e) => { errors += e.message; });
  proc.stderr.on('data', (d) => { errors += d; });
  servers.push(proc);
  for (let i = 0; i < 200; i++) {
    if (proc.exitCode !== null || errors.includes('ENOENT')) throw new Error(`memory-backend ${args.join(' ')} exited: ${errors}`);
    if (fs.existsSync(portFile)) {
      const port = parseInt(fs.readFileSync(portFile, 'utf8'), 10);
      if (port > 0) return { port, origin: `http://127.0.0.1:${port}` };
    }
    await sleep(50);
  }
  throw new Error('memory-backend did not start: ' + errors);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const phones = {
  '390x844': { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  '360x800': { viewport: { width: 360, height: 800 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  '844x390': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
};

// The page, its STATE and touches at its controls.
class Game {
  constructor(page, dpr) {
    this.page = page;
    this.dpr = dpr;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(e.message));
    if (process.env.MEMORY_WEB_CONSOLE) page.on('console', (m) => console.log(`  [page] ${m.text()}`));
  }
  async open(url) {
    await this.page.goto(url);
    await this.ready();
  }
  async ready() {
    await this.page.waitForFunction(() => window.memory && window.memory.ready, null, { timeout: 60000 });
  }
  run(commands) { return this.page.evaluate((c) => window.memory.run(c), commands); }
  state() { return this.page.evaluate(() => window.memory.state()); }
  // Two animation frames: the page's loop has taken what came in (touches, keys).
  frames() {
    return this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  }
  async waitFor(what, test, seconds = 30) {
    let s;
    for (let i = 0; i < seconds * 10; i++) {
      s = await this.state();
      if (s && test(s)) return s;
      await this.run('wait 0.1');
    }
    throw new Error(`timed out waiting for ${what}; last STATE: ${JSON.stringify(s).slice(0, 400)}`);
  }
  // A touch at the middle of a rect given in the game's (device) pixels.
  async touch(rect) {
    const [x, y, w, h] = rect;
    await this.page.touchscreen.tap((x + w / 2) / this.dpr, (y + h / 2) / this.dpr);
    await this.frames();
  }
  async touchControl(name) {
    const s = await this.state();
    const c = s.layout.controls.filter((c) => c.name === name).pop();  // the topmost
    if (!c) throw new Error(`no control ${name} showing; controls: ${s.layout.controls.map((c) => c.name)}`);
    await this.touch(c.rect);
  }
  async closeAdIfShowing() {
    const s = await this.state();
    if (s.ads.showing) {
      await this.touchControl('AdCloseButton');
      await this.run('wait 0.3');
    }
  }
  // Sign-up as a player would on a phone: the name through the page's text field.
  // `type` puts the name into the focused field (the keyboard's typing unless told otherwise).
  async signUp(name, type = (n) => this.page.keyboard.type(n)) {
    await this.waitFor('the sign-up window', (s) => s.windows.includes('GuestLoginWindow'));
    await this.run('wait 1.3');
    await this.touchControl('Avatar2');
    await this.touchControl('NameInput');
    const focused = await this.page.evaluate(() => document.activeElement && document.activeElement.id);
    check(focused === 'keyboard', `the name field raises the phone's keyboard (focus on #keyboard, got ${focused})`);
    await type(name);
    await this.frames();
    await this.touchControl('ConfirmButton');
    const s = await this.waitFor('the tutorial', (s) => s.windows.includes('TutorialWindow'));
    check(s.hud.name === name, `the name typed is the player's (${s.hud.name})`);
    await this.run('wait 0.3');
    await this.touchControl('TutorialCloseButton');
    await this.run('wait 0.3');
  }
  // Clears the dealt board by touching the pairs STATE names; the STATE after the last pair.
  async winBoard() {
    let s;
    for (let i = 0; i < 200; i++) {
      await this.closeAdIfShowing();
      s = await this.state();
      if (s.cards.length > 0 && s.cards.every((c) => c.faceDown) && s.windows.length === 0) break;
      await this.run('wait 0.25');
    }
    const pairs = {};
    for (const c of s.cards) (pairs[c.name] = pairs[c.name] || []).push(c.cell);
    const rects = Object.fromEntries(s.layout.cards.map((c) => [c.cell, c.rect]));
    await this.run('wait 0.5');
    for (const cells of Object.values(pairs)) {
      await this.touch(rects[cells[0]]);
      await this.touch(rects[cells[1]]);
      await this.run('wait 0.45');
    }
    return this.state();
  }
  // The STATE once coins and XP have not moved for 3 s of game time.
  async settled() {
    let last = await this.state();
    let still = 0;
    for (let i = 0; i < 60 && still < 6; i++) {
      await this.run('wait 0.5');
      const s = await this.state();
      still = s.coins === last.coins && s.xp === last.xp ? still + 1 : 0;
      last = s;
    }
    return last;
  }
  // The notice shown at the bottom of the page, "" when none.
  notice() {
    return this.page.evaluate(() => {
      const n = document.getElementById('notice');
      return n.hidden ? '' : n.textContent;
    });
  }
  // Until the page has started again after a reload it made itself, or one asked for.
  async restarted() {
    for (let i = 0; i < 120; i++) {
      try {
        if (await this.page.evaluate(() => !!(window.memory && window.memory.ready))) return;
      } catch {}  // the page navigated meanwhile
      await sleep(250);
    }
    const where = await this.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return JSON.stringify({ controller: !!navigator.serviceWorker.controller, waiting: !!(reg && reg.waiting),
                              active: reg && reg.active && reg.active.state });
    }).catch((e) => String(e));
    throw new Error('the page did not start again: ' + where);
  }
  // Until the data folder's last change is in the browser's storage.
  async saved() {
    for (let i = 0; i < 400; i++) {
      const st = await this.page.evaluate(() => window.memory.storage());
      if (st.kept && !st.saving && !st.unsaved) return;
      await sleep(50);
    }
    throw new Error('the data folder was never saved');
  }
}

let failures = 0;
let current = '';
function check(ok, what) {
  if (ok) return;
  failures++;
  console.log(`  FAIL [${current}] ${what}`);
}

async function withPhone(browser, phone, fn, options = {}) {
  const context = await browser.newContext({ ...phones[phone], ...options });
  const page = await context.newPage();
  const game = new Game(page, phones[phone].deviceScaleFactor);
  try {
    await fn(game, context);
  } finally {
    check(game.errors.length === 0, `no page errors (${game.errors.join('; ')})`);
    await context.close();
  }
}

const tests = {
  // A whole game by touch on each phone, then the same player after a reload.
  async phones(browser, site) {
    for (const phone of Object.keys(phones)) {
      current = `phones ${phone}`;
      await withPhone(browser, phone, async (game) => {
        await game.open(site.origin + '/');
        const first = await game.state();
        const { width, height } = phones[phone].viewport;
        const dpr = phones[phone].deviceScaleFactor;
        check(first.screen.width === width * dpr && first.screen.height === height * dpr,
              `the canvas is device pixels deep (${first.screen.width}x${first.screen.height})`);
        await game.signUp('Wendy');
        const won = await game.winBoard();
        check(won.hud.status === 'You Won', `the game is won (${won.hud.status})`);
        check(won.xp > 0 && won.xp === won.hud.score, `the score is earned as XP (${won.xp}, ${won.hud.score})`);
        // Rewards the win earned (achievements) are paid while their toasts show: until the purse
        // stands still.
        const before = await game.settled();
        await game.saved();
        await game.page.reload();
        await game.ready();
        // (Every window is made, then closed, as the scene starts: a sign-up counts once the
        // login has had its time.)
        const after = await game.waitFor('the same player after the reload', (s) => s.hud.name === 'Wendy');
        await game.run('wait 1');
        const settled = await game.state();
        check(!settled.windows.includes('GuestLoginWindow'), 'no second sign-up after the reload');
        // (The service pays some achievements of the win, e.g. a first flawless win, and the game
        // hears of them at its next login: coins may only have grown.)
        check(after.coins >= before.coins && after.xp === before.xp,
              `the same coins and XP (${after.coins}/${before.coins}, ${after.xp}/${before.xp})`);
      });
    }
  },

  // The page on the backend's own origin, then on another origin talking to it through CORS.
  async remote(browser, site) {
    for (const cross of [false, true]) {
      current = cross ? 'remote, another origin' : 'remote, same origin';
      const api = cross ? await startBackend('api', ['--cors-origin', site.origin]) : site;
      const url = `${site.origin}/?backend=${cross ? encodeURIComponent(api.origin) : 'origin'}`;
      await withPhone(browser, '390x844', async (game) => {
        await game.open(url);
        await game.signUp(cross ? 'Corsair' : 'Sameer');
        const won = await game.winBoard();
        check(won.hud.status === 'You Won', `the game is won (${won.hud.status})`);
        const score = won.hud.score;
        // The backend's own board, as the game's leaderboard window loads it from there.
        let values = [];
        await game.run('wait 2');
        await game.closeAdIfShowing();
        await game.touchControl('LeaderboardButton');
        for (let i = 0; i < 30 && !values.includes(score); i++) {
          await game.run('tap TopTab\nwait 0.5');
          const s = await game.waitFor('the leaderboard loaded', (s) => s.leaderboard && s.leaderboard.loading === false, 10);
          values = (s.leaderboard.rows || []).filter((r) => r.me).map((r) => r.value);
        }
        check(values.includes(score), `the high score ${score} is on the backend's board (${values})`);
      });
    }
  },

  // Storage the browser refuses: a clear notice, and the game plays on.
  async storage(browser, site) {
    const cases = [
      { what: 'no IndexedDB (private browsing)', notice: /progress lasts until the page closes/,
        init: () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }) },
      { what: 'IndexedDB refused', notice: /could not be read/,
        init: () => { IDBFactory.prototype.open = () => { throw new DOMException('refused', 'SecurityError'); }; } },
      // A real quota: the browser itself refuses the writes.
      { what: 'storage full', notice: /^Storage is full/, quota: 64 * 1024 },
    ];
    for (const c of cases) {
      current = `storage: ${c.what}`;
      await withPhone(browser, '360x800', async (game, context) => {
        if (c.init) await context.addInitScript(c.init);
        if (c.quota) {
          const cdp = await context.newCDPSession(game.page);
          await cdp.send('Storage.overrideQuotaForOrigin', { origin: site.origin, quotaSize: c.quota });
        }
        await game.open(site.origin + '/');
        await game.signUp('Nomad');
        let notice = '';
        for (let i = 0; i < 50 && !c.notice.test(notice); i++) {
          notice = await game.notice();
          if (!c.notice.test(notice)) await game.run('wait 0.1');
        }
        check(c.notice.test(notice), `a notice says so (${notice})`);
        const won = await game.winBoard();
        check(won.hud.name === 'Nomad' && won.hud.status === 'You Won', `the game plays on (${won.hud.name}, ${won.hud.status})`);
      });
    }
  },

  // Names in other scripts: the face is fetched on first need, not with the first frame, and
  // the name is drawn again with it.
  async fonts(browser, site) {
    current = 'fonts';
    await withPhone(browser, '390x844', async (game, context) => {
      const asked = [];
      let release;
      const held = new Promise((r) => { release = r; });
      await context.route('**/fonts/*.ttf', async (route) => {
        asked.push(path.basename(new URL(route.request().url()).pathname));
        await held;
        await route.continue();
      });
      await game.open(site.origin + '/');
      await game.run('wait 0.5');
      check(asked.length === 0, `no face for other scripts before one is needed (${asked})`);
      const name = '\u0633\u0627\u0631\u0629';  // Arabic
      await game.signUp(name);
      await game.closeAdIfShowing();
      await game.run('wait 1');
      check(asked.length > 0 && asked.every((f) => /^NotoSansArabic-/.test(f)), `only the Arabic face is asked for (${asked})`);
      const idle = async () => {
        for (let i = 0; i < 50; i++) {
          const a = await game.state();
          await game.run('wait 0.3');
          const b = await game.state();
          if (a.frames.presented === b.frames.presented) return b;
        }
        throw new Error('the page never stood still');
      };
      const waiting = await idle();
      const before = await game.page.screenshot();
      release();
      for (let i = 0; i < 50; i++) {
        const fonts = await game.page.evaluate(() => window.memory.fonts());
        if (asked.every((f) => fonts['/fonts/' + f] === 'here')) break;
        await sleep(100);
      }
      await game.frames();
      const after = await idle();
      check(after.frames.presented > waiting.frames.presented, 'the page draws again when the face has come');
      check(!before.equals(await game.page.screenshot()), 'the name looks different drawn with its face');
      check(after.hud.name === name, `the name is the player's (${after.hud.name})`);
      const unread = await game.page.evaluate(() => window.memory.log.filter((l) => /Font could not be read/.test(l)));
      check(unread.length === 0, `every face was read (${unread})`);
    });
  },

  // Composed text (CJK input) in the phone keyboard's field: only what is committed arrives.
  async composition(browser, site) {
    current = 'composition';
    await withPhone(browser, '390x844', async (game, context) => {
      await game.open(site.origin + '/');
      const cdp = await context.newCDPSession(game.page);
      const compose = async (name) => {
        for (const [reading, written] of [['\u3084\u307e\u3060', '\u5c71\u7530'], ['\u305f\u308d\u3046', '\u592a\u90ce']]) {
          for (let n = 1; n <= reading.length; n++)
            await cdp.send('Input.imeSetComposition', { text: reading.slice(0, n), selectionStart: n, selectionEnd: n });
          await game.frames();
          await cdp.send('Input.insertText', { text: written });
          await game.frames();
        }
      };
      await game.signUp('\u5c71\u7530\u592a\u90ce', compose);  // signUp checks the name the player got
    });
  },

  // A new version of the page: "Update ready" shows, and the new version runs from the next start
  // (the browser closed and opened again on the same profile).
  async update() {
    current = 'update';
    const root = path.join(tmp, 'update-root');
    fs.cpSync(webRoot, root, { recursive: true });
    const own = await startBackend('update', ['--web-root', root]);
    const profile = path.join(tmp, 'update-profile');
    const start = async () => {
      const context = await chromium.launchPersistentContext(profile, { ...browserOptions, ...phones['390x844'] });
      const game = new Game(context.pages()[0] || await context.newPage(), phones['390x844'].deviceScaleFactor);
      return { context, game, caches: () => game.page.evaluate(() => caches.keys()) };
    };
    let { context, game, caches } = await start();
    let first;
    try {
      await game.open(own.origin + '/');
      await game.page.evaluate(() => navigator.serviceWorker.ready);
      await game.page.reload();
      await game.ready();
      [first] = await caches();
      check(await game.page.evaluate(() => !!navigator.serviceWorker.controller), 'the service worker runs the page');
      const sw = path.join(root, 'sw.js');
      fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/var VERSION = '([^']*)'/, "var VERSION = '$1-next'"));
      await game.page.reload();
      await game.ready();
      let notice = '';
      for (let i = 0; i < 100 && notice !== 'Update ready'; i++) {
        notice = await game.notice();
        await sleep(100);
      }
      check(notice === 'Update ready', `a new version says so (${notice})`);
      check((await caches()).includes(first), 'the old version still runs this start');
    } finally {
      check(game.errors.length === 0, `no page errors (${game.errors.join('; ')})`);
      await context.close();
    }
    ({ context, game, caches } = await start());
    try {
      await game.open(own.origin + '/');
      await game.restarted();
      const now = await caches();
      check(now.length === 1 && now[0] === first + '-next', `the new version runs from the next start (${now}, was ${first})`);
      check((await game.notice()) !== 'Update ready', 'and says nothing more');
      check(game.errors.length === 0, `no page errors (${game.errors.join('; ')})`);
    } finally {
      await context.close();
    }
  },

  // Hidden pauses game time; back closes a window; a match vibrates; offline start.
  async page(browser, site) {
    current = 'page';
    await withPhone(browser, '390x844', async (game, context) => {
      await context.addInitScript(() => {
        window.__vibrations = [];
        navigator.vibrate = (p) => { window.__vibrations.push(p); return true; };
      });
      // The music is not in the first download: asked for once the first frame is drawn.
      const music = [];
      await context.route('**/assets/Music/*', async (route) => {
        music.push(await game.page.evaluate(() => window.memory.firstFrameAt !== null));
        await route.continue();
      });
      await game.open(site.origin + '/');
      let fetched = {};
      for (let i = 0; i < 50 && fetched['Music/BGMusic'] !== 'here'; i++) {
        await game.run('wait 0.1');
        fetched = await game.page.evaluate(() => window.memory.assets());
      }
      check(music.length > 0 && music.every((after) => after) && fetched['Music/BGMusic'] === 'here',
            `the music comes after the first frame (${JSON.stringify(music)}, ${JSON.stringify(fetched)})`);
      await game.signUp('Hilda');
      await game.closeAdIfShowing();
      const s0 = await game.waitFor('a dealt board, face down',
                                    (s) => s.cards.length > 0 && s.cards.every((c) => c.faceDown) && s.windows.length === 0);
      // The page hidden: no game time passes, however long.
      const setHidden = (hidden) => game.page.evaluate((h) => {
        Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
        Object.defineProperty(document, 'hidden', { value: h, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await game.frames();
      const t0 = (await game.state()).time;
      await setHidden(true);
      await sleep(1500);
      const hiddenState = await game.page.evaluate(() => window.memory.state());
      check(hiddenState.time - t0 < 0.2, `the clock stands while hidden (${t0} -> ${hiddenState.time})`);
      await setHidden(false);
      await game.frames();
      const shown = await game.page.evaluate(() => window.memory.state());
      check(shown.time - t0 < 0.5, `no leap of game time on coming back (${t0} -> ${shown.time})`);

      // A match asks for a vibration.
      const pairs = {};
      for (const c of s0.cards) (pairs[c.name] = pairs[c.name] || []).push(c.cell);
      const rects = Object.fromEntries(s0.layout.cards.map((c) => [c.cell, c.rect]));
      // Back in front, the game waits under its pause window until the player resumes.
      await game.waitFor('the pause window', (s) => s.windows.includes('PauseWindow'), 5);
      await game.run('wait 0.5');
      await game.touchControl('ResumeButton');
      let st = await game.waitFor('the board again', (s) => s.windows.length === 0, 5);
      await game.run('wait 0.5');
      const cells = Object.values(pairs)[0];
      await game.page.evaluate(() => { window.__vibrations.length = 0; });
      await game.touch(rects[cells[0]]);
      await game.touch(rects[cells[1]]);
      await game.run('wait 0.5');
      st = await game.state();
      const asked = await game.page.evaluate(() => window.__vibrations.slice());
      check(st.haptics.last === 'LightImpact' && asked.length > 0,
            `a match vibrates (${st.haptics.last}, ${JSON.stringify(asked)})`);

      // The browser's back closes the window on top.
      await game.touchControl('SettingsButton');
      await game.waitFor('the settings window', (s) => s.windows.includes('SettingsWindow'), 5);
      await game.run('wait 0.5');
      await game.page.goBack();
      await game.frames();
      await game.run('wait 0.5');
      st = await game.state();
      check(!st.windows.includes('SettingsWindow'), `back closes the window (${st.windows})`);

      // Frames paint only what changed over the kept canvas: what they built up is what painting
      // the whole frame gives. (A card turned, then frames where only the clock moves; the board
      // is compared, not the clock.)
      await game.run('wait 0.5');
      await game.touch(rects[Object.values(pairs)[1][0]]);
      await game.run('wait 1.2');
      const cards = Object.values(rects);
      const x0 = Math.min(...cards.map((r) => r[0])), y0 = Math.min(...cards.map((r) => r[1]));
      const x1 = Math.max(...cards.map((r) => r[0] + r[2])), y1 = Math.max(...cards.map((r) => r[1] + r[3]));
      const board = { x: x0 / game.dpr, y: y0 / game.dpr, width: (x1 - x0) / game.dpr, height: (y1 - y0) / game.dpr };
      const painted = await game.page.screenshot({ clip: board });
      await game.page.evaluate(() => Module._memory_fonts_arrived());  // (every text anew, the frame whole)
      await game.frames();
      check(painted.equals(await game.page.screenshot({ clip: board })), 'the frames painted in parts add up to the whole frame');

      // With the network cut, the service worker starts the game.
      await game.page.evaluate(() => navigator.serviceWorker.ready);
      await game.saved();
      await game.page.reload();  // now the worker controls the page
      await game.ready();
      await game.waitFor('the player back', (s) => s.hud.name === 'Hilda');
      await game.saved();
      await context.setOffline(true);
      await game.page.reload();
      await game.ready();
      st = await game.waitFor('offline, the game with its player', (s) => s.hud.name === 'Hilda');
      await context.setOffline(false);
    });
  },

  // The page's language is the game's (html lang and dir, so the browser reads and hyphenates
  // the texts as such), from the browser's own language and then the settings' language button;
  // "My data" is a download of what the service keeps about the player.
  async language(browser, site) {
    current = 'language and my data';
    await withPhone(browser, '390x844', async (game) => {
      const page = game.page;
      const html = () => page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]);
      const speaks = async (lang, dir) => {
        let now = [];
        for (let i = 0; i < 30; i++) {
          now = await html();
          if (now[0] === lang && now[1] === dir) break;
          await game.run('wait 0.1');
        }
        check(now[0] === lang && now[1] === dir, `the page says ${lang} ${dir} (${now})`);
      };
      await game.open(site.origin + '/');
      await speaks('de', 'ltr');
      await game.signUp('Greta');
      await game.closeAdIfShowing();
      await game.touchControl('SettingsButton');
      await game.waitFor('the settings window', (s) => s.windows.includes('SettingsWindow'), 5);
      await game.run('wait 0.5');
      // Automatic (German here), then English, then Arabic.
      for (const [lang, dir] of [['en', 'ltr'], ['ar', 'rtl']]) {
        await game.touchControl('LanguageButton');
        await game.waitFor(`the settings in ${lang}`, (s) => s.prefs.language === lang && s.windows.includes('SettingsWindow'), 5);
        await game.run('wait 1');
        await speaks(lang, dir);
      }

      await game.touchControl('AccountButton');
      await game.waitFor('the account window', (s) => s.layout.controls.some((c) => c.name === 'MyDataButton'), 5);
      await game.run('wait 0.5');
      const downloaded = page.waitForEvent('download', { timeout: 30000 });
      await game.touchControl('MyDataButton');
      let file = null;
      for (let i = 0; i < 100 && !file; i++) {
        file = await Promise.race([downloaded, game.run('wait 0.1').then(() => null)]);
      }
      check(file !== null, 'My data starts a download');
      if (!file) return;
      check(file.suggestedFilename() === 'my-data.json', `named my-data.json (${file.suggestedFilename()})`);
      let data = null;
      try { data = JSON.parse(fs.readFileSync(await file.path(), 'utf8')); } catch (e) { data = null; }
      const accounts = data && data.records && data.records.accounts;
      check(Array.isArray(accounts) && accounts.length === 1 && accounts[0].display_name === 'Greta',
            `it holds the player's account (${JSON.stringify(accounts).slice(0, 200)})`);
      await game.waitFor('the dialog that says so', (s) => s.dialog && s.dialog.showing, 5);
      const said = await page.evaluate(() => window.memory.log.filter((l) => /My data/.test(l)));
      check(said.some((l) => /My data saved as a download/.test(l)), `the game counts it saved (${said})`);
    }, { locale: 'de-DE' });
  },

  // A whole game through the page's accessible tree alone: roles and names as a screen reader
  // gets them (DevTools accessibility queries), activations as it sends them, and what it hears
  // from the live log. The game's own clock is advanced with `wait`, as in every case here.
  async screenReader(browser, site) {
    current = 'screen reader';
    await withPhone(browser, '390x844', async (game) => {
      const page = game.page;
      await game.open(site.origin + '/');
      await game.waitFor('the sign-up window', (s) => s.windows.includes('GuestLoginWindow'));
      await game.run('wait 1.3');
      const press = async (role, name) => {
        const el = page.getByRole(role, { name, exact: true }).first();
        await el.dispatchEvent('click');  // what a reader's activation sends
        await game.frames();
      };
      const heard = () => page.getByRole('log').locator('p').allTextContents();
      check(await page.getByRole('button', { name: "Let's play" }).count() === 1, 'the sign-up button is named');
      check(await page.getByText('Welcome!').count() === 1, "the window's heading is there to read");
      check(await page.getByRole('button', { name: 'Pause' }).count() === 0, 'nothing beneath the window is reachable');
      await press('button', 'Avatar 3');
      // The name field says what was typed into it. (A first text typed just as the field takes
      // the keyboard is sometimes lost in the page: typed again, as a player would.)
      let typed = false;
      for (let attempt = 0; attempt < 3 && !typed; attempt++) {
        await press('button', attempt === 0 ? 'At least 4 letters' : /^At least 4 letters/);
        let focused;
        for (let i = 0; i < 20 && focused !== 'keyboard'; i++) {
          await game.frames();
          focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
        }
        check(focused === 'keyboard', `the name field takes the keyboard (focus on #keyboard, got ${focused})`);
        await page.keyboard.type('Blind');
        for (let i = 0; i < 10 && !typed; i++) {
          await game.frames();
          typed = await page.getByRole('button', { name: 'At least 4 letters: Blind', exact: true }).count() === 1;
        }
        if (attempt > 0) console.log(`  (the name took ${attempt + 1} tries)`);
      }
      check(typed, 'the name field says the name typed');
      await press('button', "Let's play");
      await game.waitFor('the tutorial', (s) => s.windows.includes('TutorialWindow'));
      await game.run('wait 0.6');
      await press('button', 'Got it!');
      await game.run('wait 1.5');
      await game.closeAdIfShowing();
      // The board, a grid of named cells.
      const cells = page.getByRole('gridcell');
      for (let i = 0; i < 50 && (await cells.count()) === 0; i++) await game.run('wait 0.1');
      const names = await cells.evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
      check(names.length === 20 && names.every((n) => /^Row \d, column \d, face down$/.test(n)),
            `20 cells, each by row and column, face down (${names.slice(0, 3)})`);
      check(await page.getByRole('row').count() === 4, 'the grid has the board\'s four rows');
      // Play by ear: turn a cell, hear its face; turn its twin once it has been heard.
      const cellIds = await cells.evaluateAll((els) => els.map((e) => e.dataset.id));
      const faces = {};  // face -> cell ids heard
      const done = new Set();
      const said = () => page.getByRole('log').evaluate((l) => Number(l.dataset.said || 0)).catch(() => 0);
      // A turned card's face: its cell says it while it lies face up; a miss turns the second
      // card back at once, so that one is taken from the log's newest lines.
      const turn = async (id) => {
        const before = await said();
        const cell = page.locator(`#access [data-id="${id}"]`);
        await cell.dispatchEvent('click');
        await game.run('wait 0.42');
        let face = await cell.getAttribute('aria-label').catch(() => null);
        if (!face || /^Row /.test(face)) {
          const lines = await heard();
          face = lines.slice(Math.max(0, lines.length - ((await said()) - before))).reverse().find((t) => / of /.test(t));
        }
        if (face && !(faces[face] = faces[face] || []).includes(id)) faces[face].push(id);
        return face;
      };
      let state;
      for (let round = 0; round < 60; round++) {
        state = await game.state();
        if (state.hud.status === 'You Won' || state.game.over) break;
        const twins = Object.values(faces).find((ids) => ids.length === 2 && !done.has(ids[0]));
        if (twins) {
          await turn(twins[0]);
          await turn(twins[1]);
          twins.forEach((id) => done.add(id));
          continue;
        }
        const fresh = cellIds.filter((id) => !done.has(id) && !Object.values(faces).some((ids) => ids.includes(id)));
        if (fresh.length === 0) break;
        const first = await turn(fresh[0]);
        if (!first) { await game.run('wait 0.3'); continue; }
        const known = faces[first].find((id) => id !== fresh[0]);
        const second = known || fresh[1];
        if (!second) continue;
        if ((await turn(second)) === first) [fresh[0], second].forEach((id) => done.add(id));
        else await game.run('wait 0.3');
      }
      if (!(state.game && state.game.over))
        console.log(`  (heard ${JSON.stringify(faces)}; done ${[...done]}; log ${(await heard()).join(' | ')})`);
      state = await game.waitFor('the game over', (s) => s.game && s.game.over, 5);
      check(state.hud.status === 'You Won', `the board is cleared by ear (${state.hud.status})`);
      const log = (await heard()).join(' | ');
      check(/Match\. Score \d+/.test(log) && /You Won/.test(log), `the log says the matches and the result (${log})`);
    });
  },
};

const browserArgs = ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync',
                     '--disable-quic'];
if (process.getuid && process.getuid() === 0) browserArgs.push('--no-sandbox');
const browserOptions = { executablePath: findChromium(), headless: true, args: browserArgs };
const started = Date.now();
let browser;
try {
  const site = await startBackend('site', ['--web-root', webRoot]);
  browser = await chromium.launch(browserOptions);
  for (const [name, test] of Object.entries(tests)) {
    if (only && only !== name) continue;
    const t = Date.now();
    const before = failures;
    current = name;
    try {
      await test(browser, site);
    } catch (e) {
      failures++;
      console.log(`  FAIL [${current}] ${e.stack || e}`);
    }
    console.log(`${failures === before ? 'ok  ' : 'FAIL'} ${name} (${((Date.now() - t) / 1000).toFixed(1)} s)`);
  }
} finally {
  if (browser) await browser.close();
  for (const s of servers) s.stdin.end();
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(`web tests: ${failures === 0 ? 'passed' : failures + ' failed'} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failures === 0 ? 0 : 1);
