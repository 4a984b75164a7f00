// SPDX-License-Identifier: MIT
// What the page tells a newcomer: how to start, "Saved" after a save, a question before a
// download leaves out unsaved work, one question (not two) before a mode switch, an icon of its
// own and no failed requests, and true messages for a page opened from file:// and for a JPEG.
'use strict';
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const h = require('./harness.js');

const browser = h.browserForFile();

const withEditor = (run, query) => h.withEditor(browser.session, run, query);

function recordDialogs(page) {
  const seen = [];
  page.on('dialog', (dialog) => seen.push(dialog.message()));
  return seen;
}

test('a first visit says how to start, shows the page\'s own icon, and asks for nothing that is missing', async () => {
  const context = await browser.session.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const failed = [];
    page.on('response', (response) => {
      if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
    });
    page.on('requestfailed', (request) => failed.push(`failed ${request.url()}`));
    await page.goto(browser.session.url);
    await h.settle(page);
    await page.waitForFunction(() => /^Click or tap the big grid/.test(document.getElementById('status').textContent),
      { timeout: h.timeout });
    assert.strictEqual(await page.$eval('#how-to', (link) => link.getAttribute('href')), '#help');
    assert.strictEqual(await page.$eval('link[rel=icon]', (link) => link.getAttribute('href')), 'icon.svg');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepStrictEqual(failed, []);
  } finally {
    await context.close();
  }
});

test('s and p say "Saved" in the status line', () =>
  withEditor(async (page) => {
    for (const [keys, file] of [[[' ', 's'], 'fnt8x8.fnt'], [['p'], 'mode13h.pal']]) {
      await h.perform(page, [{ keys }]);
      await page.waitForFunction((f) => document.getElementById('status').textContent === `Saved ${f} in this browser.`,
        { timeout: h.timeout }, file);
    }
  }));

test('a download with unsaved work asks first; without, it does not', () =>
  withEditor(async (page, context) => {
    const client = await page.createCDPSession();
    await client.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: h.tempFolder('downloads'), browserContextId: context.id });
    const dialogs = recordDialogs(page);
    await page.click('#download-font');
    await page.waitForFunction(() => /^Downloaded/.test(document.getElementById('status').textContent), { timeout: h.timeout });
    assert.deepStrictEqual(dialogs, [], 'asked without unsaved work');
    await h.perform(page, [{ keys: [' '] }]);
    await page.click('#download-font');
    await page.waitForFunction(() => /^Downloaded/.test(document.getElementById('status').textContent), { timeout: h.timeout });
    assert.strictEqual(dialogs.length, 1);
    assert.match(dialogs[0], /not saved/);
    await client.detach();
  }));

test('switching from the extended mode with unsaved work asks once, in the editor', () =>
  withEditor(async (page) => {
    const dialogs = recordDialogs(page);
    await h.perform(page, [{ keys: [' '] }]);
    await page.click('input[value=classic]');
    await page.waitForFunction(() => /asks before it ends/.test(document.getElementById('status').textContent),
      { timeout: h.timeout });
    await page.keyboard.press('n');
    await page.waitForFunction(() => document.body.dataset.mode === 'classic', { timeout: h.timeout });
    assert.deepStrictEqual(dialogs, [], 'the page asked too');
  }, ''));

test('opened from file://, the page says why it cannot start', async () => {
  const context = await browser.session.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(`file://${path.join(h.paths.site, 'index.html')}`);
    await page.waitForFunction(() => /file:\/\//.test(document.getElementById('status').textContent), { timeout: h.timeout });
    assert.match(await h.statusText(page), /http:\/\//);
  } finally {
    await context.close();
  }
});

test('a JPEG is refused by its own name, without an option the page has no place for', () =>
  withEditor(async (page) => {
    const jpeg = path.join(h.tempFolder('jpeg'), 'photo.jpg');
    execFileSync('convert', ['-size', '8x8', 'xc:red', jpeg]);
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: h.timeout }), page.click('#open-font')]);
    await chooser.accept([jpeg]);
    await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'), { timeout: h.timeout });
    const text = await h.statusText(page);
    assert.match(text, /^photo\.jpg: its format cannot be told/);
    assert.doesNotMatch(text, /--from/);
    assert.ok(fs.existsSync(jpeg));
  }));
