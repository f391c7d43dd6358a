// The page test: the browser build played by its bot in headless Chromium.
//   node browser-test.mjs PAGE_DIR TOOLS_DIR [SCREENSHOT.png]
// Serves PAGE_DIR on 127.0.0.1, opens index.html?autoplay=1 on a fresh profile and checks, in
// order: the game starts and draws; the bot packs the first box; mid-way through the second box
// the screenshot shows the box and the food the bot put in, each in its own colour (at the points
// the game reports through tiffin_probe, with the loop paused so the picture matches); the save
// has reached IndexedDB; and after a reload the game starts from that save, not from scratch.
// Prints one line per check and "N passed, N failed"; exits 1 on a failure.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { startServer } from './serve.mjs';

const [pageDir, toolsDir, shotPath] = process.argv.slice(2);
if (!pageDir || !toolsDir) {
  console.error('usage: node browser-test.mjs PAGE_DIR TOOLS_DIR [SCREENSHOT.png]');
  process.exit(2);
}
const CDP = createRequire(join(resolve(toolsDir), 'package.json'))('chrome-remote-interface');
const chromium = process.env.CHROMIUM || 'chromium';
const viewport = { width: 450, height: 900 };
const startedAt = Date.now();

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}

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

// How many probe points show their colour in the picture (within 2 pixels: the picture is
// scaled from the canvas's drawing buffer to the page).
function inColour(picture, rect, screen, points, tolerance) {
  let seen = 0;
  for (const p of points) {
    const cx = Math.round(rect.left + (p.x + 0.5) * rect.width / screen[0]);
    const cy = Math.round(rect.top + (p.y + 0.5) * rect.height / screen[1]);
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
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${viewport.width},${viewport.height}`,
    '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows', '--autoplay-policy=no-user-gesture-required',
    '--mute-audio', 'about:blank'];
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

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function main() {
  const server = await startServer(pageDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = mkdtempSync(join(tmpdir(), 'tiffin-chromium-'));
  const { child, port } = await launch(profile);
  let client;
  try {
    client = await CDP({ port, host: '127.0.0.1' });
    const { Page, Runtime, Emulation } = client;
    const consoleLines = [];
    Runtime.consoleAPICalled(({ type, args }) => {
      const text = args.map((a) => a.value ?? a.description ?? '').join(' ');
      consoleLines.push(text);
      if (type === 'error' || type === 'warning' || /packed|finished/.test(text)) console.log(`  page: ${text}`);
    });
    Runtime.exceptionThrown(({ exceptionDetails }) => console.log(`  page exception: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`));
    await Promise.all([Page.enable(), Runtime.enable()]);
    await Emulation.setDeviceMetricsOverride({ ...viewport, deviceScaleFactor: 1, mobile: false });

    const value = async (expr) => (await Runtime.evaluate({ expression: expr, returnByValue: true })).result.value;
    const waitFor = async (what, expr, seconds) => {
      const until = Date.now() + seconds * 1000;
      for (;;) {
        const s = await value('window.tiffin || null');
        if (s && s.exitCode !== null && s.exitCode !== undefined && s.exitCode !== 0) throw new Error(`the game stopped with exit code ${s.exitCode} while waiting for ${what}`);
        if (await value(expr)) return value('window.tiffin');
        if (Date.now() > until) throw new Error(`timed out after ${seconds} s waiting for ${what}; page state ${JSON.stringify(s)}`);
        await sleep(200);
      }
    };

    const navigated = Date.now();
    await Page.navigate({ url: `${base}?autoplay=1&days=1` });
    await waitFor('the first frame', 'window.tiffin && window.tiffin.frame > 0', 120);
    const first = await value('window.tiffin.firstFrameMs');
    check(true, 'the game starts and runs its frames', `first frame ${(first / 1000).toFixed(2)} s after navigation (${((Date.now() - navigated) / 1000).toFixed(1)} s here)`);
    const size = await value('[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight]');
    check(size[1] === viewport.height && size[0] <= size[1] && size[0] > 0, 'the canvas fills the viewport\'s height in portrait', `${size[0]}x${size[1]} in ${size[2]}x${size[3]}`);

    const packed = await waitFor('the first box to be packed', 'window.tiffin.boxesPacked >= 1 || window.tiffin.daysFinished >= 1', 600);
    check(consoleLines.some((l) => /^Day \d+, box 1 packed/.test(l)), 'the bot packs the first box', `at ${packed.gameTime.toFixed(1)} s of game time`);

    // The count starts again when the second box comes up.
    await waitFor('the second box', 'window.tiffin.boxesPacked >= 2 || window.tiffin.itemsInBox < 3', 120);
    await waitFor('food in the second box', 'window.tiffin.boxesPacked >= 2 || window.tiffin.itemsInBox >= 3', 300);
    await sleep(1000);  // let the last piece settle
    await value('Module.pauseMainLoop(), 0');
    await sleep(100);
    const shot = Buffer.from((await Page.captureScreenshot({ format: 'png' })).data, 'base64');
    const probe = JSON.parse(await value('UTF8ToString(Module._tiffin_probe())'));
    const rect = await value('(() => { const r = Module.canvas.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; })()');
    await value('Module.resumeMainLoop(), 0');
    if (shotPath) writeFileSync(shotPath, shot);
    const picture = decodePng(shot);
    const colours = new Set();
    for (let y = 0; y < picture.height; y += 3) for (let x = 0; x < picture.width; x += 3) colours.add(picture.at(x, y).map((v) => Math.round(v * 31)).join());
    check(colours.size > 100, 'the page shows a drawn picture', `${colours.size} colours`);
    const boxSeen = inColour(picture, rect, probe.screen, probe.box, 0.06);
    check(boxSeen > 0, 'the box stands out in its colour', `${boxSeen} of ${probe.box.length} parts`);
    const foodSeen = inColour(picture, rect, probe.screen, probe.food, 0.08);
    check(probe.food.length > 0 && foodSeen > 0, 'the food the bot put in stands out in its colours', `${foodSeen} of ${probe.food.length} colourful parts`);

    const saved = await waitFor('the save to reach IndexedDB', 'window.tiffin.persisted >= 1 && window.tiffin.progress.MiniLevelNumber >= 2', 30);
    check(true, 'the save reaches IndexedDB', JSON.stringify(saved.progress));

    // A reload without the bot: the game must start from what was stored, not from the first box.
    await Page.navigate({ url: base });
    await waitFor('the reloaded game to start', 'window.tiffin && window.tiffin.started && window.tiffin.frame > 0', 120);
    const after = await value('window.tiffin.progress');
    check(after.MiniLevelNumber >= saved.progress.MiniLevelNumber && after.GlobalLevelNumber >= saved.progress.GlobalLevelNumber,
      'a reload resumes from the stored progress', JSON.stringify(after));
  } catch (e) {
    check(false, 'the page test ran to its end', e.message);
  } finally {
    if (client) await client.close().catch(() => {});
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
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
