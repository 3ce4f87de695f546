#!/usr/bin/env node
// The release's web zip, unpacked into a sub-folder of a static host (/demos/wavlor/) and opened
// there in headless Chromium: every file the page asks for is found inside that sub-folder, and
// a scene chosen by the address plays, its picture lit and its music position moving on with
// the sound played.
//   node web_zip_test.js --zip wavlor-VERSION-web.zip --work FOLDER
//   node web_zip_test.js --site build/web/site --work FOLDER   packs the zip from the page's
//                                  folder first, as ./make-release does (scripts/release-archive.sh)
'use strict';

const assert = require('assert');
const child = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const options = {zip: null, site: null, work: null};
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (['--zip', '--site', '--work'].includes(arg)) options[arg.slice(2)] = process.argv[++i];
  else throw new Error(`unknown argument ${arg}`);
}
if (!(options.zip || options.site) || !options.work) {
  console.error('usage: node web_zip_test.js --zip ZIP|--site SITE --work FOLDER');
  process.exit(2);
}

const kFolder = '/demos/wavlor/';
const kStart = 0x1a00;  // wavlor2's wobble
const kScene = 'PartWobble';

// The zip packed from the page's folder, with stand-ins for the screenshots.
function Pack() {
  const shots = path.resolve(options.work, 'shots');
  fs.mkdirSync(shots, {recursive: true});
  for (const show of ['wavlor', 'wavlor2']) fs.writeFileSync(path.join(shots, `${show}.png`), 'PNG');
  const script = path.join(__dirname, '../../scripts/release-archive.sh');
  return child.execFileSync(script, ['web', options.site, '0.0.0-test', shots,
                                     path.resolve(options.work, 'dist')], {encoding: 'utf8'}).trim();
}

// The zip's one top folder, unpacked as demos/wavlor/ under the host's root.
function Unpack() {
  const root = path.resolve(options.work, 'host');
  const unpacked = path.resolve(options.work, 'unpacked');
  fs.rmSync(options.work, {recursive: true, force: true});
  if (options.site) options.zip = Pack();
  fs.mkdirSync(unpacked, {recursive: true});
  child.execFileSync('unzip', ['-q', path.resolve(options.zip), '-d', unpacked]);
  const top = fs.readdirSync(unpacked);
  assert.strictEqual(top.length, 1, `one top folder in the zip, not ${top}`);
  fs.mkdirSync(path.join(root, 'demos'), {recursive: true});
  fs.renameSync(path.join(unpacked, top[0]), path.join(root, kFolder));
  // The host's own front page, which the page must not reach for.
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>a host</title>\n');
  return root;
}

function StartServer(root) {
  const server = child.spawn(process.execPath,
                             [path.join(__dirname, '../../web/serve.js'), root, '--port', '0'],
                             {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (data) => {
      text += data;
      const found = /http:\/\/127\.0\.0\.1:\d+/.exec(text);
      if (found) resolve({server, origin: found[0]});
    });
    server.on('exit', (code) => reject(new Error(`the server ended with status ${code}`)));
  });
}

async function Main() {
  const {server, origin} = await StartServer(Unpack());
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 800});
    const problems = [];
    const requested = [];
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('response', (response) => {
      const url = new URL(response.url());
      if (url.origin !== origin) return;
      requested.push(url.pathname);
      if (response.status() >= 400) problems.push(`${url.pathname}: ${response.status()}`);
    });
    await page.goto(`${origin}${kFolder}?show=wavlor2&start=0x${kStart.toString(16)}`,
                    {waitUntil: 'load'});
    await page.click('#start').catch((error) => {
      throw new Error(`no start button (${problems}): ${error.message}`);
    });
    // The scene begins, and the picture's music position moves a row on past its start: the
    // picture follows the sound the output has played, so the sound plays too.
    await page.waitForFunction(
        (scene, start) => wavlorPage.scene === scene && wavlorPage.module &&
                          wavlorPage.module.picturePosition > start + 4,
        {timeout: 120000, polling: 100}, kScene, kStart).catch(async (error) => {
      const state = await page.evaluate(() => window.wavlorPage ? JSON.stringify(
          {scene: wavlorPage.scene, frames: wavlorPage.frames, running: wavlorPage.running}) :
          'the page\'s script did not run');
      throw new Error(`the scene did not play (${state}; ${problems}): ${error.message}`);
    });
    const frames = await page.evaluate(() => wavlorPage.frames);
    const light = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let sum = 0;
      for (let i = 0; i < pixels.length; i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
      return sum / (pixels.length / 4) / 3;
    });
    assert.deepStrictEqual(problems, [], 'no errors and no missing files');
    const outside = requested.filter((p) => !p.startsWith(kFolder));
    assert.deepStrictEqual(outside, [], 'every file asked for lies in the sub-folder');
    assert.ok(requested.some((p) => p === `${kFolder}assets/wavlor2.dat`), 'the assets loaded');
    assert.ok(frames > 10, `frames shown: ${frames}`);
    assert.ok(light > 8, `the picture is lit: mean ${light.toFixed(1)}`);
    console.log(`web zip from ${kFolder}: ${kScene} plays (${frames} frames, mean light ` +
                `${light.toFixed(1)}, ${requested.length} files, all in the sub-folder)`);
  } finally {
    await browser.close();
    server.kill();
  }
}

Main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
