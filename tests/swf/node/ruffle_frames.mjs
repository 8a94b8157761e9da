// Renders chosen frames of an SWF movie with Ruffle, the open SWF player, in
// headless Chromium, from a page this script serves on 127.0.0.1.
//
//   node ruffle_frames.mjs RUFFLE_DIR MOVIE.swf OUT_DIR FRAME...
//
// FRAME counts the root timeline's frames from 1. Each frame is played in a
// copy of the movie that, in that frame, stops the root timeline and every
// named clip on it and then traces a mark: the picture is taken once the
// mark has arrived and the page has painted, so it shows that frame however
// fast or slow the machine is. Writes OUT_DIR/frameN.png at the movie's
// size. Exits 1, naming them, when the page or Ruffle logs errors or a frame
// never arrives; prints one JSON line of what it did otherwise.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [rufflePath, moviePath, outDir, ...frameArgs] = process.argv.slice(2);
if (!rufflePath || !moviePath || !outDir || frameArgs.length === 0) {
  console.error('usage: ruffle_frames.mjs RUFFLE_DIR MOVIE.swf OUT_DIR FRAME...');
  process.exit(2);
}
const frames = frameArgs.map((f) => Number.parseInt(f, 10));

// ---- the movie, uncompressed, cut into tags ----

function uncompressed(bytes) {
  const sig = bytes.subarray(0, 3).toString('latin1');
  if (sig === 'FWS') return bytes;
  if (sig !== 'CWS') throw new Error(`not an SWF movie (${sig})`);
  const body = zlib.inflateSync(bytes.subarray(8));
  const out = Buffer.concat([bytes.subarray(0, 8), body]);
  out.write('FWS', 0, 'latin1');
  return out;
}

class Bits {
  constructor(buf, at) { this.buf = buf; this.bit = at * 8; }
  u(n) {
    let v = 0;
    for (let i = 0; i < n; ++i, ++this.bit)
      v = v * 2 + ((this.buf[this.bit >> 3] >> (7 - (this.bit & 7))) & 1);
    return v;
  }
  get byte() { return Math.ceil(this.bit / 8); }
}

function headerLength(swf) {
  const b = new Bits(swf, 8);
  const n = b.u(5);
  b.u(4 * n);
  return b.byte + 4; // frame rate and count follow the frame rectangle
}

function tags(swf) {
  const list = [];
  let at = headerLength(swf);
  while (at + 2 <= swf.length) {
    const head = swf.readUInt16LE(at);
    let code = head >> 6, length = head & 0x3f, bodyAt = at + 2;
    if (length === 0x3f) { length = swf.readUInt32LE(at + 2); bodyAt = at + 6; }
    list.push({ code, start: at, body: bodyAt, end: bodyAt + length });
    at = bodyAt + length;
    if (code === 0) break;
  }
  return list;
}

function skipMatrix(b) {
  if (b.u(1)) b.u(2 * b.u(5));
  if (b.u(1)) b.u(2 * b.u(5));
  b.u(2 * b.u(5));
}
function skipColourTransform(b) {
  const add = b.u(1), mul = b.u(1), n = b.u(4);
  b.u(n * 4 * (add + mul));
}

// The instance name a PlaceObject2 or PlaceObject3 gives its depth, if any.
function placed(swf, tag) {
  const flags = swf[tag.body];
  let at = tag.body + 1;
  let flags3 = 0;
  if (tag.code === 70) flags3 = swf[at++];
  const depth = swf.readUInt16LE(at); at += 2;
  if (tag.code === 70 && (flags3 & 0x08)) while (swf[at++] !== 0); // class name
  const result = { depth, move: (flags & 1) !== 0, name: null, character: (flags & 2) !== 0 };
  if (flags & 2) at += 2;
  const b = new Bits(swf, at);
  if (flags & 4) skipMatrix(b);
  if (flags & 8) skipColourTransform(b);
  at = b.byte;
  if (flags & 0x10) at += 2;
  if (flags & 0x20) {
    const end = swf.indexOf(0, at);
    result.name = swf.subarray(at, end).toString('utf8');
  }
  return result;
}

function actionString(text) { return Buffer.concat([Buffer.from(text, 'utf8'), Buffer.from([0])]); }
function action(code, payload) {
  if (!payload) return Buffer.from([code]);
  const head = Buffer.alloc(3);
  head[0] = code;
  head.writeUInt16LE(payload.length, 1);
  return Buffer.concat([head, payload]);
}

// The movie with a script in its frame-th root frame: stop there and hold
// every named clip on the stage, then trace the mark.
function stoppingAt(swf, frame, mark) {
  const list = tags(swf);
  const names = new Map(); // depth -> name
  let shown = 0;
  for (const t of list) {
    if (t.code === 26 || t.code === 70) {
      const p = placed(swf, t);
      if (!p.move || p.character) names.delete(p.depth);
      if (p.name !== null) names.set(p.depth, p.name);
    } else if (t.code === 28) {
      names.delete(swf.readUInt16LE(t.body));
    } else if (t.code === 5) {
      names.delete(swf.readUInt16LE(t.body + 2));
    } else if (t.code === 1 && ++shown === frame) {
      const parts = [action(0x07)]; // Stop
      for (const name of names.values())
        parts.push(action(0x8b, actionString(name)), action(0x07), action(0x8b, actionString('')));
      parts.push(action(0x96, Buffer.concat([Buffer.from([0]), actionString(mark)])), action(0x26), Buffer.from([0]));
      const script = Buffer.concat(parts);
      const head = Buffer.alloc(6);
      head.writeUInt16LE((12 << 6) | 0x3f, 0);
      head.writeUInt32LE(script.length, 2);
      const out = Buffer.concat([swf.subarray(0, t.start), head, script, swf.subarray(t.start)]);
      out.writeUInt32LE(out.length, 4);
      return out;
    }
  }
  throw new Error(`the movie has ${shown} frames, not ${frame}`);
}

function stageSize(swf) {
  const b = new Bits(swf, 8);
  const n = b.u(5);
  const signed = () => { const v = b.u(n); return v >= 2 ** (n - 1) ? v - 2 ** n : v; };
  const xMin = signed(), xMax = signed(), yMin = signed(), yMax = signed();
  return { width: Math.round((xMax - xMin) / 20), height: Math.round((yMax - yMin) / 20) };
}

// ---- the page and its server ----

const movie = uncompressed(fs.readFileSync(moviePath));
const { width, height } = stageSize(movie);
const copies = new Map();
for (const f of frames) copies.set(`/movie${f}.swf`, stoppingAt(movie, f, `vz-frame-${f}`));

const page = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<style>html, body { margin: 0; padding: 0; overflow: hidden; background: #808080; }
#stage { width: ${width}px; height: ${height}px; }</style>
<script src="/ruffle/ruffle.js"></script></head>
<body><div id="stage"></div>
<script>
window.vzMarks = [];
window.vzLoad = (url) => {
  const stage = document.getElementById('stage');
  const player = window.RufflePlayer.newest().createPlayer();
  player.style.width = '${width}px';
  player.style.height = '${height}px';
  player.style.display = 'block';
  stage.appendChild(player);
  const api = player.ruffle();
  return api.load({
    url, autoplay: 'on', unmuteOverlay: 'hidden', splashScreen: false, letterbox: 'off',
    contextMenu: 'off', warnOnUnsupportedContent: false, preferredRenderer: 'webgl', quality: 'high',
    allowScriptAccess: false, openUrlMode: 'deny', allowNetworking: 'none', logLevel: 'warn',
  }).then(() => {
    // The player exists once loading has begun; the movie's bytes arrive in
    // a later task, so no frame can have run before the observer is set.
    api.traceObserver = (text) => window.vzMarks.push(String(text));
  });
};
// Resolves once two more pictures have been painted.
window.vzPainted = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
</script></body></html>`;

const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html' };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  let body = null, type = 'application/octet-stream';
  if (url.pathname === '/page.html') { body = page; type = 'text/html; charset=utf-8'; }
  else if (copies.has(url.pathname)) { body = copies.get(url.pathname); type = 'application/x-shockwave-flash'; }
  else if (url.pathname.startsWith('/ruffle/')) {
    const name = path.basename(url.pathname);
    const file = path.join(rufflePath, name);
    if (name && fs.existsSync(file)) { body = fs.readFileSync(file); type = types[path.extname(name)] || type; }
  }
  if (body === null) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
  res.end(body);
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

const errors = [];
let errorSeen;
const anError = new Promise((seen) => { errorSeen = seen; });
const fail = (text) => { errors.push(text); errorSeen(); };
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  '--mute-audio', '--no-first-run', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  `--window-size=${width},${height}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // Chromium's sandbox refuses root
// No wall-clock limits of the browser's own (its start, its calls, a page's
// load): on a loaded machine they fail a slow page. The caller bounds this
// script in the time it and the browser could run, and asks it to end
// (the browser is then closed) when it overruns.
const browser = await puppeteer.launch({
  executablePath: process.env.VZ_CHROMIUM || '/usr/bin/chromium', headless: true, args,
  defaultViewport: { width, height, deviceScaleFactor: 1 },
  userDataDir: fs.mkdtempSync(path.join(outDir, 'profile-')),
  timeout: 0, protocolTimeout: 0,
});
let failed = false;
try {
  // A page of its own for each frame: nothing of one frame's player is
  // left to the next.
  for (const f of frames) {
    const tab = await browser.newPage();
    tab.setDefaultTimeout(0);
    tab.on('console', (m) => { if (m.type() === 'error') fail(`console: ${m.text()}`); });
    tab.on('pageerror', (e) => fail(`page: ${e.message}`));
    await tab.goto(`${origin}/page.html`, { waitUntil: 'load' });
    const mark = `vz-frame-${f}`;
    await tab.evaluate((url) => window.vzLoad(url), `/movie${f}.swf`);
    // The wait ends on the movie's own mark or on the first error (a movie
    // that never gets there is stopped by the caller's bound, and fails).
    const arrived = tab.waitForFunction((m) => window.vzMarks.includes(m), { timeout: 0, polling: 'raf' }, mark)
      .catch((e) => fail(`frame ${f}: its mark never arrived (${e.message})`));
    await Promise.race([arrived, anError]);
    if (errors.length) break;
    await tab.evaluate(() => window.vzPainted());
    const marks = await tab.evaluate(() => window.vzMarks.slice());
    if (marks.length !== 1) fail(`frame ${f}: marks ${JSON.stringify(marks)}`);
    await tab.screenshot({ path: path.join(outDir, `frame${f}.png`), clip: { x: 0, y: 0, width, height } });
    await tab.close();
  }
} catch (e) {
  errors.push(`harness: ${e.message}`);
} finally {
  await browser.close();
  server.close();
}
if (errors.length) {
  console.error(errors.join('\n'));
  failed = true;
}
console.log(JSON.stringify({ width, height, frames, errors: errors.length }));
process.exit(failed ? 1 : 0);
