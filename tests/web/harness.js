// SPDX-License-Identifier: MIT
// What the browser tests share: Debian's chromium through puppeteer-core, the page served on
// 127.0.0.1, the canvas read back as palette indices, and glyph13-replay runs of the same inputs.
'use strict';
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

const root = path.resolve(__dirname, '../..');
const paths = {
  site: process.env.GLYPH13_SITE || path.join(root, 'build-web/site'),
  replay: process.env.GLYPH13_REPLAY || path.join(root, 'build/glyph13-replay'),
  convert: process.env.GLYPH13_CONVERT || path.join(root, 'build/tools/convert/glyph13-convert'),
  defaults: process.env.GLYPH13_DEFAULTS || path.join(root, 'build/defaults'),
  chromium: process.env.GLYPH13_CHROMIUM || '/usr/bin/chromium',
};

const timeout = 20000;  // ms for the page to answer anything; a wait this long is a failure

// ---- Folders of the run, removed when the browser closes ----

const madeFolders = [];
function tempFolder(what) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `glyph13-${what}-`));
  madeFolders.push(folder);
  return folder;
}

// ---- The browser ----

// A fresh chromium of Debian's with a profile of its own; it never fetches anything.
async function launch() {
  const profile = tempFolder('chromium');
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses to run as root
  const browser = await puppeteer.launch({
    executablePath: paths.chromium, headless: true, pipe: true, args, defaultViewport: { width: 1000, height: 700 },
  });
  const { server, url } = await serve(paths.site);
  return {
    browser,
    url,
    async close() {
      await browser.close();
      server.close();
      for (const folder of madeFolders.splice(0)) fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

// One browser for the tests of a file, started before them and closed after them (node's
// before and after); its session (of launch) is the answer's session.
function browserForFile() {
  const { after, before } = require('node:test');
  const browser = { session: null };
  before(async () => {
    browser.session = await launch();
  });
  after(async () => {
    await browser.session.close();
  });
  return browser;
}

// A page of its own storage (a fresh browser context) with the editor running and settled; with
// a viewport ({ width, height, deviceScaleFactor, hasTouch, isMobile }) of puppeteer's, from the start.
async function openEditor(session, query = '?mode=classic', viewport = null) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  if (viewport) await page.setViewport(viewport);
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(session.url + query);
  await settle(page);
  return { context, page };
}

// Runs run(page, context) on an editor of openEditor, whose browser context (and so its storage,
// which starts empty, as on a first visit) is closed afterwards.
async function withEditor(session, run, query = '?mode=classic', viewport = null) {
  const { context, page } = await openEditor(session, query, viewport);
  try {
    await run(page, context);
  } finally {
    await context.close();
  }
}

async function settle(page) {
  await page.waitForFunction(
    () => document.body.dataset.editor === 'running' && editor.module.glyph13.settled(), { timeout, polling: 10 });
}

// Where pixel (x, y) of the picture is on the page: the middle of its square.
async function pagePoint(page, x, y) {
  const box = await page.$eval('#screen', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: box.left + ((x + 0.5) * box.width) / 320, y: box.top + ((y + 0.5) * box.height) / 200 };
}

// The shift keys of a step as the browser's input events carry them, and as a replay's shift line.
const pointerModifiers = { Alt: { page: 1, replay: 8 }, Control: { page: 2, replay: 4 }, Shift: { page: 8, replay: 2 } };
const modifierBits = (names, side) => (names || []).reduce((bits, name) => bits | pointerModifiers[name][side], 0);

// A press and release sent together, so that exactly one polling pass sees the button down; the
// modifiers (Shift, Control, Alt) come with the press only, with no key event of their own.
async function click(page, x, y, modifiers = []) {
  const at = await pagePoint(page, x, y);
  const client = await page.createCDPSession();
  const event = { x: at.x, y: at.y, button: 'left', clickCount: 1, modifiers: modifierBits(modifiers, 'page') };
  await Promise.all([
    client.send('Input.dispatchMouseEvent', { ...event, type: 'mousePressed', buttons: 1 }),
    client.send('Input.dispatchMouseEvent', { ...event, type: 'mouseReleased', buttons: 0 }),
  ]);
  await client.detach();
}

// ---- Inputs, for the page and for glyph13-replay ----
// A step is { keys: [names] } (puppeteer's key names), { click: [x, y] } or
// { drag: [[x, y], ...] } (pressed at the first point, moved through the others, released); a
// click may hold modifiers: [Shift, Control, Alt names].

const extendedKeys = { F1: 59, F2: 60, ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79, PageUp: 73,
  PageDown: 81, Insert: 82, Delete: 83 };
const plainKeys = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9 };
const controlArrows = { ArrowUp: 141, ArrowDown: 145, ArrowLeft: 115, ArrowRight: 116 };

function replayKey(name) {
  if (/^Control\+[a-z]$/.test(name)) return `key ${name.charCodeAt(8) - 96}`;
  if (name.startsWith('Control+')) return `key 0 ${controlArrows[name.slice('Control+'.length)]}`;
  if (name.length === 1) return `key ${name.charCodeAt(0)}`;
  if (name in plainKeys) return `key ${plainKeys[name]}`;
  if (name in extendedKeys) return `key 0 ${extendedKeys[name]}`;
  throw new Error(`no code for the key ${name}`);
}

// The script lines of the steps; each step ends with three idle passes, as the page settles.
function replayLines(steps) {
  const lines = [];
  for (const step of steps) {
    if (step.keys) lines.push(...step.keys.map(replayKey));
    if (step.click) {
      if (step.modifiers) lines.push(`shift ${modifierBits(step.modifiers, 'replay')}`);
      lines.push(`mouse ${step.click[0]} ${step.click[1]} 1`, 'passes 1', `mouse ${step.click[0]} ${step.click[1]} 0`);
      if (step.modifiers) lines.push('shift 0');
    }
    if (step.drag) {
      for (const [x, y] of step.drag) lines.push(`mouse ${x} ${y} 1`, 'passes 3');
      const [x, y] = step.drag[step.drag.length - 1];
      lines.push(`mouse ${x} ${y} 0`);
    }
    lines.push('passes 3');
  }
  return lines;
}

// Types a key of puppeteer's names, or Control+KEY.
async function type(page, name) {
  if (!name.startsWith('Control+')) return page.keyboard.press(name);
  await page.keyboard.down('Control');
  await page.keyboard.press(name.slice('Control+'.length));
  await page.keyboard.up('Control');
}

async function perform(page, steps) {
  for (const step of steps) {
    for (const name of step.keys || []) await type(page, name);
    if (step.click) await click(page, ...step.click, step.modifiers);
    if (step.drag) {
      const [first, ...rest] = step.drag;
      const start = await pagePoint(page, ...first);
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      await settle(page);
      for (const point of rest) {
        const to = await pagePoint(page, ...point);
        await page.mouse.move(to.x, to.y);
        await settle(page);
      }
      await page.mouse.up();
    }
    await settle(page);
  }
}

// A folder with the default font and palette, as the page has them on a first visit.
function editorFolder() {
  const folder = tempFolder('replay');
  for (const name of ['fnt8x8.fnt', 'mode13h.pal']) fs.copyFileSync(path.join(paths.defaults, name), path.join(folder, name));
  return folder;
}

// Runs the steps through glyph13-replay in folder (mode '--extended' for the extended mode, with
// the names of files to open after the script); the frame buffer and the colour registers at the end.
function replay(folder, steps, mode = null, files = []) {
  fs.writeFileSync(path.join(folder, 'script.txt'), [...replayLines(steps), 'passes 3', 'dump end', ''].join('\n'));
  const args = [...(mode ? [mode] : []), 'script.txt', ...files, '--out', 'dumps'];
  const env = { ...process.env, XDG_CONFIG_HOME: path.join(folder, 'config') };  // its preview text of its own
  execFileSync(paths.replay, args, { cwd: folder, env, stdio: ['ignore', 'ignore', 'inherit'] });
  const raw = fs.readFileSync(path.join(folder, 'dumps/end.raw'));
  return { screen: raw.subarray(0, 64000), dac: raw.subarray(64000, 64000 + 768) };
}

// ---- Pictures ----

async function canvasRGBA(page) {
  const text = await page.$eval('#screen', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 8192) binary += String.fromCharCode(...data.subarray(i, i + 8192));
    return btoa(binary);
  });
  return Buffer.from(text, 'base64');
}

const expand = (level) => Math.floor((level * 255 + 31) / 63);

// The canvas turned into palette indices through the replay's colour registers (the first index
// of each colour), beside the replay's frame buffer read the same way; they must agree everywhere.
function assertSamePicture(rgba, dump, what) {
  const firstIndex = new Map();
  for (let i = 255; i >= 0; --i) {
    const colour = (expand(dump.dac[3 * i]) << 16) | (expand(dump.dac[3 * i + 1]) << 8) | expand(dump.dac[3 * i + 2]);
    firstIndex.set(colour, i);
  }
  const indexOf = (r, g, b) => firstIndex.get((r << 16) | (g << 8) | b) ?? -1;
  const wrong = [];
  for (let p = 0; p < 64000; ++p) {
    const shown = indexOf(rgba[4 * p], rgba[4 * p + 1], rgba[4 * p + 2]);
    const v = dump.screen[p];
    const expected = indexOf(expand(dump.dac[3 * v]), expand(dump.dac[3 * v + 1]), expand(dump.dac[3 * v + 2]));
    if (shown !== expected) wrong.push(`(${p % 320}, ${Math.floor(p / 320)}) shows ${shown}, replay ${expected}`);
  }
  assert.deepStrictEqual(wrong.slice(0, 8), [], `${what}: ${wrong.length} pixels differ from the replay`);
}

async function assertPageShows(page, folder, steps, what, mode = null, files = []) {
  assertSamePicture(await canvasRGBA(page), replay(folder, steps, mode, files), what);
}

function convertNative(input, output, options = []) {
  execFileSync(paths.convert, [input, output, ...options], { stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(output);
}

async function statusText(page) {
  return page.$eval('#status', (status) => status.textContent);
}

// The touch bar's button for the key of the editor as the bar names it ("Ctrl+Z", "ESC", "H").
async function tapBar(page, name) {
  const button = await page.$(`#touch-bar button[data-key="${name}"]`);
  assert.ok(button, `no button ${name} on the touch bar`);
  const box = await button.boundingBox();
  assert.ok(box && box.width >= 24 && box.height >= 24, `the button ${name} is ${JSON.stringify(box)}`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A touch at (clientX, clientY) on the element of the id, done once the page has heard its end: a
// busy page may take the touch's events after the browser has said the touch was sent, and a
// settled editor then has not seen them yet.
async function touchOn(page, id, clientX, clientY) {
  const ends = () => page.$eval(`#${id}`, (element) => {
    if (element.touchEnds === undefined) {
      element.touchEnds = 0;
      element.addEventListener('pointerup', () => { element.touchEnds += 1; });
    }
    return element.touchEnds;
  });
  const before = await ends();
  await page.touchscreen.tap(clientX, clientY);
  await page.waitForFunction((selector, count) => document.querySelector(selector).touchEnds > count,
    { timeout, polling: 10 }, `#${id}`, before);
}

// A tap on pixel (x, y) of the picture, at the first whole CSS pixel in it (a touch lands on whole
// CSS pixels), for the pointer to be where the replay's is.
async function tap(page, x, y) {
  const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
  await touchOn(page, 'screen', Math.ceil(box.left + (x * box.width) / 320), Math.ceil(box.top + (y * box.height) / 200));
}

module.exports = {
  browserForFile, withEditor, tapBar, tap, touchOn, pagePoint, replayKey,
  paths, timeout, tempFolder, launch, openEditor, settle, type, perform, click, editorFolder, replay, canvasRGBA,
  assertSamePicture, assertPageShows, convertNative, statusText,
};
