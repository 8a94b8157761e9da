// Prints the pages given as Chromium's DOM has them once parsed, as one JSON
// object keyed by the arguments. The DOM is taken at DOMContentLoaded: an
// embed of a movie no plug-in plays keeps a page's load from ever ending.
//
//   node page_dom.mjs PAGE.html...
//
// No wall-clock limits of the browser's own: the caller bounds this script in
// the time it and the browser could run, and asks it to end (the browser is
// then closed) when it overruns.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const pages = process.argv.slice(2);
if (pages.length === 0) {
  console.error('usage: page_dom.mjs PAGE.html...');
  process.exit(2);
}
const args = ['--disable-gpu', '--no-first-run'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // Chromium's sandbox refuses root
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vztest-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.VZ_CHROMIUM || '/usr/bin/chromium', headless: true, args, userDataDir: profile,
  timeout: 0, protocolTimeout: 0,
});
const doms = {};
try {
  for (const page of pages) {
    const tab = await browser.newPage();
    tab.setDefaultTimeout(0);
    await tab.goto(pathToFileURL(path.resolve(page)).href, { waitUntil: 'domcontentloaded' });
    doms[page] = await tab.evaluate(() => document.documentElement.outerHTML);
    await tab.close();
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.stdout.write(JSON.stringify(doms));
