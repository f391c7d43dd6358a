// The labels' font, cut down to the characters the game can show:
//   node subset-font.mjs FONT OUT DIR...
// keeps printable ASCII and every other character found in the files under DIR (the assets'
// texts and the game's own strings), through fonttools' pyftsubset. The full font is most of the
// page's data; the game shows a few dozen of its thousands of glyphs.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [font, out, ...dirs] = process.argv.slice(2);
if (!font || !out || dirs.length === 0) {
  console.error('usage: node subset-font.mjs FONT OUT DIR...');
  process.exit(2);
}
const chars = new Set();
for (let c = 0x20; c < 0x7f; ++c) chars.add(String.fromCharCode(c));
const walk = (dir) => {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else if (/\.(json|cpp|h)$/.test(name)) for (const ch of readFileSync(path, 'utf8')) if (ch >= ' ') chars.add(ch);
  }
};
dirs.forEach(walk);
const work = mkdtempSync(join(tmpdir(), 'tiffin-font-'));
try {
  const text = join(work, 'chars.txt');
  writeFileSync(text, [...chars].sort().join(''));
  execFileSync('pyftsubset', [font, `--text-file=${text}`, `--output-file=${out}`, '--layout-features=*', '--notdef-outline',
    '--name-IDs=*', '--name-languages=*', '--drop-tables+=FFTM'], { stdio: 'inherit', env: { ...process.env, SOURCE_DATE_EPOCH: '0' } });
} finally {
  rmSync(work, { recursive: true, force: true });
}
