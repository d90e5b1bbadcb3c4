// The browser test: the page in Debian's chromium as a phone (390x844, device scale 3, touch),
// driven through playwright-core. Loads the menu, starts a round with a tap, steers the rider
// with drags, plays the round to its settlement, reloads and finds the coins still there; then
// the page's answers to bad conditions: a corrupt stored record, storage full and denied, a second
// tab, no WebGL 2, a page opened from a file. Prints one line per check and
// "browser: N passed, N failed"; exits 1 when a check failed.
//   node tests/browser/phone_test.mjs SITE_DIR NODE_MODULES [OUT_DIR]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [site, nodeModules, outDir = fs.mkdtempSync('/tmp/morvane-browser-')] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node tests/browser/phone_test.mjs SITE_DIR NODE_MODULES [OUT_DIR]');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const { chromium } = require(path.join(nodeModules, 'playwright-core'));
const here = path.dirname(new URL(import.meta.url).pathname);

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAIL'} - ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The page's server, on a free port of this machine only.
const server = spawn(process.execPath, [path.join(here, '../../tools/web-serve.mjs'), '--dir', site, '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
process.on('exit', () => server.kill());
// A hung browser must not hang the run.
setTimeout(() => {
  console.log('FAIL - the browser test did not finish within 8 minutes');
  console.log(`browser: ${passed} passed, ${failed + 1} failed`);
  process.exit(1);
}, 8 * 60000).unref();
const base = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', d => {
    out += d;
    const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
    if (m) resolve(m[1]);
  });
  server.on('exit', code => reject(new Error(`the server ended (${code})`)));
});

const browser = await chromium.launch({
  executablePath: process.env.MORVANE_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
// Software rendering: the canvas at one pixel per CSS pixel, and the round's clock run two
// times as fast (the same rules; a 60 s round takes 30 s).
const query = '?maxPixelRatio=1&speed=2';

async function state(page) {
  return page.evaluate(() => (window.Module && Module.morvaneState ? Module.morvaneState() : null));
}
async function waitFor(page, what, test, ms) {
  const end = Date.now() + ms;
  let s = null;
  while (Date.now() < end) {
    s = await state(page).catch(() => null);
    if (s && test(s)) return s;
    await sleep(100);
  }
  throw new Error(`${what} did not come within ${ms / 1000} s (last state: ${JSON.stringify(s)?.slice(0, 400)})`);
}
const nameInput = page => page.locator('#name');
async function canvasBox(page) {
  return page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { x: r.left, y: r.top }; });
}
async function tapControl(page, s, name) {
  const c = s.controls[name];
  const at = await canvasBox(page);
  await page.touchscreen.tap(at.x + c.x + c.w / 2, at.y + c.y + c.h / 2);
}
// Presses past the dialogs the menu opens with (the day's reward first), as a player would.
async function passDialogs(page) {
  for (let i = 0; i < 5; i++) {
    const s = await waitFor(page, 'the menu', s => s.state === 'Menu' && s.controls.start, 30000);
    if (!s.controls.dialog) return s;
    await tapControl(page, s, 'dialog');
    await sleep(600);  // the dialog closes and the next one, if any, grows in
  }
  return state(page);
}
async function open(context, q = query) {
  const page = await context.newPage();
  const log = [];
  page.on('console', m => log.push(m.text()));
  page.on('pageerror', e => log.push('pageerror: ' + e.message));
  page.log = log;
  await page.goto(base + q);
  return page;
}
// The screenshot's statistics, by the browser's own image decoder: a 48x104 grid of luminance.
async function grid(page, png) {
  return page.evaluate(async b64 => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 48;
    c.height = 104;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, 48, 104);
    const d = g.getImageData(0, 0, 48, 104).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push(0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2]);
    return out;
  }, png.toString('base64'));
}
const spread = v => { const m = v.reduce((a, b) => a + b, 0) / v.length; return Math.sqrt(v.reduce((a, b) => a + (b - m) ** 2, 0) / v.length); };
const meanDiff = (a, b) => a.reduce((s, x, i) => s + Math.abs(x - b[i]), 0) / a.length;

// A finger drag through the DevTools protocol: down at from, along to to, held there, up.
async function drag(page, cdp, from, to, holdMs) {
  const at = await canvasBox(page);
  const point = p => [{ x: at.x + p.x, y: at.y + p.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= 8; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point({ x: from.x + (to.x - from.x) * i / 8, y: from.y + (to.y - from.y) * i / 8 }) });
    await sleep(30);
  }
  await sleep(holdMs);
  const s = await state(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  return s;
}

async function run(name, body) {
  try {
    await body();
  } catch (e) {
    check(name, false, e.message.split('\n')[0]);
  }
}

const timing = {};
await run('a round on a phone', async () => {
  const context = await browser.newContext(phone);
  const page = await open(context);
  const menu = await waitFor(page, 'the menu', s => s.state === 'Menu' && s.controls.start, 30000);
  timing.firstFrameMs = menu.firstFrameMs;
  // Everything the first load fetched, as sent (the server compresses with gzip).
  const sent = await page.evaluate(() =>
    [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')].reduce((sum, e) => sum + e.transferSize, 0));
  timing.firstLoadBytes = sent;
  check('the first load transfers at most 5 MB', sent > 0 && sent <= 5 * 1024 * 1024, `${(sent / 1048576).toFixed(2)} MB`);
  // The render scale capped at 1 for the test: one canvas pixel per CSS pixel of the phone.
  check('the page loads and shows the menu on a canvas the size of the page', menu.canvas.w === 390 && menu.canvas.h === 844,
        `first frame ${Math.round(menu.firstFrameMs)} ms after navigation, canvas ${menu.canvas.w}x${menu.canvas.h}`);
  await sleep(500);
  await passDialogs(page);
  const menuShot = await page.screenshot({ path: path.join(outDir, 'menu.png') });
  const coins0 = menu.coins;
  // A phone's browser holds the sound back until the first touch (here the tap on the name
  // field). Headless chromium lets it play at once, so it is held back by hand first.
  const audio = () => page.evaluate(() => (typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));
  await page.evaluate(() => typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.suspend());
  const soundBefore = await audio();

  // The name is typed into the page's own <input>, laid over the game's field: a tap opens the
  // keyboard, an input method hands over Chinese text, Enter ends the edit and the game keeps it.
  const field = await page.waitForSelector('#name', { state: 'visible', timeout: 5000 }).catch(() => null);
  if (check('the menu\'s name field is a page <input> over the game\'s field', !!field)) {
    const box = await field.boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    const focused = await page.evaluate(() => document.activeElement && document.activeElement.id === 'name');
    let soundAfter = await audio();
    for (let i = 0; i < 20 && soundAfter !== 'running'; i++) {
      await sleep(50);  // resuming takes a moment
      soundAfter = await audio();
    }
    check('the sound starts with the first touch', soundBefore === 'suspended' && soundAfter === 'running',
          `${soundBefore} -> ${soundAfter}`);
    await page.evaluate(() => { const f = document.getElementById('name'); f.select(); });
    await page.keyboard.press('Backspace');
    await page.keyboard.insertText('骑士Seven');
    await page.keyboard.press('Enter');
    const named = await waitFor(page, 'the typed name', s => s.name === '骑士Seven', 5000).catch(() => null);
    await sleep(300);
    await page.screenshot({ path: path.join(outDir, 'named.png') });
    check('a tap focuses it and what is typed becomes the player\'s name', focused && !!named,
          `focused ${focused}, name ${JSON.stringify((named || (await state(page))).name)}`);
    check('the field is there to tap again after the edit', await nameInput(page).isVisible());
  }

  await tapControl(page, await state(page), 'start');
  const playing = await waitFor(page, 'the round', s => s.state === 'Gaming' && s.rider, 10000).catch(() => null);
  if (!check('a tap starts a round', !!playing)) return;

  await sleep(1500);  // the rider drops into the arena first

  const cdp = await context.newCDPSession(page);
  const mid = { x: 195, y: 560 };
  const lateral = (a, b) => (b.rider.x - a.rider.x) * a.cameraRight.x + (b.rider.z - a.rider.z) * a.cameraRight.z;
  const ahead = (a, b) => (b.rider.x - a.rider.x) * a.cameraForward.x + (b.rider.z - a.rider.z) * a.cameraForward.z;
  let roundShot = null;  // taken mid-round, before any end of it
  // Back into play when the rider was knocked out: the offer to continue is taken.
  async function inPlay() {
    for (let i = 0; i < 40; i++) {
      const s = await state(page);
      if (s.state === 'Gaming' && !s.controls.continue) return s;
      if (s.controls.continue) await tapControl(page, s, 'continue');
      await sleep(250);
    }
    return null;
  }
  for (const [label, to, measure, sign] of [
    ['right', { x: mid.x + 110, y: mid.y }, lateral, 1],
    ['left', { x: mid.x - 110, y: mid.y }, lateral, -1],
    ['up', { x: mid.x, y: mid.y - 110 }, ahead, 1],
  ]) {
    // An attempt counts when the round stayed in play and the rider moved at all (a rider
    // knocked out mid-drag does not); a few attempts, as a player would try again.
    let result = null;
    for (let attempt = 0; attempt < 4 && !result; attempt++) {
      const before = await inPlay();
      if (!before) break;
      const during = await drag(page, cdp, mid, to, 900);
      await sleep(300);
      if (during.state !== 'Gaming' || during.controls.continue) continue;
      const along = measure(before, during);
      const across = label === 'up' ? lateral(before, during) : ahead(before, during);
      if (Math.abs(along) + Math.abs(across) < 0.05) continue;
      result = { along, across };
      if (!roundShot) roundShot = await page.screenshot({ path: path.join(outDir, 'round.png') });
    }
    check(`a drag ${label} moves the rider ${label}`,
          result && sign * result.along > 0.3 && sign * result.along > Math.abs(result.across),
          result ? `${result.along.toFixed(2)} along, ${result.across.toFixed(2)} across`
                 : `no attempt stayed in play (last state ${JSON.stringify(await state(page)).slice(0, 200)})`);
  }
  if (!roundShot) roundShot = await page.screenshot({ path: path.join(outDir, 'round.png') });
  const a = await grid(page, menuShot), b = await grid(page, roundShot);
  check('the menu and round screenshots are not blank', spread(a) > 6 && spread(b) > 6,
        `luminance spread ${spread(a).toFixed(1)} and ${spread(b).toFixed(1)}`);
  check('the menu and round screenshots differ', meanDiff(a, b) > 8, `mean difference ${meanDiff(a, b).toFixed(1)}`);

  // Played out: an offer to continue is taken (the page's video is granted at once), then the
  // settlement's return.
  let settled = null;
  const end = Date.now() + 120000;
  while (!settled && Date.now() < end) {
    const s = await waitFor(page, 'the end of the round', s => s.state !== 'Gaming' || s.controls.continue, 110000);
    if (s.controls.return) settled = s;
    else if (s.controls.continue) { await tapControl(page, s, 'continue'); await sleep(1000); }
    else await sleep(200);
  }
  check('the round reaches the settlement', !!settled, settled ? `state ${settled.state}` : 'no return control');
  if (!settled) return;
  // A finger taps again when the first tap came as the control was still settling.
  let back = null;
  for (let tries = 0; !back && tries < 8; tries++) {
    const s = await state(page);
    if (s.controls.return) await tapControl(page, s, 'return');
    back = await waitFor(page, 'the menu after the round', s => s.state === 'Menu' && s.coins > coins0, 3000).catch(() => null);
  }
  if (!check('the return control brings the menu back', !!back)) return;
  check('the round pays coins and saves them', back.saved && !back.saveNotice, `${coins0} -> ${back.coins} coins, saved ${back.saved}`);

  await page.reload();
  const again = await waitFor(page, 'the menu after a reload', s => s.state === 'Menu' && s.frame > 5, 30000);
  check('after a reload the coins are still there', again.coins === back.coins, `${again.coins} coins after the reload, ${back.coins} before`);
  check('after a reload the name is still there', again.name === '骑士Seven', JSON.stringify(again.name));

  // A second tab of the same game: it plays, cannot save, and says so; the first tab's record stays.
  const second = await open(context);
  const other = await waitFor(second, 'the second tab', s => s.state === 'Menu' && s.frame > 5, 30000);
  const stored = await page.evaluate(() => localStorage.getItem('morvane/prefs.json'));
  check('a second tab plays but says its progress is not kept', !other.saved && other.saveNotice && /another tab/.test(other.saveError),
        other.saveError);
  const afterSecond = await page.evaluate(() => localStorage.getItem('morvane/prefs.json'));
  check('the second tab leaves the first tab\'s record alone', stored === afterSecond && JSON.parse(afterSecond) && other.coins === back.coins);
  fs.writeFileSync(path.join(outDir, 'round.log'), page.log.join('\n'));
  await context.close();
});

await run('a corrupt record', async () => {
  const context = await browser.newContext(phone);
  const page = await open(context);
  await waitFor(page, 'the menu', s => s.state === 'Menu', 30000);
  await page.evaluate(() => localStorage.setItem('morvane/prefs.json', '{"PlayerData": "{\\"Money'));
  await page.reload();
  const s = await waitFor(page, 'the menu over a corrupt record', s => s.state === 'Menu' && s.frame > 5, 30000);
  const kept = await page.evaluate(() => localStorage.getItem('morvane/prefs.json.corrupt-1'));
  const now = await page.evaluate(() => localStorage.getItem('morvane/prefs.json'));
  check('a corrupt record is kept aside and the game starts', kept === '{"PlayerData": "{\\"Money' && s.saved && now !== kept,
        `kept ${JSON.stringify(kept)}`);
  await context.close();
});

for (const [label, script, expect] of [
  ['full', () => { Storage.prototype.setItem = function () { throw new DOMException('quota', 'QuotaExceededError'); }; }, /full/],
  ['denied', () => { Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } }); }, /does not let this page keep data/],
]) {
  await run(`storage ${label}`, async () => {
    const context = await browser.newContext(phone);
    await context.addInitScript(script);
    const page = await open(context);
    const s = await waitFor(page, 'the menu', s => s.state === 'Menu' && s.frame > 5 && s.controls.start, 30000);
    check(`storage ${label}: the game plays and says progress cannot be kept`, !s.saved && s.saveNotice && expect.test(s.saveError), s.saveError);
    await tapControl(page, await passDialogs(page), 'start');
    await waitFor(page, 'a round', s => s.state === 'Gaming', 10000);
    await context.close();
  });
}

await run('no WebGL 2', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : real.call(this, kind, ...rest); };
  });
  const page = await open(context);
  await page.waitForSelector('#message:not([hidden])', { timeout: 10000 });
  const text = await page.textContent('#message');
  check('without WebGL 2 the page says so', /no WebGL 2/.test(text), text.trim().slice(0, 80));
  await context.close();
});

await run('opened from a file', async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto('file://' + path.resolve(site, 'index.html'));
  await page.waitForSelector('#message:not([hidden])', { timeout: 10000 });
  const text = await page.textContent('#message');
  check('opened from a file, the page says to serve it', /served/.test(text) && /make web-serve/.test(text), text.trim().slice(0, 80));
  await context.close();
});

await browser.close();
server.kill();
console.log(`screenshots and logs in ${outDir}`);
if (timing.firstFrameMs) console.log(`first menu frame: ${Math.round(timing.firstFrameMs)} ms after navigation`);
if (timing.firstLoadBytes) console.log(`first load: ${timing.firstLoadBytes} bytes sent`);
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
