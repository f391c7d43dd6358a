// Turns the linker's page into the page that is served:
//   node package-page.mjs LINK_DIR PAGE_DIR SERVICE_WORKER_JS
// LINK_DIR holds emcc's index.html, index.js, index.wasm and index.data. PAGE_DIR is written
// afresh with
//   index.html                      the page (asked for anew on every visit)
//   index.<hash>.js/.wasm/.data     the game, named by content (cached for good)
//   icon-<size>.<hash>.png          the home-screen icons and the favicon
//   manifest.webmanifest, sw.js     the installable app and its service worker
// and beside every file but the icons a gzip and a brotli copy for servers that send them. The
// same input gives the same bytes: no time, path or random number goes into any file.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, deflateSync, gzipSync } from 'node:zlib';

const [linkDir, pageDir, workerSource] = process.argv.slice(2);
if (!linkDir || !pageDir || !workerSource) {
  console.error('usage: node package-page.mjs LINK_DIR PAGE_DIR SERVICE_WORKER_JS');
  process.exit(2);
}

const THEME = '#f6e3c8';
const hash = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
const hashed = (name, bytes) => name.replace(/\.([a-z]+)$/, `.${hash(bytes)}.$1`);

// --- the icons: a lunch box on the page's colour, drawn here so that no picture is kept ----------
function png(width, height, rgba) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (kind, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(kind, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; header[9] = 6; // 8-bit RGBA
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// Rounded rectangles in a unit square, back to front: [x0, y0, x1, y1, radius, colour].
const BOX = [
  [0.16, 0.34, 0.84, 0.80, 0.08, [224, 128, 58]],   // the box
  [0.21, 0.40, 0.47, 0.74, 0.04, [253, 238, 214]],  // its two compartments
  [0.53, 0.40, 0.79, 0.74, 0.04, [253, 238, 214]],
  [0.25, 0.50, 0.43, 0.70, 0.09, [122, 184, 74]],   // broccoli green
  [0.57, 0.46, 0.75, 0.59, 0.06, [232, 72, 72]],    // a tomato red
  [0.57, 0.62, 0.75, 0.71, 0.04, [245, 200, 66]],   // a yellow omelette
  [0.13, 0.22, 0.87, 0.33, 0.05, [196, 98, 40]],    // the lid, lifted
  [0.42, 0.15, 0.58, 0.23, 0.03, [196, 98, 40]],    // its handle
];
function icon(size, maskable) {
  const px = Buffer.alloc(size * size * 4);
  // A maskable icon is cropped to a circle of 80 %: its picture keeps to the middle.
  const scale = maskable ? 0.8 : 1, offset = (1 - scale) / 2, corner = maskable ? 0 : 0.18;
  const inside = (x, y, [x0, y0, x1, y1, r]) => {
    const dx = Math.max(x0 + r - x, 0, x - (x1 - r)), dy = Math.max(y0 + r - y, 0, y - (y1 - r));
    return dx * dx + dy * dy <= r * r && x >= x0 && x <= x1 && y >= y0 && y <= y1;
  };
  const n = 4; // 4x4 samples a pixel
  for (let py = 0; py < size; ++py) for (let pxl = 0; pxl < size; ++pxl) {
    let r = 0, g = 0, b = 0, a = 0;
    for (let sy = 0; sy < n; ++sy) for (let sx = 0; sx < n; ++sx) {
      const u = (pxl + (sx + 0.5) / n) / size, v = (py + (sy + 0.5) / n) / size;
      if (!inside(u, v, [0, 0, 1, 1, corner])) continue;
      let c = [246, 227, 200];
      const bu = (u - offset) / scale, bv = (v - offset) / scale;
      for (const shape of BOX) if (inside(bu, bv, shape)) c = shape[5];
      r += c[0]; g += c[1]; b += c[2]; a += 255;
    }
    const i = (py * size + pxl) * 4, k = n * n;
    px[i] = Math.round(r / Math.max(a / 255, 1)); px[i + 1] = Math.round(g / Math.max(a / 255, 1));
    px[i + 2] = Math.round(b / Math.max(a / 255, 1)); px[i + 3] = Math.round(a / k);
  }
  return png(size, size, px);
}

// --- the build --------------------------------------------------------------------------------
const out = new Map(); // served name -> bytes
const names = {};      // the linker's name -> served name

const wasm = readFileSync(join(linkDir, 'index.wasm'));
const data = readFileSync(join(linkDir, 'index.data'));
// The data package's id is random at each link; it only names the package, so its hash does.
const dataHash = createHash('sha256').update(data).digest('hex');
const uuid = `${dataHash.slice(0, 8)}-${dataHash.slice(8, 12)}-${dataHash.slice(12, 16)}-${dataHash.slice(16, 20)}-${dataHash.slice(20, 32)}`;
const js = Buffer.from(readFileSync(join(linkDir, 'index.js'), 'utf8')
  .replace(/"package_uuid":"[0-9a-f-]+"/, `"package_uuid":"${uuid}"`));
for (const [name, bytes] of [['index.wasm', wasm], ['index.data', data], ['index.js', js]]) {
  names[name] = hashed(name, bytes);
  out.set(names[name], bytes);
}
const icons = [];
for (const [size, maskable] of [[192, false], [512, false], [512, true]]) {
  const bytes = icon(size, maskable);
  const name = hashed(`icon-${size}${maskable ? '-maskable' : ''}.png`, bytes);
  out.set(name, bytes);
  icons.push({ src: name, sizes: `${size}x${size}`, type: 'image/png', ...(maskable ? { purpose: 'maskable' } : {}) });
}

const manifest = {
  id: './index.html',
  name: 'Tiffin',
  short_name: 'Tiffin',
  description: 'Pack lunch boxes: pick food from the shelf and fill every slot.',
  start_url: './index.html',
  scope: './',
  display: 'standalone',
  display_override: ['standalone', 'fullscreen'],
  orientation: 'portrait',
  background_color: THEME,
  theme_color: THEME,
  categories: ['games'],
  icons,
};
out.set('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

const files = { names, sizes: { code: wasm.length, data: data.length } };
let html = readFileSync(join(linkDir, 'index.html'), 'utf8');
const emitted = '<script async type="text/javascript" src="index.js"></script>';
if (!html.includes(emitted) || !html.includes('@@FILES@@')) throw new Error('the linked index.html is not the shell this packs');
html = html.replace(emitted, '').replace('@@FILES@@', JSON.stringify(files)).replaceAll('@@ICON_192@@', icons[0].src);
out.set('index.html', Buffer.from(html));

// The worker last: its list is the build.
const cached = [...out.keys()].sort();
const version = hash(Buffer.from(cached.map((n) => `${n}:${hash(out.get(n))}`).join('\n')));
const worker = `const BUILD = ${JSON.stringify({ version, files: cached })};\n` + readFileSync(workerSource, 'utf8');
out.set('sw.js', Buffer.from(worker));

rmSync(pageDir, { recursive: true, force: true });
mkdirSync(pageDir, { recursive: true });
let plain = 0, gz = 0, br = 0;
for (const [name, bytes] of out) {
  writeFileSync(join(pageDir, name), bytes);
  plain += bytes.length;
  if (name.endsWith('.png')) {
    gz += bytes.length; br += bytes.length;
    continue;
  }
  const g = gzipSync(bytes, { level: 9 });
  const b = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  writeFileSync(join(pageDir, name + '.gz'), g);
  writeFileSync(join(pageDir, name + '.br'), b);
  gz += g.length; br += b.length;
}
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log(`Packed the page: ${readdirSync(pageDir).length} files, ${kib(plain)} (gzip ${kib(gz)}, brotli ${kib(br)}), build ${version}`);
