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

if (typeof module !== 'undefined') {
  module.exports = {SHOWS, SceneLabel, PositionText, ChoiceFrom};
}
