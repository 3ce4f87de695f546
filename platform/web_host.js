// The web backend's side in the browser: the canvas the screen is shown on, the keys, the
// sound output the song is queued to, and the clock of what that output has played.
// Linked into each program (--pre-js); the page hands over, on the Module object, the
// `canvas`, the element whose keys the show takes (`keyTarget`) and, optionally,
// callbacks: onMode(width, height), onTextMode(), onScene(name, position), onFrame().
// stopShow() ends a show for good where it stands (the page starts another in its place).

// Queued sound, in interleaved 16-bit stereo chunks numbered by their first frame, played
// out by whichever output the browser has. `next` is the number of the frame played next;
// a run dry plays silence and does not count.
class WavlorSampleQueue {
  constructor() {
    this.chunks = [];
    this.offset = 0;
    this.next = 0;
    this.queued = 0;
  }
  push(samples, first) {
    this.chunks.push({samples, first});
    this.queued += samples.length / 2;
  }
  drop() {
    this.chunks = [];
    this.offset = 0;
    this.queued = 0;
  }
  pull(left, right) {
    let done = 0;
    while (done < left.length && this.chunks.length) {
      const chunk = this.chunks[0];
      if (this.offset === 0) this.next = chunk.first;
      const samples = chunk.samples;
      const count = Math.min(left.length - done, samples.length / 2 - this.offset);
      for (let i = 0; i < count; ++i) {
        left[done + i] = samples[2 * (this.offset + i)] / 32768;
        right[done + i] = samples[2 * (this.offset + i) + 1] / 32768;
      }
      done += count;
      this.offset += count;
      this.next += count;
      this.queued -= count;
      if (2 * this.offset >= samples.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, done);
    right.fill(0, done);
    return done;
  }
}

// Runs in the audio thread: plays the queue and says every few blocks how far it is.
const wavlorFeedProcessorSource = `
${WavlorSampleQueue.toString()}
class WavlorFeedProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = new WavlorSampleQueue();
    this.blocks = 0;
    this.generation = 0;
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.generation !== this.generation) {
        this.generation = message.generation;
        this.queue.drop();
        this.queue.next = 0;
      }
      if (message.samples) this.queue.push(message.samples, message.first);
      if (message.drop) this.queue.drop();
    };
  }
  process(inputs, outputs) {
    const out = outputs[0];
    const played = this.queue.pull(out[0], out[1]);
    if (++this.blocks % 4 === 0 || played < out[0].length) {
      this.port.postMessage({generation: this.generation, next: this.queue.next,
                             queued: this.queue.queued});
    }
    return true;
  }
}
registerProcessor('wavlor-feed', WavlorFeedProcessor);
`;

const WebHost = {
  sampleRate: 44100,
  context: null,
  node: null,         // the AudioWorkletNode, or the ScriptProcessorNode without one
  localQueue: null,   // the queue itself, when it is played on this thread
  generation: 0,
  reported: 0,        // the output's last word: the next frame it plays...
  reportedQueued: 0,  // ...how many it had after it...
  reportedAt: 0,      // ...and when it came
  estimate: 0,
  playing: false,
  silentSince: 0,     // no sound output at all: frames count by the clock from here
  keys: new Uint8Array(128),
  wokeAt: 0,
  busy: 0,
  pictureTime: 0,    // of the busy time, what went to handing the picture over
  soundTime: 0,      // and the sound
  image: null,
  stopped: false,
  keyWatch: null,     // ends the key listeners when the show is stopped

  // Called by the page with an AudioContext made in the click that starts the show (a
  // browser lets sound play only after one). Without a worklet (a page served over plain
  // http from another machine is not a secure context) the queue is played by a
  // ScriptProcessorNode on this thread; without Web Audio the show runs silent.
  async prepareAudio(context) {
    if (!context) return 'none';
    this.context = context;
    this.sampleRate = context.sampleRate;
    try {
      if (!context.audioWorklet) throw new Error('no AudioWorklet here');
      // Once a context: a show started after another on the same output finds the
      // processor there (registered twice, it would fail).
      if (!context.wavlorFeedAdded) {
        const url = URL.createObjectURL(
            new Blob([wavlorFeedProcessorSource], {type: 'application/javascript'}));
        context.wavlorFeedAdded = context.audioWorklet.addModule(url).finally(
            () => URL.revokeObjectURL(url));
      }
      await context.wavlorFeedAdded;
      this.node = new AudioWorkletNode(context, 'wavlor-feed',
                                       {numberOfInputs: 0, outputChannelCount: [2]});
      this.node.port.onmessage = (event) => this.heard(event.data);
    } catch (error) {
      this.localQueue = new WavlorSampleQueue();
      this.node = context.createScriptProcessor(1024, 0, 2);
      this.node.onaudioprocess = (event) => {
        const out = event.outputBuffer;
        this.localQueue.pull(out.getChannelData(0), out.getChannelData(1));
        this.heard({generation: this.generation, next: this.localQueue.next,
                    queued: this.localQueue.queued});
      };
    }
    this.node.connect(context.destination);
    return this.localQueue ? 'ScriptProcessorNode' : 'AudioWorklet';
  },

  heard(message) {
    if (message.generation !== this.generation) return;
    this.reported = message.next;
    this.reportedQueued = message.queued;
    this.reportedAt = performance.now();
  },

  send(message) {
    message.generation = this.generation;
    if (this.localQueue) {
      if (message.samples) this.localQueue.push(message.samples, message.first);
      if (message.drop) this.localQueue.drop();
    } else if (this.node) {
      this.node.port.postMessage(message, message.samples ? [message.samples.buffer] : []);
    }
  },

  audioStart() {
    ++this.generation;
    if (this.localQueue) {
      this.localQueue.drop();
      this.localQueue.next = 0;
    }
    this.send({});
    this.reported = this.reportedQueued = this.estimate = 0;
    this.reportedAt = performance.now();
    this.silentSince = performance.now();
    this.playing = true;
  },

  audioStop() {
    this.send({drop: true});
    this.playing = false;
  },

  audioQueue(pointer, frames, first) {
    const samples = HEAP16.slice(pointer >> 1, (pointer >> 1) + 2 * frames);
    this.send({samples, first});
  },

  audioDrop() {
    this.send({drop: true});
  },

  // The frame of the song the output plays now: its last word, moved on by the time since
  // (never past what it had queued), never going back.
  playedFrame() {
    if (!this.playing) return this.estimate;
    const now = performance.now();
    if (!this.node || this.context.state === 'closed') {
      this.estimate = (now - this.silentSince) / 1000 * this.sampleRate;
      return this.estimate;
    }
    const since = (now - this.reportedAt) / 1000 * this.sampleRate;
    this.estimate = Math.max(this.estimate, this.reported + Math.min(since, this.reportedQueued));
    return this.estimate;
  },

  // What the listener hears now: the frame played, less what still lies between the
  // output and the loudspeaker.
  heardFrame() {
    const context = this.context;
    const latency = context ? (context.outputLatency || context.baseLatency || 0) : 0;
    return Math.max(0, this.playedFrame() - latency * this.sampleRate);
  },

  setMode(width, height) {
    if (this.stopped) return;
    const canvas = Module.canvas;
    canvas.width = width;
    canvas.height = height;
    this.canvasContext = canvas.getContext('2d', {alpha: false});
    this.image = null;
    if (Module.onMode) Module.onMode(width, height);
  },

  textMode() {
    if (!this.stopped && Module.onTextMode) Module.onTextMode();
  },

  // `position`: the music position as the picture is shown.
  present(pointer, width, height, position) {
    if (this.stopped) return;
    Module.picturePosition = position;
    if (!this.canvasContext) return;
    // The canvas reads the program's pixels where they lie: the image is a view of its memory,
    // made again only when the pixels move or the memory grows (which replaces its buffer).
    const image = this.image;
    if (!image || image.width !== width || image.height !== height ||
        image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pointer) {
      this.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, 4 * width * height),
                                 width, height);
    }
    this.canvasContext.putImageData(this.image, 0, 0);
    if (Module.onFrame) Module.onFrame();
  },

  // The show's turns end here: the time it worked since it was last woken counts to the
  // frame being drawn.
  yielding() {
    if (this.wokeAt) this.busy += performance.now() - this.wokeAt;
  },

  woken(resolve) {
    this.wokeAt = performance.now();
    resolve();
  },

  // Of the time worked, what went to handing the sound (or else the picture) over.
  handedOver(sound, milliseconds) {
    if (sound) this.soundTime += milliseconds;
    else this.pictureTime += milliseconds;
  },

  // Back to the browser until it shows the next frame; a hidden tab shows none, so a timer
  // keeps the show going there (a tab that plays sound is not slowed down).
  nextFrame() {
    // A stopped show waits for ever, and is forgotten.
    if (this.stopped) return new Promise(() => {});
    this.yielding();
    if (this.wokeAt) {
      Module.frameTimes.push(this.busy);
      Module.pictureTimes.push(this.pictureTime);
      Module.soundTimes.push(this.soundTime);
    }
    this.busy = this.pictureTime = this.soundTime = 0;
    return new Promise((resolve) => {
      let timer = 0;
      let done = false;
      const wake = () => {
        if (!done) {
          done = true;
          clearTimeout(timer);
          this.woken(resolve);
        }
      };
      if (!document.hidden) requestAnimationFrame(wake);
      timer = setTimeout(wake, document.hidden ? 1000 / 60 : 100);
    });
  },

  sleep(milliseconds) {
    if (this.stopped) return new Promise(() => {});
    this.yielding();
    return new Promise((resolve) => setTimeout(() => this.woken(resolve), milliseconds));
  },

  scene(name, position) {
    Module.frameTimes = [];
    Module.pictureTimes = [];
    Module.soundTimes = [];
    Module.sceneTimes.push({name, frameTimes: Module.frameTimes,
                            pictureTimes: Module.pictureTimes, soundTimes: Module.soundTimes});
    if (!this.stopped && Module.onScene) Module.onScene(name, position);
  },

  // The keys the shows read, by Allegro scancode: F1, ESC, ~ and P.
  scancodes: {F1: 47, Escape: 59, Backquote: 60, KeyP: 16},

  watchKeys(target) {
    this.keyWatch = new AbortController();
    const listening = {signal: this.keyWatch.signal};
    const update = (event, down) => {
      const scancode = this.scancodes[event.code];
      if (scancode === undefined) return;
      // The browser's own use of them (help, stop, find) waits while the show has focus.
      event.preventDefault();
      this.keys[scancode] = down ? 1 : 0;
    };
    target.addEventListener('keydown', (event) => update(event, true), listening);
    target.addEventListener('keyup', (event) => update(event, false), listening);
    // A key let go elsewhere would otherwise stay down.
    target.addEventListener('blur', () => this.keys.fill(0), listening);
  },

  // The show's picture, keys and sound leave the page; its program never runs again.
  stop() {
    this.stopped = true;
    if (this.keyWatch) this.keyWatch.abort();
    this.keys.fill(0);
    if (this.playing) this.audioStop();
    if (this.node) this.node.disconnect();
  },
};

// The time each frame took, and how much of it went to handing the picture and the sound to
// the browser, by scene, for the page's figures.
Module['frameTimes'] = [];
Module['pictureTimes'] = [];
Module['soundTimes'] = [];
Module['sceneTimes'] = [];
Module['prepareAudio'] = (context) => WebHost.prepareAudio(context);
// The page's own buttons hold keys too (a phone has no F1).
Module['setKey'] = (scancode, down) => {
  WebHost.keys[scancode] = down ? 1 : 0;
};
Module['heardFrame'] = () => WebHost.heardFrame();
Module['stopShow'] = () => WebHost.stop();
// Runs the program with its command-line words. A main that has given the browser its turn
// returns to the page at once and finishes much later: the program ends then, as a native one
// does (atexit, and onExit with main's status).
Module['runShow'] = (words) => {
  Module.callMain(words);
  if (!Asyncify.currData) return;
  Asyncify.whenDone().then((status) => {
    try {
      exit(status);
    } catch (error) {
      // exit() leaves by throwing the status, as it would out of main.
      if (!(error instanceof ExitStatus)) throw error;
    }
  });
};
Module['preRun'] = [].concat(Module['preRun'] || [], () => {
  if (Module.keyTarget) WebHost.watchKeys(Module.keyTarget);
});
