// SPDX-License-Identifier: MIT
// The page in a real browser, used as a person would: keys typed and clicks made through the
// browser's input API, the canvas read back and compared pixel for pixel with glyph13-replay
// runs of the same inputs.
'use strict';
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { test } = require('node:test');
const h = require('./harness.js');

const debianPsf = '/usr/share/consolefonts/Lat15-VGA8.psf.gz';

const browser = h.browserForFile();

const withEditor = (run, query) => h.withEditor(browser.session, run, query);

// Performs the steps one group after the other, comparing the canvas after each group with a
// replay of everything so far (from the default files: the page's saves are replayed too).
// The folder (made afresh for each group) holds the files the replay opens (files after the script).
async function assertStepsShowAsReplayed(page, groups, mode = null, folder = null, files = []) {
  const done = [];
  for (const [what, steps] of groups) {
    await h.perform(page, steps);
    done.push(...steps);
    await h.assertPageShows(page, folder ? folder() : h.editorFolder(), done, what, mode, files);
  }
}

async function storedFile(page, name) {
  return Buffer.from(await page.evaluate((file) => Array.from(editor.module.FS.readFile(`/glyph13/${file}`)), name));
}

test('keyboard editing with every key of the classic table shows what the replay shows, and the page stays put', () =>
  withEditor(async (page) => {
    await assertStepsShowAsReplayed(page, [
      ['arrows and space', [{ keys: ['ArrowRight', 'ArrowRight', ' ', 'ArrowDown', ' ', 'ArrowLeft', 'ArrowUp', 'ArrowUp', ' '] }]],
      ['colour and character steps', [{ keys: ['+', '+', '=', '-', '.', '>', '>', ',', '<'] }]],
      ['insert and delete', [{ keys: [' ', 'ArrowDown', ' ', 'i', '.', ' ', 'd'] }]],
      ['keys without a command', [{ keys: ['S', 'L', 'D', 'I', 'G', 'P', '_', 'PageUp', 'Insert', 'Home', 'Enter', 'Tab', 'Backspace'] }]],
      ['save, load, put and get', [{ keys: ['s', ' ', 'l', 'p', 'g'] }]],
    ]);
    assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'the keys scrolled the page');
  }));

test('the keys the editor takes are kept from the page; other function keys and Ctrl keys are not', () =>
  withEditor(async (page) => {
    await page.evaluate(() => {
      window.keptFromPage = {};
      window.addEventListener('keydown', (event) => {
        window.keptFromPage[(event.ctrlKey ? 'Control+' : '') + event.key] = event.defaultPrevented;
      });
    });
    const kept = [' ', 'ArrowDown', 'ArrowUp', 'PageDown', 'Tab', 'Backspace', 'a', 'Control+z', 'Control+y',
      'Control+c', 'Control+v', 'Control+o', 'Control+ArrowLeft', 'F1', 'F2'];
    const notKept = ['F9', 'F11', 'Control+b', 'Control+='];
    for (const key of [...kept, ...notKept]) await h.type(page, key);
    await h.settle(page);
    const seen = await page.evaluate(() => window.keptFromPage);
    for (const key of kept) assert.strictEqual(seen[key], true, `${key} reached the page`);
    for (const key of notKept) assert.strictEqual(seen[key], false, `${key} was taken from the page`);
  }));

// The page reports Caps Lock with the other shift keys: in the extended mode the s key, which
// types S with the lock on, still saves, and the i key (I) inserts where Shift+I would invert.
test('with Caps Lock on, the extended mode\'s s key still saves and its i key inserts', () =>
  withEditor(async (page) => {
    const typeUnderCapsLock = (key) => page.evaluate((k) => {
      for (const type of ['keydown', 'keyup']) {
        window.dispatchEvent(new KeyboardEvent(type, { key: k, code: `Key${k}`, modifierCapsLock: true, bubbles: true }));
      }
    }, key);
    const before = await storedFile(page, 'fnt8x8.fnt');
    await h.perform(page, [{ keys: [' '] }]);
    await typeUnderCapsLock('I');
    await typeUnderCapsLock('S');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Saved fnt8x8.fnt in this browser.',
      { timeout: h.timeout });
    const expected = Buffer.concat([Buffer.alloc(8), before.subarray(0, before.length - 8)]);
    expected[8] ^= 1;  // the flipped pixel, now glyph 1's
    assert.deepStrictEqual(await storedFile(page, 'fnt8x8.fnt'), expected);
  }, '?mode=extended'));

test('clicks in every region and a slider drag show what the replay shows', () =>
  withEditor((page) =>
    assertStepsShowAsReplayed(page, [
      ['editing grid', [{ click: [40, 24] }, { click: [100, 110] }]],
      ['character map', [{ click: [200 + 8 * 3, 8 * 4] }]],
      ['colour map', [{ click: [4 * 9, 128 + 8 * 2] }]],
      ['status line, text area, button column outside the buttons', [{ click: [100, 195] }, { click: [250, 160] },
        { click: [150, 20] }, { click: [185, 150] }]],
      ['[S]ave, [L]oad, Put Pal, Get Pal', [{ click: [150, 66] }, { click: [40, 40] }, { click: [150, 74] },
        { click: [150, 82] }, { click: [150, 90] }]],
      ['red slider', [{ click: [140, 150] }]],
      ['green slider dragged', [{ drag: [[156, 190], [156, 170], [157, 140]] }]],
      ['blue slider dragged past its top', [{ drag: [[172, 180], [173, 120]] }]],
    ])));

test('the picture is the largest whole multiple of 320x200 that fits, centred, with the pointer hidden', () =>
  withEditor(async (page) => {
    for (const [width, height, scale] of [[1000, 700, 3], [1400, 900, 4], [800, 560, 2], [500, 300, 1]]) {
      await page.setViewport({ width, height });
      await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width === w,
        { timeout: h.timeout }, 320 * scale);
      const box = await page.$eval('#screen', (canvas) => {
        const r = canvas.getBoundingClientRect();
        return { left: r.left, width: r.width, height: r.height, cursor: getComputedStyle(canvas).cursor,
          page: document.documentElement.clientWidth };
      });
      assert.deepStrictEqual([box.width, box.height, box.cursor], [320 * scale, 200 * scale, 'none'], `${width}x${height}`);
      assert.strictEqual(box.left, (box.page - box.width) / 2, `${width}x${height}: centred`);
    }
  }));

test('a saved font is there after the page is loaded again', () =>
  withEditor(async (page) => {
    const steps = [{ keys: ['ArrowRight', ' ', 'ArrowDown', ' ', '.', ' ', 's'] }, { keys: [' '] }];
    await h.perform(page, steps);
    await page.reload();
    await h.settle(page);
    const folder = h.editorFolder();
    h.replay(folder, steps);  // saves as the page did
    await h.assertPageShows(page, folder, [], 'after the reload');
    assert.deepStrictEqual(await storedFile(page, 'fnt8x8.fnt'), fs.readFileSync(path.join(folder, 'fnt8x8.fnt')));
  }));

// F2's text is kept in the page's storage: after a reload the extended mode shows it, as a replay
// with the text kept shows it.
test('the preview text typed after F2 is there after the page is loaded again', () =>
  withEditor(async (page) => {
    await h.perform(page, [{ keys: ['F2', 'A', 'x', 'A', 'Enter'] }]);
    await page.reload();
    await h.settle(page);
    assert.strictEqual((await storedFile(page, '.config/glyph13/preview.txt')).toString(), 'AxA\n');
    const folder = h.editorFolder();
    fs.mkdirSync(path.join(folder, 'config/glyph13'), { recursive: true });
    fs.writeFileSync(path.join(folder, 'config/glyph13/preview.txt'), 'AxA\n');
    await h.assertPageShows(page, folder, [], 'after the reload', '--extended');
  }, ''));

// A save stores the complete temporary file in one storage transaction and the rename in the
// next. From the transaction numbered refusedFrom on, the storage refuses every write, as the
// browser does when it is full, until window.restoreStorage() is called.
async function refuseStorage(page, refusedFrom) {
  await page.evaluate((from) => {
    const put = IDBObjectStore.prototype.put;
    const transactions = new Set();
    window.restoreStorage = () => {
      IDBObjectStore.prototype.put = put;
    };
    IDBObjectStore.prototype.put = function refusedPut(...args) {
      const request = put.apply(this, args);
      transactions.add(this.transaction);
      if (transactions.size >= from) this.transaction.abort();
      return request;
    };
  }, refusedFrom);
}

// Either transaction refused, the save must say it failed, and the storage keep the old font.
for (const [what, firstRefused] of [['a refused write of the storage', 1], ['a refused storing of the rename', 2]]) {
  test(`${what} says so and keeps the old font`, () =>
    withEditor(async (page) => {
      await refuseStorage(page, firstRefused);
      await h.perform(page, [{ keys: [' ', 's'] }]);
      assert.match(await h.statusText(page), /^Unable to write fnt8x8/);
      await page.evaluate(() => window.restoreStorage());
      await page.reload();
      await h.settle(page);
      await h.assertPageShows(page, h.editorFolder(), [], 'after the reload');
    }));
}

// The refused rename left the editor's own new file in the page's folder, so the extended mode's
// next save finds no other program's change to ask about ("File changed on disk"): it saves, and
// the font is kept.
test('in the extended mode, a save after a refused storing of the rename asks nothing and is kept', () =>
  withEditor(async (page) => {
    await refuseStorage(page, 2);
    const steps = [{ keys: [' ', 's'] }];
    await h.perform(page, steps);
    assert.match(await h.statusText(page), /^Unable to write fnt8x8/);
    await page.evaluate(() => window.restoreStorage());
    await h.perform(page, [{ keys: ['s'] }]);
    await page.reload();
    await h.settle(page);
    const folder = h.editorFolder();
    h.replay(folder, steps, '--extended');  // saves as the page's second save did
    await h.assertPageShows(page, folder, [], 'after the reload', '--extended');
  }, ''));

test('ESC ends the editor and "Start again" starts it on the saved files', () =>
  withEditor(async (page) => {
    const steps = [{ keys: ['ArrowDown', ' ', 's', 'ArrowDown', ' '] }];
    await h.perform(page, steps);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended.shown', { timeout: h.timeout });
    await page.click('#start-again');
    await h.settle(page);
    const folder = h.editorFolder();
    h.replay(folder, steps);
    await h.assertPageShows(page, folder, [], 'after "Start again"');
  }));

// A Debian PSF as it comes, and the same font as two gzip members one after the other (as `cat`
// of two gzip files makes it), which the converter reads as one file.
function twoMemberCopy(psf) {
  const font = zlib.gunzipSync(fs.readFileSync(psf));
  const half = Math.floor(font.length / 2);
  const file = path.join(h.tempFolder('members'), 'two-members.psf.gz');
  fs.writeFileSync(file, Buffer.concat([zlib.gzipSync(font.subarray(0, half)), zlib.gzipSync(font.subarray(half))]));
  return file;
}

// Opens the font file through "Open font…" and waits for the extended mode to run on it.
async function openThroughPage(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: h.timeout }), page.click('#open-font')]);
  await chooser.accept([file]);
  await page.waitForFunction(() => /kept in this browser under its own name/.test(document.getElementById('status').textContent),
    { timeout: h.timeout });
  await h.settle(page);
}

// A folder with the default files and the font, for glyph13-replay --extended SCRIPT FONT.
function folderWithFont(file) {
  const folder = h.editorFolder();
  fs.copyFileSync(file, path.join(folder, path.basename(file)));
  return folder;
}

for (const [what, file] of [['a Debian PSF', () => debianPsf], ['a PSF of two gzip members', () => twoMemberCopy(debianPsf)]]) {
  test(`${what} opened through the page is kept under its own name and edited in the extended mode`, () =>
    withEditor(async (page) => {
      const psf = file();
      const name = path.basename(psf);
      const classicFont = await storedFile(page, 'fnt8x8.fnt');
      await openThroughPage(page, psf);
      assert.deepStrictEqual(await page.evaluate(() => editor.module.arguments), ['--extended', name]);
      assert.deepStrictEqual(await storedFile(page, name), fs.readFileSync(psf));
      assert.deepStrictEqual(await storedFile(page, 'fnt8x8.fnt'), classicFont, 'the classic mode\'s font changed');
      await h.assertPageShows(page, folderWithFont(psf), [], `after opening ${what}`, '--extended', [name]);
    }));
}

// The fonts of other sizes: Debian's 8x16 console font, an 8x16 font of 512 glyphs, and a 5x8 BDF.
function unpacked(psfGz) {
  const file = path.join(h.tempFolder('unpacked'), path.basename(psfGz, '.gz'));
  fs.writeFileSync(file, zlib.gunzipSync(fs.readFileSync(psfGz)));
  return file;
}

function bdfOf5x8() {
  const glyph = (name, code, rows) => `STARTCHAR ${name}\nENCODING ${code}\nSWIDTH 625 0\nDWIDTH 5 0\nBBX 5 8 0 -1\nBITMAP\n${rows.join('\n')}\nENDCHAR\n`;
  const file = path.join(h.tempFolder('bdf'), 'five.bdf');
  fs.writeFileSync(file, ['STARTFONT 2.1', 'FONT -tester-five-Medium-R-Normal--8-80-75-75-C-50-ISO10646-1', 'SIZE 8 75 75',
    'FONTBOUNDINGBOX 5 8 0 -1', 'STARTPROPERTIES 2', 'FONT_ASCENT 7', 'FONT_DESCENT 1', 'ENDPROPERTIES', 'CHARS 2', ''].join('\n') +
    glyph('A', 65, ['20', '50', '88', 'F8', '88', '88', '00', '00']) + glyph('B', 66, ['F0', '88', 'F0', '88', '88', 'F0', '00', '00']) +
    'ENDFONT\n');
  return file;
}

const sizedFonts = [
  ['Lat15-Fixed16 (8x16)', () => unpacked('/usr/share/consolefonts/Lat15-Fixed16.psf.gz')],
  ['Uni2-Terminus16 (8x16, 512 glyphs)', () => unpacked('/usr/share/consolefonts/Uni2-Terminus16.psf.gz')],
  ['a 5x8 BDF', bdfOf5x8],
];
for (const [what, file] of sizedFonts) {
  test(`${what} opened through the page shows what glyph13-replay --extended shows of it`, () =>
    withEditor(async (page) => {
      const font = file();
      await openThroughPage(page, font);
      await assertStepsShowAsReplayed(page, [
        ['as opened', []],
        ['at the last glyph, a pixel past the eighth row flipped', [{ keys: ['End', ...Array(9).fill('ArrowDown'), ' '] }]],
        ['a page back', [{ keys: ['PageUp'] }]],
      ], '--extended', () => folderWithFont(font), [path.basename(font)]);
    }));
}

test('a font wider than the editor holds is refused with the size it has and the size the editor holds, and nothing is kept', () =>
  withEditor(async (page) => {
    const wide = path.join(h.tempFolder('wide'), 'wide.bdf');
    fs.writeFileSync(wide, fs.readFileSync(bdfOf5x8(), 'latin1').replace(/5 8 0 -1/g, '17 8 0 -1').replace(/DWIDTH 5/g, 'DWIDTH 17')
      .replace(/^(20|50|88|F8|00|F0)$/gm, '$10000'));
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: h.timeout }), page.click('#open-font')]);
    await chooser.accept([wide]);
    await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'), { timeout: h.timeout });
    assert.strictEqual(await h.statusText(page), "wide.bdf: the font's cell is 17x8 pixels; glyph13 holds 16x32");
    assert.strictEqual(await page.evaluate(() => editor.module.FS.analyzePath('/glyph13/wide.bdf').exists), false);
    await h.assertPageShows(page, h.editorFolder(), [], 'the editor as it was');
  }));

// What the page's next download gives, { name, bytes }, taken from the link it makes (the
// browser's own downloads are left out).
async function catchDownload(page, start) {
  await page.evaluate(() => {
    window.caught = new Promise((resolve) => {
      HTMLAnchorElement.prototype.click = function caughtClick() {
        fetch(this.href).then((answer) => answer.arrayBuffer())
          .then((bytes) => resolve({ name: this.download, bytes: Array.from(new Uint8Array(bytes)) }));
      };
    });
  });
  await start();
  const { name, bytes } = await page.evaluate(() => window.caught);
  return { name, bytes: Buffer.from(bytes) };
}

test('an 8x16 PSF edited in the page and downloaded as psf has the bytes of the desktop\'s save of the same edit', () =>
  withEditor(async (page) => {
    const psf = unpacked('/usr/share/consolefonts/Lat15-Fixed16.psf.gz');
    const name = path.basename(psf);
    await openThroughPage(page, psf);
    const steps = [{ keys: ['.', '.', ...Array(11).fill('ArrowDown'), 'ArrowRight', 'ArrowRight', ' ', 's'] }];
    await h.perform(page, steps);
    await page.waitForFunction((file) => document.getElementById('status').textContent === `Saved ${file} in this browser.`,
      { timeout: h.timeout }, name);
    await page.select('#font-format', 'psf');
    const downloaded = await catchDownload(page, () => page.click('#download-font'));
    const folder = folderWithFont(psf);
    h.replay(folder, steps, '--extended', [name]);
    const saved = fs.readFileSync(path.join(folder, name));
    assert.notDeepStrictEqual(saved, fs.readFileSync(psf), 'the desktop\'s save changed nothing');
    assert.deepStrictEqual(downloaded, { name, bytes: saved });
  }));


// The page's code pages are built by the build machine's iconv: a conversion through one gives the
// desktop's bytes, for a Cyrillic font put in code page 866's order and for a font given KOI8-R's
// table and code page 737's (which the page's own C library does not have).
for (const [input, options] of [['/usr/share/consolefonts/CyrSlav-VGA8.psf.gz', ['--codepage', '866']],
  [path.join(h.paths.defaults, 'fnt8x8.fnt'), ['--codepage', 'koi8-r']],
  [path.join(h.paths.defaults, 'fnt8x8.fnt'), ['--codepage', '737']]]) {
  test(`the page's converter with ${options.join(' ')} gives the desktop's bytes`, () =>
    withEditor(async (page) => {
      const name = path.basename(input);
      const converted = await page.evaluate(async (file, bytes, options) => {
        const output = await convert(file, new Uint8Array(bytes), 'out.psf', options);
        return Array.from(output.bytes ?? output);  // the bytes, alone or with the converter's notes
      }, name, Array.from(fs.readFileSync(input)), options);
      const expected = h.convertNative(input, path.join(h.tempFolder('codepage'), 'out.psf'), options);
      assert.deepStrictEqual(Buffer.from(converted), expected);
    }));
}

test('a file the converter cannot read leaves the font as it was, with the converter\'s message', () =>
  withEditor(async (page) => {
    const bad = path.join(h.tempFolder('bad'), 'broken.psf');
    fs.writeFileSync(bad, Buffer.from([0x36, 0x04, 0x00, 0x08, 1, 2, 3]));
    const before = await storedFile(page, 'fnt8x8.fnt');
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: h.timeout }), page.click('#open-font')]);
    await chooser.accept([bad]);
    await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'),
      { timeout: h.timeout });
    assert.match(await h.statusText(page), /broken\.psf/);
    assert.deepStrictEqual(await storedFile(page, 'fnt8x8.fnt'), before);
  }));

test('downloads give the bytes glyph13-convert makes of the saved files, and PNG pictures of them', () =>
  withEditor(async (page, context) => {
    const downloads = h.tempFolder('downloads');
    const client = await page.createCDPSession();
    await client.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
    await h.perform(page, [{ keys: [' ', 'ArrowRight', ' ', 's'] }]);
    const saved = path.join(h.tempFolder('saved'), 'fnt8x8.fnt');
    fs.writeFileSync(saved, await storedFile(page, 'fnt8x8.fnt'));
    // Every file ending the Download menus offer, each with the options of its controls as they
    // start (the menus are made from the format rows: download_menus_test); PNG pictures are read
    // back below, and a format the font does not fit is refused as the desktop refuses it.
    const offered = await page.evaluate(() => ['font', 'palette'].flatMap((kind) => menus[kind].map((row, at) => {
      byId(`${kind}-format`).selectedIndex = at;
      showChoices(kind);
      return [kind, row.ending, chosenDownload(kind).options];
    })));
    assert.ok(offered.length >= 12, JSON.stringify(offered));
    let previous = 'font';
    let made = 0;
    for (const [kind, format, options] of offered.filter(([kind, format, options]) => format !== 'png' && !(kind === 'font' && refusedByDesktop(saved, format, options)))) {
      if (kind !== previous || made === 8) {  // the browser lets a page make ten downloads before it asks: a fresh page
        await page.reload();
        await h.settle(page);
        previous = kind;
        made = 0;
      }
      made += 1;
      const name = `${kind === 'font' ? 'fnt8x8' : 'mode13h'}.${format}`;
      await page.select(`#${kind}-format`, format);
      await page.click(`#download-${kind}`);
      const file = path.join(downloads, name);
      await waitForFile(file);
      const source = kind === 'font' ? saved : path.join(h.paths.defaults, 'mode13h.pal');
      const expected = format === 'fnt' || format === 'pal' ? fs.readFileSync(source)
        : h.convertNative(source, path.join(path.dirname(saved), name), options);  // the name goes inside some formats
      assert.deepStrictEqual(fs.readFileSync(file), expected, name);
    }
    for (const [kind, options] of [['font', []], ['palette', ['--from', 'swatch']]]) {
      const name = kind === 'font' ? 'fnt8x8' : 'mode13h';
      await page.select(`#${kind}-format`, 'png');
      await page.click(`#download-${kind}`);
      const picture = path.join(downloads, `${name}.png`);
      await waitForFile(picture);
      const back = h.convertNative(picture, path.join(downloads, `back.${kind === 'font' ? 'fnt' : 'pal'}`), options);
      const source = kind === 'font' ? saved : path.join(h.paths.defaults, 'mode13h.pal');
      assert.deepStrictEqual(back, fs.readFileSync(source), `${name}.png read back`);
    }
    await client.detach();
  }));

// Whether glyph13-convert refuses to write the font in the format (glcdfont takes 5x7 fonts only).
function refusedByDesktop(font, ending, options) {
  try {
    h.convertNative(font, path.join(h.tempFolder('tried'), `font.${ending}`), options);
    return false;
  } catch {
    return true;
  }
}

// Runs glyph13-convert in folder as the page runs its converter: { bytes } of the output, or the
// converter's one line (its name in front left out) as { message }.
function desktopDownload(folder, input, output, options) {
  try {
    execFileSync(h.paths.convert, [input, output, ...options], { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
    return { bytes: fs.readFileSync(path.join(folder, output)) };
  } catch (error) {
    return { message: error.stderr.toString().trim().replace(/^glyph13-convert: /, '') };
  }
}

// Each case sets the controls of the font format downloaded as ending ({ option: value }, true
// for a switch); the download's name and bytes must be the desktop's with the same options.
const downloadChoices = [
  ['h', { '--layout': 'column-msb', '--name': 'myfont', '--first': '32', '--count': '96' }, 'fnt8x8.h'],
  ['u8x8.h', { '--first': '32', '--count': '96', '--name': 'tiles' }, 'fnt8x8.u8x8.h'],
  ['gfx.h', { '--proportional': true, '--baseline': '6', '--name': 'Sans' }, 'fnt8x8.gfx.h'],
  ['py', { '--proportional': true, '--first': '32', '--count': '96' }, 'fnt8x8.py'],
  ['64c', { '--machine': 'zx' }, 'fnt8x8.bin'],
  ['64c', { '--machine': 'atari' }, 'fnt8x8.bin'],
  ['64c', { '--machine': 'c64', '--load-address': '$c000', '--codepage': 'none' }, 'fnt8x8.64c'],
  ['psf', { '--psf2': true, '--codepage': 'CP866' }, 'fnt8x8.psf'],
  ['bdf', { '--codepage': 'none', '--name': 'mine' }, 'fnt8x8.bdf'],
  ['yaff', { '--codepage': 'KOI8-R' }, 'fnt8x8.yaff'],
  ['txt', {}, 'fnt8x8.txt'],
  ['glcdfont.c', {}, 'fnt8x8.glcdfont.c'],  // refused: the font is 8 pixels wide
];

test('each choice beside the Download menu gives the name and bytes glyph13-convert makes with the same options', () =>
  withEditor(async (page) => {
    await h.perform(page, [{ keys: [' ', 'ArrowRight', ' ', 's'] }]);
    const folder = h.tempFolder('choices');
    fs.writeFileSync(path.join(folder, 'fnt8x8.fnt'), await storedFile(page, 'fnt8x8.fnt'));
    for (const [ending, choices, name] of downloadChoices) {
      const what = `${ending} ${JSON.stringify(choices)}`;
      await page.select('#font-format', ending);
      const options = await page.evaluate((chosen) => {
        for (const [option, value] of Object.entries(chosen)) {
          const input = document.querySelector(`#font-choices [data-option="${option}"]`);
          if (!input) return null;
          if (value === true) input.checked = true;
          else input.value = value;
        }
        return chosenDownload('font').options;
      }, choices);
      assert.ok(options, `${what}: a control is missing`);
      for (const [option, value] of Object.entries(choices)) {
        assert.ok(options.includes(option) && (value === true || options[options.indexOf(option) + 1] === value), `${what}: ${options}`);
      }
      const expected = desktopDownload(folder, 'fnt8x8.fnt', name, options);
      if (expected.message) {
        await page.click('#download-font');
        await page.waitForFunction(() => document.getElementById('status').classList.contains('problem'), { timeout: h.timeout });
        assert.strictEqual(await h.statusText(page), expected.message, what);
        continue;
      }
      assert.deepStrictEqual(await catchDownload(page, () => page.click('#download-font')), { name, bytes: expected.bytes }, what);
    }
  }));

async function waitForFile(file) {
  const end = Date.now() + h.timeout;
  while (!fs.existsSync(file)) {
    if (Date.now() > end) throw new Error(`${path.basename(file)} was not downloaded`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

test('with no input the editor wakes for the colours\' steps only, not once a frame, and answers a key at once', () =>
  withEditor(async (page) => {
    await h.settle(page);
    const waits = () => page.evaluate(() => editor.module.glyph13.stats.waits);
    const before = await waits();
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const perSecond = ((await waits()) - before) / 2;
    assert.ok(perSecond < 20, `${perSecond} waits a second with no input (70 when it polls once a frame)`);
    await assertStepsShowAsReplayed(page, [['a key after the quiet', [{ keys: [' '] }]]]);
  }));

test('"Reset to defaults" brings back the default font and palette', () =>
  withEditor(async (page) => {
    await h.perform(page, [{ keys: [' ', 's', 'ArrowRight', ' '] }, { drag: [[140, 190], [140, 150]] }, { keys: ['p'] }]);
    await page.click('#reset');
    await page.waitForFunction(() => /default font and palette are back/.test(document.getElementById('status').textContent),
      { timeout: h.timeout });
    await h.settle(page);
    await h.assertPageShows(page, h.editorFolder(), [], 'after the reset');
  }));

test('the mode switch restarts the editor with --extended and keeps the choice', () =>
  withEditor(async (page) => {
    const editorArguments = () => page.evaluate(() => editor.module.arguments);
    assert.deepStrictEqual(await editorArguments(), []);
    await page.click('input[value=extended]');
    await page.waitForFunction(() => editor.module.arguments.length === 1, { timeout: h.timeout });
    await h.settle(page);
    assert.deepStrictEqual(await editorArguments(), ['--extended']);
    await page.goto(browser.session.url);
    await h.settle(page);
    assert.deepStrictEqual(await editorArguments(), ['--extended']);
  }));

test('the extended mode, as the page starts it, shows what the replay of the extended mode shows', () =>
  withEditor((page) =>
    assertStepsShowAsReplayed(page, [
      ['pixels, undo and redo', [{ keys: [' ', 'ArrowRight', ' ', 'ArrowDown', ' ', 'Control+z', 'Control+z', 'Control+y'] }]],
      ['Ctrl with the arrows', [{ keys: ['Control+ArrowRight', 'Control+ArrowDown', 'Control+ArrowLeft', 'Control+ArrowUp', 'Control+ArrowRight'] }]],
      ['a click and a drag on the grid', [{ click: [40, 24] }, { drag: [[8, 100], [40, 100], [72, 104]] }]],
      ['undo of the drag', [{ keys: ['Control+z'] }]],
    ], '--extended'), ''));

test('in the extended mode the clipboard holds the converter\'s txt grid and pastes, over too, and a range acts whole', () =>
  withEditor(async (page) => {
    await assertStepsShowAsReplayed(page, [
      ['a pixel set and copied, pasted into the next glyph and over the one after',
        [{ keys: [' ', 'Control+c', '.', 'Control+v', '.', 'ArrowRight', ' ', 'Control+o'] }]],
      ['a range of three marked and inverted, then undone and redone', [{ keys: ['m', ',', ',', 'm', 'I', 'Control+z', 'Control+y'] }]],
    ], '--extended');
    const font = fs.readFileSync(path.join(h.paths.defaults, 'fnt8x8.fnt'));
    font[0] |= 1;
    const folder = h.tempFolder('grid');
    fs.writeFileSync(path.join(folder, 'copied.fnt'), font);
    const grid = h.convertNative(path.join(folder, 'copied.fnt'), path.join(folder, 'copied.txt')).toString();
    assert.strictEqual(await page.evaluate(() => editor.module.glyph13.clipboardText()), grid.slice(0, grid.indexOf('\n= 1\n')));
  }, ''));

test('a click with Shift or Alt held, and no key event before it, chooses a range or fills as the replay does', () =>
  withEditor((page) =>
    assertStepsShowAsReplayed(page, [
      ['Shift+click in the map chooses a range, which I inverts', [{ click: [200 + 8 * 5, 8 * 4], modifiers: ['Shift'] },
        { keys: ['I'] }]],
      ['Alt+click on the grid fills', [{ click: [40, 24], modifiers: ['Alt'] }]],
    ], '--extended'), ''));

test('switching the mode while the extended editor has unsaved changes waits for its question', () =>
  withEditor(async (page) => {
    await h.perform(page, [{ keys: [' ', 'ArrowRight', ' '] }]);
    await page.click('input[value=classic]');
    await page.waitForFunction(() => /asks before it ends/.test(document.getElementById('status').textContent),
      { timeout: h.timeout });
    await page.keyboard.press('n');  // the changes are not saved
    await page.waitForFunction(() => editor.module.arguments.length === 0, { timeout: h.timeout });
    await h.settle(page);
    await h.assertPageShows(page, h.editorFolder(), [], 'in the classic mode, on the saved files');
  }, ''));
