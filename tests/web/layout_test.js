// SPDX-License-Identifier: MIT
// The page on phones of every usual size (touch emulated, 390x844, 360x640 and 320x568 at device pixel
// ratios 1 and 3): no sideways scrolling, the picture a whole multiple of its pixels within the
// view, every target at least 24 CSS pixels, and the zoomed view beside the picture touches the
// picture where it shows it.
'use strict';
const assert = require('node:assert');
const { test } = require('node:test');
const h = require('./harness.js');

const browser = h.browserForFile();

const phones = [];
for (const [width, height] of [[390, 844], [360, 640], [320, 568]]) {
  for (const deviceScaleFactor of [1, 3]) phones.push({ width, height, deviceScaleFactor, hasTouch: true, isMobile: true });
}

// A tap on pixel (x, y) of the picture through the zoomed view, which must show it.
async function tapZoom(page, x, y) {
  const at = await page.evaluate((px, py) => {
    const box = document.getElementById('zoom').getBoundingClientRect();
    const scale = box.width / zoom.width;
    if (px < zoom.x || py < zoom.y || px >= zoom.x + zoom.width || py >= zoom.y + zoom.height) return null;
    return { x: Math.ceil(box.left + (px - zoom.x) * scale) + 1, y: Math.ceil(box.top + (py - zoom.y) * scale) + 1 };
  }, x, y);
  assert.ok(at, `(${x}, ${y}) is not in the zoomed view`);
  await h.touchOn(page, 'zoom', at.x, at.y);
}

for (const phone of phones) {
  const name = `${phone.width}x${phone.height} at ${phone.deviceScaleFactor}x`;
  test(`${name}: no sideways scroll, a whole-number picture, targets of 24 CSS pixels, and the zoomed view`, async () => {
    const { context, page } = await h.openEditor(browser.session, '', phone);
    try {
      const layout = await page.evaluate(() => {
        const canvas = document.getElementById('screen').getBoundingClientRect();
        const small = [];
        for (const target of document.querySelectorAll('button, select, label, #zoom')) {
          const box = target.getBoundingClientRect();
          if (box.width === 0 && box.height === 0) continue;  // not shown
          if (box.width < 24 || box.height < 24) small.push(`${target.id || target.textContent.trim()} ${box.width}x${box.height}`);
        }
        return { scrollWidth: document.documentElement.scrollWidth, clientWidth: document.documentElement.clientWidth,
          canvas: canvas.toJSON(), small, ratio: devicePixelRatio };
      });
      assert.ok(layout.scrollWidth <= layout.clientWidth, `the page is ${layout.scrollWidth} wide in ${layout.clientWidth}`);
      const scale = (layout.canvas.width * layout.ratio) / 320;
      assert.ok(Number.isInteger(scale) && scale >= 1, `the picture is ${layout.canvas.width} CSS pixels wide`);
      assert.strictEqual(layout.canvas.height * 320, layout.canvas.width * 200);
      assert.ok(layout.canvas.left >= 0 && layout.canvas.right <= layout.clientWidth, 'the picture is cut off');
      assert.deepStrictEqual(layout.small, [], 'targets smaller than 24 CSS pixels');
      const steps = [{ click: [200 + 8 * 6, 8 * 3] }, { zoom: [200 + 8 * 8 + 3, 8 * 4 + 3] },
        { zoom: [200 + 8 * 5 + 4, 8 * 2 + 4] }];
      for (const step of steps) {
        if (step.click) await h.tap(page, ...step.click);
        if (step.zoom) await tapZoom(page, ...step.zoom);
        await h.settle(page);
      }
      await h.assertPageShows(page, h.editorFolder(), steps.map((s) => ({ click: s.click || s.zoom })),
        `${name}: character map cells picked through the zoomed view`, '--extended');
      const zoomed = await page.evaluate(() => {
        const view = document.getElementById('zoom').getContext('2d').getImageData(0, 0, zoom.width, zoom.height).data;
        const picture = document.getElementById('screen').getContext('2d').getImageData(zoom.x, zoom.y, zoom.width, zoom.height).data;
        return view.every((value, i) => value === picture[i]);
      });
      assert.ok(zoomed, 'the zoomed view shows other pixels than the picture');
    } finally {
      await context.close();
    }
  });
}
