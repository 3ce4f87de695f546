#!/usr/bin/env node
// Finishes the page's folder once everything else is in it: draws the home-screen icons, then
// lists every file with its size (the loading progress counts against them) under a version
// that is a hash of their contents, and writes that list into the page's site_files.js and
// before the service worker, so a new build is a new worker with a cache of its own.
//   node make_site.js SITE WORKER_SOURCE
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [site, workerSource] = process.argv.slice(2);
if (!site || !workerSource) {
  process.stderr.write('usage: node make_site.js SITE WORKER_SOURCE\n');
  process.exit(2);
}

// ---- The icons: a glowing sun low over a dark sea, as the page's colours have it -----------

function Crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? (crc >>> 1) ^ 0xedb88320 : crc >>> 1;
  }
  return ~crc >>> 0;
}

function Chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(Crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// An RGB PNG of `size` x `size` from colour(x, y) in 0..1 coordinates.
function Png(size, colour) {
  const stride = 3 * size + 1;
  const raw = Buffer.alloc(stride * size);
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const [r, g, b] = colour((x + 0.5) / size, (y + 0.5) / size);
      raw.set([r, g, b].map((v) => Math.max(0, Math.min(255, Math.round(v)))),
              y * stride + 1 + 3 * x);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits a channel
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        Chunk('IHDR', header), Chunk('IDAT', zlib.deflateSync(raw, {level: 9})),
                        Chunk('IEND', Buffer.alloc(0))]);
}

// The sun fills a disc in the middle; its glow fades out over the ground; below the horizon
// the sea shows its reflection in bands. Safe inside the middle 80% an icon mask keeps.
function IconColour(x, y) {
  const ground = [7, 7, 12];
  const horizon = 0.62;
  const sy = y < horizon ? y : horizon + (horizon - y) * 1.4;
  const d = Math.hypot(x - 0.5, sy - 0.5);
  let light = d < 0.2 ? 1 : Math.exp(-(d - 0.2) * 9) * 0.8;
  if (y >= horizon) light *= 0.55 * (Math.sin(y * 90) > 0.1 ? 1 : 0.25);
  const hot = d < 0.2 ? 1 - d / 0.2 : 0;
  return [ground[0] + light * (255 - ground[0]),
          ground[1] + light * (154 - ground[1]) + hot * 80,
          ground[2] + light * (60 - ground[2]) + hot * 120];
}

for (const size of [192, 512]) {
  fs.writeFileSync(path.join(site, `icon-${size}.png`), Png(size, IconColour));
}

// ---- The list of files and the version ---------------------------------------------------

const kGenerated = ['site_files.js', 'service-worker.js'];

function Listed(folder, prefix = '') {
  const files = [];
  for (const entry of fs.readdirSync(folder, {withFileTypes: true})) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) files.push(...Listed(path.join(folder, entry.name), name + '/'));
    else if (!kGenerated.includes(name)) files.push(name);
  }
  return files.sort();
}

const hash = crypto.createHash('sha256');
const files = {};
for (const file of Listed(site)) {
  const bytes = fs.readFileSync(path.join(site, file));
  hash.update(file + '\0').update(bytes);
  files[file] = bytes.length;
}
const version = hash.digest('hex').slice(0, 16);
const listing = JSON.stringify({version, files}, null, 1);

const pageList = '// Written by make_site.js: the files of this build of the page and their sizes.\n' +
                 `'use strict';\nconst kSite = ${listing};\n`;
fs.writeFileSync(path.join(site, 'site_files.js'), pageList);
// The worker keeps that list too (the page reads it); the worker itself the browser keeps.
files['site_files.js'] = Buffer.byteLength(pageList);
fs.writeFileSync(path.join(site, 'service-worker.js'),
                 '// Written by make_site.js from service_worker.js, with this build\'s files.\n' +
                 `'use strict';\nconst kSite = ${JSON.stringify({version, files}, null, 1)};\n` +
                 fs.readFileSync(workerSource, 'utf8'));
