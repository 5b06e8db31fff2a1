// A phone-sized headless Chromium on the web build, and the dev server that
// serves it: what the browser tests and the web figures share.
"use strict";
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");
const { chromium } = require("playwright-core");

const root = path.resolve(__dirname, "../..");
const webRoot = process.env.QUILLO_WEB_ROOT || path.join(root, "build/web");
const devserver = process.env.QUILLO_DEVSERVER || path.join(root, "build/dev/server/quillo-devserver");
const shots = process.env.QUILLO_WEB_SHOTS || "";  // a folder to keep screenshots in

let server, serverDir, url, browser, context, page;


// Waits for a condition in real time (the page runs in real time too).
async function until(what, fn, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function drive(cmd, ms = 60000) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error("no answer to " + JSON.stringify(cmd))), ms);
  });
  try {
    const line = await Promise.race([
      page.evaluate((l) => window.quilloDriver(l), JSON.stringify(cmd)), late]);
    return JSON.parse(line);
  } finally {
    clearTimeout(timer);
  }
}

const state = () => drive({ cmd: "state" });

function waitState(what, pred, ms) {
  return until(what, async () => {
    const s = await state();
    return pred(s) ? s : null;
  }, ms);
}

// Canvas units (1080x1920) to the page's CSS pixels, through the letterbox.
async function toPage(x, y) {
  return page.evaluate(([cx, cy]) => {
    const k = Math.min(innerWidth / 1080, innerHeight / 1920);
    return [(innerWidth - 1080 * k) / 2 + cx * k, (innerHeight - 1920 * k) / 2 + cy * k];
  }, [x, y]);
}

async function tapButton(s, pick) {
  const b = s.buttons.find(pick);
  assert.ok(b, "no such button among " + s.buttons.map((x) => x.path).join(", "));
  const [x, y] = await toPage(b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2);
  await page.touchscreen.tap(x, y);
}

// One finger down on the first point, through the others, up on the last,
// with a frame or two between moves as a real finger gives.
async function touchDrag(points) {
  const cdp = await context.newCDPSession(page);
  const pts = [];
  for (const [x, y] of points) pts.push(await toPage(x, y));
  const at = ([x, y]) => [{ x, y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(pts[0]) });
  for (let i = 1; i < pts.length; ++i) {
    const [ax, ay] = pts[i - 1];
    const [bx, by] = pts[i];
    for (let step = 1; step <= 4; ++step) {
      const t = step / 4;
      await cdp.send("Input.dispatchTouchEvent", {
        type: "touchMove", touchPoints: at([ax + (bx - ax) * t, ay + (by - ay) * t]),
      });
      await new Promise((r) => setTimeout(r, 30));
    }
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// The wheel's slots that spell a word, in order.
function slotsFor(wheel, word) {
  const used = new Set();
  return Array.from(word).map((ch) => {
    const i = wheel.findIndex((w, k) => !used.has(k) && w.letter === ch);
    assert.ok(i >= 0, "the wheel cannot spell " + word);
    used.add(i);
    return [wheel[i].x, wheel[i].y];
  });
}

async function shot(name) {
  if (shots) {
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, name + ".png"), scale: "css" });
  }
}

async function load() {
  const start = Date.now();
  await page.goto(url);
  await until("the first frame", () => page.evaluate(() => window.quilloTimes.firstFrame), 60000);
  return Date.now() - start;
}

async function startServer() {
  serverDir = fs.mkdtempSync(path.join(os.tmpdir(), "quillo-web-"));
  const portFile = path.join(serverDir, "port");
  server = spawn(devserver, [
    "--port", "0", "--port-file", portFile, "--db", path.join(serverDir, "dev.db"),
    "--title-data", path.join(root, "server/title_data.json"),
    "--static-dir", path.join(root, "server/static"), "--web-root", webRoot,
  ], { stdio: ["ignore", "ignore", fs.openSync(path.join(serverDir, "server.log"), "w")] });
  const port = await until("the dev server's port", () =>
    fs.existsSync(portFile) && fs.readFileSync(portFile, "utf8").trim(), 20000);
  // localhost is a secure context, so the service worker runs there
  url = "http://localhost:" + port + "/";
}

async function open() {
  assert.ok(fs.existsSync(path.join(webRoot, "index.html")), "no web build in " + webRoot);
  if (process.env.QUILLO_WEB_URL) {
    url = process.env.QUILLO_WEB_URL;  // a page served elsewhere, with its own backend
  } else {
    await startServer();
  }
  browser = await chromium.launch({ executablePath: process.env.QUILLO_CHROMIUM || "/usr/bin/chromium" });
  context = await browser.newContext({
    viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true,
  });
  page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error:", e.message));
}

async function close() {
  if (browser) await browser.close();
  if (server) server.kill();
}

module.exports = {
  root, open, close, until, drive, state, waitState, toPage, tapButton, touchDrag, slotsFor,
  shot, load, page: () => page, context: () => context, serverUrl: () => url,
};
