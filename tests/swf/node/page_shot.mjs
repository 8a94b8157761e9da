// Opens a page that plays an SWF movie in headless Chromium and reports what
// the user sees: the player's picture, or the page's fallback text.
//
//   node page_shot.mjs [--serve DIR] PAGE OUT.png R,G,B
//
// With --serve, DIR is served on 127.0.0.1 by this script and PAGE is a path
// inside it; otherwise PAGE is an address (a server of the program's own).
// The page is looked at on every painted frame until it shows a pixel within
// 8 % of the colour R,G,B (the movie is playing: exit 0), or its fallback
// text is visible (exit 3); OUT.png is the last picture taken. Errors the
// page logs are printed, and fail a playing page (exit 1). One JSON line
// says what was seen.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

let args = process.argv.slice(2);
let serve = null;
if (args[0] === '--serve') { serve = args[1]; args = args.slice(2); }
const [pageArg, outPath, colourArg] = args;
if (!pageArg || !outPath || !colourArg) {
  console.error('usage: page_shot.mjs [--serve DIR] PAGE OUT.png R,G,B');
  process.exit(2);
}
const colour = colourArg.split(',').map((v) => Number.parseInt(v, 10));

const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html; charset=utf-8',
  '.swf': 'application/x-shockwave-flash' };
let server = null, address = pageArg;
if (serve) {
  const root = path.resolve(serve);
  server = http.createServer((req, res) => {
    const wanted = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    // The browser asks for an icon no page names: none, and no error either.
    if (wanted === '/favicon.ico') { res.writeHead(204); res.end(); return; }
    const file = path.resolve(root, '.' + wanted);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  address = `http://127.0.0.1:${server.address().port}/${pageArg.split('/').map(encodeURIComponent).join('/')}`;
}

const errors = [];
const chromeArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  '--mute-audio', '--no-first-run', '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
if (process.getuid && process.getuid() === 0) chromeArgs.push('--no-sandbox'); // Chromium's sandbox refuses root
const profile = fs.mkdtempSync(path.join(path.dirname(path.resolve(outPath)), 'profile-'));
// No wall-clock limits of the browser's own (its start, its calls, the
// page's load): on a loaded machine they fail a slow page. The caller bounds
// this script in the time it and the browser could run, and asks it to end
// (the browser is then closed) when it overruns.
const browser = await puppeteer.launch({
  executablePath: process.env.VZ_CHROMIUM || '/usr/bin/chromium', headless: true, args: chromeArgs,
  defaultViewport: { width: 800, height: 600, deviceScaleFactor: 1 }, userDataDir: profile,
  timeout: 0, protocolTimeout: 0,
});

// Whether the picture holds a pixel within 8 % of the colour: decoded by
// the browser itself, on a page of its own.
async function shows(reader, png) {
  return reader.evaluate(async (data, c) => {
    const bitmap = await createImageBitmap(await (await fetch(data)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const p = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    for (let i = 0; i < p.length; i += 4)
      if (Math.abs(p[i] - c[0]) <= 20 && Math.abs(p[i + 1] - c[1]) <= 20 && Math.abs(p[i + 2] - c[2]) <= 20) return true;
    return false;
  }, 'data:image/png;base64,' + png.toString('base64'), colour);
}

let seen = 'nothing';
try {
  const reader = await browser.newPage();
  const tab = await browser.newPage();
  tab.setDefaultTimeout(0);
  tab.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  tab.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await tab.goto(address, { waitUntil: 'load' });
  // Looked at once a painted frame, until the movie's colour or the fallback
  // shows (a page that never gets there is stopped by the caller's bound,
  // and fails).
  for (;;) {
    await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
    const fallback = await tab.evaluate(() => {
      const f = document.getElementById('fallback');
      return !!f && !f.hidden && f.getClientRects().length > 0;
    });
    const png = await tab.screenshot({ path: outPath });
    if (fallback) { seen = 'fallback'; break; }
    if (await shows(reader, Buffer.from(png))) { seen = 'movie'; break; }
    if (errors.length) break;
  }
  seen = { state: seen, text: await tab.evaluate(() => document.body.innerText) };
} catch (e) {
  errors.push(`harness: ${e.message}`);
} finally {
  await browser.close();
  if (server) server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(JSON.stringify({ address, seen, errors }));
if (errors.length) console.error(errors.join('\n'));
// A page without its player fails to load it: the fallback shows all the same.
if (seen.state === 'fallback') process.exit(3);
process.exit(seen.state === 'movie' && errors.length === 0 ? 0 : 1);
