// SPDX-License-Identifier: MIT
// The page and the storage it shares: leaving the page with unsaved work asks first (in either
// mode), and two tabs of the same storage ask before one overwrites what the other saved, as the
// extended editor asks on the desktop when another program changed its file.
'use strict';
const assert = require('node:assert');
const { test } = require('node:test');
const h = require('./harness.js');

const browser = h.browserForFile();

// The dialogs' types while the page is loaded again.
async function dialogsOfReload(page) {
  const seen = [];
  const record = (dialog) => seen.push(dialog.type());
  page.on('dialog', record);
  await page.reload();
  await h.settle(page);
  page.off('dialog', record);
  return seen;
}

for (const [mode, query] of [['classic', '?mode=classic'], ['extended', '?mode=extended']]) {
  test(`in the ${mode} mode, leaving the page asks first with unsaved work only`, async () => {
    const { context, page } = await h.openEditor(browser.session, query);
    try {
      await h.perform(page, [{ keys: ['ArrowRight'] }]);  // a move is no work
      assert.deepStrictEqual(await dialogsOfReload(page), [], 'asked without a change');
      for (const [what, keys, asked] of [['a pixel', [' '], true], ['a saved pixel', [' ', 's'], false],
        ['a colour changed', [], true], ['a put palette', ['p'], false]]) {
        await h.perform(page, [{ keys }]);
        if (what === 'a colour changed') await h.perform(page, [{ drag: [[140, 190], [140, 150]] }]);
        assert.deepStrictEqual(await dialogsOfReload(page), asked ? ['beforeunload'] : [], what);
        if (asked) await h.perform(page, [{ keys: ['s', 'p'] }]);  // the reload kept the page: save it all
        if (asked) assert.deepStrictEqual(await dialogsOfReload(page), [], `${what}, then saved`);
      }
    } finally {
      await context.close();
    }
  });
}

async function storedFont(page) {
  return page.evaluate(() => Array.from(editor.module.FS.readFile('/glyph13/fnt8x8.fnt')).join());
}

test('a save after another tab saved asks "File changed on disk", and n keeps the other tab\'s font', async () => {
  const { context, page: first } = await h.openEditor(browser.session, '?mode=extended');
  try {
    const second = await context.newPage();
    second.on('dialog', (dialog) => dialog.accept());
    await second.goto(browser.session.url);
    await h.settle(second);
    await first.bringToFront();  // a tab behind another draws no frames
    await h.perform(first, [{ keys: [' ', 's'] }]);
    const firstFont = await storedFont(first);
    await second.waitForFunction((font) => Array.from(editor.module.FS.readFile('/glyph13/fnt8x8.fnt')).join() === font,
      { timeout: h.timeout }, firstFont);  // the second tab's folder has the first tab's font
    await second.bringToFront();
    await h.perform(second, [{ keys: ['ArrowDown', ' ', 's'] }]);
    assert.strictEqual(await storedFont(second), firstFont, 'the second tab saved without asking');
    await h.perform(second, [{ keys: ['n'] }]);
    await second.reload();
    await h.settle(second);
    assert.strictEqual(await storedFont(second), firstFont, 'n overwrote the first tab\'s font');
  } finally {
    await context.close();
  }
});
