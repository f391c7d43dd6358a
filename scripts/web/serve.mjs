// Serves the packed page on 127.0.0.1 as a web host should: node serve.mjs DIR [PORT]
// Port 0 picks a free one. Prints "Serving DIR on http://127.0.0.1:PORT/" once listening.
//   - only files inside DIR are served;
//   - the brotli or gzip copy beside a file is sent when the browser takes it (Vary: Accept-Encoding);
//   - files named by content hash (index.<hash>.wasm) are cached for good ("immutable"); the page,
//     the manifest and the service worker are revalidated on every visit (ETag, 304 when unchanged).
// startServer() also counts what it sends (server.sent: bytes of headers and bodies, server.responses,
// server.encodings used), and takes `offline` (every request fails) for tests.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml',
};
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

export function startServer(dir = root, listenPort = port) {
  const base = resolve(dir);
  const etags = new Map(); // path -> [mtimeMs, size, etag]
  const fileAt = (path) => {
    const file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) return null;
    try {
      const st = statSync(file);
      return st.isFile() ? { file, st } : null;
    } catch {
      return null;
    }
  };
  const etagOf = ({ file, st }) => {
    const known = etags.get(file);
    if (known && known[0] === st.mtimeMs && known[1] === st.size) return known[2];
    const tag = `"${createHash('sha256').update(readFileSync(file)).digest('hex').slice(0, 16)}"`;
    etags.set(file, [st.mtimeMs, st.size, tag]);
    return tag;
  };

  const server = createServer((req, res) => {
    // What goes out is counted as it is written: the status line and headers, then the body.
    const writeHead = res.writeHead.bind(res);
    res.writeHead = (status, headers) => {
      server.sent += 17 + Object.entries(headers || {}).reduce((n, [k, v]) => n + k.length + String(v).length + 4, 0);
      ++server.responses;
      return writeHead(status, headers);
    };
    if (server.offline) {
      req.socket.destroy();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const found = fileAt(path);
    if (!found || /\.(gz|br)$/.test(path)) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': types[extname(found.file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(found.file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': etagOf(found),
      'Vary': 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    if (req.headers['if-none-match'] === headers.ETag) {
      res.writeHead(304, headers).end();
      return;
    }
    let body = found;
    const accepts = String(req.headers['accept-encoding'] || '');
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!new RegExp(`\\b${encoding}\\b`).test(accepts)) continue;
      const packed = fileAt(path + suffix);
      if (!packed) continue;
      body = packed;
      headers['Content-Encoding'] = encoding;
      server.encodings.add(encoding);
      break;
    }
    headers['Content-Length'] = body.st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const bytes = readFileSync(body.file);
    server.sent += bytes.length;
    res.end(bytes);
  });
  server.sent = 0;
  server.responses = 0;
  server.encodings = new Set();
  server.offline = false;
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(listenPort, '127.0.0.1', () => ok(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await startServer();
  console.log(`Serving ${root} on http://127.0.0.1:${server.address().port}/`);
}
