#!/usr/bin/env node
// web/serve.js on 127.0.0.1 against hostile requests: each is answered with its status, nothing
// outside the site folder is served (through "..", escapes or links), and the page is served
// after all of them.
//   node server_test.js
'use strict';

const assert = require('assert');
const child = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const test = require('node:test');

const kSecret = 'the secret outside the site\n';
const kIndex = '<!doctype html><title>the page</title>\n';

// A site folder with a file and a folder linked from outside it, beside a secret and a sibling
// folder whose name begins with the site's.
function MakeSite() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-test-'));
  const site = path.join(root, 'site');
  fs.mkdirSync(path.join(site, 'assets'), {recursive: true});
  fs.mkdirSync(path.join(root, 'site-other'));
  fs.writeFileSync(path.join(site, 'index.html'), kIndex);
  fs.writeFileSync(path.join(site, 'page.js'), '// the page\n');
  fs.writeFileSync(path.join(site, 'assets', 'song.xm'), 'song');
  fs.writeFileSync(path.join(root, 'secret.txt'), kSecret);
  fs.writeFileSync(path.join(root, 'site-other', 'secret.txt'), kSecret);
  fs.symlinkSync(path.join(root, 'secret.txt'), path.join(site, 'link-out.txt'));
  fs.symlinkSync(root, path.join(site, 'folder-out'));
  fs.symlinkSync('index.html', path.join(site, 'link-in.html'));
  return {root, site};
}

function StartServer(site, options = []) {
  const server = child.spawn(process.execPath,
                             [path.join(__dirname, '../../web/serve.js'), site, '--port', '0',
                              ...options],
                             {stdio: ['ignore', 'pipe', 'pipe']});
  server.errorText = '';
  server.stderr.on('data', (data) => { server.errorText += data; });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not start in 10 s')), 10000);
    server.stdout.on('data', (data) => {
      text += data;
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (found) {
        clearTimeout(timer);
        resolve({server, port: Number(found[1])});
      }
    });
    server.on('exit', (code) => reject(new Error(`the server ended with status ${code}`)));
  });
}

// One request written as it stands (no client tidies its path), over its own connection; the
// status, headers (lower-cased) and body of the answer, or null when the connection closed with none (or was refused).
function Send(port, line, seconds = 5) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`no answer in ${seconds} s to ${JSON.stringify(line.slice(0, 80))}`));
    }, seconds * 1000);
    socket.on('connect', () => {
      socket.write(Buffer.from(`${line} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`,
                               'latin1'));
    });
    socket.on('data', (data) => chunks.push(data));
    // Refused or reset: the close that follows finds no answer.
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      const text = Buffer.concat(chunks).toString('latin1');
      const status = /^HTTP\/1\.1 (\d{3})/.exec(text);
      const split = text.indexOf('\r\n\r\n');
      resolve(status ? {status: Number(status[1]), head: text.slice(0, split).toLowerCase(),
                        body: text.slice(split + 4)} : null);
    });
  });
}

// Request line, and the status expected.
const kCases = [
  ['GET /', 200],
  ['GET /index.html?show=wavlor&x=%00', 200],
  ['GET /assets/song.xm', 200],
  ['GET /assets/../index.html', 200],
  ['GET /link-in.html', 200],
  // Out through a link and back in: a file of the site all the same.
  ['GET /folder-out/site/index.html', 200],
  ['HEAD /', 200],
  ['GET http://127.0.0.1/index.html', 200],
  // Missing files, and absolute paths taken inside the site.
  ['GET /missing.js', 404],
  ['GET /assets', 404],
  ['GET /assets/', 404],
  ['GET /etc/passwd', 404],
  ['GET //etc/passwd', 404],
  ['GET /%2Fetc%2Fpasswd', 404],
  [`GET /${'a'.repeat(300)}`, 404],
  // Malformed paths.
  ['GET /%00', 400],
  ['GET /index.html%00', 400],
  ['GET /index.html%00.js', 400],
  ['GET /%E0%A4%A', 400],
  ['GET /%zz', 400],
  ['GET /%', 400],
  ['GET /%0a', 400],
  ['GET /..\\secret.txt', 400],
  ['GET /..%5Csecret.txt', 400],
  ['GET \\index.html', 400],
  ['GET index.html', 400],
  ['GET *', 400],
  [`GET /${'a/'.repeat(600)}`, 414],
  // Outside the folder.
  ['GET /../secret.txt', 403],
  ['GET /..%2Fsecret.txt', 403],
  ['GET /%2e%2e/secret.txt', 403],
  ['GET /%2E%2E%2F%2E%2E%2F%2E%2E%2Fetc%2Fpasswd', 403],
  ['GET /../site-other/secret.txt', 403],
  ['GET /assets/../../secret.txt', 403],
  ['GET http://127.0.0.1/../secret.txt', 403],
  ['GET /link-out.txt', 403],
  ['GET /folder-out/secret.txt', 403],
  // Methods a static host does not take.
  ['POST /', 405],
  ['DELETE /index.html', 405],
  ['PUT /%00', 405],
];

test('each request is answered with its status, and the page is served after all',
     {timeout: 120000}, async () => {
  const {root, site} = MakeSite();
  const {server, port} = await StartServer(site);
  try {
    const wrong = [];
    for (const [line, status] of kCases) {
      const answer = await Send(port, line);
      if (!answer || answer.status !== status) {
        wrong.push(`${line.slice(0, 60)}: ${answer ? answer.status : 'no answer'}, not ${status}`);
      }
      if (answer && answer.body.includes(kSecret.trim())) {
        wrong.push(`${line.slice(0, 60)}: the secret`);
      }
    }
    assert.deepStrictEqual(wrong, []);

    // What the HTTP parser itself refuses still gets an answer: an unknown method, a control
    // character in the line, a path longer than any header may be.
    for (const line of ['BREW /', 'GET /a\x01b', `GET /${'a'.repeat(20000)}`]) {
      const answer = await Send(port, line);
      assert(answer && answer.status >= 400 && answer.status < 500,
             `${line.slice(0, 20)}: ${answer && answer.status}`);
    }

    // Paths made from pieces of the above, many at once: answered, never with the secret.
    let seed = 12345;
    const random = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
    const pieces = ['%00', '%', '%2e', '%2E%2e', '%2f', '%5c', '..', '.', '/', '\\', 'a',
                    '%E0%A4%A', '%c0%af', 'secret.txt', 'link-out.txt', 'folder-out', 'index.html',
                    '?', '%ff'];
    const started = Date.now();
    for (let round = 0; round < 20 && Date.now() - started < 30000; ++round) {
      const lines = [];
      for (let i = 0; i < 10; ++i) {
        let target = '/';
        for (let n = 1 + random(8); n > 0; --n) target += pieces[random(pieces.length)];
        lines.push(`GET ${target}`);
      }
      const answers = await Promise.all(lines.map((line) => Send(port, line)));
      answers.forEach((answer, i) => {
        assert(answer, `${lines[i]}: no answer`);
        assert(!answer.body.includes(kSecret.trim()), `${lines[i]}: the secret`);
      });
    }

    const page = await Send(port, 'GET /');
    assert.strictEqual(page && page.status, 200);
    assert.strictEqual(page.body, kIndex);
    assert.strictEqual(server.exitCode, null, 'the server has ended');
    assert.strictEqual(server.errorText, '');
  } finally {
    server.kill();
    fs.rmSync(root, {recursive: true, force: true});
  }
});

test('only an isolated server asks the browser to isolate the page', {timeout: 60000}, async () => {
  const {root, site} = MakeSite();
  const isolation = ['cross-origin-opener-policy: same-origin',
                     'cross-origin-embedder-policy: require-corp'];
  try {
    for (const [options, expected] of [[[], false], [['--isolated'], true]]) {
      const {server, port} = await StartServer(site, options);
      try {
        for (const line of ['GET /', 'GET /assets/song.xm']) {
          const answer = await Send(port, line);
          assert.strictEqual(answer && answer.status, 200, line);
          for (const header of isolation) {
            assert.strictEqual(answer.head.includes(header), expected, `${options} ${line}: ${header}`);
          }
        }
      } finally {
        server.kill();
      }
    }
  } finally {
    fs.rmSync(root, {recursive: true, force: true});
  }
});
