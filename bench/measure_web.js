// SPDX-License-Identifier: MIT
// The page's figures for docs/figures.md, measured in headless chromium on this machine (make bench-web):
// page weight, time from navigation to the first picture, key to changed canvas, and the canvas
// uploads of an idle page, without and with visible colour cycling. It asserts nothing.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../tests/web/harness.js');

const loads = 7;
const keys = 200;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((values.length * p) / 100))];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function pageWeight() {
  const files = ['index.html', 'glyph13.js', 'glyph13.wasm', 'glyph13-convert.js', 'glyph13-convert.wasm'];
  const sizes = files.map((name) => {
    const bytes = fs.readFileSync(path.join(h.paths.site, name));
    return { name, bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  return { sizes, gzip: sizes.reduce((sum, s) => sum + s.gzip, 0) };
}

// Milliseconds from the start of navigation to the first picture on the canvas.
async function firstPicture(session) {
  const { context, page } = await h.openEditor(session);
  const ms = await page.evaluate(() => editor.module.glyph13.stats.firstUpload);
  await context.close();
  return ms;
}

// Each space key toggles a pixel; the time from its keydown to the upload that shows it.
async function keyLatencies(session) {
  const { context, page } = await h.openEditor(session);
  await page.evaluate(() => {
    window.keyTimes = [];
    window.addEventListener('keydown', () => window.keyTimes.push(performance.now()), true);
  });
  const latencies = [];
  for (let i = 0; i < keys; ++i) {
    const before = await page.evaluate(() => editor.module.glyph13.stats.uploads);
    await page.keyboard.press(' ');
    await page.waitForFunction((n) => editor.module.glyph13.stats.uploads > n, { polling: 1 }, before);
    latencies.push(await page.evaluate(() => editor.module.glyph13.stats.lastUpload - window.keyTimes.at(-1)));
    await pause(3 + (i % 17));  // keys at every phase of the animation frame
  }
  await context.close();
  return latencies;
}

// Uploads in seconds of no input: with the default palette (the cycled entries 252-255 are all
// black), and after entry 252 was given a colour with the red slider.
async function idleUploads(session, seconds) {
  const { context, page } = await h.openEditor(session);
  const count = async () => page.evaluate(() => editor.module.glyph13.stats.uploads);
  const quiet = await count();
  await pause(seconds * 1000);
  const idle = (await count()) - quiet;
  await h.perform(page, [{ click: [4 * 28, 128 + 8 * 7] }, { drag: [[140, 140], [140, 141]] }]);
  await pause(500);
  const cycling = await count();
  await pause(seconds * 1000);
  const visible = (await count()) - cycling;
  await context.close();
  return { idle: idle / seconds, cycling: visible / seconds };
}

async function main() {
  const weight = pageWeight();
  const session = await h.launch();
  try {
    const first = [];
    for (let i = 0; i < loads; ++i) first.push(await firstPicture(session));
    const latencies = await keyLatencies(session);
    const uploads = await idleUploads(session, 5);
    for (const s of weight.sizes) console.log(`${s.name}: ${s.bytes} bytes, ${s.gzip} gzipped`);
    console.log(`page weight, gzipped: ${(weight.gzip / 1024).toFixed(0)} KiB`);
    console.log(`navigation to first picture: median ${median(first).toFixed(0)} ms of ${loads} loads (${first.map((t) => t.toFixed(0)).join(', ')})`);
    console.log(`key to changed canvas: median ${median(latencies).toFixed(1)} ms, p99 ${percentile(latencies, 99).toFixed(1)} ms, most ${Math.max(...latencies).toFixed(1)} ms over ${keys} keys`);
    console.log(`canvas uploads a second with no input: ${uploads.idle.toFixed(1)}; with visible cycling: ${uploads.cycling.toFixed(1)}`);
  } finally {
    await session.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
