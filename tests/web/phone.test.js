// The web build on a phone-sized headless Chromium: played by touch as a
// person would, through the page's window.quilloDriver for what the eye reads.
// Needs build/web (scripts/build-web) and the dev server (QUILLO_DEVSERVER).
"use strict";
const { test, before, after } = require("node:test");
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
const figures = {};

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

async function drive(cmd) {
  const line = await page.evaluate((l) => window.quilloDriver(l), JSON.stringify(cmd));
  return JSON.parse(line);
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
    await page.screenshot({ path: path.join(shots, name + ".png") });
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

before(async () => {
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
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  if (Object.keys(figures).length) console.log("web figures: " + JSON.stringify(figures));
});

test("the page loads and shows the intro", async () => {
  figures.first_frame_ms = await load();
  const s = await waitState("the intro", (x) => x.scene.index === 0 && x.buttons.some((b) => b.path === "Canvas/Play"));
  assert.ok(s.buttons.some((b) => b.path === "Canvas/Play"));
  figures.first_load_bytes = await page.evaluate(() =>
    performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"))
      .reduce((n, e) => n + (e.transferSize || 0), 0));
  await shot("web-intro");
});

test("a touch on Play opens the map", async () => {
  await tapButton(await state(), (b) => b.path === "Canvas/Play");
  const s = await waitState("the map", (x) => x.scene.name === "LevelMap");
  assert.strictEqual(s.level.unlocked, 1);
  await drive({ cmd: "wait", seconds: 1 });
  await shot("web-map");
});

let coinsAfterWin;
test("level 1 is won by touch drags across the wheel", async () => {
  const level = JSON.parse(fs.readFileSync(path.join(root, "assets/levels/World_0/SubWorld_0/Level_0.json"), "utf8"));
  const play = await waitState("the map's play button", (x) => x.buttons.some((b) => b.label === "بازی"));
  await tapButton(play, (b) => b.label === "بازی");
  let s = await waitState("the puzzle", (x) => x.scene.index === 2 && x.wheel.length > 0);
  assert.strictEqual(s.level.current, 1);
  await shot("web-puzzle");
  for (const word of level.answers.split("|")) {
    s = await waitState("the wheel", (x) => x.wheel.length > 0);
    await touchDrag(slotsFor(s.wheel, word));
    await waitState("the word " + word + " on the board", (x) =>
      x.released === word || x.board.some((row) => JSON.stringify(row).includes(word)), 10000);
  }
  await waitState("level 2 unlocked", (x) => x.level && x.level.unlocked >= 2, 20000);
  await drive({ cmd: "wait", seconds: 3 });  // the win's prize is counted in
  coinsAfterWin = (await state()).coins;
});

test("a reload keeps level 2 unlocked and the coins", async () => {
  await drive({ cmd: "wait", seconds: 1 });  // the last commit's mirror reaches IndexedDB
  await until("the data folder's mirror", () => page.evaluate(() => !window.Module.quilloSync || !window.Module.quilloSync.running));
  await load();
  const s = await state();
  assert.strictEqual(s.level.unlocked, 2);
  assert.strictEqual(s.coins, coinsAfterWin);
});

test("with the network off the game starts from the service worker", async () => {
  await until("the service worker", () => page.evaluate(() => navigator.serviceWorker.controller !== null), 20000);
  await context.setOffline(true);
  try {
    await load();
    const s = await waitState("the intro", (x) => x.scene.index === 0 && x.buttons.some((b) => b.path === "Canvas/Play"));
    assert.strictEqual(s.level.unlocked, 2);
  } finally {
    await context.setOffline(false);
  }
});

test("one word-stack level plays through", async () => {
  let s = await waitState("the intro", (x) => x.scene.index === 0 && x.buttons.some((b) => b.path === "Canvas/WordStack"));
  await tapButton(s, (b) => b.path === "Canvas/WordStack");
  await waitState("the word-stack home", (x) => x.wordstack && x.wordstack.screen === "home");
  assert.ok((await drive({ cmd: "press", node: "Canvas/Home/Packs/Pack1" })).ok);
  assert.ok((await drive({ cmd: "press", node: "Canvas/Home/Levels/Level1" })).ok);
  s = await waitState("the first board", (x) => x.wordstack && x.wordstack.screen === "game" &&
    !x.wordstack.making_board && x.wordstack.selectable && x.wordstack.selectable.length > 0, 30000);
  await shot("web-wordstack");
  const words = s.wordstack.words.length;
  await until("the level's words found", async () => {
    const w = (await state()).wordstack;
    if (w.found && w.found.length >= words) return true;
    if (w.moving || !w.selectable) return false;
    const next = w.selectable.find((x) => w.words.includes(x.word) && !w.found.includes(x.word));
    if (next) {
      const a = await drive({ cmd: "select", from: next.cells[0], to: next.cells[next.cells.length - 1] });
      assert.ok(a.ok, JSON.stringify(a));
    }
    return false;
  }, 60000);
});

function examKey() {
  const exam = JSON.parse(fs.readFileSync(path.join(root, "server/exam/day1.json"), "utf8"));
  const key = {};
  for (const q of exam.Questions) {
    key[q.Question] = q.isToF ? q.ToFAnswer : q.Answers.find((a) => a.Correct).Text;
  }
  return key;
}

test("the day's exam from the dev server plays through and pays", async () => {
  // From the word-stack board back to its home, where the daily mission waits.
  await drive({ cmd: "back" });
  await drive({ cmd: "wait", seconds: 0.5 });
  let s = await state();
  if (s.wordstack && s.wordstack.screen !== "home") {
    await drive({ cmd: "back" });
  }
  s = await waitState("the exam button", (x) => x.mission && x.mission.exam_button &&
    x.mission.exam_button.enabled, 30000);
  const coins = s.coins;
  assert.ok((await drive({ cmd: "press", node: "Canvas/Home/DailyMissionGate/Exam" })).ok);
  const key = examKey();
  let shotTaken = false;
  let answered = 0;
  const result = await until("the exam's result", async () => {
    const e = (await state()).exam;
    if (!e) return null;
    if (e.view === "result" && e.result && e.result.end_buttons) return e.result;
    if (e.view === "game" && e.post_buttons) {
      await drive({ cmd: "press", node: "Canvas/Game/Post/Continue" });
      return null;
    }
    if (e.view !== "game" || !e.choices || e.answered || e.waiting_for_image) return null;
    if (!shotTaken) {
      await shot("web-exam");
      shotTaken = true;
    }
    const want = key[e.question];
    const a = e.kind === "tof"
      ? await drive({ cmd: "answer", value: want })
      : await drive({ cmd: "answer", index: e.choices.findIndex((c) => c.text === want) });
    assert.ok(a.ok && a.right, JSON.stringify(a));
    ++answered;
    return null;
  }, 120000);
  assert.strictEqual(answered, Object.keys(key).length);
  assert.strictEqual(result.right, answered);
  assert.strictEqual((await state()).coins, coins + result.prize);
});
