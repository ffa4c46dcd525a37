// bench/web: the page's figures in Debian's chromium, served by memory-backend --web-root on
// loopback: the compressed download before the first frame, navigation to the first frame with
// the CPU throttled 4x (and against the desktop window's first frame), frames while cards turn,
// frames and CPU while nothing moves, and the page's memory (JS heap and wasm).
//
// usage: node run.mjs --backend build/server/memory-backend --web-root build-web
//                     [--desktop build/app/memory-game] [--out bench/web/RESULTS.md]
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

// playwright-core is installed once, with the browser tests (tests/web/package-lock.json).
const { chromium } = createRequire(new URL('../../tests/web/package.json', import.meta.url))('playwright-core');

const argv = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = argv.indexOf('--' + name);
  return i >= 0 ? argv[i + 1] : dflt;
};
const backendBinary = path.resolve(opt('backend', 'build/server/memory-backend'));
const webRoot = path.resolve(opt('web-root', 'build-web'));
const desktop = opt('desktop', 'build/app/memory-game');
const outFile = opt('out', '');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'memory-web-bench-'));

async function startSite() {
  const portFile = path.join(tmp, 'port');
  const proc = spawn(backendBinary, ['serve', '--host', '127.0.0.1', '--port', '0', '--db', `sqlite:${tmp}/b.sqlite`,
                                     '--port-file', portFile, '--stop-on-stdin-eof', '--quiet', '--web-root', webRoot],
                     { stdio: ['pipe', 'ignore', 'inherit'] });
  for (let i = 0; i < 200; i++) {
    if (fs.existsSync(portFile)) {
      const port = parseInt(fs.readFileSync(portFile, 'utf8'), 10);
      if (port > 0) return { proc, origin: `http://127.0.0.1:${port}` };
    }
    await sleep(50);
  }
  throw new Error('memory-backend did not start');
}

function chromiumPath() {
  if (process.env.MEMORY_CHROMIUM) return process.env.MEMORY_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
}

// The desktop window's first frame (ms after the process started), under a virtual display.
function desktopFirstFrame() {
  const dataDir = path.join(tmp, 'desktop');
  fs.mkdirSync(dataDir);
  const script = path.join(tmp, 'quit.txt');
  fs.writeFileSync(script, 'wait 0.5\nquit\n');
  const r = spawnSync('xvfb-run', ['-a', desktop, '--data-dir', dataDir, '--script', script],
                      { encoding: 'utf8', timeout: 60000 });
  const m = /First frame drawn (\d+) ms/.exec((r.stderr || '') + (r.stdout || ''));
  return m ? parseInt(m[1], 10) : null;
}

const site = await startSite();
const args = ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
const results = { load: os.loadavg().map((l) => l.toFixed(2)).join(' '), cores: os.cpus().length };
try {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                              isMobile: true, hasTouch: true, serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.goto(site.origin + '/');
  await page.waitForFunction(() => window.memory && window.memory.firstFrameAt !== null, null, { timeout: 120000 });
  results.firstFrameMs = Math.round(await page.evaluate(() => window.memory.firstFrameAt));
  // Where the time before the first frame went: the files' arrival, the runtime ready (wasm
  // compiled and instantiated, threads' workers loaded, data package unpacked), main's own part.
  results.phases = await page.evaluate(() => {
    const end = (name) => {
      const e = performance.getEntriesByType('resource').find((r) => r.name.endsWith('/' + name));
      return e ? Math.round(e.responseEnd) : null;
    };
    const mainLine = window.memory.log.find((l) => /^First frame drawn \d+ ms/.test(l));
    const inMain = mainLine ? parseInt(/(\d+) ms/.exec(mainLine)[1], 10) : null;
    return { js: end('memory.js'), wasm: end('memory.wasm'), data: end('memory.data'),
             runtime: Math.round(window.memory.runtimeAt), inMain };
  });
  results.downloadBytes = bytes;  // everything fetched until the first frame, as sent (gzip)
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await page.waitForFunction(() => window.memory.ready, null, { timeout: 60000 });

  const run = (c) => page.evaluate((c) => window.memory.run(c), c);
  const state = () => page.evaluate(() => window.memory.state());
  // Sign up and close the tutorial through the automation entry, then wait for a dealt board.
  for (let i = 0; i < 100; i++) {
    const s = await state();
    if (s.windows.includes('GuestLoginWindow')) break;
    await run('wait 0.1');
  }
  await run('wait 1.3\ntap Avatar1\ntype Bench\ntap ConfirmButton');
  for (let i = 0; i < 100; i++) {
    const s = await state();
    if (s.windows.includes('TutorialWindow')) break;
    await run('wait 0.1');
  }
  await run('wait 0.3\ntap TutorialCloseButton\nwait 0.3');
  let s;
  for (let i = 0; i < 200; i++) {
    s = await state();
    if (s.ads.showing) await run('tap AdCloseButton\nwait 0.3');
    else if (s.cards.length && s.cards.every((c) => c.faceDown) && s.windows.length === 0) break;
    await run('wait 0.25');
  }

  // Cards turning in real time: touch a card every 150 ms for 3 s, count presented frames.
  const rects = s.layout.cards.map((c) => c.rect);
  const figures = () => page.evaluate(() => window.memory.figures());
  const f0 = await figures();
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < 3000; i++) {
    const [x, y, w, h] = rects[i % rects.length];
    await page.touchscreen.tap((x + w / 2) / 3, (y + h / 2) / 3);
    await sleep(150);
  }
  const f1 = await figures();
  const turning = (f1.presented - f0.presented) / ((Date.now() - t0) / 1000);
  results.turningFps = turning.toFixed(1);
  results.frameMs = ((f1.stepMs - f0.stepMs) / Math.max(1, f1.presented - f0.presented)).toFixed(1);
  // One card turning alone: frames presented per second from the touch until it stands still.
  await run('wait 2');
  const one = [];
  for (const rect of rects.slice(0, 6)) {
    await run('wait 1.5');
    const [x, y, w, h] = rect;
    const before = await figures();
    const t = Date.now();
    await page.touchscreen.tap((x + w / 2) / 3, (y + h / 2) / 3);
    let last = before.presented, lastAt = t;
    for (let i = 0; i < 100; i++) {
      await sleep(20);
      const f = await figures();
      if (f.presented !== last) { last = f.presented; lastAt = Date.now(); }
      else if (Date.now() - lastAt > 200) break;
    }
    if (lastAt > t) one.push((last - before.presented) / ((lastAt - t) / 1000));
  }
  one.sort((a, b) => a - b);
  results.oneTurnFps = one.length ? one[one.length >> 1].toFixed(1) : 'n/a';

  // What a backend request costs the embedded service: a scripted tap waits for its answer, so
  // its wall time is the request's time on the service's worker plus one frame.
  await run('tap LeaderboardButton\nwait 1');
  const timed = async (c) => { const t = performance.now(); await run(c); return performance.now() - t; };
  const frameOnly = [];
  const withRequest = [];
  for (let i = 0; i < 10; i++) {
    frameOnly.push(await timed('wait 0.016'));
    withRequest.push(await timed(i % 2 ? 'tap TopTab' : 'tap AroundTab'));
  }
  const median = (a) => a.sort((x, y) => x - y)[a.length >> 1];
  results.requestMs = (median(withRequest) - median(frameOnly)).toFixed(1);
  await run('tap LeaderboardCloseButton\nwait 0.5');

  // Idle: pause the game (nothing moves), then 5 s of wall time.
  await run('tap PauseButton\nwait 1');
  await sleep(1000);
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  await cdp.send('Performance.enable');
  const m0 = await metric();
  const p0 = (await state()).frames.presented;
  await sleep(5000);
  const m1 = await metric();
  const p1 = (await state()).frames.presented;
  results.idleFrames = p1 - p0;
  results.idleCpuPercent = (100 * (m1.TaskDuration - m0.TaskDuration) / (m1.Timestamp - m0.Timestamp)).toFixed(2);
  results.jsHeapMB = (m1.JSHeapUsedSize / 1048576).toFixed(1);
  results.wasmMB = (await page.evaluate(() => Module.wasmMemory.buffer.byteLength / 1048576)).toFixed(1);
  results.pageMemoryMB = (parseFloat(results.jsHeapMB) + parseFloat(results.wasmMB)).toFixed(1);
  await context.close();
} finally {
  await browser.close();
  site.proc.stdin.end();
}
results.desktopFirstFrameMs = fs.existsSync(desktop) ? desktopFirstFrame() : null;
fs.rmSync(tmp, { recursive: true, force: true });

const ratio = results.desktopFirstFrameMs ? (results.firstFrameMs / results.desktopFirstFrameMs).toFixed(1) : 'n/a';
const lines = [
  `- machine: ${results.cores} cores, load average ${results.load} at the start`,
  `- download before the first frame (as sent, gzip): ${(results.downloadBytes / 1048576).toFixed(2)} MB (budget 3 MB)`,
  `- navigation to the first frame, CPU throttled 4x: ${results.firstFrameMs} ms (budget 1500 ms); desktop window's first frame ${results.desktopFirstFrameMs} ms after start: ratio ${ratio}`,
  `- before the first frame (ms from navigation): memory.js in ${results.phases.js}, memory.wasm in ${results.phases.wasm}, memory.data in ${results.phases.data}, runtime ready (compiled, instantiated, workers loaded, files unpacked) at ${results.phases.runtime}, main's own part ${results.phases.inMain}`,
  `- frames while cards turn (a touch every 150 ms): ${results.turningFps} per second, ${results.frameMs} ms of the page's own work per frame; one card turning alone: ${results.oneTurnFps} per second`,
  `- idle (paused, nothing moves) for 5 s: ${results.idleFrames} frames drawn, CPU ${results.idleCpuPercent} % of one core`,
  `- a leaderboard request in the embedded service: ${results.requestMs} ms on its worker thread (a frame at 60/s has 16.7 ms)`,
  `- page memory: JS heap ${results.jsHeapMB} MB + wasm ${results.wasmMB} MB = ${results.pageMemoryMB} MB (budget 100 MB)`,
];
console.log(lines.join('\n'));
if (outFile) {
  const stamp = new Date().toISOString().replace(/\.\d+Z$/, 'Z');
  fs.appendFileSync(outFile, `\n## Run of ${stamp}\n\n${lines.join('\n')}\n`);
}
