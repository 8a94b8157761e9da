// Reads a layered document with ag-psd into plain pixel arrays (no canvas)
// and prints its layer count and the sum of its first bytes: the peer of the
// layered-image benchmark.
//
//   node read_layered.mjs FILE.psd
import { createRequire } from 'module';
import fs from 'fs';

const require = createRequire(import.meta.url);
const { readPsd, initializeCanvas } = require('ag-psd');

// Pixel arrays only: no canvas in node.
initializeCanvas(() => {
  throw new Error('no canvas');
}, (width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) }));

const psd = readPsd(fs.readFileSync(process.argv[2]), { useImageData: true, skipThumbnail: true });
let sum = 0;
for (const layer of psd.children ?? [])
  if (layer.imageData) sum += layer.imageData.data[0] + layer.imageData.data[layer.imageData.data.length - 1];
console.log(JSON.stringify({ layers: (psd.children ?? []).length, sum }));
