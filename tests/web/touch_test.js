// SPDX-License-Identifier: MIT
// The page on a touch screen without a keyboard (a phone, emulated): the touch bar under the
// picture types the editor's keys, and what it does shows as the replay of the same keys shows;
// the extended editor's question before it ends is answered by touch.
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const h = require('./harness.js');

const phone = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

const browser = h.browserForFile();

const withPhone = (run, query = '') => h.withEditor(browser.session, run, query, phone);

// The bar's name of a key ("Ctrl+Z") as puppeteer names it ("Control+z"), for the replay.
function keyOfBar(name) {
  const keys = { ESC: 'Escape', PgUp: 'PageUp', PgDn: 'PageDown' };
  if (name.startsWith('Ctrl+')) return `Control+${name.slice(5).toLowerCase()}`;
  return keys[name] || name;
}

// Steps { bar: NAME } tap a button of the bar, { tap: [x, y] } the picture; done on the page, and
// as the keys and clicks of the replay.
async function performTouches(page, steps) {
  for (const step of steps) {
    if (step.bar) await h.tapBar(page, step.bar);
    if (step.tap) await h.tap(page, ...step.tap);
    await h.settle(page);
  }
}
const asReplayed = (steps) => steps.map((step) => (step.bar ? { keys: [keyOfBar(step.bar)] } : { click: step.tap }));

test('on a touch screen the bar shows, and each of its buttons does what its key does in the replay', () =>
  withPhone(async (page) => {
    assert.ok(await page.$eval('#touch-bar', (bar) => bar.getBoundingClientRect().height > 0), 'no touch bar');
    const groups = [
      ['pixels tapped, then the transforms', [{ tap: [8, 8] }, { tap: [24, 8] }, { tap: [24, 40] }, { bar: 'H' },
        { bar: 'V' }, { bar: 'R' }, { bar: 'I' }]],
      ['undo and redo', [{ bar: 'Ctrl+Z' }, { bar: 'Ctrl+Z' }, { bar: 'Ctrl+Y' }]],
      ['copy, another character, paste, clear, undo', [{ bar: 'Ctrl+C' }, { tap: [200 + 8 * 5, 8 * 2] },
        { bar: 'Ctrl+V' }, { bar: 'C' }, { bar: 'Ctrl+Z' }]],
      ['a range marked by touch, inverted whole; paste over', [{ bar: 'm' }, { tap: [200 + 8 * 8, 8 * 2] }, { bar: 'm' },
        { bar: 'I' }, { bar: 'Ctrl+C' }, { tap: [200 + 8 * 2, 8 * 6] }, { bar: 'Ctrl+O' }]],
      ['help and its pages', [{ bar: 'F1' }, { bar: 'PgDn' }, { bar: 'PgUp' }]],
      ['back from help, save, put the palette', [{ bar: 'n' }, { bar: 's' }, { bar: 'p' }]],
    ];
    const done = [];
    for (const [what, steps] of groups) {
      await performTouches(page, steps);
      done.push(...asReplayed(steps));
      await h.assertPageShows(page, h.editorFolder(), done, what, '--extended');
    }
    assert.strictEqual(await page.evaluate(() => window.scrollX), 0, 'the page scrolled sideways');
  }));

test('every key of the bar but the answers has a command in the extended mode', () =>
  withPhone(async (page) => {
    const names = await page.$$eval('#touch-bar button', (buttons) => buttons.map((b) => b.dataset.key));
    const unclaimed = [];
    for (const name of names.filter((n) => n !== 'y' && n !== 'n' && n !== 'ESC')) {
      const key = keyOfBar(name);
      const ctrl = key.startsWith('Control+');
      const claimed = await page.evaluate((k, c) => editor.module.glyph13.press(k, c), ctrl ? key.slice(8) : key, ctrl);
      if (!claimed) unclaimed.push(name);
      await h.settle(page);
    }
    assert.deepStrictEqual(unclaimed, []);
  }));

test('with a mouse the bar is hidden until asked for, and its buttons work by click', async () => {
  const { context, page } = await h.openEditor(browser.session, '');
  try {
    const barHeight = () => page.$eval('#touch-bar', (bar) => bar.getBoundingClientRect().height);
    assert.strictEqual(await barHeight(), 0, 'the bar shows without a touch screen');
    await page.click('#show-touch-bar');
    assert.ok((await barHeight()) > 0, 'the bar does not show when asked for');
    await h.perform(page, [{ keys: [' ', 'ArrowRight', ' '] }]);
    for (const name of ['H', 'R', 'Ctrl+Z']) {
      await page.click(`#touch-bar button[data-key="${name}"]`);
      await h.settle(page);
    }
    await h.perform(page, [{ keys: ['ArrowDown', ' '] }]);  // the keyboard still reaches the editor
    await h.assertPageShows(page, h.editorFolder(),
      [{ keys: [' ', 'ArrowRight', ' ', 'H', 'R', 'Control+z', 'ArrowDown', ' '] }], 'after the clicks', '--extended');
  } finally {
    await context.close();
  }
});

// With a change not saved, the mode switch makes the extended editor ask; the bar answers.
for (const [answer, saved] of [['n', false], ['y', true]]) {
  test(`the question before the editor ends is answered by touch: ${answer}`, () =>
    withPhone(async (page) => {
      const steps = [{ tap: [8, 8] }];
      await performTouches(page, steps);
      const radio = await page.$('input[value=classic]');
      const box = await radio.boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => /asks before it ends/.test(document.getElementById('status').textContent),
        { timeout: h.timeout });
      await h.tapBar(page, answer);
      await page.waitForFunction(() => document.body.dataset.mode === 'classic' && document.body.dataset.editor === 'running',
        { timeout: h.timeout });
      await h.settle(page);
      const folder = h.editorFolder();
      if (saved) h.replay(folder, [...asReplayed(steps), { keys: ['s'] }], '--extended');
      await h.assertPageShows(page, folder, [], `in the classic mode after ${answer}`);
      const font = await page.evaluate(() => Array.from(editor.module.FS.readFile('/glyph13/fnt8x8.fnt')));
      assert.deepStrictEqual(Buffer.from(font), fs.readFileSync(path.join(folder, 'fnt8x8.fnt')));
    }));
}
