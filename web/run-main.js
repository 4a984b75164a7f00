// SPDX-License-Identifier: MIT
// Shared by the page and the converter's worker: runs a module's main with args (the program's
// name first) to its end, its waits included; the promise ends with its exit status.
'use strict';
function runMain(module, args) {
  const argv = module._malloc(4 * (args.length + 1));
  args.forEach((arg, i) => {
    const size = module.lengthBytesUTF8(arg) + 1;
    const text = module._malloc(size);
    module.stringToUTF8(arg, text, size);
    module.HEAPU32[(argv >> 2) + i] = text;
  });
  module.HEAPU32[(argv >> 2) + args.length] = 0;
  return module.ccall('main', 'number', ['number', 'number'], [args.length, argv], { async: true });
}
