// SPDX-License-Identifier: MIT
// glyph13-convert in a worker of its own, so that the page and the editor keep answering however
// long a conversion takes. A message { input, bytes, output, options } runs
// glyph13-convert INPUT OUTPUT OPTIONS on a fresh instance and answers { bytes, notes } (the
// output and the converter's notes) or { message } (its one-line message).
'use strict';
importScripts('run-main.js', 'glyph13-convert.js');

let code = null;  // the converter's compiled code, fetched once

function instantiate(imports, receive) {
  code ??= WebAssembly.compileStreaming(fetch('glyph13-convert.wasm'));
  code.then((compiled) => WebAssembly.instantiate(compiled, imports)).then(receive);
  return {};
}

// The converter's own lines without its name in front.
const line = (text) => text.replace(/^glyph13-convert: /, '');

async function convert({ input, bytes, output, options }) {
  const messages = [];
  let aborted = null;
  const ended = new Promise((resolve) => {
    aborted = resolve;
  });
  const module = await createGlyph13Convert({
    noInitialRun: true,
    instantiateWasm: instantiate,
    print: () => {},
    printErr: (text) => messages.push(line(text)),
    onAbort: () => aborted(null),
  });
  module.FS.writeFile(input, bytes);
  const status = await Promise.race([runMain(module, ['glyph13-convert', input, output, ...options]), ended]);
  if (status === null) return { message: `${input}: too large for the memory the browser gives the converter` };
  if (status !== 0) return { message: messages.pop() || `glyph13-convert ended with status ${status}` };
  return { bytes: module.FS.readFile(output), notes: messages };
}

onmessage = async ({ data }) => {
  let answer;
  try {
    answer = await convert(data);
  } catch (error) {
    answer = { message: String(error.message || error) };
  }
  postMessage(answer, answer.bytes ? [answer.bytes.buffer] : []);
};
