// The web build on a phone-sized headless Chromium: played by touch as a
// person would, through the page's window.quilloDriver for what the eye reads.
// Needs build/web (scripts/build-web) and the dev server (QUILLO_DEVSERVER).
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const {
  root, open, close, until, drive, state, waitState, toPage, tapButton, touchDrag, slotsFor,
  shot, load, page: currentPage, context: currentContext, serverUrl,
} = require("./phone_page");

const figures = {};
let page, context;

before(async () => {
  await open();
  page = currentPage();
  context = currentContext();
});

after(async () => {
  await close();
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

test("a turn of the phone keeps the intro whole and its buttons where a finger finds them", async () => {
  await page.setViewportSize({ width: 915, height: 412 });
  await drive({ cmd: "wait", seconds: 0.5 });
  // the canvas follows the viewport at the device's pixel ratio
  const [w, h] = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    return [c.width, c.height];
  });
  assert.ok(Math.abs(w - 915 * 2.6) <= 2 && Math.abs(h - 412 * 2.6) <= 2, `canvas ${w}x${h}`);
  await page.setViewportSize({ width: 412, height: 915 });
  await drive({ cmd: "wait", seconds: 0.5 });
  const s = await state();
  assert.strictEqual(s.scene.index, 0);
  assert.ok(s.buttons.some((x) => x.path === "Canvas/Play"));
});

test("a touch on Play opens the map, a second finger changes nothing", async () => {
  const s = await state();
  const b = s.buttons.find((x) => x.path === "Canvas/Play");
  const [px, py] = await toPage(b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2);
  const cdp = await context.newCDPSession(page);
  const finger = { x: px, y: py, id: 1 };
  const other = { x: 30, y: 850, id: 2 };
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [finger] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [finger, other] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [finger, { ...other, y: 700 }] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [finger] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
  const m = await waitState("the map", (x) => x.scene.name === "LevelMap");
  assert.strictEqual(m.level.unlocked, 1);
  await drive({ cmd: "wait", seconds: 1 });
  await shot("web-map");
});

test("the browser's back button is the game's back key", async () => {
  // an entry of the page's own history: nothing loads, the page hears popstate
  await page.evaluate(() => history.back());
  // on the map the back key asks before leaving; No keeps the map
  await waitState("the leave question", (x) => x.dialogs.includes("YesNo"));
  await drive({ cmd: "wait", seconds: 1 });  // the dialog comes in before it takes a touch
  await tapButton(await state(), (b) => /\/No$/.test(b.path));
  await waitState("the map without the question", (x) => x.scene.name === "LevelMap" && !x.dialogs.includes("YesNo"));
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
  await drive({ cmd: "wait", seconds: 1 });
  assert.ok((await drive({ cmd: "press", node: "Canvas/Home/Packs/Pack1" })).ok);
  await waitState("the pack's levels", (x) => x.wordstack.screen === "levels");
  assert.ok((await drive({ cmd: "press", node: "Canvas/Home/Levels/Level1" })).ok);
  s = await waitState("the first board", (x) => x.wordstack && x.wordstack.screen === "game" &&
    !x.wordstack.making_board && x.wordstack.selectable && x.wordstack.selectable.length > 0, 30000);
  await shot("web-wordstack");
  await until("the level's words found", async () => {
    const w = (await state()).wordstack;
    if (!w || w.screen !== "game") return false;
    const unfound = w.words.filter((e) => !e.found).map((e) => e.word);
    if (unfound.length === 0) return true;
    if (w.moving || w.shuffling || w.making_board || !w.selectable) return false;
    const next = w.selectable.find((x) => unfound.includes(x.word));
    if (next) {
      const a = await drive({ cmd: "select", from: next.cells[0], to: next.cells[next.cells.length - 1] });
      assert.ok(a.ok, JSON.stringify(a));
    } else if (w.free_shuffle) {
      // no word of the list can be read: the game offers the shuffle for free
      assert.ok((await drive({ cmd: "press", node: "Canvas/Game/Hints/Shuffle" })).ok);
    }
    return false;
  }, 60000);
});

// The day's exam as the server chose it, read as the game reads it.
async function examKey() {
  const base = serverUrl().replace(/\/$/, "");
  const post = async (route, body, ticket) => {
    const headers = { "Content-Type": "application/json" };
    if (ticket) headers["X-Authorization"] = ticket;
    const r = await fetch(base + route, { method: "POST", headers, body: JSON.stringify(body) });
    return (await r.json()).data;
  };
  const login = await post("/Client/LoginWithCustomID", { CustomId: "web-title-reader", CreateAccount: true });
  const title = await post("/Client/GetTitleData", {}, login.SessionTicket);
  const examUrl = title.Data.ExamUrl.replace("{server}", base);
  const exam = await (await fetch(examUrl)).json();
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
  // A scene still fading in takes no taps, so the player taps again.
  await until("the exam scene", async () => {
    if ((await state()).scene.index === 12) return true;
    assert.ok((await drive({ cmd: "press", node: "Canvas/Home/DailyMissionGate/Exam" })).ok);
    await drive({ cmd: "wait", seconds: 0.5 });
    return (await state()).scene.index === 12;
  }, 30000);
  const key = await examKey();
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
