// The page: the choice of show, presentation and starting scene (kept in the address, so a link
// opens a given scene), loading the chosen program and its files ahead of the click with its
// progress, the start on a click (browsers let sound play only after one), the picture scaled
// to the page, the console text the programs print; while a show plays, the scene playing
// marked, jumps to another scene (the program started again there), the timeline, screenshots;
// full screen, and the service worker that keeps the page for playing offline.
'use strict';

const page = {
  show: 'wavlor',
  mode: '',
  start: 0,
  running: false,
  ended: false,
  run: 0,          // counts the programs started: a later start makes an earlier one's void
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
  offline: false,  // the service worker keeps this build: the page plays without a network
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

// A new choice; while a show plays, its program is stopped and the new choice started in its
// place, as a seek.
function Choose(change) {
  $('address-note').hidden = true;
  const showChanged = change.show && change.show !== page.show;
  Object.assign(page, change);
  if (showChanged) {
    page.mode = '';
    if (change.start === undefined) page.start = 0;
  }
  history.replaceState(null, '', Address());
  const playing = page.running;
  if (playing) StopShow();
  Render();
  if (playing) {
    Start({seek: true}).catch((error) => Fail(error.message));
  } else if (showChanged) {
    Preload(page.show);
  }
}

// The scene `step` scenes after (or before) the one playing.
function Step(step) {
  const scenes = SHOWS[page.show].scenes;
  const now = scenes.findIndex((s) => s.name === page.scene);
  const from = now >= 0 ? now : scenes.indexOf(SceneAt(page.show, page.start));
  const to = from + step;
  if (to >= 0 && to < scenes.length) Choose({start: scenes[to].start});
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
    button.title = page.running ? 'Jump to this scene' : 'Start at this scene';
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
  MarkPlaying();
  RenderTimeline();
}

// The scene playing, in the list and on the timeline.
function MarkPlaying() {
  for (const element of document.querySelectorAll('[data-scene]')) {
    const playing = page.running && element.dataset.scene === page.scene;
    element.classList.toggle('playing', playing);
    if (playing) element.setAttribute('aria-current', 'true');
    else element.removeAttribute('aria-current');
  }
}

// ---- The timeline: the song's length, the scenes along it, the position shown ------------

const songs = {};  // each show's song times (SongTimes), once its files are in

function RenderTimeline() {
  const song = songs[page.show];
  const scenes = SHOWS[page.show].scenes;
  const strip = $('timeline-scenes');
  strip.replaceChildren();
  $('timeline').hidden = !song;
  if (!song) return;
  scenes.forEach((scene, i) => {
    const from = SongFraction(song, scene.start);
    const to = i + 1 < scenes.length ? SongFraction(song, scenes[i + 1].start) : 1;
    const segment = document.createElement('div');
    segment.className = 'segment';
    segment.dataset.scene = scene.name;
    segment.style.left = `${from * 100}%`;
    segment.style.width = `${(to - from) * 100}%`;
    segment.title = `${SceneLabel(scene.name)} (${PositionText(scene.start)})`;
    strip.append(segment);
  });
  MarkPlaying();
  MoveTimeline(page.running && page.module ? page.module.picturePosition : page.start);
}

function MoveTimeline(position) {
  const song = songs[page.show];
  const now = $('timeline-now');
  if (!song || position === undefined) return;
  now.hidden = false;
  now.style.left = `${SongFraction(song, position) * 100}%`;
}

// A click on the timeline starts the scene under it, at its start.
function TimelineClicked(event) {
  const song = songs[page.show];
  if (!song) return;
  const box = $('timeline').getBoundingClientRect();
  const at = (event.clientX - box.left) / box.width;
  let chosen = SHOWS[page.show].scenes[0];
  for (const scene of SHOWS[page.show].scenes) {
    if (SongFraction(song, scene.start) <= at) chosen = scene;
  }
  Choose({start: chosen.start});
}

// ---- Loading: the program's code compiled and its files fetched before the click ----------

const loads = {};
// Bytes of each show's files arrived, of those it needs (their sizes as the build listed them
// in site_files.js; a file the list lacks counts as it arrives).
const progress = {};

function ListedSize(file) {
  return typeof kSite !== 'undefined' && kSite.files[file] || 0;
}

// The reason a file could not be loaded, naming it.
function LoadError(url, why) {
  return new Error(`cannot load ${url} (${why})`);
}

function LoadScript(url, counted) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = () => {
      counted(ListedSize(url));
      resolve();
    };
    script.onerror = () => reject(LoadError(url, 'the server or the network did not give it'));
    document.head.append(script);
  });
}

// A file's response, its body counted as it arrives.
async function Fetched(url, counted) {
  let response;
  try {
    response = await fetch(url);
  } catch (error) {
    throw LoadError(url, 'no answer from the network');
  }
  if (!response.ok) throw LoadError(url, `${response.status} ${response.statusText}`.trim());
  if (!response.body) return response;
  const reader = response.body.getReader();
  const stream = new ReadableStream({
    async pull(controller) {
      try {
        const {done, value} = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        counted(value.byteLength);
        controller.enqueue(value);
      } catch (error) {
        controller.error(LoadError(url, 'the download broke off'));
      }
    },
  });
  return new Response(stream, {headers: response.headers});
}

function Preload(name) {
  if (!loads[name]) {
    const state = progress[name] = {loaded: 0, total: 0, failed: ''};
    const files = SHOWS[name].files.map((file) => `assets/${file}`);
    for (const file of [`${name}.js`, `${name}.wasm`, ...files]) state.total += ListedSize(file);
    const counted = (bytes) => {
      state.loaded += bytes;
      if (name === page.show) ShowProgress();
    };
    // Compiled as it downloads where the host names its type; as a whole otherwise.
    const whole = () => Fetched(`${name}.wasm`, () => {}).then((r) => r.arrayBuffer())
                            .then((bytes) => WebAssembly.compile(bytes));
    const compiled = WebAssembly.compileStreaming ?
        WebAssembly.compileStreaming(Fetched(`${name}.wasm`, counted)).catch((error) => {
          if (/cannot load/.test(error.message)) throw error;
          return whole();
        }) : Fetched(`${name}.wasm`, counted).then((r) => r.arrayBuffer())
                 .then((bytes) => WebAssembly.compile(bytes));
    const fetched = Promise.all(files.map(
        (file) => Fetched(file, counted).then((r) => r.arrayBuffer())));
    loads[name] = Promise.all([LoadScript(`${name}.js`, counted), compiled, fetched]);
    loads[name].then(([, , bytes]) => {
      const song = SHOWS[name].files.findIndex((file) => file.endsWith('.xm'));
      songs[name] = SongTimes(new Uint8Array(bytes[song]));
      state.done = true;
      if (name === page.show) {
        ShowProgress();
        RenderTimeline();
      }
      KeepForOffline();
    }, (error) => {
      // Asked for again, it is loaded again.
      delete loads[name];
      state.failed = error.message;
      if (name === page.show) ShowLoadFailure(error.message);
    });
  }
  if (name === page.show) ShowProgress();
  return loads[name];
}

function Megabytes(bytes) {
  return (bytes / 1e6).toFixed(1);
}

// The loading's progress on the start button and in the bar below.
function ShowProgress() {
  const state = progress[page.show];
  const loading = state && !state.done && !state.failed;
  $('loading').hidden = !loading;
  if (!loading) return;
  const share = state.total ? Math.min(1, state.loaded / state.total) : 0;
  $('load-progress').value = share;
  $('load-text').textContent = state.total ?
      `Loading: ${Math.round(share * 100)}% of ${Megabytes(state.total)} MB` :
      `Loading: ${Megabytes(state.loaded)} MB`;
  if (page.running && !page.scene) {
    $('now-playing').textContent = `${SHOWS[page.show].title}: ${$('load-text').textContent}`;
  }
}

function ShowMessage(text) {
  const message = $('message');
  message.textContent = text;
  message.hidden = !text;
}

function ShowLoadFailure(text) {
  ShowProgress();
  ShowMessage(`${SHOWS[page.show].title} cannot start: ${text}. Reload the page to try again.`);
}

// ---- Offline: the service worker keeps this build's files once the show's are in ----------

function KeepForOffline() {
  if (!('serviceWorker' in navigator) || typeof kSite === 'undefined' || KeepForOffline.asked) {
    return;
  }
  KeepForOffline.asked = true;
  const kept = () => {
    page.offline = true;
    $('offline-note').hidden = false;
  };
  if (navigator.serviceWorker.controller) {
    caches.has(`wavlor-${kSite.version}`).then((has) => has && kept());
  }
  navigator.serviceWorker.register('service-worker.js').then(() => {
    navigator.serviceWorker.ready.then(() => {
      // In charge once installed with every file of its build.
      if (navigator.serviceWorker.controller) kept();
      navigator.serviceWorker.addEventListener('controllerchange', kept);
    });
  }).catch(() => {});
}

// ---- Running a show ----------------------------------------------------------------------

function Print(line) {
  consoleText.textContent += line + '\n';
}

function Fail(message) {
  page.running = false;
  consoleText.hidden = false;
  canvas.hidden = true;
  $('screenshot').disabled = true;
  Print(`\n${message}`);
  $('now-playing').textContent = 'The show stopped: ' + message;
  ShowMessage(`The show stopped: ${message}.`);
}

// Square pixels at the largest whole factor that fits, from twice the picture's size; below
// that, as large as fits (on a phone, the screen's width).
function Fit() {
  const full = document.fullscreenElement === stage || document.body.classList.contains('enlarged');
  const narrow = window.matchMedia('(max-width: 760px)').matches;
  const width = full ? window.innerWidth : stage.clientWidth;
  const height = full || narrow ? window.innerHeight :
      Math.max(200, window.innerHeight - stage.getBoundingClientRect().top - 120);
  const fits = Math.min(width / page.screenWidth, height / page.screenHeight);
  const factor = fits >= 2 ? Math.floor(fits) : fits;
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

// The program stopped where it stands, for another to start in its place.
function StopShow() {
  ++page.run;
  if (page.module) page.module.stopShow();
  page.module = null;
  page.running = false;
  page.scene = '';
}

// `seek`: a show playing was stopped for this one: the last picture stays until the new one's.
async function Start({seek = false} = {}) {
  if (page.running) return;
  const run = ++page.run;
  page.clickAt = performance.now();
  page.firstFrameAt = 0;
  page.frames = 0;
  page.scene = '';
  page.running = true;
  page.ended = false;
  $('start').hidden = true;
  $('stop').hidden = false;
  ShowMessage('');
  consoleText.textContent = '';
  if (!seek) {
    consoleText.hidden = false;
    canvas.hidden = true;
    $('screenshot').disabled = true;
  }
  stage.focus({preventScroll: true});
  NowPlaying();
  ShowProgress();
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
  if (run !== page.run) return;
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
      $('screenshot').disabled = false;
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
      MarkPlaying();
    },
    onFrame() {
      if (!page.frames++) page.firstFrameAt = performance.now();
      if (page.module) MoveTimeline(page.module.picturePosition);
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
  page.createdAt = performance.now();
  const output = await audio;
  if (run !== page.run) {
    module.stopShow();
    return;
  }
  page.module = module;
  page.audioOutput = output;
  page.mainAt = performance.now();
  module.runShow(page.mode ? [page.mode] : []);
}

// The picture as shown, at the screen's own size, saved by the browser as a PNG file.
function Screenshot() {
  if (canvas.hidden || !page.module) return;
  const scene = page.scene ? SceneLabel(page.scene).toLowerCase().replace(/ /g, '-') : 'start';
  const name = `${page.show}-${scene}-${PositionText(page.module.picturePosition)}.png`;
  canvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }, 'image/png');
}

// ---- Wiring --------------------------------------------------------------------------------

ReadAddress();
Render();
Fit();
Preload(page.show);

$('start').addEventListener('click', () => Start().catch((error) => Fail(error.message)));
$('mode').addEventListener('change', (event) => Choose({mode: event.target.value}));
$('stop').addEventListener('click', () => location.assign(Address()));
$('screenshot').addEventListener('click', Screenshot);
$('timeline').addEventListener('click', TimelineClicked);

// Full screen where the browser can; elsewhere (a phone without it) the picture enlarged to
// the window, the rest of the page hidden until the cross is touched.
function Enlarge(on) {
  document.body.classList.toggle('enlarged', on);
  $('leave-enlarged').hidden = !on;
  Fit();
}
$('full-screen').addEventListener('click', () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (document.fullscreenEnabled && stage.requestFullscreen) {
    stage.requestFullscreen().then(() => {
      // Where the browser allows it, Esc then reaches the show (held, it still leaves).
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape', 'F1']);
    });
  } else {
    Enlarge(!document.body.classList.contains('enlarged'));
  }
});
$('leave-enlarged').addEventListener('click', () => Enlarge(false));
document.addEventListener('fullscreenchange', Fit);
window.addEventListener('resize', Fit);

// The keyboard stays with the picture after a button or the timeline is used (the show's keys
// work on, with no second click). A key goes to the show only while the picture has it.
document.addEventListener('click', (event) => {
  if (event.target.closest('button, #timeline') && !event.target.closest('#start')) {
    stage.focus({preventScroll: true});
  }
});
$('mode').addEventListener('change', () => stage.focus({preventScroll: true}));

// The page's own keys on the picture: the next and previous scene, and the screenshot key.
let tildeHeld = false;
const kSteps = {PageDown: 1, KeyN: 1, PageUp: -1, KeyB: -1};
stage.addEventListener('keydown', (event) => {
  if (event.code === 'Backquote') tildeHeld = true;
  if (event.ctrlKey || event.altKey || event.metaKey || !page.running) return;
  if (kSteps[event.code]) {
    event.preventDefault();
    if (!event.repeat) Step(kSteps[event.code]);
  } else if (event.code === 'KeyP' && tildeHeld && page.show === 'wavlor2' && !event.repeat) {
    Screenshot();
  }
});
stage.addEventListener('keyup', (event) => {
  if (event.code === 'Backquote') tildeHeld = false;
});
stage.addEventListener('blur', () => {
  tildeHeld = false;
});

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
