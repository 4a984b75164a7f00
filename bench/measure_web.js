// SPDX-License-Identifier: MIT
// The page's figures for docs/figures.md, measured in headless chromium on this machine (make bench-web),
// each over `runs` runs: the bytes fetched before the first picture (and those fetched at the first
// conversion), time from navigation to the first picture, key to changed canvas, the processor
// time and canvas uploads of an idle page (without and with visible colour cycling), and the time
// a refused gzip bomb takes to give its message. It asserts nothing.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../tests/web/harness.js');

const runs = Number(process.env.RUNS || 5);
const keys = 200;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((values.length * p) / 100))];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The files before the first picture, and those of the converter, fetched at its first use.
const firstFiles = ['index.html', 'run-main.js', 'glyph13.js', 'glyph13.wasm', 'icon.svg', 'manifest.webmanifest'];
const converterFiles = ['convert-worker.js', 'glyph13-convert.js', 'glyph13-convert.wasm'];

function weight(files) {
  const sizes = files.map((name) => {
    const bytes = fs.readFileSync(path.join(h.paths.site, name));
    return { name, bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  return { sizes, gzip: sizes.reduce((sum, s) => sum + s.gzip, 0) };
}

// The page's own requests up to its first picture, by file name: what the page really fetches.
async function requestedBeforePicture(session) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  const names = [];
  page.on('request', (request) => names.push(path.basename(new URL(request.url()).pathname) || 'index.html'));
  await page.goto(session.url);
  await page.waitForFunction(() => editor && editor.module.glyph13.stats.uploads > 0, { polling: 5 });
  const seen = [...names];
  await context.close();
  return seen;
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
  await page.evaluate(() => document.getElementById('screen').focus());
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

// The share of one processor the page's main thread takes in seconds of no input.
async function idleProcessor(session, seconds) {
  const { context, page } = await h.openEditor(session);
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const taskTime = async () => (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  await pause(500);
  const before = await taskTime();
  await pause(seconds * 1000);
  const share = ((await taskTime()) - before) / seconds;
  await client.detach();
  await context.close();
  return share;
}

// Milliseconds from handing the page 70 MiB of zeros, gzip-packed, to its one-line refusal.
async function refusedBomb(session, bomb) {
  const { context, page } = await h.openEditor(session);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-font')]);
  const start = Date.now();
  await chooser.accept([bomb]);
  await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'), { polling: 5 });
  const ms = Date.now() - start;
  await h.settle(page);
  await pause(1000);  // headless chromium breaks its pipe when a context closes right after the refusal
  await context.close();
  return ms;
}

const list = (values, digits = 0) => values.map((v) => v.toFixed(digits)).join(', ');

async function main() {
  const first = weight(firstFiles);
  const converter = weight(converterFiles);
  const bomb = path.join(h.tempFolder('bomb'), 'zeros.fnt.gz');
  fs.writeFileSync(bomb, zlib.gzipSync(Buffer.alloc(70 << 20), { level: 9 }));
  const session = await h.launch();
  try {
    const requested = await requestedBeforePicture(session);
    const pictures = [];
    const p99s = [];
    const medians = [];
    const processor = [];
    const bombs = [];
    for (let run = 0; run < runs; ++run) {
      pictures.push(await firstPicture(session));
      const latencies = await keyLatencies(session);
      medians.push(median(latencies));
      p99s.push(percentile(latencies, 99));
      processor.push(100 * (await idleProcessor(session, 3)));
    }
    const uploads = await idleUploads(session, 5);
    for (let run = 0; run < runs; ++run) bombs.push(await refusedBomb(session, bomb));
    for (const s of [...first.sizes, ...converter.sizes]) console.log(`${s.name}: ${s.bytes} bytes, ${s.gzip} gzipped`);
    console.log(`fetched before the first picture: ${[...new Set(requested)].join(', ')}`);
    console.log(`bytes before the first picture, gzipped: ${(first.gzip / 1024).toFixed(0)} KiB; the converter at its first use: ${(converter.gzip / 1024).toFixed(0)} KiB`);
    console.log(`navigation to first picture, ${runs} loads: ${list(pictures)} ms`);
    console.log(`key to changed canvas, ${keys} keys a run: medians ${list(medians, 1)} ms; p99 ${list(p99s, 1)} ms`);
    console.log(`idle main thread, % of a processor, ${runs} runs of 3 s: ${list(processor, 2)}`);
    console.log(`70 MiB of zeros gzip-packed to its refusal, ${runs} runs: ${list(bombs)} ms`);
    console.log(`canvas uploads a second with no input: ${uploads.idle.toFixed(1)}; with visible cycling: ${uploads.cycling.toFixed(1)}`);
  } finally {
    await session.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
