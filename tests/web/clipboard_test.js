// SPDX-License-Identifier: MIT
// "Paste font" opens the font the clipboard holds as a text grid (glyph13-convert's txt), where
// the page may read the clipboard; where it may not, or the clipboard holds no grid, the page says
// so in one line and the editor goes on as it was.
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const h = require('./harness.js');

const browser = h.browserForFile();

// A font of two glyphs of 6x3 pixels, as the converter's txt writes a grid.
const grid = '= 65\n..##..\n.#..#.\n######\n= 66\n#####.\n#....#\n#####.\n';

// Runs run(page) on an editor in the extended mode, whose page may read and write the clipboard
// when allowed.
async function withClipboard(allowed, run) {
  const { context, page } = await h.openEditor(browser.session, '');
  try {
    if (allowed) await context.overridePermissions(new URL(browser.session.url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await run(page);
  } finally {
    await context.close();
  }
}

async function copyToClipboard(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
}

async function problemAfterPaste(page) {
  await page.click('#paste-font');
  await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'), { timeout: h.timeout });
  return h.statusText(page);
}

test('a text grid in the clipboard opens as the font the extended mode edits, as glyph13-replay shows it', () =>
  withClipboard(true, async (page) => {
    await copyToClipboard(page, grid);
    await page.click('#paste-font');
    await page.waitForFunction(() => /^clipboard\.txt is kept in this browser/.test(document.getElementById('status').textContent),
      { timeout: h.timeout });
    await h.settle(page);
    assert.deepStrictEqual(await page.evaluate(() => editor.module.arguments), ['--extended', 'clipboard.txt']);
    const stored = await page.evaluate(() => new TextDecoder().decode(editor.module.FS.readFile('/glyph13/clipboard.txt')));
    assert.strictEqual(stored, grid);
    const folder = h.editorFolder();
    fs.writeFileSync(path.join(folder, 'clipboard.txt'), grid);
    await h.assertPageShows(page, folder, [], 'after pasting the font', '--extended', ['clipboard.txt']);
  }));

test('a clipboard that holds no grid, or none at all, is refused in one line and the editor keeps its font', () =>
  withClipboard(true, async (page) => {
    for (const [text, message] of [['= 65\n#.x\n', /^clipboard\.txt: line 2: /], ['  \n', /^The clipboard holds no text/]]) {
      await copyToClipboard(page, text);
      assert.match(await problemAfterPaste(page), message);
      assert.deepStrictEqual(await page.evaluate(() => editor.module.arguments), ['--extended']);
      await h.assertPageShows(page, h.editorFolder(), [], 'the editor as it was', '--extended');
    }
  }));

test('where the browser does not let the page read the clipboard, the page says so and what to do instead', () =>
  withClipboard(false, async (page) => {
    assert.match(await problemAfterPaste(page), /^The browser did not let the page read the clipboard \(.+\): allow it, or put the text grid in a \.txt file/);
    await page.evaluate(() => Object.defineProperty(navigator, 'clipboard', { value: undefined }));
    assert.match(await problemAfterPaste(page), /^This browser lets no page read the clipboard here/);
  }));
