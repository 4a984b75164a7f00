// SPDX-License-Identifier: MIT
// The fonts read through FreeType (PCF, OTB, TrueType, Windows FON/FNT), which the page's build has
// no FreeType for: the page says in one line that the desktop program glyph13-convert reads them,
// when such a file is opened and in its list of what Open font… reads.
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const h = require('./harness.js');

const browser = h.browserForFile();

// A PCF font of the source tree (the freetype fuzz family's seed).
const pcf = path.join(__dirname, '..', '..', 'fuzz', 'corpus', 'convert_freetype_fuzz', 'tiny.pcf');

test('a PCF font opened in the page gets the one line that the desktop program reads it, as the help says', async () => {
  const { context, page } = await h.openEditor(browser.session);
  try {
    const line = (await page.$eval('#desktop-formats', (span) => span.textContent)).replace(/\s+/g, ' ').trim();
    assert.match(line, /read by the desktop program glyph13-convert/);
    const file = path.join(h.tempFolder('desktop-formats'), 'tiny.pcf');
    fs.copyFileSync(pcf, file);
    const before = await page.evaluate(() => editor.module.FS.readFile('/glyph13/fnt8x8.fnt').join());
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: h.timeout }), page.click('#open-font')]);
    await chooser.accept([file]);
    await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'), { timeout: h.timeout });
    assert.strictEqual(await h.statusText(page), `tiny.pcf: ${line.replace(/\.$/, '')}`);
    assert.strictEqual(await page.evaluate(() => editor.module.FS.readFile('/glyph13/fnt8x8.fnt').join()), before);
  } finally {
    await context.close();
  }
});
