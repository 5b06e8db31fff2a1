// Draws the home-screen icons from the game's own art (the letter wheel on
// the intro's colours) with the system chromium.
"use strict";
const fs = require("fs");
const path = require("path");
const { chromium } = require("playwright-core");

async function main() {
  const [art, out] = process.argv.slice(2);
  const wheel = fs.readFileSync(path.join(art, "wheel.svg")).toString("base64");
  const tile = fs.readFileSync(path.join(art, "letter_tile.svg")).toString("base64");
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium" });
  const page = await browser.newPage();
  const icons = [
    { file: "icon-192.png", size: 192, inset: 0.08, round: 0.22 },
    { file: "icon-512.png", size: 512, inset: 0.08, round: 0.22 },
    // maskable: the picture keeps to the middle 80%, the colour fills the rest
    { file: "icon-maskable-512.png", size: 512, inset: 0.2, round: 0 },
  ];
  for (const icon of icons) {
    const s = icon.size;
    const w = Math.round(s * (1 - 2 * icon.inset));
    const t = Math.round(w * 0.34);
    await page.setViewportSize({ width: s, height: s });
    await page.setContent(`<html><body style="margin:0;background:transparent">
      <div style="width:${s}px;height:${s}px;border-radius:${icon.round * s}px;position:relative;
        background:radial-gradient(circle at 50% 35%, #5b3aa8, #2a1657 70%);overflow:hidden">
        <img src="data:image/svg+xml;base64,${wheel}" style="position:absolute;left:${(s - w) / 2}px;
          top:${(s - w) / 2}px;width:${w}px;height:${w}px">
        <img src="data:image/svg+xml;base64,${tile}" style="position:absolute;left:${(s - t) / 2}px;
          top:${(s - t) / 2}px;width:${t}px;height:${t}px">
      </div></body></html>`);
    await page.screenshot({ path: path.join(out, icon.file), omitBackground: true });
  }
  await browser.close();
}

main().catch((e) => {
  console.error("make-icons:", e);
  process.exit(1);
});
