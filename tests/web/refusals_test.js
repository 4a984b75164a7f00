// SPDX-License-Identifier: MIT
// Files the converter refuses, opened through the page: the page says what the desktop converter
// says, in one line, and the editor keeps answering while the file is read.
'use strict';
const assert = require('node:assert');
const crypto = require('node:crypto');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { test } = require('node:test');
const h = require('./harness.js');

const browser = h.browserForFile();

// The one line glyph13-convert of the desktop gives for the file, without its name in front.
function desktopMessage(file) {
  try {
    execFileSync(h.paths.convert, [file, path.join(path.dirname(file), 'out.fnt')], { cwd: path.dirname(file), stdio: 'pipe' });
  } catch (error) {
    return error.stderr.toString().trim().replace(/^glyph13-convert: /, '').replace(file, path.basename(file));
  }
  throw new Error(`${file} was not refused`);
}

const refused = [
  ['70 MiB of zeros, gzip-packed', 'zeros.fnt.gz', () => zlib.gzipSync(Buffer.alloc(70 << 20), { level: 9 })],
  ['a 50 MB file of noise', 'noise.psf', () => crypto.randomBytes(50_000_000)],
  ['a truncated gzip file', 'cut.psf.gz', () => fs.readFileSync('/usr/share/consolefonts/Lat15-VGA8.psf.gz').subarray(0, 900)],
];

for (const [what, name, make] of refused) {
  test(`${what} is refused with the desktop's message while the editor keeps answering`, async () => {
    const { context, page } = await h.openEditor(browser.session);
    try {
      const file = path.join(h.tempFolder('refused'), name);
      fs.writeFileSync(file, make());
      const expected = desktopMessage(file);
      const before = await page.evaluate(() => editor.module.FS.readFile('/glyph13/fnt8x8.fnt').join());
      const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: h.timeout }), page.click('#open-font')]);
      await chooser.accept([file]);
      const steps = [{ keys: [' ', 'ArrowRight', ' '] }];
      await h.perform(page, steps);  // while the file is read
      await h.assertPageShows(page, h.editorFolder(), steps, 'keys typed while the file is read');
      await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'),
        { timeout: h.timeout });
      assert.strictEqual(await h.statusText(page), expected);
      assert.strictEqual(await page.evaluate(() => editor.module.FS.readFile('/glyph13/fnt8x8.fnt').join()), before);
      await h.perform(page, [{ keys: ['ArrowDown'] }]);  // and after it
    } finally {
      await context.close();
    }
  });
}
