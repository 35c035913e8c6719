// A small static server for the page in build/web: `make play-web` runs it, the browser
// tests and benchmark start it on a free port of their own.
//   node scripts/serve_web.mjs [--port N] [--host H] [--dir D]
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(new URL('..', import.meta.url)));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
};

// Serves `dir` on host:port (port 0: any free one); resolves to the listening server.
export function serve({ dir = join(root, 'build', 'web'), host = '127.0.0.1', port = 0 } = {}) {
  const base = resolve(dir);
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    // Only files under the page's folder, whatever the address says.
    const file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) {
      res.writeHead(403).end();
      return;
    }
    let info;
    try {
      info = statSync(file);
    } catch {
      info = null;
    }
    if (!info || !info.isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'content-type': types[extname(file)] || 'application/octet-stream',
      'content-length': info.size,
      'cache-control': 'no-cache',
    });
    if (req.method === 'HEAD') res.end();
    else createReadStream(file).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const arg = (name, fallback) => {
    const i = process.argv.indexOf(name);
    return i > 0 ? process.argv[i + 1] : fallback;
  };
  const host = arg('--host', process.env.HOST || '127.0.0.1');
  const port = Number(arg('--port', process.env.PORT || 8080));
  const server = await serve({ dir: arg('--dir', undefined), host, port });
  const { port: bound } = server.address();
  console.log(`Dusk Rover is served at http://${host === '0.0.0.0' ? 'localhost' : host}:${bound}/`);
  if (host === '0.0.0.0') {
    for (const list of Object.values(networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log(`  from a phone on this network: http://${a.address}:${bound}/`);
  }
  console.log('Press Ctrl+C to stop.');
}
