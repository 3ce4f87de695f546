// The two shows as the page offers them: their files, presentations and scenes, each scene with
// the music position it begins at (order * 256 + row, as WAVLOR_START takes it).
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

if (typeof module !== 'undefined') module.exports = {SHOWS, SceneLabel, PositionText};
