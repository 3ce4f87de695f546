#!/usr/bin/env node
// The page's timeline (web/shows.js SongTimes, SongFraction) on small XM files made here: the
// rows of each order, speed and tempo set in a row, a pattern played twice, rows looped and
// delayed, a pattern with no data, positions past a pattern's end or past the song, and bytes
// that are no XM module.
//   node timeline_test.js
'use strict';

const assert = require('assert');
const test = require('node:test');
const {SongTimes, SongFraction} = require('../../web/shows.js');

// An XM file of two channels: `orders` the pattern numbers played, `patterns` each as its row
// count and its timing effects by row ([effect, parameter]); speed 6, tempo 125 at start.
function Xm(orders, patterns) {
  const header = Buffer.alloc(60 + 276);
  header.write('Extended Module: ', 0, 'latin1');
  header.writeUInt32LE(276, 60);
  header.writeUInt16LE(orders.length, 64);
  header.writeUInt16LE(2, 68);
  header.writeUInt16LE(patterns.length, 70);
  header.writeUInt16LE(6, 76);
  header.writeUInt16LE(125, 78);
  orders.forEach((p, i) => header.writeUInt8(p, 80 + i));
  const parts = [header];
  for (const {rows, settings = {}, empty = false} of patterns) {
    const cells = [];
    for (let row = 0; !empty && row < rows; ++row) {
      // Channel 0 packed (effect and parameter only); channel 1 unpacked, five bytes.
      if (settings[row]) cells.push(0x98, ...settings[row]);
      else cells.push(0x80);
      cells.push(0, 0, 0, 0, 0);
    }
    const head = Buffer.alloc(9);
    head.writeUInt32LE(9, 0);
    head.writeUInt16LE(rows, 5);
    head.writeUInt16LE(cells.length, 7);
    parts.push(head, Buffer.from(cells));
  }
  return new Uint8Array(Buffer.concat(parts));
}

const kRow = 6 * 2.5 / 125;  // a row at speed 6, tempo 125

function Near(actual, expected, what) {
  assert(Math.abs(actual - expected) < 1e-9, `${what}: ${actual}, expected ${expected}`);
}

test('rows, speed and tempo as the song sets them, in play order', () => {
  // Pattern 1 doubles the speed from its row 2 (speed 3) and sets tempo 250 at row 4; pattern
  // 0 comes again after it, at the speed and tempo left.
  const song = SongTimes(Xm([0, 1, 0, 2], [
    {rows: 4},
    {rows: 8, settings: {2: [0x0f, 3], 4: [0x0f, 250]}},
    {rows: 16, empty: true},
  ]));
  assert.deepStrictEqual(song.starts.map((rows) => rows.length), [4, 8, 4, 16]);
  Near(song.starts[1][0], 4 * kRow, 'order 1');
  Near(song.starts[1][3], 4 * kRow + 2 * kRow + kRow / 2, 'order 1, after the speed change');
  const third = 4 * kRow + 2 * kRow + 2 * kRow / 2 + 4 * kRow / 4;
  Near(song.starts[2][0], third, 'order 2, at the speed and tempo left');
  Near(song.length, third + 20 * kRow / 4, 'the song');
});

test('rows looped and delayed count each time they play, from their first', () => {
  // Rows 1 to 2 played three times in all (E60 at row 1, E62 at row 2), row 4 held for two
  // more rows' time (EE2).
  const song = SongTimes(Xm([0, 0], [{rows: 6, settings: {1: [0x0e, 0x60], 2: [0x0e, 0x62],
                                                          4: [0x0e, 0xe2]}}]));
  const expected = [0, 1, 2, 7, 8, 11].map((rows) => rows * kRow);
  song.starts[0].forEach((t, row) => Near(t, expected[row], `row ${row}`));
  // Played again in the next order, the loop is counted afresh.
  Near(song.starts[1][0], 12 * kRow, 'order 1');
  Near(song.length, 24 * kRow, 'the song');
});

test('where a position lies along the song', () => {
  const song = SongTimes(Xm([0, 1], [{rows: 4}, {rows: 12}]));
  for (const [position, fraction] of [
    [0x0000, 0], [0x0002, 2 / 16], [0x0100, 4 / 16], [0x010b, 15 / 16],
    [0x0020, 3 / 16],  // a row past its pattern's end: the last
    [0x0200, 1], [0xffff, 1],  // past the last order: the end
  ]) {
    Near(SongFraction(song, position), fraction, `position ${position.toString(16)}`);
  }
});

test('bytes that are no XM module', () => {
  assert.strictEqual(SongTimes(new Uint8Array(10)), null);
  assert.strictEqual(SongTimes(new TextEncoder().encode('RIFF'.padEnd(400))), null);
  // Patterns said to be there but cut off.
  const cut = Xm([0], [{rows: 4}]).slice(0, 340);
  assert.strictEqual(SongTimes(cut), null);
});
