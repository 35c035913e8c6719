// The web build in headless Chromium on this machine's software GL (SwiftShader), in a
// phone's shape (844 x 390 CSS pixels at 3 device pixels each): the download's size (raw
// and gzipped), the time from navigation to the first frame and to the first frame that
// takes a touch (the game's loading panel gone), the time until the sounds are made (in
// slices between frames) with the longest frame's work meanwhile, and the frame time of a stage: the
// interval between the browser's animation frames and the work of each frame on the
// page's thread, as median and 99th percentile. The machine's load is printed with them:
// SwiftShader fills pixels on every core, so other work on the machine shows in the
// intervals.
//   node bench/web/bench.mjs [--seconds N] [--query '&render-scale=0.5']
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Game, launch, phone, webDir } from '../../tests/web/harness.mjs';
import { startScreen } from '../../tests/web/screen.mjs';

const arg = (name) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : undefined);
const seconds = Number(arg('--seconds')) || 10;
const query = arg('--query') || '';
const mb = (n) => (n / 1e6).toFixed(1) + ' MB';
const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};

let raw = 0, gz = 0;
for (const name of readdirSync(webDir)) {
  const file = join(webDir, name);
  if (!statSync(file).isFile()) continue;
  raw += statSync(file).size;
  gz += gzipSync(readFileSync(file), { level: 9 }).length;
}

// The page's time of the first trace line that hides the loading panel and of the line
// that says every sound is made, and the work of each frame on the page's thread until then.
function watchPage() {
  window.drStartWork = [];
  const log = console.log;
  console.log = (...args) => {
    const text = String(args[0]);
    if (window.drInteractiveMs === undefined && text.includes('"LoadingScreenPanel","shown":false'))
      window.drInteractiveMs = performance.now();
    log.apply(console, args);
  };
  // The game's own log lines go to the page's stderr.
  for (const level of ['warn', 'error']) {
    const write = console[level];
    console[level] = (...args) => {
      if (window.drSoundsMs === undefined && String(args[0]).includes('sounds: every clip made'))
        window.drSoundsMs = performance.now();
      write.apply(console, args);
    };
  }
  const hook = setInterval(() => {
    if (!window.Module) return;
    clearInterval(hook);
    Module.drFrameWork = (ms) => {
      if (window.drSoundsMs === undefined) window.drStartWork.push(ms);
    };
  }, 1);
}

// From navigation to the first frame, and to the loading panel gone (the first frame that
// takes a touch), in seconds.
// Then the time the sounds are all made (between frames, after the first), and the page's
// work per frame until then.
async function startTimes(game) {
  await game.waitFor((l) => l.event === 'panel' && l.name === 'LoadingScreenPanel' && !l.shown, 20000);
  await game.page.waitForFunction(() => window.drSoundsMs !== undefined, null, { timeout: 20000 });
  const [first, interactive, sounds, work] = await game.page.evaluate(() => [
    window.drFirstFrameMs, window.drInteractiveMs, window.drSoundsMs, window.drStartWork]);
  return { first: first / 1000, interactive: interactive / 1000, sounds: sounds / 1000, work };
}

const loadBefore = loadavg();
const env = await launch();
try {
  const context = await env.browser.newContext(phone);
  await context.addInitScript(watchPage);
  const shell = [];
  context.on('console', (m) => {
    if (/renderer:|3D view/.test(m.text())) shell.push(m.text().replace(/^\[info\] /, ''));
  });
  const game = await Game.open(context, env.base + '?trace=1' + query);
  // The first page of a fresh browser also waits for the browser's GPU side to start.
  const cold = await startTimes(game);
  await startScreen.play(game);
  await game.page.waitForTimeout(2000);
  await game.page.evaluate(() => {
    window.drWork = [];
    window.drIntervals = [];
    Module.drFrameWork = (ms) => window.drWork.push(ms);
    let last = 0;
    const tick = (t) => {
      if (last) window.drIntervals.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await game.page.waitForTimeout(seconds * 1000);
  const { work, intervals } = await game.page.evaluate(() => ({ work: window.drWork, intervals: window.drIntervals }));
  const size = await game.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  await game.page.close();
  // A player's browser has its GPU side running already: a new visitor's first start (a
  // fresh store) in the same browser.
  const warmContext = await env.browser.newContext(phone);
  await warmContext.addInitScript(watchPage);
  const warm = await startTimes(await Game.open(warmContext, env.base + '?trace=1' + query));
  const loadAfter = loadavg();
  console.log(`web build, headless Chromium, SwiftShader, ${size[0]}x${size[1]} canvas (844x390 at 3x)`);
  for (const line of shell) console.log(line);
  console.log(`machine load (1 min): ${loadBefore[0].toFixed(1)} before, ${loadAfter[0].toFixed(1)} after`);
  console.log(`download: ${mb(raw)} (${mb(gz)} gzipped)`);
  const t = (x) => x.toFixed(2) + ' s';
  console.log(`first frame: ${t(warm.first)} after navigation (${t(cold.first)} as a fresh browser's first page)`);
  console.log(`first interactive frame: ${t(warm.interactive)} after navigation (${t(cold.interactive)} as a fresh browser's first page)`);
  console.log(`sounds all made: ${t(warm.sounds)} after navigation (${t(cold.sounds)} fresh); the page's work per frame until then: median ${pct(warm.work, 50).toFixed(1)} ms, longest ${Math.max(...warm.work).toFixed(1)} ms (${warm.work.length} frames)`);
  console.log(`stage frame interval: median ${pct(intervals, 50).toFixed(1)} ms, p99 ${pct(intervals, 99).toFixed(1)} ms (${intervals.length} frames)`);
  console.log(`stage frame work:     median ${pct(work, 50).toFixed(1)} ms, p99 ${pct(work, 99).toFixed(1)} ms`);
} finally {
  await env.close();
}
