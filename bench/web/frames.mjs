// Frame times of a busy round in the page (headless chromium, WebGL on SwiftShader's software
// rasteriser here): the bot plays a round on a 540x960 canvas while every animation frame records
// the time since the one before and the program's own work in it (the game's frame and the GL
// calls it issues, which are timed apart; the rest of an interval is the browser: rasterising, compositing, waiting for
// the next frame). Prints median, p95 and max of both.
//   node bench/web/frames.mjs SITE_DIR NODE_MODULES [SECONDS] [WxH]
// (another size shows how much of the time is the pixels: SwiftShader rasterises on the CPU)
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';

const [site, nodeModules, seconds = '40', size = '540x960'] = process.argv.slice(2);
if (!site || !nodeModules) {
  console.error('usage: node bench/web/frames.mjs SITE_DIR NODE_MODULES [SECONDS] [WxH]');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const { chromium } = require(path.join(nodeModules, 'playwright-core'));
const here = path.dirname(new URL(import.meta.url).pathname);
const server = spawn(process.execPath, [path.join(here, '../../tools/web-serve.mjs'), '--dir', site, '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
process.on('exit', () => server.kill());
const base = await new Promise(resolve => {
  let out = '';
  server.stdout.on('data', d => { out += d; const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out); if (m) resolve(m[1]); });
});
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
const page = await (await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 })).newPage();
await page.goto(`${base}?bot&size=${size}&audio=false`);
await page.waitForFunction(() => window.Module && Module.morvaneFirstFrameMs > 0, null, { timeout: 60000 });
const result = await page.evaluate(async ms => {
  const intervals = [], work = [], render = [];
  let last = 0;
  await new Promise(done => {
    const end = performance.now() + ms;
    function tick(t) {
      const s = Module.morvaneState();
      if (last && s.state === 'Gaming') {
        intervals.push(t - last);
        work.push(s.frameWorkMs);
        render.push(s.renderMs);
      }
      last = t;
      if (performance.now() < end) requestAnimationFrame(tick); else done();
    }
    requestAnimationFrame(tick);
  });
  return { intervals, work, render };
}, Number(seconds) * 1000);
await browser.close();
server.kill();
const q = (v, p) => { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };
const line = (name, v) => console.log(`${name}: median ${q(v, 0.5).toFixed(1)} ms, p95 ${q(v, 0.95).toFixed(1)} ms, max ${Math.max(...v).toFixed(1)} ms`);
console.log(`${result.intervals.length} frames in play at ${size}`);
line('frame interval', result.intervals);
line('program work  ', result.work);
line('  of it drawing', result.render);
