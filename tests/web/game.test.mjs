// The web build in a real browser: Debian's chromium, headless, WebGL2 on SwiftShader, in
// a phone's shape with touch. Run by `make test` (node --test tests/web).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Game, launch, phone, root } from './harness.mjs';
import { startScreen } from './screen.mjs';

let env;
before(async () => {
  env = await launch();
});
after(async () => {
  await env?.close();
});

const hidePage = (game) =>
  game.page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
const dataSettled = (game) => game.page.waitForFunction(() => !Module.drDataBusy(), null, { timeout: 10000 });

describe('the page on a phone', () => {
  test('the start screen draws on a canvas that fills the window at the pixel ratio', async () => {
    const context = await env.browser.newContext(phone);
    const game = await Game.open(context, env.base + '?trace=1');
    await game.waitFor((l) => l.event === 'panel' && l.name === 'MenuPanel' && l.shown);
    await game.page.waitForTimeout(1000);
    const canvas = await game.page.evaluate(() => [canvas.width, canvas.height]);
    assert.deepEqual(canvas, [844 * 3, 390 * 3]);
    const shot = await game.screenStats();
    mkdirSync(join(root, 'build', 'web-test'), { recursive: true });
    writeFileSync(join(root, 'build', 'web-test', 'start_screen.png'), shot.png);
    // The start screen is the warehouse's dusk blue under the menu, not a black page.
    assert.ok(shot.dark < 0.2, `nearly black: ${(shot.dark * 100).toFixed(0)}% of the pixels`);
    const [r, g, b] = shot.mean;
    assert.ok(b > r && b > 40, `mean colour ${shot.mean.map(Math.round)} is not the start screen's`);
    assert.deepEqual(game.errors, []);
    await context.close();
  });

  test('the 3D view is drawn at the scale the page chooses, or at the one its address asks for', async () => {
    // SwiftShader is a software rasteriser: the page keeps its view at full size there.
    const cases = [
      { query: '', said: [/renderer: .*SwiftShader/, /the 3D view at 1\.00 of the 2532x1170 canvas/] },
      { query: '&render-scale=0.5', said: [/the 3D view at 0\.50 of the 2532x1170 canvas/] },
      { query: '&render-scale=2', said: [/render-scale=2 .*not a scale from 0\.5 to 1/, /the 3D view at 1\.00/] },
    ];
    for (const { query, said } of cases) {
      const context = await env.browser.newContext(phone);
      const shell = [];
      context.on('console', (m) => shell.push(m.text()));
      const game = await Game.open(context, env.base + '?trace=1' + query);
      await game.waitFor((l) => l.event === 'panel' && l.name === 'MenuPanel' && l.shown);
      await game.page.waitForTimeout(500);
      for (const line of said) assert.ok(shell.some((t) => line.test(t)), `${query}: no line like ${line}`);
      // The smaller view is stretched over the whole canvas, under the full-size interface.
      const shot = await game.screenStats();
      assert.ok(shot.dark < 0.2, `${query}: nearly black: ${(shot.dark * 100).toFixed(0)}% of the pixels`);
      assert.deepEqual(game.errors, []);
      await context.close();
    }
  });

  test('a tap on Play starts the first stage; a second finger on the glass is ignored', async () => {
    const context = await env.browser.newContext(phone);
    const game = await Game.open(context, env.base + '?trace=1');
    const loaded = await startScreen.play(game);
    assert.equal(loaded.level, 1);
    assert.equal(loaded.stage, 0);
    // Two fingers: the first drags, the second comes down half way and stays.
    await game.drag([400, 200], [300, 215], { extraFinger: [700, 100] });
    const before = await game.page.evaluate(() => window.drAudio.blocks);
    await game.page.waitForTimeout(1000);
    await game.nextFrame();
    assert.deepEqual(game.errors, []);
    assert.ok((await game.page.evaluate(() => window.drAudio.blocks)) >= before, 'the page stopped');
    await context.close();
  });

  test('a browser without WebGL2 is told so instead of a black page', async () => {
    const context = await env.browser.newContext(phone);
    const page = await context.newPage();
    await page.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    });
    await page.goto(env.base);
    await page.waitForSelector('#failed:not([hidden])', { timeout: 10000 });
    assert.match(await page.textContent('#reason'), /no WebGL2/);
    assert.equal(await page.evaluate(() => typeof window.Module?.drFlushData), 'undefined', 'the game was started');
    await context.close();
  });

  test('sound starts with the first touch', async () => {
    const context = await env.browser.newContext(phone);
    const game = await Game.open(context, env.base + '?trace=1');
    await game.page.waitForTimeout(500);
    await game.tap(startScreen.accept[0], startScreen.accept[1]);
    await game.page.waitForFunction(() => Module.SDL2?.audioContext?.state === 'running', null, { timeout: 10000 });
    // The lobby music is playing: the mixer's blocks are not all silence.
    await game.page.waitForFunction(() => window.drAudio.loud > 10, null, { timeout: 15000 });
    await context.close();
  });
});

describe('a stage in the page', () => {
  test('the boss leaves the first stage, and a touch drag in the first playable room leaps to a chest', async () => {
    const context = await env.browser.newContext(phone);
    const game = await Game.open(context, env.base + '?trace=1');
    await startScreen.play(game);
    // The first stage is the boss's arrival: it talks, rides away, and the stage ends alone.
    const arrival = await game.waitFor((l) => l.event === 'stage_complete' && l.stage === 0, 60000);
    assert.ok(arrival, 'the first stage did not end after the boss rode away');
    const room = await game.waitFor((l) => l.event === 'stage_loaded' && l.stage === 1, 30000);
    assert.ok(room, 'the first playable room did not load');
    const from = game.lines.indexOf(room);
    // Level 1's second room has a chest on the block up and to the right of the start
    // elevator; a drag up and to the right leaps onto it. The ninja rides in first.
    await game.page.waitForTimeout(5000);
    let opened = null;
    for (let i = 0; i < 4 && !opened; i++) {
      await game.drag([400, 200], [455, 150]);
      opened = await game.waitFor((l) => l.event === 'chest_opened', 3000, from);
    }
    assert.ok(opened, 'no leap opened the chest beside the start elevator');
    await context.close();
  });

  test('a page hidden mid-stage pauses the game and writes its data to IndexedDB', async () => {
    const context = await env.browser.newContext(phone);
    const game = await Game.open(context, env.base + '?trace=1');
    await startScreen.play(game);
    await game.page.waitForTimeout(1500);
    await dataSettled(game);
    const flushes = await game.page.evaluate(() => Module.drDataFlushes());
    const from = game.lines.length;
    await hidePage(game);
    const paused = await game.waitFor((l) => l.event === 'panel' && l.name === 'MenuPanel' && l.shown, 5000, from);
    assert.ok(paused, 'the pause menu did not open');
    await dataSettled(game);
    assert.ok((await game.page.evaluate(() => Module.drDataFlushes())) > flushes, 'nothing was written to IndexedDB');
    // What is in IndexedDB is the store as the pause saved it.
    const stored = await game.page.evaluate(
      () =>
        new Promise((ok, fail) => {
          const open = indexedDB.open('/data');
          open.onerror = () => fail(open.error);
          open.onsuccess = () => {
            const req = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
            req.onsuccess = () => ok(req.result.map(String));
          };
        }),
    );
    assert.ok(stored.includes('/data/settings.sqlite'), `stored: ${stored}`);
    await context.close();
  });
});

describe('the data folder across reloads', () => {
  test('a reload keeps the progress: Play goes on from the stage reached', async () => {
    const context = await env.browser.newContext(phone);
    const game = await Game.open(context, env.base + '?trace=1');
    const first = await startScreen.play(game);
    assert.equal(first.stage, 0, 'a fresh page starts at the first stage');
    // The boss's arrival ends the first stage by itself; its completion saves the progress.
    assert.ok(await game.waitFor((l) => l.event === 'stage_complete' && l.stage === 0, 60000));
    assert.ok(await game.waitFor((l) => l.event === 'stage_loaded' && l.stage === 1, 30000));
    await dataSettled(game);

    await game.reload();
    const again = await startScreen.play(game);
    assert.equal(again.level, 1);
    assert.equal(again.stage, 1, 'the reloaded page went back to the first stage');
    await context.close();
  });

  test('a reload keeps the answered consent and a switched-off sound', async () => {
    const context = await env.browser.newContext(phone);
    const game = await Game.open(context, env.base + '?trace=1');
    await game.waitFor((l) => l.event === 'panel' && l.name === 'Panel' && l.shown);
    await game.page.waitForTimeout(500);
    await game.tap(...startScreen.accept);
    await game.waitFor((l) => l.event === 'panel' && l.name === 'Panel' && !l.shown);
    // The consent is answered over the loading screen, which stays for the rest of its time:
    // the gear can be tapped once the start screen shows.
    const startShown = (l) => l.event === 'panel' && l.name === 'LoadingScreenPanel' && !l.shown;
    assert.ok(await game.waitFor(startShown, 20000), 'the loading screen stayed');
    await game.page.waitForFunction(() => window.drAudio.loud > 10, null, { timeout: 15000 });
    await dataSettled(game);
    const flushes = await game.page.evaluate(() => Module.drDataFlushes());
    // The settings gear, then its music and sound switches.
    await game.tap(...startScreen.settings);
    assert.ok(await game.waitFor((l) => l.event === 'panel' && l.name === 'settingsPanel' && l.shown, 5000));
    await game.page.waitForTimeout(1500);  // the switches slide in
    await game.tap(...startScreen.music);
    await game.page.waitForTimeout(300);
    await game.tap(...startScreen.sounds);
    await game.page.waitForTimeout(1500);  // the switch's own click dies away
    // Switched off, the page falls silent.
    await game.page.evaluate(() => {
      window.drAudio.loud = 0;
      window.drAudio.blocks = 0;
    });
    await game.page.waitForFunction(() => window.drAudio.blocks > 50, null, { timeout: 15000 });
    assert.equal(await game.page.evaluate(() => window.drAudio.loud), 0, 'sound plays with both switches off');
    // The switches saved the store, and the saves reached IndexedDB without a hide or an unload.
    await game.page.waitForFunction((n) => Module.drDataFlushes() > n, flushes, { timeout: 10000 });
    await dataSettled(game);

    await game.reload();
    await startScreen.play(game);
    // Consent was answered before: no dialogue this time.
    assert.equal(game.lines.some((l) => l.event === 'panel' && l.name === 'Panel' && l.shown), false);
    await game.page.waitForFunction(() => Module.SDL2?.audioContext?.state === 'running', null, { timeout: 10000 });
    await game.page.evaluate(() => {
      window.drAudio.loud = 0;
      window.drAudio.blocks = 0;
    });
    await game.page.waitForFunction(() => window.drAudio.blocks > 50, null, { timeout: 15000 });
    assert.equal(await game.page.evaluate(() => window.drAudio.loud), 0, 'sound plays after the reload');
    await context.close();
  });
});
