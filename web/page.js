// The page: the choice of show, presentation and starting scene (kept in the address, so a link
// opens a given scene), loading the chosen program and its files ahead of the click, the start
// on a click (browsers let sound play only after one), the picture scaled to the page, and the
// console text the programs print.
'use strict';

const page = {
  show: 'wavlor',
  mode: '',
  start: 0,
  running: false,
  ended: false,
  // What the browser tests read.
  clickAt: 0,
  firstFrameAt: 0,
  frames: 0,
  scene: '',
  sceneAt: 0,
  audioOutput: '',
  module: null,
  screenWidth: 320,
  screenHeight: 200,
};
window.wavlorPage = page;

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const canvas = $('screen');
const consoleText = $('console');

// ---- The choice, from and to the address ------------------------------------------------

function ReadAddress() {
  const chosen = ChoiceFrom(location.search);
  page.show = chosen.show;
  page.mode = chosen.mode;
  page.start = chosen.start;
  const note = $('address-note');
  note.textContent = chosen.note;
  note.hidden = !chosen.note;
  if (chosen.note) history.replaceState(null, '', Address());
}

function Address() {
  const params = new URLSearchParams({show: page.show});
  if (page.start) params.set('start', PositionText(page.start));
  if (page.mode) params.set('mode', page.mode);
  return location.pathname + '?' + params.toString();
}

// The scene a start position lands in: the last that begins at or before it.
function SceneAt(show, position) {
  let found = SHOWS[show].scenes[0];
  for (const scene of SHOWS[show].scenes) {
    if (scene.start <= position) found = scene;
  }
  return found;
}

function Choose(change) {
  if (page.running) {
    // A show cannot be swapped mid-way: the page opens again on the new choice.
    Object.assign(page, change);
    location.assign(Address());
    return;
  }
  $('address-note').hidden = true;
  const showChanged = change.show && change.show !== page.show;
  Object.assign(page, change);
  if (showChanged) {
    page.mode = '';
    if (change.start === undefined) page.start = 0;
  }
  history.replaceState(null, '', Address());
  Render();
  if (showChanged) Preload(page.show);
}

function Render() {
  const show = SHOWS[page.show];
  const shows = $('shows');
  shows.replaceChildren();
  for (const [name, entry] of Object.entries(SHOWS)) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'show' + (name === page.show ? ' chosen' : '');
    button.setAttribute('role', 'radio');
    button.setAttribute('aria-checked', String(name === page.show));
    button.innerHTML = `<span class="title"></span><span class="summary"></span>`;
    button.querySelector('.title').textContent = entry.title;
    button.querySelector('.summary').textContent = entry.summary;
    button.addEventListener('click', () => Choose({show: name}));
    shows.append(button);
  }

  const mode = $('mode');
  mode.replaceChildren();
  for (const m of show.modes) {
    const option = new Option(m.label + (m.word ? `  (${m.word})` : ''), m.word);
    option.selected = m.word === page.mode;
    mode.append(option);
  }
  $('mode-choice').hidden = show.modes.length < 2;

  const chosen = SceneAt(page.show, page.start);
  const list = $('scenes');
  list.replaceChildren();
  for (const scene of show.scenes) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = scene === chosen ? 'chosen' : '';
    button.dataset.scene = scene.name;
    button.innerHTML = '<span class="name"></span><span class="position"></span>';
    button.querySelector('.name').textContent = SceneLabel(scene.name);
    button.querySelector('.position').textContent = PositionText(scene.start);
    button.addEventListener('click', () => Choose({start: scene.start}));
    item.append(button);
    list.append(item);
  }

  const link = $('link');
  link.href = Address();
  link.textContent = location.origin + Address();
  $('start-title').textContent = page.ended ? 'Play again' : `Play ${show.title}`;
  $('start-detail').textContent = page.start ?
      `from ${SceneLabel(chosen.name)} (${PositionText(page.start)})` : 'from the beginning';
  document.title = `${show.title}: a real-time show`;
}

// ---- Loading: the program's code compiled and its files fetched before the click ----------

const loads = {};

function LoadScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${url}`));
    document.head.append(script);
  });
}

async function Fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  return response;
}

function Preload(name) {
  if (!loads[name]) {
    // Compiled as it downloads where the host names its type; as a whole otherwise.
    const whole = () => Fetched(`${name}.wasm`).then((r) => r.arrayBuffer())
                            .then((bytes) => WebAssembly.compile(bytes));
    const compiled = WebAssembly.compileStreaming ?
        WebAssembly.compileStreaming(Fetched(`${name}.wasm`)).catch(whole) : whole();
    const files = Promise.all(SHOWS[name].files.map(
        (file) => Fetched(`assets/${file}`).then((r) => r.arrayBuffer())));
    loads[name] = Promise.all([LoadScript(`${name}.js`), compiled, files]);
    loads[name].catch((error) => Fail(error.message));
  }
  return loads[name];
}

// ---- Running a show ----------------------------------------------------------------------

function Print(line) {
  consoleText.textContent += line + '\n';
}

function Fail(message) {
  page.running = false;
  consoleText.hidden = false;
  canvas.hidden = true;
  Print(`\n${message}`);
  $('now-playing').textContent = 'The show stopped: ' + message;
}

// Square pixels at the largest whole factor that fits (a picture larger than the space, on a
// phone, is shrunk to fit).
function Fit() {
  const full = document.fullscreenElement === stage;
  const width = full ? window.innerWidth : stage.clientWidth;
  const height = full ? window.innerHeight :
                        Math.max(200, window.innerHeight - stage.getBoundingClientRect().top - 96);
  const fits = Math.min(width / page.screenWidth, height / page.screenHeight);
  const factor = fits >= 1 ? Math.floor(fits) : fits;
  canvas.style.width = `${page.screenWidth * factor}px`;
  canvas.style.height = `${page.screenHeight * factor}px`;
  if (!full) stage.style.height = `${Math.ceil(page.screenHeight * Math.max(factor, 1))}px`;
}

function NowPlaying() {
  const show = SHOWS[page.show];
  $('now-playing').textContent =
      page.scene ? `${show.title}: ${SceneLabel(page.scene)}, from ${PositionText(page.sceneAt)}` :
                   `${show.title}: loading`;
}

async function Start() {
  if (page.running) return;
  page.clickAt = performance.now();
  page.firstFrameAt = 0;
  page.frames = 0;
  page.scene = '';
  page.running = true;
  page.ended = false;
  $('start').hidden = true;
  $('stop').hidden = false;
  consoleText.textContent = '';
  consoleText.hidden = false;
  canvas.hidden = true;
  stage.focus();
  NowPlaying();
  // Made in the click itself: sound is allowed from here on.
  if (!page.audio && window.AudioContext) {
    try {
      page.audio = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
    } catch (error) {
      page.audio = new AudioContext();
    }
  }
  if (page.audio) page.audio.resume();

  const [, wasm, files] = await Preload(page.show);
  const show = SHOWS[page.show];
  const create = page.show === 'wavlor' ? window.createWavlor : window.createWavlor2;
  const config = {
    noInitialRun: true,
    canvas,
    keyTarget: stage,
    print: Print,
    printErr: Print,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then((instance) => done(instance));
      return {};
    },
    preRun: [(m) => {
      show.files.forEach((file, i) => m.FS.writeFile(`/${file}`, new Uint8Array(files[i])));
      if (page.start) m.ENV.WAVLOR_START = PositionText(page.start);
    }],
    onMode(width, height) {
      page.screenWidth = width;
      page.screenHeight = height;
      consoleText.hidden = true;
      canvas.hidden = false;
      Fit();
    },
    onTextMode() {
      canvas.hidden = true;
      consoleText.hidden = false;
    },
    onScene(name, position) {
      page.scene = name;
      page.sceneAt = position;
      NowPlaying();
    },
    onFrame() {
      if (!page.frames++) page.firstFrameAt = performance.now();
    },
    onExit(status) {
      page.running = false;
      page.ended = true;
      page.exitStatus = status;
      $('stop').hidden = true;
      $('start').hidden = false;
      $('now-playing').textContent =
          status === 0 ? `${show.title} has ended. Thanks for watching!` :
                         `${show.title} stopped with status ${status}.`;
      Render();
    },
    onAbort(what) {
      Fail(`the program failed: ${what}`);
    },
  };
  const created = create(config);
  // The sound output is made ready while the program is instantiated.
  const audio = config.prepareAudio(page.audio);
  const module = await created;
  page.module = module;
  page.createdAt = performance.now();
  page.audioOutput = await audio;
  page.mainAt = performance.now();
  module.runShow(page.mode ? [page.mode] : []);
}

// ---- Wiring --------------------------------------------------------------------------------

ReadAddress();
Render();
Fit();
Preload(page.show);

$('start').addEventListener('click', () => Start().catch((error) => Fail(error.message)));
$('mode').addEventListener('change', (event) => Choose({mode: event.target.value}));
$('stop').addEventListener('click', () => location.assign(Address()));
$('full-screen').addEventListener('click', () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().then(() => {
      // Where the browser allows it, Esc then reaches the show (held, it still leaves).
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape', 'F1']);
    });
  }
  stage.focus();
});
document.addEventListener('fullscreenchange', Fit);
window.addEventListener('resize', Fit);

// Held, the skip button is F1 for a touch screen.
const skip = $('skip');
const hold = (down) => (event) => {
  event.preventDefault();
  if (page.module) page.module.setKey(47, down);
};
skip.addEventListener('pointerdown', hold(true));
for (const type of ['pointerup', 'pointerleave', 'pointercancel']) {
  skip.addEventListener(type, hold(false));
}
