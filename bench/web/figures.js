// The web build's figures in a phone-sized headless Chromium (software GL):
// what the first load transfers, the time to the intro's first frame, the
// game's work per frame while a finger drags on the wheel and flings the
// map, and the WebAssembly heap after thirty levels. Prints one JSON line.
//   NODE_PATH=~/.cache/quillo-web/node/node_modules node bench/web/figures.js
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const web = require("../../tests/web/phone_page");

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { frames: s.length, mean_ms: +(s.reduce((a, b) => a + b, 0) / s.length).toFixed(2),
    p95_ms: +at(0.95).toFixed(2), max_ms: +s[s.length - 1].toFixed(2) };
}

// The game's own work in each browser frame, from the main loop's hooks.
async function recordFrames(page, run) {
  await page.evaluate(() => {
    window.quilloFrameMs = [];
    let t0 = 0;
    Module.preMainLoop = () => { t0 = performance.now(); };
    Module.postMainLoop = () => { window.quilloFrameMs.push(performance.now() - t0); };
  });
  await run();
  return stats(await page.evaluate(() => {
    Module.preMainLoop = Module.postMainLoop = null;
    return window.quilloFrameMs;
  }));
}

async function main() {
  await web.open();
  const page = web.page();
  const out = {};
  out.first_frame_ms = await web.load();
  await web.waitState("the intro", (x) => x.scene.index === 0 && x.buttons.length > 0);
  out.first_load_transferred_bytes = await page.evaluate(() =>
    performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"))
      .reduce((n, e) => n + (e.transferSize || 0), 0));
  const dir = path.join(web.root, "build/web");
  out.first_load_gzip_bytes = fs.readdirSync(dir).filter((f) => f !== "sw.js")
    .reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(path.join(dir, f)), { level: 9 }).length, 0);

  // The map, flung up and down by a finger.
  await web.drive({ cmd: "press", node: "Canvas/Play" });
  await web.waitState("the map", (x) => x.scene.name === "LevelMap");
  await web.drive({ cmd: "wait", seconds: 1.5 });
  out.map_fling = await recordFrames(page, async () => {
    for (let i = 0; i < 4; ++i) {
      await web.touchDrag([[540, 600], [540, 900], [540, 1300]]);
      await web.drive({ cmd: "wait", seconds: 0.6 });
      await web.touchDrag([[540, 1300], [540, 900], [540, 600]]);
      await web.drive({ cmd: "wait", seconds: 0.6 });
    }
  });

  // A finger circling the wheel of level 1 without letting go of a word.
  await web.drive({ cmd: "open_level", level: 1 });
  const s = await web.waitState("the wheel", (x) => x.scene.index === 2 && x.wheel.length > 0);
  const ring = s.wheel.map((w) => [w.x, w.y]);
  out.wheel_drag = await recordFrames(page, async () => {
    for (let i = 0; i < 3; ++i) {
      await web.touchDrag([...ring, ...ring, ring[0]]);
    }
  });

  // Thirty levels, each won, then the heap the game grew to.
  for (let n = 1; n <= 30; ++n) {
    const level = JSON.parse(fs.readFileSync(path.join(web.root,
      `assets/levels/World_0/SubWorld_0/Level_${n - 1}.json`), "utf8"));
    await web.drive({ cmd: "open_level", level: n });
    await web.waitState("level " + n, (x) => x.scene.index === 2 && x.wheel.length > 0 && x.level.current === n);
    for (const word of level.answers.split("|")) {
      await web.drive({ cmd: "spell", word });
      await web.drive({ cmd: "wait", seconds: 0.3 });
    }
    await web.waitState("level " + n + " won", (x) => x.level.unlocked > n, 20000);
  }
  out.heap_after_30_levels_bytes = await page.evaluate(() => Module.HEAP8.length);
  await web.close();
  console.log(JSON.stringify(out));
}

main().catch(async (e) => {
  console.error("figures:", e);
  await web.close();
  process.exit(1);
});
