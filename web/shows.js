// The two shows as the page offers them: their files, presentations and scenes, each scene with
// the music position it begins at (order * 256 + row, as WAVLOR_START takes it), and the choice
// an address asks for.
'use strict';

const SHOWS = {
  wavlor: {
    title: 'Wavlor',
    summary: '256 colours at 320x200, ten scenes',
    files: ['wavlor.dat', 'wavlor.xm', 'world.asc', 'cube.asc', 'patate.asc', 'bizar.asc',
            'bizar2.asc'],
    modes: [{word: '', label: '320x200'}],
    scenes: [
      {name: 'PartCredits', start: 0x0000},
      {name: 'PartTitle', start: 0x0420},
      {name: 'PartParticles', start: 0x0800},
      {name: 'PartTunnel', start: 0x0b00},
      {name: 'PartVertexPlasma', start: 0x0e00},
      {name: 'PartPulseCube', start: 0x1100},
      {name: 'PartCity', start: 0x1500},
      {name: 'PartEye', start: 0x1700},
      {name: 'PartEyeGore', start: 0x1900},
      {name: 'PartFinal', start: 0x1b00},
    ],
  },
  wavlor2: {
    title: 'Wavlor 2',
    summary: 'hicolor at 320x200, nine scenes and a closing scroller',
    files: ['wavlor2.dat', 'wavlor2.xm'],
    // The program's first word; the full-screen words are the same pictures on a page.
    modes: [
      {word: '', label: '320x200'},
      {word: '2x', label: '640x400, doubled'},
      {word: '240', label: '320x240, black bands'},
      {word: '240b', label: '320x240, stretched'},
      {word: '480', label: '640x480, doubled, black bands'},
      {word: '480b', label: '640x480, stretched'},
    ],
    scenes: [
      {name: 'PartLights', start: 0x0000},
      {name: 'PartSparks', start: 0x0400},
      {name: 'PartTunnelFlight', start: 0x0710},
      {name: 'PartBumpBlobs', start: 0x0b00},
      {name: 'PartDotCloud', start: 0x0e00},
      {name: 'PartObjectGrid', start: 0x1100},
      {name: 'PartPanels', start: 0x1400},
      {name: 'PartWobble', start: 0x1a00},
      {name: 'PartFinale', start: 0x1f00},
      {name: 'PartEndScroll', start: 0x2400},
    ],
  },
};

// "PartTunnelFlight" as "Tunnel flight".
function SceneLabel(name) {
  const words = name.replace(/^Part/, '').replace(/([a-z])([A-Z])/g, '$1 $2');
  return words.charAt(0) + words.slice(1).toLowerCase();
}

function PositionText(position) {
  return '0x' + position.toString(16).padStart(4, '0');
}

// A value from the address as a line quotes it: control characters escaped, a long one cut.
function Quoted(value) {
  return JSON.stringify(value.length > 32 ? value.slice(0, 32) + '...' : value);
}

// A start position as the address writes it: "0x1a00", or decimal.
function ParsePosition(text) {
  if (/^0x[0-9a-f]{1,4}$/i.test(text)) return parseInt(text, 16);
  if (/^\d{1,5}$/.test(text)) return parseInt(text, 10);
  return NaN;
}

// The choice an address's query asks for ("?show=wavlor2&start=0x1a00&mode=2x"): show, mode
// word and start position, each looked up in the shows' own table only (a name such as
// "toString" is no show). An address with any of them unknown opens the default choice, and
// `note` says what was not used; an empty value counts as none given.
function ChoiceFrom(search) {
  const params = new URLSearchParams(search);
  const chosen = {show: 'wavlor', mode: '', start: 0, note: ''};
  const show = params.get('show') || chosen.show;
  const mode = params.get('mode') || '';
  const start = params.get('start') || '';
  let problem = '';
  if (!Object.hasOwn(SHOWS, show)) {
    problem = `no show ${Quoted(show)}`;
  } else if (!SHOWS[show].modes.some((m) => m.word === mode.toLowerCase())) {
    problem = `${SHOWS[show].title} has no presentation ${Quoted(mode)}`;
  } else if (start && !SHOWS[show].scenes.some((s) => s.start === ParsePosition(start))) {
    problem = `no scene of ${SHOWS[show].title} starts at ${Quoted(start)}`;
  }
  if (problem) {
    chosen.note = `The address was not used (${problem}): here is ${SHOWS[chosen.show].title}` +
                  ' from the beginning.';
    return chosen;
  }
  return {show, mode: mode.toLowerCase(), start: start ? ParsePosition(start) : 0, note: ''};
}

// The song's time, order by order, from an XM file: its order list, its patterns' rows, the
// speed and tempo it starts at and sets in its rows (effect F), and the rows its patterns play
// again (loops, E6x, and delays, EEx). `starts[order][row]` is when that row first begins, in
// seconds, on a play through the order list (jumps and breaks aside, which neither song has);
// `length` the song's end. Null for bytes that are no XM module.
function SongTimes(bytes) {
  const data = new DataView(bytes.buffer || bytes, bytes.byteOffset || 0, bytes.byteLength);
  const magic = new Uint8Array(data.buffer, data.byteOffset, Math.min(17, data.byteLength));
  if (String.fromCharCode(...magic) !== 'Extended Module: ' || data.byteLength < 336) return null;
  const orderCount = Math.min(data.getUint16(64, true), 256);
  const channels = data.getUint16(68, true);
  const patternCount = data.getUint16(70, true);
  // Each pattern as its rows' timing effects: [row][k] = [effect, parameter].
  const patterns = [];
  let at = 60 + data.getUint32(60, true);
  for (let p = 0; p < patternCount; ++p) {
    if (at + 9 > data.byteLength) return null;
    const rowCount = data.getUint16(at + 5, true);
    const packed = data.getUint16(at + 7, true);
    let cell = at + data.getUint32(at, true);
    const end = Math.min(cell + packed, data.byteLength);
    const rows = [];
    for (let row = 0; row < rowCount; ++row) {
      const settings = [];
      for (let channel = 0; packed && channel < channels && cell < end; ++channel) {
        const first = data.getUint8(cell);
        const fields = first & 0x80 ? first : 0x1f;
        if (first & 0x80) ++cell;
        const values = [];
        for (let bit = 0; bit < 5; ++bit) {
          values.push(fields & (1 << bit) && cell < end ? data.getUint8(cell++) : 0);
        }
        if ((values[3] === 0x0f && values[4]) || values[3] === 0x0e) {
          settings.push([values[3], values[4]]);
        }
      }
      rows.push(settings);
    }
    patterns.push(rows);
    at = end;
  }
  let speed = data.getUint16(76, true) || 6;
  let tempo = data.getUint16(78, true) || 125;
  let time = 0;
  const starts = [];
  for (let order = 0; order < orderCount; ++order) {
    const rows = patterns[data.getUint8(80 + order)] || [];
    const begins = new Array(rows.length);
    let loopFrom = 0;
    let loopsLeft = 0;
    for (let row = 0; row < rows.length;) {
      let delay = 0;
      let back = false;
      for (const [effect, value] of rows[row]) {
        if (effect === 0x0f) {
          if (value < 0x20) speed = value;
          else tempo = value;
        } else if (value >> 4 === 0x6) {
          if (!(value & 15)) loopFrom = row;
          else if (loopsLeft) back = --loopsLeft > 0;
          else back = Boolean(loopsLeft = value & 15);
        } else if (value >> 4 === 0xe) {
          delay = value & 15;
        }
      }
      if (begins[row] === undefined) begins[row] = time;
      time += (1 + delay) * speed * 2.5 / tempo;  // a tick lasts 2.5 / tempo seconds
      row = back ? loopFrom : row + 1;
    }
    starts.push(begins);
  }
  return {starts, length: time};
}

// Where a music position lies along the song, 0 at its start to 1 at its end. A row beyond
// its pattern's end counts as the last; a position past the last order (a show held there)
// as the end.
function SongFraction(song, position) {
  const begins = song.starts[position >> 8];
  if (!song.length || !begins) return 1;
  if (!begins.length) return 0;
  return begins[Math.min(position & 0xff, begins.length - 1)] / song.length;
}

if (typeof module !== 'undefined') {
  module.exports = {SHOWS, SceneLabel, PositionText, ChoiceFrom, SongTimes, SongFraction};
}
