// Does the same seed play the same round in the browser as on the desktop? Runs one bot round of
// a seed headless on the desktop and in the page (its canvas pinned to the desktop's 540x960,
// fixed 1/60 s frames, no rewarded video as the headless host has none, and the headless run's
// largest texture, which sets the scenery's detail) with a world trace every
// N frames, and prints the first frame whose trace differs and in which parts.
//   node tests/browser/trace_compare.mjs SITE_DIR NODE_MODULES MORVANE_BINARY [SEED] [EVERY]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const [site, nodeModules, binary, seed = '1', every = '1'] = process.argv.slice(2);
if (!site || !nodeModules || !binary) {
  console.error('usage: node tests/browser/trace_compare.mjs SITE_DIR NODE_MODULES MORVANE_BINARY [SEED] [EVERY]');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const { chromium } = require(path.join(nodeModules, 'playwright-core'));
const here = path.dirname(new URL(import.meta.url).pathname);
const traceLines = text => text.split('\n').filter(l => l.startsWith('trace ') || l.startsWith('{"round"'));

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-trace-'));
const desktop = traceLines(execFileSync(binary, ['--headless', '--bot', '--rounds', '1', '--seed', seed, '--trace', every,
                                                 '--data-dir', dataDir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 28 }));
fs.rmSync(dataDir, { recursive: true, force: true });

const server = spawn(process.execPath, [path.join(here, '../../tools/web-serve.mjs'), '--dir', site, '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
process.on('exit', () => server.kill());
const base = await new Promise(resolve => {
  let out = '';
  server.stdout.on('data', d => { out += d; const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out); if (m) resolve(m[1]); });
});
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
const page = await context.newPage();
const web = [];
page.on('console', m => { const t = m.text(); if (t.startsWith('trace ') || t.startsWith('{"round"')) web.push(t); });
const started = Date.now();
await page.goto(`${base}?bot&rounds=1&seed=${seed}&trace=${every}&size=540x960&fixedStep=true&audio=false&rewardedVideoReady=false&maxTextureSize=16384`);
await page.waitForFunction(() => window.Module && Module.morvaneDone, null, { timeout: 900000, polling: 1000 });
console.log(`browser round played in ${((Date.now() - started) / 1000).toFixed(0)} s`);
await browser.close();
server.kill();

const n = Math.min(desktop.length, web.length);
let first = -1;
for (let i = 0; i < n; i++) if (desktop[i] !== web[i]) { first = i; break; }
console.log(`desktop ${desktop.length} lines, browser ${web.length} lines`);
if (first < 0 && desktop.length === web.length) {
  console.log(`seed ${seed}: the browser's trace is the desktop's, line for line`);
  process.exit(0);
}
if (first < 0) first = n;
const parts = l => Object.fromEntries((l || '').split(' ').slice(1).map(p => p.split('=')));
const a = parts(desktop[first]), b = parts(web[first]);
const differing = Object.keys(a).filter(k => a[k] !== b[k]);
console.log(`seed ${seed}: the traces part at line ${first + 1}: ${desktop[first]?.split(' ')[1] || '(end)'}; differing: ${differing.join(', ')}`);
// Where each part of the world first parts: the first difference's consequences follow it.
for (const part of Object.keys(a)) {
  const at = desktop.findIndex((l, i) => i < n && parts(l)[part] !== parts(web[i])[part]);
  if (at >= 0) console.log(`  ${part} first differs at ${desktop[at].split(' ')[1]}`);
}
console.log('desktop: ' + (desktop[first] || '(none)').slice(0, 400));
console.log('browser: ' + (web[first] || '(none)').slice(0, 400));
console.log('desktop round: ' + (desktop.find(l => l.startsWith('{"round"')) || '').slice(0, 200));
console.log('browser round: ' + (web.find(l => l.startsWith('{"round"')) || '').slice(0, 200));
process.exit(1);
