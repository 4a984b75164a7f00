// SPDX-License-Identifier: MIT
// The page as an installed app: its manifest names it and its icon, its service worker keeps
// every file so that after one visit it starts, reads files and keeps the saved font with no
// server at all; and a file dropped on the picture is opened as Open font… opens it.
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const h = require('./harness.js');
const { serve } = require('./serve.js');

const debianPsf = '/usr/share/consolefonts/Lat15-VGA8.psf.gz';

const browser = h.browserForFile();

async function storedFont(page, name = 'fnt8x8.fnt') {
  return Buffer.from(await page.evaluate((file) => Array.from(editor.module.FS.readFile(`/glyph13/${file}`)), name));
}

// An opened font is kept under its own name and the extended mode starts on it.
async function assertOpened(page, file) {
  await page.waitForFunction(() => /kept in this browser under its own name/.test(document.getElementById('status').textContent),
    { timeout: h.timeout });
  await h.settle(page);
  assert.deepStrictEqual(await storedFont(page, path.basename(file)), fs.readFileSync(file));
  assert.deepStrictEqual(await page.evaluate(() => editor.module.arguments), ['--extended', path.basename(file)]);
}

test('the page installs: its manifest names the app, its start and its icon, and chromium finds nothing missing', async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(h.paths.site, 'manifest.webmanifest'), 'utf8'));
  assert.strictEqual(manifest.short_name, 'glyph13');
  assert.strictEqual(manifest.start_url, './');
  assert.strictEqual(manifest.display, 'standalone');
  for (const icon of manifest.icons) assert.ok(fs.existsSync(path.join(h.paths.site, icon.src)), icon.src);
  const page = await browser.session.browser.newPage();  // the profile's own context: apps install from there only
  try {
    await page.goto(browser.session.url);
    await h.settle(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const client = await page.createCDPSession();
    assert.deepStrictEqual((await client.send('Page.getInstallabilityErrors')).installabilityErrors, [], 'not installable');
    await client.detach();
  } finally {
    await page.close();
  }
});

test('after one visit the page starts, opens a file and keeps the saved font with the server gone', async () => {
  const { server, url } = await serve(h.paths.site);
  const context = await browser.session.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    page.on('dialog', (dialog) => dialog.accept());
    await page.goto(`${url}?mode=classic`);
    await h.settle(page);
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active && navigator.serviceWorker.controller && (await (await caches.open('glyph13-page')).keys()).length >= 10;
    }, { timeout: h.timeout, polling: 50 });
    const steps = [{ keys: [' ', 'ArrowRight', ' ', 's'] }];
    await h.perform(page, steps);
    server.close();
    server.closeAllConnections();
    await page.reload();
    await h.settle(page);
    const folder = h.editorFolder();
    h.replay(folder, steps);
    await h.assertPageShows(page, folder, [], 'after the reload with no server');
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: h.timeout }), page.click('#open-font')]);
    await chooser.accept([debianPsf]);
    await assertOpened(page, debianPsf);
  } finally {
    server.close();
    await context.close();
  }
});

test('a font dropped on the picture is opened', async () => {
  const { context, page } = await h.openEditor(browser.session);
  try {
    const bytes = Array.from(fs.readFileSync(debianPsf));
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], 'Lat15-VGA8.psf.gz'));
      const stage = document.getElementById('stage');
      stage.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      stage.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes);
    await assertOpened(page, debianPsf);
  } finally {
    await context.close();
  }
});
