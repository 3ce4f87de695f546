#!/usr/bin/env node
// Serves the page's folder of static files on this machine only, gzipped for browsers that
// take it, as a plain static host would:
//   node serve.js FOLDER [--port N] [--isolated]      (N 0: any free port)
// Prints one line with the address once it listens. --isolated serves the page cross-origin
// isolated, where the browser's clock has steps of microseconds rather than a tenth of a
// millisecond: the page's figures time frames shorter than that.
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
  '.webmanifest': 'application/manifest+json',
};

function Usage() {
  process.stderr.write('usage: node serve.js FOLDER [--port N] [--isolated]\n');
  process.exit(2);
}

const args = process.argv.slice(2);
let folder = null;
let port = 8080;
let isolated = false;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port' && i + 1 < args.length && /^\d+$/.test(args[i + 1])) {
    port = Number(args[++i]);
  } else if (args[i] === '--isolated') {
    isolated = true;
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

// The folder as the disk has it, links resolved: what a file's own resolved path must lie in.
const realFolder = fs.realpathSync(folder);

// Longer paths than any file of the site has.
const kLongestPath = 1024;

function Answer(response, status, headers = {}) {
  response.writeHead(status, {'Content-Type': 'text/plain', ...headers});
  response.end(`${status} ${http.STATUS_CODES[status]}\n`);
}

// The file a request's path names inside the folder, or the status that refuses it: 400 for a
// path that is not one (no leading slash, a broken percent escape, a NUL, a control character
// or a backslash, which no file of the site has and which some hosts take for a slash), 414
// for one too long, 403 for one whose ".." lead outside the folder. A proxy's whole address
// ("http://host/path") names its path.
function FileOf(target) {
  const proxied = /^https?:\/\/[^/?]*/i.exec(target);
  const raw = (proxied ? target.slice(proxied[0].length) || '/' : target).split('?')[0];
  if (!raw.startsWith('/')) return {status: 400};
  if (raw.length > kLongestPath) return {status: 414};
  let name;
  try {
    name = decodeURIComponent(raw);
  } catch (error) {
    return {status: 400};
  }
  if (/[\x00-\x1f\x7f\\]/.test(name)) return {status: 400};
  if (name.endsWith('/')) name += 'index.html';
  // Joined, the ".." in the name are resolved, and can climb above the folder.
  const file = path.join(folder, name);
  if (!file.startsWith(folder + path.sep)) return {status: 403};
  return {file};
}

// The file's own path with its links resolved must stay in the folder too: a link inside the
// site to a file outside it serves nothing.
function Serve(request, response, file) {
  fs.realpath(file, (missing, real) => {
    if (missing) return Answer(response, 404);
    if (!real.startsWith(realFolder + path.sep)) return Answer(response, 403);
    fs.stat(real, (error, stat) => {
      if (error || !stat.isFile()) return Answer(response, 404);
      try {
        const headers = {
          'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
          'Cache-Control': 'no-cache',
          'Vary': 'Accept-Encoding',
        };
        if (isolated) {
          headers['Cross-Origin-Opener-Policy'] = 'same-origin';
          headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
        }
        let body;
        if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
          body = Gzipped(real, stat);
          headers['Content-Encoding'] = 'gzip';
        } else {
          body = fs.readFileSync(real);
        }
        headers['Content-Length'] = body.length;
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : body);
      } catch (failure) {
        // Gone or unreadable between the look and the read.
        if (!response.headersSent) Answer(response, 404);
        else response.destroy();
      }
    });
  });
}

// Every request is answered with a status; none ends the server.
const server = http.createServer((request, response) => {
  response.on('error', () => {});
  if (!['GET', 'HEAD'].includes(request.method)) {
    return Answer(response, 405, {'Allow': 'GET, HEAD'});
  }
  const {file, status} = FileOf(request.url);
  if (status) return Answer(response, status);
  Serve(request, response, file);
});

server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`Serving ${folder} at http://127.0.0.1:${server.address().port}/\n`);
});
