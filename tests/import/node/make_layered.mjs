// Writes the layered-image fixtures of an independent writer (ag-psd) into
// the folder given as the first argument: each document, the raw RGBA of
// every layer ("<doc>.<n>.rgba", turned into PNG by make_fixtures.sh) and a
// manifest with what each layer must become.
//
//   node make_layered.mjs OUTDIR
import { createRequire } from 'module';
import fs from 'fs';
import path from 'path';

const require = createRequire(import.meta.url);
const { writePsd } = require('ag-psd');

const out = process.argv[2];
if (!out) {
  console.error('usage: make_layered.mjs OUTDIR');
  process.exit(2);
}

// A deterministic picture: every pixel different, alpha given per pixel.
function picture(width, height, seed, alpha) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      data[i] = ((x >> 2) * 7 + seed * 31) & 255;
      data[i + 1] = (y * 11 + seed * 17) & 255;
      data[i + 2] = ((x >> 2) * (y >> 1) + seed) & 255;
      data[i + 3] = alpha(x, y);
    }
  return { width, height, data };
}

const opaque = () => 255;

function write(name, doc, layers, options = {}) {
  const manifest = { width: doc.width, height: doc.height, layers: [] };
  layers.forEach((l, n) => {
    if (l.imageData) {
      fs.writeFileSync(path.join(out, `${name}.${n}.rgba`), Buffer.from(l.imageData.data.buffer));
      manifest.layers.push({
        name: l.name, left: l.left, top: l.top, width: l.imageData.width, height: l.imageData.height,
        opacity: Math.round((l.opacity ?? 1) * 255), hidden: !!l.hidden, png: `${name}.${n}.png`,
      });
    }
  });
  const buffer = writePsd({ ...doc, children: layers }, { generateThumbnail: false, noBackground: true, ...options });
  fs.writeFileSync(path.join(out, `${name}.psd`), Buffer.from(buffer));
  fs.writeFileSync(path.join(out, `${name}.json`), JSON.stringify(manifest, null, 1) + '\n');
}

const doc = { width: 200, height: 100, imageData: picture(200, 100, 9, opaque) };

// Layers in record order (bottom first), one of each kind the reader meets.
const layers = [
  { name: 'corner', left: 0, top: 0, imageData: picture(100, 50, 1, opaque) },
  // Reaches beyond the document on the left and at the bottom.
  { name: 'beyond', left: -30, top: 80, imageData: picture(60, 40, 2, (x, y) => (x + y) % 3 ? 255 : 90) },
  // Opaque pixels and pixels of alpha 100 under an opacity of 128.
  { name: 'half', left: 10, top: 10, opacity: 128 / 255, imageData: picture(20, 10, 3, (x) => (x < 10 ? 255 : 100)) },
  { name: 'hidden', left: 150, top: 5, hidden: true, imageData: picture(30, 20, 4, opaque) },
  // The transparency mask varies across the layer.
  { name: 'alpha', left: 120, top: 40, imageData: picture(40, 30, 5, (x, y) => (x * 6 + y) & 255) },
  // A layer mask that the reader skips (it is not the layer's alpha).
  {
    name: 'masked', left: 60, top: 60, imageData: picture(32, 16, 6, opaque),
    mask: { left: 60, top: 60, right: 92, bottom: 76, defaultColor: 0, imageData: picture(32, 16, 7, opaque) },
  },
  // Empty groups: markers only, no pixels.
  { name: 'group', children: [] },
  { name: 'nested', children: [{ name: 'inner', children: [] }] },
];
write('layers_agpsd', doc, layers);

// The same document with ZIP-compressed channels, which the reader refuses.
write('zip_agpsd', doc, layers.slice(0, 2), { compress: true });

// For the bitmap factory: three visible layers, and two of which the second is hidden.
const plain = { width: 200, height: 100, imageData: picture(200, 100, 0, opaque) };
plain.imageData.data.fill(200);
write('three_agpsd', plain, [
  { name: 'one', left: 0, top: 0, imageData: picture(100, 50, 11, opaque) },
  { name: 'two', left: 150, top: 70, imageData: picture(40, 20, 12, opaque) },
  { name: 'three', left: -10, top: -5, imageData: picture(60, 30, 13, opaque) },
]);
write('hidden_agpsd', plain, [
  { name: 'shown', left: 20, top: 10, imageData: picture(30, 20, 14, opaque) },
  { name: 'hidden', left: 100, top: 50, hidden: true, imageData: picture(30, 20, 15, opaque) },
]);
