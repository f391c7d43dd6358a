// The page test: the packed page played as a player plays it, in headless Chromium.
//   node browser-test.mjs PAGE_DIR TOOLS_DIR [SCREENSHOT.png]
// Serves PAGE_DIR with scripts/web/serve.mjs and plays through the browser's own input: the bot
// only says where its finger would go (tiffin_pilot), the test sends that as a CDP touch or mouse
// event and runs the frame (tiffin_step), so a page that loses touches or clicks packs nothing.
//
//   1. At a desktop size, in a fresh profile, the mouse packs the first box: the probe counts its
//      slots filled and the screenshot shows the placed food in its colours; the page's menu then
//      downloads the session so far, a whole recording in the native format (with a native build
//      in TIFFIN_NATIVE, the same assets' digest, and its inputs replayed by `tiffin --replay`).
//   2. At a phone's 390x844 at 3x, under the strict autoplay policy: a first visit within its
//      transfer limit; a second tab that waits ("Tiffin is open in another tab"); the first box
//      packed by touch, with the audio context running after the first tap, the food in the
//      picture and no undrawn edge column; the tab closed right after the box counts, the waiting
//      tab hidden and closed; the progress then read from IndexedDB itself (the SQLite file in it).
//   3. A repeat visit within its transfer limit, resuming at the next box, Escape leaving the game
//      running; then with the server gone, a reload in standalone display mode plays from the
//      service worker's copy with the progress kept.
// Any console error, page error or unhandled rejection in the game's tabs fails the test.
// Prints one line per check, the figures, and "N passed, N failed"; exits 1 on a failure.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { startServer } from './serve.mjs';

const [pageDir, toolsDir, shotPath] = process.argv.slice(2);
if (!pageDir || !toolsDir) {
  console.error('usage: node browser-test.mjs PAGE_DIR TOOLS_DIR [SCREENSHOT.png]');
  process.exit(2);
}
const CDP = createRequire(join(resolve(toolsDir), 'package.json'))('chrome-remote-interface');
const chromium = process.env.CHROMIUM || 'chromium';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1, mobile: false };
const LIMITS = { firstVisit: 2.5e6, repeatVisit: 100e3 };
const MAX_FRAMES = 60 * 90;  // a first box takes the bot well under a minute and a half of game time
const startedAt = Date.now();
const shotDir = shotPath ? dirname(resolve(shotPath)) : null;

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}
const figures = [];
const figure = (text) => { figures.push(text); console.log(`  figure: ${text}`); };
const problems = [];  // console errors, page errors and unhandled rejections, as they come
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// --- a PNG reader for Chromium's screenshots (8-bit RGB or RGBA, not interlaced) ---------------
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (type !== 2 && type !== 6)) throw new Error('unexpected PNG format');
    } else if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp, raw = inflateSync(Buffer.concat(idat));
  const px = Buffer.alloc(width * height * 3), line = Buffer.alloc(stride), prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = src[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) for (let k = 0; k < 3; ++k) px[(y * width + x) * 3 + k] = line[x * bpp + k];
    line.copy(prev);
  }
  return { width, height, at: (x, y) => { const i = (y * width + x) * 3; return [px[i] / 255, px[i + 1] / 255, px[i + 2] / 255]; } };
}

// Lightness apart: a shaded surface keeps its hue (the same measure as the offscreen test's).
const chroma = (c) => { const s = Math.max(c[0] + c[1] + c[2], 1e-3); return [c[0] / s, c[1] / s, c[2] / s]; };
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// How many probe points show their colour in the picture (within 2 device pixels). The picture
// is in device pixels, the canvas rectangle in CSS pixels.
function inColour(picture, rect, scale, screen, points, tolerance) {
  let seen = 0;
  for (const p of points) {
    const cx = Math.round((rect.left + (p.x + 0.5) * rect.width / screen[0]) * scale);
    const cy = Math.round((rect.top + (p.y + 0.5) * rect.height / screen[1]) * scale);
    let best = Infinity;
    for (let dy = -2; dy <= 2; ++dy) for (let dx = -2; dx <= 2; ++dx) {
      const x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
      best = Math.min(best, distance(chroma(picture.at(x, y)), chroma(p.rgb)));
    }
    if (best < tolerance) ++seen;
  }
  return seen;
}

// --- Chromium --------------------------------------------------------------------------------
async function launch(profile) {
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
    // A phone's policy: no sound before the player touches the page.
    '--autoplay-policy=document-user-activation-required', '--mute-audio', 'about:blank'];
  // The sandbox cannot start as root (CI runs as root); everyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const port = await new Promise((ok, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error('Chromium did not start:\n' + text)), 30000);
    child.stderr.on('data', (d) => {
      text += d;
      const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(text);
      if (m) { clearTimeout(timer); ok(Number(m[1])); }
    });
    child.once('exit', (code) => { clearTimeout(timer); fail(new Error(`Chromium exited (${code}):\n${text}`)); });
  });
  return { child, port };
}

// A tab of the game (or, with `quiet`, a helper tab whose console is not the game's).
async function openTab(env, name, url, { metrics, context, quiet = false } = {}) {
  const { targetId } = await env.browser.Target.createTarget({ url: 'about:blank', ...(context ? { browserContextId: context } : {}) });
  const client = await CDP({ port: env.port, host: '127.0.0.1', target: targetId });
  const { Page, Runtime, Emulation, Log } = client;
  const tab = { name, client, targetId, closed: false, lines: [] };
  Runtime.consoleAPICalled(({ type, args }) => {
    const text = args.map((a) => a.value ?? a.description ?? '').join(' ');
    tab.lines.push(text);
    if (quiet) return;
    if (type === 'error' || type === 'assert') problems.push(`${name}: console error: ${text}`);
    if (type === 'error' || type === 'warning' || /packed|finished/.test(text)) console.log(`  ${name}: ${text}`);
  });
  Runtime.exceptionThrown(({ exceptionDetails: d }) => {
    if (!quiet) problems.push(`${name}: ${d.exception?.description ?? d.text}`);
  });
  Log.entryAdded(({ entry }) => {
    if (!quiet && entry.level === 'error') problems.push(`${name}: ${entry.text}${entry.url ? ' (' + entry.url + ')' : ''}`);
  });
  await Promise.all([Page.enable(), Runtime.enable(), Log.enable()]);
  if (metrics) {
    await Emulation.setDeviceMetricsOverride(metrics);
    if (metrics.mobile) await Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });
  }
  tab.value = async (expression) => {
    const r = await Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${name}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  };
  tab.close = async () => {
    if (tab.closed) return;
    tab.closed = true;
    await env.browser.Target.closeTarget({ targetId });
    await client.close().catch(() => {});
  };
  tab.waitFor = async (what, expr, seconds) => {
    const until = Date.now() + seconds * 1000;
    // A reload may swap the page out under an evaluation ("Inspected target navigated or
    // closed"): that is "not yet" too, and the next try reads the new page.
    const navigating = (e) => /navigated or closed|Cannot find context|Execution context was destroyed/.test(String(e?.message ?? e));
    for (;;) {
      let s = null, v = null;
      try {
        s = await tab.value('window.tiffin || null');
        if (s && s.exitCode !== null && s.exitCode !== undefined && s.exitCode !== 0) throw new Error(`${name}: the game stopped with exit code ${s.exitCode} while waiting for ${what}`);
        // The page may still be on its way in (no element yet): that is "not yet".
        v = await tab.value(`(() => { try { return ${expr}; } catch (e) { return null; } })()`);
      } catch (e) {
        if (!navigating(e)) throw e;
      }
      if (v) return v;
      if (Date.now() > until) throw new Error(`${name}: timed out after ${seconds} s waiting for ${what}; page state ${JSON.stringify(s)}`);
      await sleep(100);
    }
  };
  if (url) await Page.navigate({ url });
  return tab;
}

const started = 'window.tiffin && window.tiffin.started && window.tiffin.frame > 0';
const canvasRect = '(() => { const r = Module.canvas.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()';

// Plays the current box through the browser's input until `done(state)` says so. `how` is
// 'touch' or 'mouse'. Every `drawEvery`th frame is drawn (software GL is slow at a phone's full
// resolution), and the one after an `onFrame` that sets tab.drawNext. Calls `onFrame(state,
// frames)` after each frame (it may look at the page then: the loop is paused). Returns the frames
// run and the time the drawn frames took.
async function playBox(tab, how, drawEvery, done, onFrame = async () => {}) {
  const { Input } = tab.client;
  const rect = await tab.value(canvasRect);
  await tab.value('Module.pauseMainLoop(), 0');
  let held = false, last = null, frames = 0, frameMs = 0, drawnFrames = 0;
  const send = {
    touch: async (kind, p) => Input.dispatchTouchEvent(kind === 'up' ? { type: 'touchEnd', touchPoints: [] }
      : { type: kind === 'down' ? 'touchStart' : 'touchMove', touchPoints: [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] }),
    mouse: async (kind, p) => Input.dispatchMouseEvent({
      type: kind === 'down' ? 'mousePressed' : kind === 'up' ? 'mouseReleased' : 'mouseMoved', x: p.x, y: p.y,
      button: kind === 'move' && !held ? 'none' : 'left', buttons: held || kind === 'down' ? 1 : 0, clickCount: kind === 'move' ? 0 : 1 }),
  }[how];
  for (;;) {
    const want = JSON.parse(await tab.value('UTF8ToString(Module._tiffin_pilot())'));
    if (!want) throw new Error(`${tab.name}: the game ended while its box was being played`);
    if (want.gaveUp) throw new Error(`${tab.name}: the bot gave up on the box`);
    const p = { x: rect.left + want.x * rect.width / want.screen[0], y: rect.top + want.y * rect.height / want.screen[1] };
    const moved = !last || Math.abs(p.x - last.x) > 0.01 || Math.abs(p.y - last.y) > 0.01;
    if (want.down && !held) {
      if (how === 'mouse' && moved) await send('move', p);
      await send('down', p);
      held = true;
    } else if (moved && (held || how === 'mouse')) {
      await send('move', p);
    }
    if (held && (want.up || !want.held)) {
      await send('up', p);
      held = false;
      tab.taps = (tab.taps || 0) + 1;
    }
    last = p;
    const draw = (frames + 1) % drawEvery === 0 || tab.drawNext;
    tab.drawNext = false;
    const s = await tab.value(`(() => { const t0 = performance.now(); Module._tiffin_step(${draw ? 1 : 0}); const s = window.tiffin;
      return { ms: performance.now() - t0, frame: s.frame, gameTime: s.gameTime, boxes: s.boxesPacked, items: s.itemsInBox,
               days: s.daysFinished, exitCode: s.exitCode, drawn: ${draw} }; })()`);
    ++frames;
    if (draw) {
      frameMs += s.ms;
      ++drawnFrames;
    }
    if (s.exitCode !== null && s.exitCode !== undefined) throw new Error(`${tab.name}: the game ended with exit code ${s.exitCode}`);
    await onFrame(s, frames);
    if (done(s)) return { frames, frameMs: frameMs / Math.max(drawnFrames, 1), state: s };
    if (frames > MAX_FRAMES) throw new Error(`${tab.name}: no box packed by ${how} in ${MAX_FRAMES} frames (${s.items} items placed)`);
  }
}

// The probe and a screenshot of the same frame (the loop is paused while playBox runs).
async function picture(tab, scale, file) {
  const probe = JSON.parse(await tab.value('UTF8ToString(Module._tiffin_probe())'));
  const rect = await tab.value(canvasRect);
  const shot = Buffer.from((await tab.client.Page.captureScreenshot({ format: 'png' })).data, 'base64');
  if (file && shotDir) writeFileSync(join(shotDir, file), shot);
  return { probe, rect, picture: decodePng(shot), scale };
}

function checkPicture(where, { probe, rect, picture: pic, scale }) {
  const colours = new Set();
  for (let y = 0; y < pic.height; y += 3) for (let x = 0; x < pic.width; x += 3) colours.add(pic.at(x, y).map((v) => Math.round(v * 31)).join());
  check(colours.size > 100, `${where}: the page shows a drawn picture`, `${colours.size} colours`);
  const boxSeen = inColour(pic, rect, scale, probe.screen, probe.box, 0.06);
  check(boxSeen > 0, `${where}: the box stands out in its colour`, `${boxSeen} of ${probe.box.length} parts`);
  const foodSeen = inColour(pic, rect, scale, probe.screen, probe.food, 0.08);
  check(probe.food.length > 0 && foodSeen > 0, `${where}: the placed food stands out in its colours`, `${foodSeen} of ${probe.food.length} colourful parts`);
}

// The stored progress, read from the save file in IndexedDB (not from the game).
async function storedProgress(env, origin) {
  const reader = await openTab(env, 'reader', `${origin}/manifest.webmanifest`, { quiet: true });
  try {
    await reader.waitFor('the reader page', 'document.readyState === "complete"', 30);
    const files = await reader.value(`new Promise((ok, fail) => {
      const open = indexedDB.open('/save');
      open.onerror = () => fail(open.error);
      open.onsuccess = () => {
        const db = open.result, out = {};
        if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); ok(out); return; }
        const cursor = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();
        cursor.onerror = () => fail(cursor.error);
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) { db.close(); ok(out); return; }
          if (c.value && c.value.contents) {
            let text = '';
            const bytes = new Uint8Array(c.value.contents);
            for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            out[c.key] = btoa(text);
          }
          c.continue();
        };
      };
    })`);
    const saves = Object.keys(files).filter((k) => /\/save\.sqlite$/.test(k));
    if (saves.length !== 1) return { error: `IndexedDB holds ${saves.length ? saves.join(', ') : 'no save file'}` };
    const dir = mkdtempSync(join(tmpdir(), 'tiffin-idb-'));
    try {
      for (const [key, data] of Object.entries(files)) {
        if (key.startsWith(dirname(saves[0]) + '/')) writeFileSync(join(dir, key.slice(dirname(saves[0]).length + 1)), Buffer.from(data, 'base64'));
      }
      const rows = execFileSync('sqlite3', ['-readonly', '-separator', '=', join(dir, 'save.sqlite'), 'SELECT key, value FROM kv ORDER BY key'], { encoding: 'utf8' });
      const progress = {};
      for (const line of rows.trim().split('\n').filter(Boolean)) {
        const [k, v] = line.split('=');
        progress[k] = Number(v);
      }
      return { progress };
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  } finally {
    await reader.close();
  }
}

function checkNoProblems(where) {
  const found = problems.splice(0);
  check(found.length === 0, `${where}: no console error, page error or unhandled rejection`, found.slice(0, 5).join(' | '));
}

// --- the phases ------------------------------------------------------------------------------
// Clicks a page element with the mouse, as a player does.
async function clickOn(tab, selector) {
  const r = await tab.value(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
    await tab.client.Input.dispatchMouseEvent({ type, x: r.x, y: r.y, button: type === 'mouseMoved' ? 'none' : 'left', clickCount: 1 });
}

// The menu's "Download this session": the file Chromium saves is a whole recording of the run so
// far, in the format `tiffin --replay` reads.
async function downloadSession(env, tab, context) {
  const dir = mkdtempSync(join(tmpdir(), 'tiffin-download-'));
  try {
    await env.browser.Browser.setDownloadBehavior({ behavior: 'allow', browserContextId: context, downloadPath: dir, eventsEnabled: true });
    const done = new Promise((ok) => env.browser.Browser.downloadProgress((e) => { if (e.state !== 'inProgress') ok(e.state); }));
    const framesBefore = await tab.value('window.tiffin.frame');
    await clickOn(tab, '#menu-button');
    check(await tab.value('!document.getElementById("menu").hidden'), 'desktop: the menu button opens the page\'s menu');
    await clickOn(tab, '#menu-download');
    const state = await Promise.race([done, sleep(20000).then(() => 'timed out')]);
    // The menu's sound switch is the M key's: the game takes it in its next frame and saves it.
    await clickOn(tab, '#menu-button');
    await clickOn(tab, '#menu-sound');
    for (let i = 0; i < 3; ++i) await tab.value('Module._tiffin_step(0), 0');
    const sound = await tab.value('window.tiffin.progress');
    await clickOn(tab, '#menu-button');
    const label = await tab.value('document.getElementById("menu-sound").textContent');
    await clickOn(tab, '#menu-button');
    check(sound.SoundEffects === 0 && sound.Music === 0 && label === 'Sound: Off', 'desktop: the menu\'s sound button turns all sound off in the save',
      `${JSON.stringify({ SoundEffects: sound.SoundEffects, Music: sound.Music })}, the menu says "${label}"`);
    const files = readdirSync(dir).filter((f) => f.endsWith('.rec'));
    if (!check(state === 'completed' && files.length === 1, 'desktop: "Download this session" saves one recording', `${state}, ${files.join(', ') || 'no file'}`)) return;
    const text = readFileSync(join(dir, files[0]), 'utf8');
    if (shotDir) writeFileSync(join(shotDir, 'page-test-session.rec'), text);
    const lines = text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
    const head = lines[0], end = lines[lines.length - 1], frames = lines.slice(1, -1);
    const inOrder = frames.every((f, i) => f.f === i + 1 && f.dt >= 0 && f.dt < 10);
    check(head.tiffinRecording === 1 && typeof head.build === 'string' && typeof head.assets === 'string' && Array.isArray(head.screen) && head.save,
      'desktop: the recording starts with the header a native replay reads', JSON.stringify({ ...head, save: undefined }).slice(0, 160));
    check(inOrder && end.end === frames.length && end.quit === false && frames.length >= framesBefore && frames.some((f) => f.d === 1),
      'desktop: every frame so far is in it, in order, the presses too, and it ends whole', `${frames.length} frames, end ${JSON.stringify(end)}`);
    const native = process.env.TIFFIN_NATIVE;
    if (!native || !existsSync(native)) return;
    // The native game: the same assets, and the page's inputs played back (a recording names the
    // build that made it, so the copy given to the native replay names the native one).
    const work = mkdtempSync(join(tmpdir(), 'tiffin-native-'));
    try {
      execFileSync(native, ['--headless', '--frames', '1', '--data-dir', join(work, 'probe'), '--record', join(work, 'probe.rec')], { stdio: 'ignore' });
      const nativeHead = JSON.parse(readFileSync(join(work, 'probe.rec'), 'utf8').split('\n')[0]);
      check(nativeHead.assets === head.assets, 'desktop: the page\'s recording names the same assets as the native game');
      writeFileSync(join(work, 'page.rec'), [JSON.stringify({ ...head, build: nativeHead.build }), ...text.split('\n').slice(1)].join('\n'));
      let out = '', code = 0;
      try {
        out = execFileSync(native, ['--headless', '--replay', join(work, 'page.rec'), '--data-dir', join(work, 'replay')], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      } catch (e) {
        code = e.status;
        out = String(e.stderr || e.message);
      }
      check(code === 0 && /Replayed/.test(out), 'desktop: the native tiffin --replay plays the downloaded session', code ? `exit ${code}: ${out.trim().slice(0, 200)}` : out.trim().split('\n').pop());
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function desktopMouse(env, base) {
  const { browserContextId } = await env.browser.Target.createBrowserContext();
  const tab = await openTab(env, 'desktop', base, { metrics: DESKTOP, context: browserContextId });
  try {
    await tab.waitFor('the first frame', started, 120);
    let shot = null, placedAt = -1;
    const { frames } = await playBox(tab, 'mouse', 4, (s) => s.boxes >= 1, async (s, n) => {
      if (placedAt < 0 && s.items >= 3) placedAt = n;
      if (!shot && placedAt >= 0 && n >= placedAt + 45) {
        if (s.drawn) shot = await picture(tab, 1, 'page-test-desktop.png');
        else tab.drawNext = true;
      }
    });
    check(true, 'desktop: the mouse packs the first box', `${frames} frames`);
    if (check(shot !== null, 'desktop: a picture of the box being packed')) {
      check(shot.probe.slots > 0 && shot.probe.slotsUsed >= 3, 'desktop: the probe finds the slots the mouse filled', `${shot.probe.slotsUsed} of ${shot.probe.slots}`);
      checkPicture('desktop', shot);
    }
    await downloadSession(env, tab, browserContextId);
  } finally {
    await tab.close();
    await env.browser.Target.disposeBrowserContext({ browserContextId }).catch(() => {});
  }
  checkNoProblems('desktop');
}

async function phone(env, server, base, origin) {
  const sentBefore = server.sent;
  const navigated = Date.now();
  const a = await openTab(env, 'phone', base, { metrics: PHONE });
  await a.waitFor('the first frame', started, 120);
  const firstFrame = await a.value('window.tiffin.firstFrameMs');
  const steps = await a.value('[window.tiffin.runtimeMs, window.tiffin.startedMs]');
  figure(`phone, first visit: first frame ${(firstFrame / 1000).toFixed(2)} s after navigation (code and data in at ${(steps[0] / 1000).toFixed(2)} s, game built at ${(steps[1] / 1000).toFixed(2)} s; ${((Date.now() - navigated) / 1000).toFixed(1)} s here)`);
  const drawable = await a.value('[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight, devicePixelRatio]');
  check(drawable[0] === Math.floor(drawable[2] * drawable[4]) && drawable[1] === Math.floor(drawable[3] * drawable[4]),
    'phone: the canvas fills the viewport at its pixel ratio', `${drawable[0]}x${drawable[1]} for ${drawable[2]}x${drawable[3]} at ${drawable[4]}x`);
  await a.waitFor('the service worker to take the page', 'navigator.serviceWorker.controller !== null', 60);
  const firstVisit = server.sent - sentBefore;
  check(firstVisit <= LIMITS.firstVisit, 'phone: a first visit stays within 2.5 MB over the wire', `${(firstVisit / 1e6).toFixed(2)} MB in ${server.responses} responses`);
  figure(`first visit: ${(firstVisit / 1e6).toFixed(2)} MB over the wire (${[...server.encodings].join(', ') || 'uncompressed'}; the worker's install included)`);

  // A second tab while the first plays: it waits and leaves the save alone.
  const b = await openTab(env, 'second tab', base, { metrics: PHONE });
  const waiting = await b.waitFor('the second tab to say the game is open elsewhere',
    '!document.getElementById("notice").hidden && document.getElementById("notice-title").textContent', 60);
  check(waiting === 'Tiffin is open in another tab' && (await b.value('!document.getElementById("notice-button").hidden && document.getElementById("notice-button").textContent')) === 'Play here',
    'phone: a second tab says "Tiffin is open in another tab" and offers to play there', waiting);

  // The playing tab in front again (a tab behind gets no frames and no input).
  const front = async (tab) => {
    await env.browser.Target.activateTarget({ targetId: tab.targetId });
    await tab.waitFor('the tab to come to the front', 'document.visibilityState === "visible"', 30);
  };
  await front(a);

  const audioBefore = await a.value('Module.tiffinAudioState()');
  let audioAfterTap = null, shot = null, placedAt = -1;
  const { frames, frameMs, state } = await playBox(a, 'touch', 10, (s) => s.boxes >= 1, async (s, n) => {
    if (audioAfterTap === null && a.taps >= 1 && (await a.value('Module.tiffinAudioState()')) === 'running') audioAfterTap = n;
    if (placedAt < 0 && s.items >= 3) placedAt = n;
    if (!shot && placedAt >= 0 && n >= placedAt + 45) {
      if (s.drawn) shot = await picture(a, 3, shotPath ? 'page-test.png' : null);
      else a.drawNext = true;
    }
  });
  check(true, 'phone: touch packs the first box', `${frames} frames, ${state.gameTime.toFixed(1)} s of game time`);
  figure(`phone: first box packed by touch after ${(frames / 60).toFixed(1)} s of play (${state.gameTime.toFixed(1)} s of game time since start)`);
  figure(`phone: ${(1000 / frameMs).toFixed(1)} frames per second while packing (${frameMs.toFixed(0)} ms a drawn frame, software GL, 1170x2532)`);
  check(audioBefore === 'suspended' && audioAfterTap !== null, 'phone: sound starts on the first tap under the strict autoplay policy',
    `${audioBefore} before any touch, running ${audioAfterTap === null ? 'never' : 'from frame ' + audioAfterTap}`);
  // The same sounds as the desktop's: every one of the sounds file synthesised in the page, some heard
  // while the box was packed, and the day's tune under them.
  const bank = JSON.parse(readFileSync(join(dirname(new URL(import.meta.url).pathname), '../../assets/sounds.json'), 'utf8'));
  const heard = JSON.parse(await a.value('UTF8ToString(Module._tiffin_sounds())'));
  check(heard && heard.sounds === Object.keys(bank.sounds).length && heard.tunes === Object.keys(bank.music).length && heard.played > 0 &&
    heard.music === 'day', 'phone: the page synthesises the game\'s own sounds and plays them, with the day\'s tune',
    heard ? `${heard.sounds} of ${Object.keys(bank.sounds).length} sounds and ${heard.tunes} tunes, ${heard.played} played, music "${heard.music}", at most ${heard.renderMs} ms of a frame spent rendering them and ${heard.handOverMs} ms handing them over` : 'no game');
  if (check(shot !== null, 'phone: a picture of the box being packed')) {
    check(shot.probe.slots > 0 && shot.probe.slotsUsed >= 3, 'phone: the probe finds the slots the finger filled', `${shot.probe.slotsUsed} of ${shot.probe.slots}`);
    checkPicture('phone', shot);
    // The canvas's edge columns are drawn like the rest (no black line at any pixel ratio).
    const { picture: pic, rect } = shot;
    const edges = [Math.round(rect.left * 3), Math.round((rect.left + rect.width) * 3) - 1].map((x) => {
      let black = 0;
      for (let y = Math.round(pic.height * 0.1); y < Math.round(pic.height * 0.9); ++y) if (Math.max(...pic.at(x, y)) < 0.08) ++black;
      return black / Math.round(pic.height * 0.8);
    });
    check(edges.every((f) => f < 0.5), 'phone: the canvas is drawn to its edges', `black in ${edges.map((f) => (f * 100).toFixed(0) + ' %').join(' and ')} of the edge columns`);
  }

  // Right after the box counts (no frame runs after it): the waiting tab comes to the front and
  // is hidden again, then closed; then the playing tab is closed.
  await front(b);
  await front(a);
  check((await b.value('document.visibilityState')) === 'hidden', 'phone: the waiting tab was shown and hidden again');
  await b.close();
  await a.close();
  checkNoProblems('phone');
  const stored = await storedProgress(env, origin);
  check(stored.progress && stored.progress.MiniLevelNumber === 2, 'phone: IndexedDB holds the packed box after the tab closed right after it, with a second tab hidden and closed',
    stored.error || JSON.stringify(stored.progress));
  return stored.progress || {};
}

async function repeatAndOffline(env, server, base, stored) {
  const sentBefore = server.sent, responsesBefore = server.responses;
  const navigated = Date.now();
  const c = await openTab(env, 'repeat visit', base, { metrics: PHONE });
  await c.waitFor('the first frame', started, 120);
  const firstFrame = await c.value('window.tiffin.firstFrameMs');
  const steps = await c.value('[window.tiffin.runtimeMs, window.tiffin.startedMs]');
  await c.waitFor('the service worker', 'navigator.serviceWorker.controller !== null', 30);
  await sleep(1000);  // the worker's update check
  const repeat = server.sent - sentBefore;
  check(repeat <= LIMITS.repeatVisit, 'repeat visit: within 100 kB over the wire', `${(repeat / 1e3).toFixed(1)} kB in ${server.responses - responsesBefore} responses`);
  figure(`repeat visit: ${(repeat / 1e3).toFixed(1)} kB over the wire; first frame ${(firstFrame / 1000).toFixed(2)} s after navigation (code and data in at ${(steps[0] / 1000).toFixed(2)} s, game built at ${(steps[1] / 1000).toFixed(2)} s; ${((Date.now() - navigated) / 1000).toFixed(1)} s here)`);
  const resumed = await c.value('window.tiffin.progress');
  check(resumed.MiniLevelNumber === stored.MiniLevelNumber && resumed.GlobalLevelNumber === stored.GlobalLevelNumber,
    'repeat visit: the game resumes from the stored progress', JSON.stringify(resumed));

  // Installable: Chromium's own verdict on the manifest, its icons and the service worker.
  const { installabilityErrors: installErrors } = await c.client.Page.getInstallabilityErrors();
  const manifest = await c.client.Page.getAppManifest();
  const parsed = manifest.data ? JSON.parse(manifest.data) : {};
  check(installErrors.length === 0 && manifest.errors.length === 0 && parsed.display === 'standalone' && parsed.orientation === 'portrait',
    'repeat visit: the page is installable as a standalone, upright app',
    installErrors.map((e) => e.errorId).concat(manifest.errors.map((e) => e.message)).join(', ') || `${parsed.name}, ${parsed.icons?.length} icons`);

  // Escape is the browser's: the game plays on.
  await c.client.Input.dispatchKeyEvent({ type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
  await c.client.Input.dispatchKeyEvent({ type: 'keyUp', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
  const frameBefore = await c.value('window.tiffin.frame');
  await sleep(1000);
  const after = await c.value('[window.tiffin.frame, window.tiffin.exitCode, document.getElementById("notice").hidden]');
  check(after[0] > frameBefore && (after[1] === null || after[1] === undefined) && after[2], 'repeat visit: Escape leaves the game running',
    `frame ${frameBefore} -> ${after[0]}, exit code ${after[1]}`);

  // No network: the installed page, in its standalone window, plays from the worker's copy.
  server.offline = true;
  await c.client.Emulation.setEmulatedMedia({ features: [{ name: 'display-mode', value: 'standalone' }] });
  await c.client.Page.reload({ ignoreCache: false });
  await c.waitFor('the first frame offline', started, 120);
  const offline = await c.value('window.tiffin.progress');
  check(offline.MiniLevelNumber === stored.MiniLevelNumber, 'offline: a reload plays from the service worker with the progress kept', JSON.stringify(offline));
  await sleep(1500);  // the day's box comes in
  const shot = await c.client.Page.captureScreenshot({ format: 'png' });
  if (shotDir) writeFileSync(join(shotDir, 'page-test-offline.png'), Buffer.from(shot.data, 'base64'));
  const standalone = await c.value('[matchMedia("(display-mode: standalone)").matches, document.getElementById("fullscreen").hidden]');
  figure(`offline: display-mode standalone ${standalone[0] ? 'matched' : 'not emulated by this Chromium'}, full-screen button ${standalone[1] ? 'hidden' : 'shown'}`);
  // The worker's update check fails without a network; that is its job, not an error of the game.
  problems.splice(0, problems.length, ...problems.filter((p) => !/sw\.js|ServiceWorker/i.test(p)));
  await c.close();
  server.offline = false;
  checkNoProblems('repeat and offline');
}

async function main() {
  // However it ends, Chromium goes with it.
  let chromiumChild = null;
  const stop = (why) => {
    if (chromiumChild) chromiumChild.kill();
    console.log(`FAIL the page test ran to its end: ${why}`);
    process.exit(1);
  };
  process.once('SIGTERM', () => stop('stopped by SIGTERM'));
  process.once('SIGINT', () => stop('stopped by SIGINT'));
  setTimeout(() => stop('it took longer than 15 minutes'), 15 * 60 * 1000).unref();
  const server = await startServer(pageDir, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const base = `${origin}/index.html`;
  const profile = mkdtempSync(join(tmpdir(), 'tiffin-chromium-'));
  const { child, port } = await launch(profile);
  chromiumChild = child;
  let browser;
  try {
    const { webSocketDebuggerUrl } = await CDP.Version({ port, host: '127.0.0.1' });
    browser = await CDP({ target: webSocketDebuggerUrl });
    const env = { browser, port };
    await desktopMouse(env, base);
    const stored = await phone(env, server, base, origin);
    await repeatAndOffline(env, server, base, stored);
  } catch (e) {
    check(false, 'the page test ran to its end', e.message);
  } finally {
    if (browser) await browser.close().catch(() => {});
    // The profile goes once Chromium has let go of it.
    const exited = new Promise((ok) => child.once('exit', ok));
    child.kill();
    await Promise.race([exited, sleep(10000)]);
    server.close();
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    } catch (e) {
      console.log(`  (the Chromium profile ${profile} stays: ${e.message})`);
    }
  }
  console.log(`page test: ${((Date.now() - startedAt) / 1000).toFixed(1)} s`);
  if (figures.length) console.log('figures:\n' + figures.map((f) => '  ' + f).join('\n'));
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
