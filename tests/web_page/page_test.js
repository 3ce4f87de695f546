#!/usr/bin/env node
// The page in headless Chromium, served from this machine: it loads with its choices, and with
// the default choice and a note for an address it cannot use; a show started at any scene shows
// that scene from its first picture, the native program's; a show started at three scenes
// shows a lit, changing picture that looks like the native program's frames of that scene; a
// scene of each show draws the native program's screens colour for colour, in step with its
// clock; F1 held by a real key event passes a scene; after 20 s of playing, the music position
// of the picture is within one row of the sound the output has played, and so it is on an
// output whose latency is longer than the sound the show queues ahead. As a player: the scene
// list marks the scene playing, and a click on another scene, PageDown and a click on the
// timeline start the program there; the timeline measures the song as the player does; the
// screenshot button and ~+P save a PNG of the canvas as shown; the page fills a phone's width;
// a file that cannot be loaded is named; after one load the page plays with the network cut;
// and the page leaves keys alone while the picture has no focus.
//   node page_test.js --site SITE --native BIN --work FOLDER [--figures]
// --figures instead prints the page's figures: the time from a click on each scene to its first
// picture, then, playing both whole shows, the download size, the first picture, frame times
// and the picture's offset from the sound. Its page is served cross-origin isolated, where the
// browser's clock steps by microseconds: frames of a tenth of a millisecond can be timed.
'use strict';

const assert = require('assert');
const child = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const {SHOWS} = require('../../web/shows.js');

// --only PATTERN runs the checks whose names match the regular expression PATTERN.
const options = {site: null, native: null, work: null, figures: false, only: ''};
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (arg === '--figures') options.figures = true;
  else if (['--site', '--native', '--work', '--only'].includes(arg)) options[arg.slice(2)] = process.argv[++i];
  else throw new Error(`unknown argument ${arg}`);
}
if (!options.site || !options.native || !options.work) {
  console.error('usage: node page_test.js --site SITE --native BIN --work FOLDER [--figures]' +
                ' [--only PATTERN]');
  process.exit(2);
}
fs.mkdirSync(options.work, {recursive: true});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- The server and the browser ------------------------------------------------------------

function StartServer() {
  const server = child.spawn(process.execPath,
                             [path.join(__dirname, '../../web/serve.js'), options.site, '--port', '0',
                              ...(options.figures ? ['--isolated'] : [])],
                             {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (data) => {
      text += data;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
      if (found) resolve({server, base: found[0]});
    });
    server.on('exit', (code) => reject(new Error(`the server ended with status ${code}`)));
  });
}

// `outputLatency`: seconds the sound output says lie between it and the loudspeaker, in place
// of what this machine's reports. `browser` may be a context of its own (a fresh profile).
async function OpenPage(browser, base, query, outputLatency, viewport = {width: 1280, height: 800},
                        beforeLoad = async () => {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await beforeLoad(page);
  if (outputLatency !== undefined) {
    await page.evaluateOnNewDocument((seconds) => {
      Object.defineProperty(AudioContext.prototype, 'outputLatency', {get: () => seconds});
    }, outputLatency);
  }
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(base + query, {waitUntil: 'load'});
  page.errors = errors;
  return page;
}

// Waits until `condition` (evaluated in the page) holds; fails with `what` after `seconds`.
async function WaitFor(page, condition, what, seconds = 30, ...args) {
  try {
    await page.waitForFunction(condition, {timeout: seconds * 1000, polling: 50}, ...args);
  } catch (error) {
    const state = await page.evaluate(() => JSON.stringify({
      scene: wavlorPage.scene, frames: wavlorPage.frames, running: wavlorPage.running,
      console: document.getElementById('console').textContent.slice(-300)}));
    throw new Error(`${what}: not within ${seconds} s (${state}; errors: ${page.errors})`);
  }
}

async function StartShow(page) {
  await page.click('#start');
  await WaitFor(page, () => wavlorPage.frames > 0, 'first picture');
}

// ---- Coarse statistics of a picture ----------------------------------------------------------

// Mean red, green and blue, the share of pixels in each eighth of brightness, and a 16x10 grid
// of mean brightness: enough to tell scenes apart, and the same at any scale.
function Statistics(rgba, width, height) {
  const mean = [0, 0, 0];
  const bins = new Array(8).fill(0);
  const grid = new Array(160).fill(0);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 4 * (y * width + x);
      const r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
      mean[0] += r;
      mean[1] += g;
      mean[2] += b;
      const light = 0.299 * r + 0.587 * g + 0.114 * b;
      bins[Math.min(7, Math.floor(light / 32))] += 1;
      grid[Math.floor(y * 10 / height) * 16 + Math.floor(x * 16 / width)] += light;
    }
  }
  const pixels = width * height;
  return {
    mean: mean.map((v) => v / pixels),
    bins: bins.map((v) => v / pixels),
    grid: grid.map((v) => v / (pixels / 160)),
  };
}

function Light(stats) {
  return 0.299 * stats.mean[0] + 0.587 * stats.mean[1] + 0.114 * stats.mean[2];
}

function Distance(a, b) {
  let sum = 0;
  for (let i = 0; i < 3; ++i) sum += ((a.mean[i] - b.mean[i]) / 255) ** 2;
  for (let i = 0; i < 8; ++i) sum += (a.bins[i] - b.bins[i]) ** 2;
  return Math.sqrt(sum);
}

async function CanvasStatistics(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return {width: canvas.width, height: canvas.height, data: Array.from(pixels.data)};
  }).then((image) => Statistics(image.data, image.width, image.height));
}

// The RGB PNG frames the native recorder writes without ffmpeg, and (`browserSaved`) the RGB or
// RGBA ones a browser saves a canvas as.
function ReadPng(file, browserSaved = false) {
  const bytes = fs.readFileSync(file);
  let offset = 8, width = 0, height = 0, alpha = false;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('ascii', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.strictEqual(body[8], 8, 'an 8-bit PNG');
      alpha = browserSaved && body[9] === 6;
      assert.strictEqual(body[9], alpha ? 6 : 2, 'an RGB PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const channels = alpha ? 4 : 3;
  const stride = channels * width;
  const rgba = new Uint8Array(4 * width * height);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? out[i - channels] : 0, up = previous[i];
      const corner = i >= channels ? previous[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      out[i] = (line[i] + predicted) & 255;
    }
    for (let x = 0, at = 4 * y * width; x < width; ++x, at += 4) {
      rgba[at] = out[channels * x];
      rgba[at + 1] = out[channels * x + 1];
      rgba[at + 2] = out[channels * x + 2];
      rgba[at + 3] = alpha ? out[4 * x + 3] : 255;
    }
    previous = out;
  }
  return {width, height, rgba};
}

// The native program's frames of a section, recorded headless as PNG (ffmpeg kept out of reach).
function NativeSection(name, show, start, mode) {
  const video = path.join(options.work, `${name}.mp4`);
  const frames = path.join(options.work, `${name}-frames`);
  fs.rmSync(frames, {recursive: true, force: true});
  const result = child.spawnSync(path.resolve(options.native, show), mode ? [mode] : [], {
    cwd: options.native,
    env: {
      PATH: '/nonexistent', WAVLOR_HEADLESS: '1', WAVLOR_START: `0x${start.toString(16)}`,
      WAVLOR_RECORD_END: `0x${(start + 0x20).toString(16)}`, WAVLOR_RECORD: video,
      WAVLOR_RECORD_SIZE: '320x240', WAVLOR_RECORD_RATE: '60',
    },
    encoding: 'utf8',
  });
  assert.strictEqual(result.status, 0, `native ${show} from ${start}: ${result.stdout}`);
  const files = fs.readdirSync(frames).filter((f) => f.endsWith('.png')).sort();
  assert(files.length > 20, `native ${show}: only ${files.length} frames`);
  const stats = [];
  for (let i = 0; i < files.length; i += 6) {
    const image = ReadPng(path.join(frames, files[i]));
    stats.push(Statistics(image.rgba, image.width, image.height));
  }
  return stats;
}

// The native program's screens of a section at 320x200, one a retrace tick, each with its music
// position. Recorded at 1600x1200, where each screen pixel is a whole 5x6 block of one colour,
// and read back from each block's centre; the positions are the report's last ticks, one for
// each frame recorded.
function NativeScreens(name, show, start, end) {
  const video = path.join(options.work, `${name}-screens.mp4`);
  const frames = path.join(options.work, `${name}-screens-frames`);
  const report = path.join(options.work, `${name}-screens.report`);
  fs.rmSync(frames, {recursive: true, force: true});
  const result = child.spawnSync(path.resolve(options.native, show), [], {
    cwd: options.native,
    env: {
      PATH: '/nonexistent', WAVLOR_HEADLESS: '1', WAVLOR_START: `0x${start.toString(16)}`,
      WAVLOR_RECORD_END: `0x${end.toString(16)}`, WAVLOR_RECORD: video, WAVLOR_REPORT: report,
      WAVLOR_RECORD_SIZE: '1600x1200', WAVLOR_RECORD_RATE: '70',
    },
    encoding: 'utf8',
  });
  assert.strictEqual(result.status, 0, `native ${show} from ${start}: ${result.stdout}`);
  const files = fs.readdirSync(frames).filter((f) => f.endsWith('.png')).sort();
  const ticks = fs.readFileSync(report, 'utf8').split('\n')
                    .filter((line) => /^\d+ [0-9a-f]+ /.test(line));
  assert(files.length > 60 && files.length <= ticks.length,
         `native ${show}: ${files.length} frames`);
  return files.map((file, i) => {
    const image = ReadPng(path.join(frames, file));
    const screen = new Uint8Array(320 * 200 * 3);
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const from = 4 * ((6 * y + 3) * image.width + 5 * x + 2);
        screen.set(image.rgba.subarray(from, from + 3), 3 * (y * 320 + x));
      }
    }
    const position = parseInt(ticks[ticks.length - files.length + i].split(' ')[1], 16);
    return {position, screen};
  });
}

// The native program's first screen of the scene a headless start at `start` plays, at the
// screen's own size: the first frame of a recording of it (PNG frames, ffmpeg kept out of
// reach), the mode of `scene`, the one the start plays, read from the report. A 320x200 screen is recorded at 1600x1200,
// each of its pixels a whole 5x6 block read back at its centre, a 640x480 one as it is.
function NativeFirstScreen(show, start, scene) {
  const name = `first-${show}-${start.toString(16)}`;
  const report = path.join(options.work, `${name}.report`);
  const frames = path.join(options.work, `${name}-frames`);
  const run = (size) => {
    fs.rmSync(frames, {recursive: true, force: true});
    const result = child.spawnSync(path.resolve(options.native, show), [], {
      cwd: options.native,
      env: {
        PATH: '/nonexistent', WAVLOR_HEADLESS: '1', WAVLOR_START: `0x${start.toString(16)}`,
        WAVLOR_RECORD_END: `0x${(start + 2).toString(16)}`, WAVLOR_REPORT: report,
        WAVLOR_RECORD: path.join(options.work, `${name}.mp4`),
        WAVLOR_RECORD_SIZE: size, WAVLOR_RECORD_RATE: '70',
      },
      encoding: 'utf8',
    });
    assert.strictEqual(result.status, 0, `native ${show} from ${start}: ${result.stdout}`);
    const file = fs.readdirSync(frames).filter((f) => f.endsWith('.png')).sort()[0];
    return ReadPng(path.join(frames, file));
  };
  let image = run('1600x1200');
  const lines = fs.readFileSync(report, 'utf8').split('\n');
  const sceneLine = lines.findIndex((line) => line.startsWith(`# scene ${scene} `));
  const mode = lines.slice(0, sceneLine).filter((l) => l.startsWith('# mode ')).at(-1);
  const [width, height] = mode.split(' ')[2].split('x').map(Number);
  const across = width === 320 ? 5 : 1, down = width === 320 ? 6 : 1;
  if (width !== 320) image = run(`${width}x${height}`);
  assert.strictEqual(`${image.width}x${image.height}`, `${width * across}x${height * down}`);
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const from = 4 * ((down * y + (down >> 1)) * image.width + across * x + (across >> 1));
      rgb.set(image.rgba.subarray(from, from + 3), 3 * (y * width + x));
    }
  }
  return {width, height, rgb};
}

// Before a page loads: the program's calls to the page as it starts (modes, scenes, and the
// first frame's canvas), kept in window.startEvents.
async function WatchStart(page) {
  await page.evaluateOnNewDocument(() => {
    window.startEvents = [];
    for (const name of ['createWavlor', 'createWavlor2']) {
      let create = null;
      Object.defineProperty(window, name, {
        configurable: true,
        set: (value) => { create = value; },
        get: () => create && ((config) => {
          const hooks = {
            onMode: (width, height) => ({size: `${width}x${height}`}),
            onScene: (sceneName) => ({name: sceneName}),
            onFrame: () => {
              if (startEvents.some((e) => e.hook === 'onFrame')) return {};
              const canvas = config.canvas;
              const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width,
                                                                  canvas.height).data;
              let text = '';
              for (let i = 0; i < pixels.length; i += 0x8000) {
                text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
              }
              return {width: canvas.width, height: canvas.height, data: btoa(text)};
            },
          };
          for (const [hook, note] of Object.entries(hooks)) {
            const called = config[hook];
            config[hook] = (...args) => {
              const result = called(...args);
              if (startEvents.length < 200) startEvents.push({hook, ...note(...args)});
              return result;
            };
          }
          return create(config);
        }),
      });
    }
  });
}

// The share of pixels of the same colour in two screens (RGB and RGBA). The recorder turns a
// palette's 6-bit levels into 8-bit ones by v * 255 / 63 and the page by Allegro's rounded table,
// so one colour can differ by 1 of 255 between them; colours 1 apart still differ by a level
// (4 or 8 of 255), so that tolerance takes no other colour for the same. Gives up, with the
// share of those compared, once the share cannot reach `wanted`.
function SameShare(native, rgba, wanted = 0) {
  const pixels = native.length / 3;
  const allowed = (1 - wanted) * pixels;
  let differ = 0;
  for (let i = 0, j = 0; i < native.length; i += 3, j += 4) {
    if (Math.abs(native[i] - rgba[j]) > 1 || Math.abs(native[i + 1] - rgba[j + 1]) > 1 ||
        Math.abs(native[i + 2] - rgba[j + 2]) > 1) {
      if (++differ > allowed) return 1 - differ / (i / 3 + 1);
    }
  }
  return 1 - differ / pixels;
}

// The page's canvas as each frame is shown between two music positions, with the position the
// page reports for it and the sound heard then (its clock). The canvas holds the screen at its
// own size (320x200), the page enlarging it by a whole factor only in its style: no scaling
// back is needed.
async function PageScreens(page, from, to, count) {
  await page.evaluate((from, to, count) => {
    const module = wavlorPage.module;
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const shown = module.onFrame;
    window.screensTaken = [];
    module.onFrame = () => {
      shown();
      const position = module.picturePosition;
      if (position < from || position >= to || screensTaken.length >= count) return;
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < pixels.length; i += 0x8000) {
        text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
      }
      screensTaken.push({position, heard: module.heardFrame(), width: canvas.width,
                         height: canvas.height, data: btoa(text)});
    };
  }, from, to, count);
  await WaitFor(page, (count, to) => window.screensTaken.length >= count ||
                                     wavlorPage.module.picturePosition >= to,
                `screens between ${from.toString(16)} and ${to.toString(16)}`, 30, count, to);
  const taken = await page.evaluate(() => window.screensTaken);
  return taken.map((s) => ({...s, rgba: Buffer.from(s.data, 'base64')}));
}

function Nearest(stats, sets) {
  return sets.map((set) => Math.min(...set.map((s) => Distance(stats, s))));
}

// ---- The checks ------------------------------------------------------------------------------

const results = [];
async function Check(name, body) {
  if (!new RegExp(options.only).test(name)) return;
  const started = Date.now();
  try {
    await body();
    results.push({name, ok: true});
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push({name, ok: false});
    console.log(`FAIL ${name}: ${error.stack || error}`);
  }
}

// The frames shown, the picture's music position and the sound heard, to say why a picture
// stood still.
async function ShowState(page) {
  return page.evaluate(() => {
    const module = wavlorPage.module;
    return `${wavlorPage.frames} frames, position ${module.picturePosition.toString(16)},` +
           ` ${(module.heardFrame() / 44100).toFixed(2)} s heard`;
  });
}

// Seconds into the song of the picture's position, of the sound heard, and one row's length.
async function Offset(page) {
  return page.evaluate(() => {
    const module = wavlorPage.module;
    const position = module.picturePosition;
    const at = module._WebSecondsAt(position);
    let row = module._WebSecondsAt(position + 1) - at;
    if (!(row > 0)) row = at - module._WebSecondsAt(position - 1);
    return {position, picture: at, heard: module.heardFrame() / 44100, row};
  });
}

// How many rows the sound heard is past the start of the picture's row.
function RowsApart(o) {
  return (o.heard - o.picture) / o.row;
}

// In step: the sound heard within the picture's row, or one row either side of it.
function AssertInStep(o) {
  const rows = RowsApart(o);
  assert(rows > -1.0001 && rows < 2, `picture at ${o.position.toString(16)} (${o.picture} s),` +
         ` sound heard at ${o.heard} s: ${rows.toFixed(2)} rows`);
}

async function Tests(browser, base) {
  await PlayerTests(browser, base);
  await Check('the page loads with the choices its address carries', async () => {
    const page = await OpenPage(browser, base, '?show=wavlor2&start=0x1a00&mode=2x');
    const state = await page.evaluate(() => ({
      title: document.title,
      shows: [...document.querySelectorAll('#shows .title')].map((e) => e.textContent),
      scenes: [...document.querySelectorAll('#scenes button')].map((e) => e.dataset.scene),
      chosen: document.querySelector('#scenes button.chosen').dataset.scene,
      mode: document.getElementById('mode').value,
      start: document.getElementById('start-detail').textContent,
    }));
    assert.deepStrictEqual(state.shows, ['Wavlor', 'Wavlor 2']);
    assert.deepStrictEqual(state.scenes, SHOWS.wavlor2.scenes.map((s) => s.name));
    assert.strictEqual(state.chosen, 'PartWobble');
    assert.strictEqual(state.mode, '2x');
    assert.match(state.start, /Wobble \(0x1a00\)/);
    await page.screenshot({path: path.join(options.work, 'page-before-click.png')});
    // Another scene chosen: the address follows.
    await page.click('#scenes button[data-scene="PartPanels"]');
    assert.match(await page.evaluate(() => location.search), /show=wavlor2&start=0x1400&mode=2x/);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  await Check('an address the page cannot use opens the default choice, saying what was ignored',
              async () => {
    for (const [query, ignored] of [['?show=toString', 'no show "toString"'],
                                    ['?show=__proto__&start=zz', 'no show "__proto__"']]) {
      const page = await OpenPage(browser, base, query);
      const state = await page.evaluate(() => ({
        note: document.getElementById('address-note').hidden ? '' :
                  document.getElementById('address-note').textContent,
        scenes: [...document.querySelectorAll('#scenes button')].map((e) => e.dataset.scene),
        chosen: document.querySelector('#scenes button.chosen').dataset.scene,
        show: document.querySelector('#shows .chosen .title').textContent,
        start: document.getElementById('start-detail').textContent,
      }));
      assert(state.note.includes(ignored), `${query}: the note is ${JSON.stringify(state.note)}`);
      assert.strictEqual(state.show, 'Wavlor', query);
      assert.deepStrictEqual(state.scenes, SHOWS.wavlor.scenes.map((s) => s.name), query);
      assert.strictEqual(state.chosen, 'PartCredits', query);
      assert.strictEqual(state.start, 'from the beginning', query);
      assert.deepStrictEqual(page.errors, [], query);
      // The choices answer: a scene chosen, the address follows and the note goes.
      await page.click('#scenes button[data-scene="PartTunnel"]');
      assert.match(await page.evaluate(() => location.search), /^\?show=wavlor&start=0x0b00$/);
      assert(await page.evaluate(() => document.getElementById('address-note').hidden), query);
      await page.close();
    }
  });

  const cases = [
    {show: 'wavlor', start: 0x0b00, scene: 'PartTunnel'},
    {show: 'wavlor2', start: 0x0b00, scene: 'PartBumpBlobs'},
    {show: 'wavlor2', start: 0x1a00, scene: 'PartWobble', mode: '2x'},
  ];
  let native = null;  // recorded once a check needs them

  // A start at a position seeks the song as its scene begins, at whatever moment of the sound
  // output's work that falls: start after start, the sound plays on from there. (The sound
  // queued before a seek was once counted as still to come, and when the seek fell just after
  // the sound was topped up, the output, run dry, waited for sound that never came: the show
  // stood still at its start position, now and then.)
  await Check('a show started at a position plays on from there, start after start', async () => {
    for (let i = 0; i < 6; ++i) {
      const c = cases[i % 2];
      const page = await OpenPage(browser, base, `?show=${c.show}&start=0x${c.start.toString(16)}`);
      await StartShow(page);
      await WaitFor(page, (scene) => wavlorPage.scene === scene, `the scene ${c.scene}`, 30,
                    c.scene);
      const begun = await page.evaluate(() => wavlorPage.module.heardFrame() / 44100);
      try {
        await WaitFor(page, (from) => wavlorPage.module.heardFrame() / 44100 > from + 1,
                      `a second of sound after the start at ${c.scene}`, 6, begun);
      } catch (error) {
        throw new Error(`start ${i + 1}: ${error.message}; ${await ShowState(page)}`);
      }
      assert.deepStrictEqual(page.errors, []);
      await page.close();
    }
  });
  for (const [index, c] of cases.entries()) {
    await Check(`${c.show} started at ${c.scene} shows that scene, lit and moving`, async () => {
      const query = `?show=${c.show}&start=0x${c.start.toString(16)}` + (c.mode ? `&mode=${c.mode}` : '');
      const page = await OpenPage(browser, base, query);
      await StartShow(page);
      await WaitFor(page, (scene) => wavlorPage.scene === scene && wavlorPage.frames > 60,
                    `the scene ${c.scene}`, 30, c.scene);
      await sleep(300);
      const first = await CanvasStatistics(page);
      const before = await ShowState(page);
      // Moving: changed half a second on, or, should the machine's sound output have stalled
      // (the show keeps its time), within three seconds.
      const Moved = (second) =>
        first.grid.reduce((sum, v, i) => sum + Math.abs(v - second.grid[i]), 0) / 160;
      let second = null;
      for (let waited = 0; waited < 3000 && !(second && Moved(second) > 0.5); waited += 500) {
        await sleep(500);
        second = await CanvasStatistics(page);
      }
      const after = await ShowState(page);
      await page.screenshot({path: path.join(options.work, `page-playing-${c.scene}.png`)});
      assert.deepStrictEqual(page.errors, []);
      assert(Light(first) > 8 && first.bins[0] < 0.95, `a dark picture: ${JSON.stringify(first)}`);
      assert(Moved(second) > 0.5, `the picture does not change (${Moved(second)}): ${before}; ${after}`);
      native = native || cases.map((c) => NativeSection(c.scene, c.show, c.start, c.mode));
      const distances = Nearest(second, native);
      const nearest = distances.indexOf(Math.min(...distances));
      assert.strictEqual(nearest, index,
                         `nearer to the native frames of ${cases[nearest].scene}: ${distances}`);
      assert.strictEqual(await page.evaluate(() => wavlorPage.scene), c.scene);
      assert.deepStrictEqual(page.errors, []);
      await page.close();
    });
  }

  // One scene of each show: the page draws the native program's screens, colour for colour, in
  // the native program's order and pace. The scenes move by the retrace clock, which in the page
  // starts as the program is loaded and in the native program at its virtual start, so the same
  // screen comes some ticks apart in music position: each screen taken must be one of a section
  // of native screens wide enough for that, those found must follow in order, and as many ticks
  // apart as the page's clock (the sound heard, 70 ticks a second) moved between them: the
  // clock is read as a frame is begun and the sound when it is shown, a frame's drawing apart,
  // which on a busy two-core machine is up to about 40 ms, so half of them within three ticks;
  // and none further than 14 ticks (0.2 s), which a moment's stall of the page's thread on a
  // loaded machine can put between one frame and its clock.
  const kTicksPerSoundFrame = 70 / 44100;
  for (const c of [{show: 'wavlor', start: 0x0b00, scene: 'PartTunnel'},
                   {show: 'wavlor2', start: 0x0b00, scene: 'PartBumpBlobs'}]) {
    await Check(`${c.show}'s ${c.scene} in the page draws the native program's screens`,
                async () => {
      const screens = NativeScreens(c.scene, c.show, c.start, c.start + 0x28);
      const page = await OpenPage(browser, base, `?show=${c.show}&start=0x${c.start.toString(16)}`);
      await StartShow(page);
      const taken = await PageScreens(page, c.start + 0x08, c.start + 0x10, 24);
      assert.deepStrictEqual(page.errors, []);
      await page.close();
      assert(taken.length >= 12, `only ${taken.length} screens taken`);
      for (const t of taken) assert.strictEqual(`${t.width}x${t.height}`, '320x200');
      // Nearly all pixels: a frame counter or beat overlay drawn from a value read a moment
      // apart may differ in a few.
      const kSame = 0.99;
      const found = [];  // the native tick of each screen taken (nearest the clock's), or -1
      let best = 0;      // the largest share of a screen none matched, for the message
      for (const t of taken) {
        const ticks = [];
        for (let i = 0; i < screens.length; ++i) {
          const share = SameShare(screens[i].screen, t.rgba, kSame);
          if (share >= kSame) ticks.push(i);
          else if (ticks.length === 0) best = Math.max(best, share);
        }
        const expected = found.length && found[0] >= 0 ?
            found[0] + (t.heard - taken[0].heard) * kTicksPerSoundFrame : ticks[0];
        const tick = ticks.length ? ticks.reduce((a, b) =>
            Math.abs(b - expected) < Math.abs(a - expected) ? b : a) : -1;
        found.push(tick);
      }
      const apart = taken.map((t, i) => found[i] - found[0] -
                                        (t.heard - taken[0].heard) * kTicksPerSoundFrame);
      const shown = found.map((f, i) => `${f}(${apart[i] >= 0 ? '+' : ''}${apart[i].toFixed(1)})`);
      console.log(`     native ticks of the screens taken from ${taken[0].position.toString(16)}` +
                  ` (ticks from the page's clock): ${shown.join(' ')}`);
      const missing = found.filter((f) => f < 0).length;
      assert.strictEqual(missing, 0, `${missing} of ${found.length} screens are no native` +
                         ` screen (at best ${best.toFixed(3)} of their pixels the same)`);
      assert(found.every((f, i) => i === 0 || f >= found[i - 1]), 'screens out of order');
      const sizes = apart.map(Math.abs).sort((a, b) => a - b);
      assert(sizes[Math.floor(sizes.length / 2)] <= 3, 'screens out of step with the clock');
      assert(sizes[sizes.length - 1] <= 14, 'a screen far out of step with the clock');
    });
  }

  // A show started at any scene shows that scene from its first picture: the scenes before it
  // are passed unseen, so the first frame comes after the program has said the start scene
  // began, in the one mode it set (wavlor's 640x480 credits never open on the way), and it is
  // the native program's first screen of that scene.
  await Check('a start at each scene of both shows shows that scene first', async () => {
    for (const show of Object.keys(SHOWS)) {
      for (const scene of SHOWS[show].scenes) {
        const start = `0x${scene.start.toString(16)}`;
        const native = NativeFirstScreen(show, scene.start, scene.name);
        const page = await OpenPage(browser, base, `?show=${show}&start=${start}`, undefined,
                                    undefined, WatchStart);
        await StartShow(page);
        const events = await page.evaluate(() => window.startEvents);
        await page.close();
        const first = events.findIndex((e) => e.hook === 'onFrame');
        const before = events.slice(0, first);
        const scenes = before.filter((e) => e.hook === 'onScene').map((e) => e.name);
        const modes = before.filter((e) => e.hook === 'onMode').map((e) => e.size);
        const what = `${show} from ${start}`;
        assert.strictEqual(scenes.at(-1), scene.name, `${what}: the first picture in ${scenes}`);
        assert.deepStrictEqual(modes, [`${native.width}x${native.height}`],
                               `${what}: modes set before the first picture`);
        const shown = events[first];
        assert.strictEqual(`${shown.width}x${shown.height}`, `${native.width}x${native.height}`);
        const same = SameShare(native.rgb, Buffer.from(shown.data, 'base64'));
        assert(same >= 0.99, `${what}: ${(same * 100).toFixed(1)}% of the first picture is the ` +
               'native first screen');
      }
    }
  });

  await Check('F1 held by a key event passes a scene', async () => {
    const page = await OpenPage(browser, base, '?show=wavlor&start=0xb00');
    await StartShow(page);
    await WaitFor(page, () => wavlorPage.scene === 'PartTunnel' && wavlorPage.frames > 30,
                  'the tunnel');
    await page.evaluate(() => {
      window.f1Prevented = null;
      window.addEventListener('keydown', (e) => {
        if (e.code === 'F1') window.f1Prevented = e.defaultPrevented;
      });
    });
    await page.focus('#stage');
    await page.keyboard.down('F1');
    await WaitFor(page, () => wavlorPage.scene !== 'PartTunnel', 'a scene passed', 10);
    await page.keyboard.up('F1');
    const order = SHOWS.wavlor.scenes.map((s) => s.name);
    const now = await page.evaluate(() => wavlorPage.scene);
    assert(order.indexOf(now) > order.indexOf('PartTunnel'), `now at ${now}`);
    assert.strictEqual(await page.evaluate(() => window.f1Prevented), true,
                       "the browser's own F1 was not held back");
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  // Wireless headphones say a quarter of a second or more.
  await Check('with an output latency longer than the sound queued ahead, the show plays on in step',
              async () => {
    const page = await OpenPage(browser, base, '?show=wavlor', 0.25);
    await StartShow(page);
    await sleep(4000);
    const o = await Offset(page);
    assert(o.heard > 3, `only ${o.heard} s heard after 4 s (${await ShowState(page)})`);
    AssertInStep(o);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  await Check('after 20 s the picture is within one row of the sound played', async () => {
    const page = await OpenPage(browser, base, '?show=wavlor2');
    await StartShow(page);
    await sleep(20000);
    const output = await page.evaluate(() => wavlorPage.audioOutput);
    assert.strictEqual(output, 'AudioWorklet');
    const offsets = [];
    for (let i = 0; i < 10; ++i) {
      offsets.push(await Offset(page));
      await sleep(250);
    }
    offsets.forEach(AssertInStep);
    console.log('     offsets (sound - picture row start, ms): ' +
                offsets.map((o) => ((o.heard - o.picture) * 1000).toFixed(0)).join(' '));
    assert(offsets[9].heard > 19, `only ${offsets[9].heard} s heard after 20 s`);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
}

// ---- The page as a player -------------------------------------------------------------------

async function PlayingState(page) {
  return page.evaluate(() => ({
    scene: wavlorPage.scene,
    listed: [...document.querySelectorAll('#scenes button.playing')].map((e) => e.dataset.scene),
    segments: [...document.querySelectorAll('#timeline .segment.playing')].map((e) => e.dataset.scene),
    focused: document.activeElement && document.activeElement.id,
    search: location.search,
    output: wavlorPage.audioOutput,
  }));
}

// Waits for the program to report `scene` (a program started again there) and for the page to
// mark it playing, list and timeline, with the keyboard still on the picture.
async function AssertPlaying(page, scene, search) {
  await WaitFor(page, (scene) => wavlorPage.scene === scene && wavlorPage.frames > 10,
                `the scene ${scene}`, 60, scene);
  const state = await PlayingState(page);
  assert.deepStrictEqual(state.listed, [scene], 'the list marks the scene playing');
  assert.deepStrictEqual(state.segments, [scene], 'the timeline marks the scene playing');
  assert.strictEqual(state.focused, 'stage', 'the keyboard is on the picture');
  assert.strictEqual(state.search, search);
  assert.strictEqual(state.output, 'AudioWorklet');
}

// The timeline marker's place, as a share of the timeline's width.
async function MarkerAt(page) {
  return page.evaluate(() => {
    const line = document.getElementById('timeline').getBoundingClientRect();
    const now = document.getElementById('timeline-now').getBoundingClientRect();
    return (now.left + now.width / 2 - line.left) / line.width;
  });
}

// The file a download leaves in `folder` once it is whole.
async function Downloaded(folder, before, seconds = 10) {
  for (let waited = 0; waited < seconds * 1000; waited += 100) {
    const done = fs.readdirSync(folder).filter((f) => f.endsWith('.png') && !before.includes(f));
    if (done.length) return path.join(folder, done[0]);
    await sleep(100);
  }
  throw new Error(`no PNG downloaded into ${folder} within ${seconds} s`);
}

async function PlayerTests(browser, base) {
  await Check('while a show plays, the list marks its scene; a click on another, PageDown, B' +
              ' and the other show move there; keys typed elsewhere stay there', async () => {
    const page = await OpenPage(browser, base, '?show=wavlor2&start=0x0b00');
    await StartShow(page);
    await AssertPlaying(page, 'PartBumpBlobs', '?show=wavlor2&start=0x0b00');
    await page.screenshot({path: path.join(options.work, 'player-desktop.png')});
    const from = await MarkerAt(page);
    await sleep(1500);
    assert(await MarkerAt(page) > from, 'the timeline marker moves with the music');

    await page.click('#scenes button[data-scene="PartObjectGrid"]');
    await AssertPlaying(page, 'PartObjectGrid', '?show=wavlor2&start=0x1100');
    await page.keyboard.press('PageDown');
    await AssertPlaying(page, 'PartPanels', '?show=wavlor2&start=0x1400');
    await page.keyboard.press('KeyB');
    await AssertPlaying(page, 'PartObjectGrid', '?show=wavlor2&start=0x1100');

    // A field of the page's own with the keyboard: PageDown and F1 are its, not the show's.
    await page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'field';
      document.body.append(field);
      window.keysPrevented = [];
      field.addEventListener('keydown', (e) => window.keysPrevented.push(e.defaultPrevented));
    });
    await page.focus('#field');
    await page.keyboard.press('PageDown');
    await page.keyboard.down('F1');
    await sleep(1500);
    const elsewhere = await page.evaluate(() => ({
      scene: wavlorPage.scene, start: wavlorPage.start, prevented: window.keysPrevented}));
    await page.keyboard.up('F1');
    assert.deepStrictEqual(elsewhere, {scene: 'PartObjectGrid', start: 0x1100,
                                       prevented: [false, false]});
    // The other show, chosen while this one plays, starts in its place.
    await page.click('#shows button:first-child');
    await AssertPlaying(page, 'PartCredits', '?show=wavlor');
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  await Check('the timeline measures the song as the player does, and a click on it starts the' +
              ' scene there', async () => {
    const page = await OpenPage(browser, base, '?show=wavlor&start=0x0b00');
    await StartShow(page);
    await AssertPlaying(page, 'PartTunnel', '?show=wavlor&start=0x0b00');
    // wavlor's song runs one order at double speed: its orders differ in length.
    const measured = await page.evaluate(() => {
      const module = wavlorPage.module;
      const song = songs.wavlor;
      return {
        pageLength: song.length,
        playerLength: module._WebSecondsAt(0xff00),
        starts: SHOWS.wavlor.scenes.map((scene) => ({
          page: song.starts[scene.start >> 8][scene.start & 0xff],
          player: module._WebSecondsAt(scene.start)})),
      };
    });
    assert(Math.abs(measured.pageLength - measured.playerLength) < 0.05, JSON.stringify(measured));
    for (const start of measured.starts) {
      assert(Math.abs(start.page - start.player) < 0.05, JSON.stringify(measured.starts));
    }
    const city = SHOWS.wavlor.scenes.findIndex((s) => s.name === 'PartCity');
    const middle = (measured.starts[city].player + measured.starts[city + 1].player) / 2 /
                   measured.playerLength;
    const line = await page.evaluate(() => {
      const box = document.getElementById('timeline').getBoundingClientRect();
      return {left: box.left, top: box.top, width: box.width, height: box.height};
    });
    await page.mouse.click(line.left + middle * line.width, line.top + line.height / 2);
    await AssertPlaying(page, 'PartCity', '?show=wavlor&start=0x1500');
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  await Check('the screenshot button and ~+P save a PNG of the canvas as shown', async () => {
    const folder = path.join(options.work, 'downloads');
    fs.rmSync(folder, {recursive: true, force: true});
    fs.mkdirSync(folder, {recursive: true});
    const context = await browser.createBrowserContext(
        {downloadBehavior: {policy: 'allow', downloadPath: folder}});
    const page = await OpenPage(context, base, '?show=wavlor2&start=0x0b00');
    await StartShow(page);
    await WaitFor(page, () => wavlorPage.frames > 30, 'frames');
    // The canvas as the click finds it, taken before the page's own handler runs.
    await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      document.getElementById('screenshot').addEventListener('click', () => {
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        window.shownAtClick = {width: canvas.width, height: canvas.height,
                               data: Array.from(pixels.data)};
      }, {capture: true});
    });
    await page.click('#screenshot');
    const file = await Downloaded(folder, []);
    const shown = await page.evaluate(() => window.shownAtClick);
    const saved = ReadPng(file, true);
    assert.deepStrictEqual([saved.width, saved.height], [shown.width, shown.height]);
    let differ = 0;
    for (let i = 0; i < shown.data.length; ++i) differ += saved.rgba[i] !== shown.data[i];
    assert.strictEqual(differ, 0, `${differ} bytes of ${path.basename(file)} differ from the canvas`);
    assert.match(path.basename(file), /^wavlor2-bump-blobs-0x0[b-d][0-9a-f]{2}\.png$/);
    assert(Light(Statistics(saved.rgba, saved.width, saved.height)) > 8, 'a dark screenshot');

    await page.focus('#stage');
    await page.keyboard.down('Backquote');
    await page.keyboard.press('KeyP');
    await page.keyboard.up('Backquote');
    const second = await Downloaded(folder, [path.basename(file)]);
    const keyed = ReadPng(second, true);
    assert.deepStrictEqual([keyed.width, keyed.height], [320, 200]);
    assert.deepStrictEqual(page.errors, []);
    await context.close();
  });

  await Check('on a 390x844 phone the picture is the screen\'s width', async () => {
    const page = await OpenPage(browser, base, '?show=wavlor2&start=0x0b00', undefined,
                                {width: 390, height: 844, isMobile: true, hasTouch: true,
                                 deviceScaleFactor: 2});
    await page.screenshot({path: path.join(options.work, 'player-phone-before.png')});
    await page.tap('#start');
    await WaitFor(page, () => wavlorPage.frames > 30, 'frames');
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {left: r.left, width: r.width, height: r.height,
              page: document.documentElement.clientWidth};
    });
    await page.screenshot({path: path.join(options.work, 'player-phone.png')});
    assert.strictEqual(box.page, 390, 'the page is no wider than the screen');
    assert(Math.abs(box.left) < 1 && Math.abs(box.width - 390) < 1, JSON.stringify(box));
    assert(Math.abs(box.height - 390 * 200 / 320) < 1, JSON.stringify(box));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  await Check('a file that cannot be loaded is named in the page\'s message', async () => {
    const context = await browser.createBrowserContext();
    const page = await OpenPage(context, base, '?show=wavlor2', undefined, undefined,
                                async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (request.url().endsWith('/assets/wavlor2.xm')) {
          request.respond({status: 404, contentType: 'text/plain', body: 'no'});
        } else {
          request.continue();
        }
      });
    });
    await WaitFor(page, () => !document.getElementById('message').hidden, 'the message', 30);
    const message = await page.evaluate(() => document.getElementById('message').textContent);
    assert.match(message, /assets\/wavlor2\.xm \(404/);
    await context.close();
  });

  await Check('after one load the page plays with the network cut', async () => {
    const context = await browser.createBrowserContext();
    const page = await OpenPage(context, base, '?show=wavlor&start=0x0b00');
    await WaitFor(page, () => wavlorPage.offline, 'the page kept for offline', 60);
    await page.setOfflineMode(true);
    // Which file came from no cache.
    page.on('requestfailed', (request) => page.errors.push(`${request.url()} failed`));
    await page.reload({waitUntil: 'load'});
    await StartShow(page);
    await WaitFor(page, () => wavlorPage.scene === 'PartTunnel' && wavlorPage.frames > 30,
                  'the tunnel, offline');
    assert.deepStrictEqual(page.errors, []);
    // Cut indeed: what the worker does not keep does not come.
    await assert.rejects(page.evaluate(() => fetch('/not-kept.txt')));
    await context.close();
  });
}

// ---- Figures ---------------------------------------------------------------------------------

function Mean(values) {
  return values.reduce((sum, value) => sum + value, 0) / Math.max(1, values.length);
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
}

// The nearest-rank percentile: a time that this fraction of the values do not exceed.
function Percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(Math.max(Math.ceil(fraction * sorted.length), 1), sorted.length);
  return sorted.length ? sorted[rank - 1] : 0;
}

// How soon each scene shows when its button in the list is clicked while the show plays (the
// program and its files loaded): the time from the click to the first picture, which with the
// scenes before it passed unseen is the chosen scene's.
async function StartFigures(browser, base) {
  for (const show of Object.keys(SHOWS)) {
    const page = await OpenPage(browser, base, `?show=${show}`);
    await sleep(3000);
    await StartShow(page);
    let worst = 0;
    for (const scene of [...SHOWS[show].scenes.slice(1), SHOWS[show].scenes[0]]) {
      await page.click(`#scenes button[data-scene="${scene.name}"]`);
      await WaitFor(page, (name) => wavlorPage.scene === name && wavlorPage.frames > 0,
                    `the scene ${scene.name}`, 30, scene.name);
      const ms = await page.evaluate(() => wavlorPage.firstFrameAt - wavlorPage.clickAt);
      worst = Math.max(worst, ms);
      console.log(`figure show=${show} scene=${scene.name} name=click_to_first_picture_ms` +
                  ` value=${ms.toFixed(0)}`);
      await sleep(500);
    }
    console.log(`figure show=${show} name=slowest_click_to_first_picture_ms value=${worst.toFixed(0)}` +
                ` target<=500 met=${worst <= 500 ? 'yes' : 'no'}`);
    await page.close();
  }
}

async function Figures(browser, base) {
  await StartFigures(browser, base);
  for (const show of Object.keys(SHOWS)) {
    const files = ['index.html', 'page.js', 'page.css', 'shows.js', 'site_files.js', `${show}.js`,
                   `${show}.wasm`,
                   ...SHOWS[show].files.map((f) => `assets/${f}`)];
    let plain = 0, gzipped = 0;
    for (const file of files) {
      const bytes = fs.readFileSync(path.join(options.site, file));
      plain += bytes.length;
      gzipped += zlib.gzipSync(bytes, {level: 9}).length;
    }
    console.log(`figure show=${show} name=download_bytes value=${plain} gzipped=${gzipped}`);

    const page = await OpenPage(browser, base, `?show=${show}`);
    await sleep(3000);  // the program and its files loaded, as when a viewer reads the page
    await StartShow(page);
    const first = await page.evaluate(() => wavlorPage.firstFrameAt - wavlorPage.clickAt);
    console.log(`figure show=${show} name=click_to_first_picture_ms value=${first.toFixed(0)}`);
    // The sound's time since the start is compared with the time of the picture's position on
    // the song's first pass through it. A sample taken while the song plays a pattern again is
    // left out, and counted: there the decoder's time of a position is that of its first pass.
    // It is told from the sound alone, by the first row to start from the time heard, so that a
    // picture running behind is never taken for one: on a first pass that row starts within a
    // row of the time heard. wavlor2's end scroll moves the song on to the order it holds, past
    // the rest of the order playing: from then on the time heard is not the song's, and every
    // sample is left out.
    const jumpFrom = show === 'wavlor2' ? SHOWS.wavlor2.scenes.at(-1).start : Infinity;
    let jumped = false;
    const offsets = [];
    let leftOut = 0;
    const far = [];  // samples more than two rows apart, with their position and time
    const started = Date.now();
    while (await page.evaluate(() => wavlorPage.running && !wavlorPage.ended)) {
      const o = await Offset(page).catch(() => null);
      if (o && o.heard > 1) {
        const next = await page.evaluate((heard) => {
          const module = wavlorPage.module;
          return module._WebSecondsAt(module._WebPositionFrom(heard));
        }, o.heard);
        jumped = jumped || o.position >= jumpFrom;
        if (jumped || Math.abs(next - o.heard) > 2 * o.row) {
          ++leftOut;
        } else {
          const rows = RowsApart(o);
          offsets.push(rows);
          if (Math.abs(rows) > 2) far.push(`${o.position.toString(16)}@${o.heard.toFixed(1)}s:${rows.toFixed(1)}`);
        }
      }
      await sleep(1000);
      if (Date.now() - started > 15 * 60 * 1000) throw new Error(`${show} did not end`);
    }
    const seconds = (Date.now() - started) / 1000;
    const isolated = await page.evaluate(() => crossOriginIsolated);
    console.log(`figure show=${show} name=clock_step_ms value=${isolated ? 0.005 : 0.1}`);
    // Each frame's time, and its parts handing the picture (its colours and the canvas) and the
    // sound (mixed at full quality and queued) to the browser: what is left is the show's own
    // drawing, the work a native headless frame times.
    const scenes = await page.evaluate(() => wavlorPage.module.sceneTimes.map(
        (s) => ({name: s.name, times: s.frameTimes, picture: s.pictureTimes, sound: s.soundTimes})));
    let frames = 0;
    let slowest = {name: '', median: 0};
    for (const scene of scenes) {
      frames += scene.times.length;
      const median = Median(scene.times);
      const drawing =
          scene.times.map((time, i) => Math.max(0, time - scene.picture[i] - scene.sound[i]));
      console.log(`figure show=${show} scene=${scene.name} frames=${scene.times.length}` +
                  ` median_frame_ms=${median.toFixed(3)}` +
                  ` p95_frame_ms=${Percentile(scene.times, 0.95).toFixed(3)}` +
                  ` worst_frame_ms=${Math.max(0, ...scene.times).toFixed(3)}` +
                  ` median_drawing_ms=${Median(drawing).toFixed(3)}` +
                  ` p95_drawing_ms=${Percentile(drawing, 0.95).toFixed(3)}` +
                  ` median_picture_ms=${Median(scene.picture).toFixed(3)}` +
                  ` median_sound_ms=${Median(scene.sound).toFixed(3)}` +
                  ` mean_frame_ms=${Mean(scene.times).toFixed(3)}`);
      if (median > slowest.median) slowest = {name: scene.name, median};
    }
    console.log(`figure show=${show} name=frames_per_second value=${(frames / seconds).toFixed(1)}`);
    console.log(`figure show=${show} name=slowest_scene_median_frame_ms scene=${slowest.name}` +
                ` value=${slowest.median.toFixed(2)}`);
    const sorted = [...offsets].sort((a, b) => a - b);
    console.log(`figure show=${show} name=sound_minus_picture_rows samples=${offsets.length}` +
                ` min=${sorted[0].toFixed(2)} median=${Median(sorted).toFixed(2)}` +
                ` max=${sorted[sorted.length - 1].toFixed(2)} left_out=${leftOut}` +
                ` over_two_rows=${far.length}${far.length ? ` (${far.join(' ')})` : ''}`);
    await page.close();
  }
}

(async () => {
  const {server, base} = await StartServer();
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    if (options.figures) await Figures(browser, base);
    else await Tests(browser, base);
  } finally {
    await browser.close();
    server.kill();
  }
  const failed = results.filter((r) => !r.ok).length;
  if (!options.figures) console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
