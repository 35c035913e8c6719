// The browser tests' and benchmark's common ground: Debian's chromium (headless, WebGL2 on
// SwiftShader) in a phone's shape, the page served from build/web, the game's trace lines
// read from the console, touches sent as a phone's touchscreen sends them.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../../scripts/serve_web.mjs';

export const root = fileURLToPath(new URL('../..', import.meta.url));
export const webDir = join(root, 'build', 'web');
// A landscape phone: 844 x 390 CSS pixels at three device pixels each.
export const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/web_deps.sh installs Debian\'s; CHROMIUM names another)');
}

// `args`: more of Chromium's switches (the benchmark's unpaced run).
export async function launch({ args = [] } = {}) {
  if (!existsSync(join(webDir, 'duskrover.wasm'))) throw new Error('build/web is not built (make web)');
  const server = await serve({ dir: webDir });
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding', ...args],
  });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    base,
    async close() {
      await browser.close();
      await new Promise((ok) => server.close(ok));
    },
  };
}

// Taps the page's sound: every block the game's mixer hands to Web Audio adds its level to
// window.drAudio, so a test can tell sound from silence.
function tapAudio() {
  window.drAudio = { blocks: 0, loud: 0 };
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (f) => {
        if (handler) node.removeEventListener('audioprocess', handler);
        handler = (e) => {
          f(e);
          const data = e.outputBuffer.getChannelData(0);
          let peak = 0;
          for (let i = 0; i < data.length; i++) peak = Math.max(peak, Math.abs(data[i]));
          window.drAudio.blocks++;
          if (peak > 1e-4) window.drAudio.loud++;
        };
        node.addEventListener('audioprocess', handler);
      },
    });
    return node;
  };
}

// One tab of the game. `context` keeps IndexedDB between tabs and reloads.
export class Game {
  static async open(context, query = '?trace=1') {
    const page = await context.newPage();
    const game = new Game(page, context);
    await page.addInitScript(tapAudio);
    await game.goto(query);
    return game;
  }

  constructor(page, context) {
    this.page = page;
    this.context = context;
    this.lines = [];
    this.errors = [];
    page.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('{')) {
        try {
          this.lines.push(JSON.parse(text));
        } catch {}
      }
    });
    page.on('pageerror', (e) => this.errors.push(e.message));
  }

  async goto(query) {
    this.lines = [];
    await this.page.goto(this.page.url().startsWith('http') ? new URL(query, this.page.url()).href : query);
    await this.page.waitForFunction(() => window.drFirstFrameMs !== undefined, null, { timeout: 60000 });
  }

  async reload() {
    this.lines = [];
    await this.page.reload();
    await this.page.waitForFunction(() => window.drFirstFrameMs !== undefined, null, { timeout: 60000 });
  }

  // The first trace line (from `from` on) that `match` accepts, waiting up to `ms`.
  async waitFor(match, ms = 30000, from = 0) {
    const end = Date.now() + ms;
    for (;;) {
      const hit = this.lines.slice(from).find(match);
      if (hit) return hit;
      if (this.errors.length) throw new Error('the page failed: ' + this.errors.join('; '));
      if (Date.now() > end) return null;
      await this.page.waitForTimeout(100);
    }
  }

  // A finger down and up again, a frame apart (as a finger is, on a phone's glass).
  async tap(x, y) {
    this.cdp ??= await this.context.newCDPSession(this.page);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await this.nextFrame();
    await this.nextFrame();
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // Resolves after the page has shown another frame.
  nextFrame() {
    return this.page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => ok())));
  }

  // A one-finger drag in CSS pixels, as a touchscreen reports it: down, a move in each of
  // `steps` frames, up. `extraFinger`: a second finger comes down half way and stays until
  // the first has lifted.
  async drag(from, to, { steps = 6, extraFinger = null } = {}) {
    this.cdp ??= await this.context.newCDPSession(this.page);
    const send = (type, touchPoints) => this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    const first = (p) => ({ x: p[0], y: p[1], id: 1 });
    const second = extraFinger ? { x: extraFinger[0], y: extraFinger[1], id: 2 } : null;
    await send('touchStart', [first(from)]);
    let down = false;
    for (let i = 1; i <= steps; i++) {
      await this.nextFrame();
      const at = [from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps];
      if (second && !down && i >= steps / 2) {
        down = true;
        await send('touchStart', [first(at), second]);
      } else {
        await send('touchMove', down ? [first(at), second] : [first(at)]);
      }
    }
    await this.nextFrame();
    await send('touchEnd', down ? [second] : []);
    if (down) {
      await this.nextFrame();
      await send('touchEnd', []);
    }
  }

  // Share of the screenshot's pixels that are nearly black, and its mean colour.
  async screenStats() {
    const png = await this.page.screenshot();
    const probe = await this.context.newPage();
    const stats = await probe.evaluate(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      let dark = 0;
      const sum = [0, 0, 0];
      for (let i = 0; i < d.length; i += 4) {
        if (Math.max(d[i], d[i + 1], d[i + 2]) < 10) dark++;
        for (let k = 0; k < 3; k++) sum[k] += d[i + k];
      }
      const n = d.length / 4;
      return { width: c.width, height: c.height, dark: dark / n, mean: sum.map((s) => s / n) };
    }, png.toString('base64'));
    await probe.close();
    return { ...stats, png };
  }
}
