#!/usr/bin/env node
// The choice the page reads from its address (web/shows.js ChoiceFrom), for a table of
// addresses: those it can use, and those it answers with the default choice and a note.
//   node address_test.js
'use strict';

const assert = require('assert');
const test = require('node:test');
const {ChoiceFrom} = require('../../web/shows.js');

const kDefault = {show: 'wavlor', mode: '', start: 0};

// Query, and the choice read from it.
const kUsed = [
  ['', kDefault],
  ['?', kDefault],
  ['?show=wavlor', kDefault],
  ['?show=&start=&mode=', kDefault],
  ['?show=wavlor&start=0x0b00', {show: 'wavlor', mode: '', start: 0x0b00}],
  ['?show=wavlor2&start=0x1a00&mode=2x', {show: 'wavlor2', mode: '2x', start: 0x1a00}],
  ['?show=wavlor2&start=0X1A00&mode=480B', {show: 'wavlor2', mode: '480b', start: 0x1a00}],
  ['?show=wavlor2&start=1808', {show: 'wavlor2', mode: '', start: 0x0710}],
  ['?show=wavlor2&start=0x0', {show: 'wavlor2', mode: '', start: 0}],
  ['?start=0x1b00&utm=x', {show: 'wavlor', mode: '', start: 0x1b00}],
  ['show=wavlor2&mode=240', {show: 'wavlor2', mode: '240', start: 0}],
  ['?show=wavlor2&show=toString', {show: 'wavlor2', mode: '', start: 0}],
];

// Query, and what the note must name.
const kIgnored = [
  ['?show=toString', /no show "toString"/],
  ['?show=__proto__', /no show "__proto__"/],
  ['?show=__proto__&start=zz', /no show "__proto__"/],
  ['?show=constructor&mode=2x', /no show "constructor"/],
  ['?show=hasOwnProperty', /no show "hasOwnProperty"/],
  ['?show=Wavlor2', /no show "Wavlor2"/],
  ['?show=wavlor&mode=2x', /Wavlor has no presentation "2x"/],
  ['?show=wavlor2&mode=toString', /Wavlor 2 has no presentation "toString"/],
  ['?show=wavlor2&mode=__proto__', /Wavlor 2 has no presentation "__proto__"/],
  ['?show=wavlor2&start=zz', /no scene of Wavlor 2 starts at "zz"/],
  ['?show=wavlor2&start=0x0b01', /no scene of Wavlor 2 starts at "0x0b01"/],
  ['?show=wavlor&start=0x0710', /no scene of Wavlor starts at "0x0710"/],
  ['?show=wavlor&start=0xfffff', /starts at "0xfffff"/],
  ['?show=wavlor&start=-0', /starts at "-0"/],
  ['?show=wavlor&start=0x', /starts at "0x"/],
  ['?show=wavlor&start=1e3', /starts at "1e3"/],
  ['?show=wavlor&start=%200xb00', /starts at " 0xb00"/],
  ['?start=constructor', /starts at "constructor"/],
  // Control characters escaped and a long value cut, so that the note stays one short line.
  ['?show=%0a%1b[2J', /no show "\\n\\u001b\[2J"/],
  [`?show=${'x'.repeat(5000)}`, /no show "x{32}\.\.\."\)/],
];

test('addresses the page can use give their choice, with no note', () => {
  for (const [query, expected] of kUsed) {
    assert.deepStrictEqual(ChoiceFrom(query), {...expected, note: ''}, query);
  }
});

test('an address the page cannot use opens the default choice with a note saying why', () => {
  for (const [query, reason] of kIgnored) {
    const {note, ...choice} = ChoiceFrom(query);
    assert.deepStrictEqual(choice, kDefault, query);
    assert.match(note, reason, query);
    assert.match(note, /^The address was not used \(.*\): here is Wavlor from the beginning\.$/,
                 query);
    assert(!note.includes('\n') && note.length < 160, `${query}: ${note}`);
  }
});
