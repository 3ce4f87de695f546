#!/usr/bin/env node
// Serves the page's folder of static files on this machine only, gzipped for browsers that
// take it, as a plain static host would:
//   node serve.js FOLDER [--port N]      (N 0: any free port)
// Prints one line with the address once it listens.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

function Usage() {
  process.stderr.write('usage: node serve.js FOLDER [--port N]\n');
  process.exit(2);
}

const args = process.argv.slice(2);
let folder = null;
let port = 8080;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port' && i + 1 < args.length && /^\d+$/.test(args[i + 1])) {
    port = Number(args[++i]);
  } else if (!folder && !args[i].startsWith('--')) {
    folder = path.resolve(args[i]);
  } else {
    Usage();
  }
}
if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
  process.stderr.write(`serve.js: no index.html in ${folder || 'the folder given'}\n`);
  process.exit(1);
}

// Each file gzipped once, as it was when first asked for.
const gzipped = new Map();

function Gzipped(file, stat) {
  const known = gzipped.get(file);
  if (known && known.mtimeMs === stat.mtimeMs) return known.body;
  const body = zlib.gzipSync(fs.readFileSync(file), {level: 9});
  gzipped.set(file, {mtimeMs: stat.mtimeMs, body});
  return body;
}

const server = http.createServer((request, response) => {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
  } catch (error) {
    response.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(folder, path.normalize(name));
  // Nothing outside the folder.
  if (!file.startsWith(folder + path.sep) || !['GET', 'HEAD'].includes(request.method)) {
    response.writeHead(404).end();
    return;
  }
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'Vary': 'Accept-Encoding',
    };
    let body;
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = Gzipped(file, stat);
      headers['Content-Encoding'] = 'gzip';
    } else {
      body = fs.readFileSync(file);
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
});

server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`Serving ${folder} at http://127.0.0.1:${server.address().port}/\n`);
});
