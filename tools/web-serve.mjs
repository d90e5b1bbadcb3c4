// Serves the browser build (build-web/site) to this machine and, with --lan, to phones on the same
// network: the right types for .wasm and .data, gzip where the browser takes it, no caching (a
// rebuilt page is the one a reload gets).
//   node tools/web-serve.mjs [--dir DIR] [--port N] [--lan]
// Prints "serving http://127.0.0.1:N/" (and the network's addresses) once it listens.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const dir = path.resolve(option('--dir', new URL('../build-web/site', import.meta.url).pathname));
const port = Number(option('--port', '8080'));
const lan = args.includes('--lan');
if (!fs.existsSync(path.join(dir, 'index.html'))) {
  console.error(`web-serve: no page in ${dir}; run make web first`);
  process.exit(2);
}
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`web-serve: --port wants 0 to 65535, not ${option('--port')}`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png', '.ttf': 'font/ttf',
  '.json': 'application/json',
};
const gzipped = new Map();  // path -> {mtime, body}

const server = http.createServer((req, res) => {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400).end('bad address');
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(dir, path.normalize(name));
  if (!file.startsWith(dir + path.sep)) {
    res.writeHead(403).end('outside the page');
    return;
  }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    fs.readFile(file, (err2, body) => {
      if (err2) {
        res.writeHead(500).end('cannot read');
        return;
      }
      if (gzip) {
        let cached = gzipped.get(file);
        if (!cached || cached.mtime !== st.mtimeMs) {
          cached = { mtime: st.mtimeMs, body: zlib.gzipSync(body, { level: 9 }) };
          gzipped.set(file, cached);
        }
        body = cached.body;
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
});
server.listen(port, lan ? '0.0.0.0' : '127.0.0.1', () => {
  const actual = server.address().port;
  console.log(`serving http://127.0.0.1:${actual}/`);
  if (lan)
    for (const list of Object.values(os.networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log(`serving http://${a.address}:${actual}/ (for a phone on this network)`);
});
