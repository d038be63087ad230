// Plays the web build in Debian's Chromium as a phone would: touch, a phone-sized
// viewport, the page hidden and shown, the back button, two tabs, full storage, an update,
// a reload, a visit with the network off, and progress carried to another browser.
// tests/web/run builds the test site, serves it (at /game/ and /beta/) and runs this.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const kOrigin = process.env.HT_WEB_ORIGIN;
const kUrl = kOrigin && kOrigin + "game/";
const kServed = process.env.HT_WEB_SERVED;
const kNext = process.env.HT_WEB_NEXT;
const kAccessLog = process.env.HT_WEB_ACCESS_LOG;
const kShots = process.env.HT_WEB_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "hordetap-shots-"));
const kChromium = ["chromium", "chromium-browser"]
  .flatMap((name) => (process.env.PATH || "").split(":").map((dir) => path.join(dir, name)))
  .find((file) => fs.existsSync(file));

// A mid-sized phone in portrait.
const kPhone = { width: 390, height: 844, scale: 3 };
// A slide's length in time: a quick flick of the finger.
const kSlideMs = 200;
// How far past each zombie a slide starts and ends, in CSS pixels (about half a zombie).
const kSlidePastPx = 30;
// How far a zombie may walk between two looks during a slide, in CSS pixels.
const kFollowPx = 30;
// Waits long enough for the slowest step (a level's load through the loading scene).
const kStepMs = 20000;
// The first visit may fetch this much more than the site holds (headers, the small files
// the offline copy fetches again).
const kFirstVisitSlack = 1.1;
// How long the frame rate is counted.
const kRateMs = 4000;

// Level 1 done with three stars and level 2 open: the save a player who is here has (who
// has answered the rating question, which would come up after a few visits).
const kSeedProgress = ["3", "0", ...Array(58).fill("-1")].join("#");
const kSeedSave = `hordetap-prefs 1\ns\tAllLevels\t${kSeedProgress}\ni\talreadyRated\t1\n`;

const kMenu = "Canvas/MainMenu";
const kPaths = {
  play: `${kMenu}/HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonPlay`,
  playLabel: `${kMenu}/HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonPlay/Label`,
  music: `${kMenu}/HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonMusic`,
  world1: `${kMenu}/WorldSelectorHolder/AnimationHolder/WorldsHolder/ScrollRect/ScrollObjectHolder/World1Holder/World1`,
  level2: `${kMenu}/LevelSelectorHolder/AnimationHolder/LevelsHolder/Level2`,
  powerUpsPlay: "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/ButtonPlay",
  resume: "Canvas/Popups/PausePopup/AnimationHolder/Buttons/ButtonResume",
};

function Report(page, prefs = [], paths = []) {
  return page.evaluate(([p, q]) => window.hordetapTest.report(p, q), [prefs, paths]);
}

async function WaitForReport(page, what, check, prefs = [], paths = []) {
  const until = Date.now() + kStepMs;
  let last = null;
  while (Date.now() < until) {
    last = await Report(page, prefs, paths);
    if (last && check(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; last report: ${JSON.stringify(last)?.slice(0, 600)}`);
}

// Touches through the browser's own touch input, as a finger would.
class Finger {
  constructor(cdp) {
    this.cdp = cdp;
  }
  async down(at) {
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [at] });
  }
  async move(at) {
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [at] });
  }
  async up() {
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }
  async tap(page, at) {
    await this.down(at);
    await page.waitForTimeout(60);
    await this.up();
  }
  // One slide through two moving zombies, first seen at page points `a` and `b`: each step
  // aims at where they are now.
  async slideThrough(page, a, b, steps = 14) {
    const Lerp = (p, q, f) => ({ x: p.x + (q.x - p.x) * f, y: p.y + (q.y - p.y) * f });
    const Distance = (p, q) => Math.hypot(q.x - p.x, q.y - p.y);
    // The same zombie one step later: the nearest, if near enough; else (killed) where it was.
    const Follow = (list, p) => {
      const next = list.reduce((best, z) => (!best || Distance(z, p) < Distance(best, p) ? z : best), null);
      return next && Distance(next, p) < kFollowPx ? next : p;
    };
    const Past = (p, q) => {
      const d = Math.hypot(q.x - p.x, q.y - p.y) || 1;
      return { x: q.x + ((q.x - p.x) * kSlidePastPx) / d, y: q.y + ((q.y - p.y) * kSlidePastPx) / d };
    };
    await this.down(Past(b, a));
    for (let i = 1; i <= steps; ++i) {
      const now = await ZombiesOnPage(page);
      const f = i / steps;
      // Once reached, the first zombie is gone or going: the line starts where it was.
      if (f <= 0.15) a = Follow(now, a);
      b = Follow(now, b);
      const at = f < 0.15 ? Lerp(Past(b, a), a, f / 0.15) : f < 0.85 ? Lerp(a, b, (f - 0.15) / 0.7) : Lerp(b, Past(a, b), (f - 0.85) / 0.15);
      await this.move(at);
      await page.waitForTimeout(kSlideMs / steps);
    }
    await this.up();
  }
}

// Where every unshielded zombie is on the page now, in one look.
function ZombiesOnPage(page) {
  return page.evaluate(() => {
    const zombies = window.hordetapTest.report().game?.zombies || [];
    return zombies.filter((z) => !z.shielded).map((z) => window.hordetapTest.pageOf(z.x, z.y));
  });
}

async function PageOf(page, position) {
  return page.evaluate(([x, y]) => window.hordetapTest.pageOf(x, y), position);
}

// Where an interface object is on the page once it is shown and has come to rest (screens
// slide in).
async function PlaceOfStill(page, objectPath) {
  let last = null;
  const report = await WaitForReport(page, `${objectPath} on screen and still`, (r) => {
    const q = r.queries[objectPath];
    const still = q?.active && last && q.position.every((v, i) => Math.abs(v - last[i]) < 1e-4);
    last = q?.active ? q.position : null;
    return still;
  }, [], [objectPath]);
  return PageOf(page, report.queries[objectPath].position);
}

async function TapObject(page, finger, objectPath) {
  await finger.tap(page, await PlaceOfStill(page, objectPath));
}

// What a phone does to a page when the player switches apps: the page turns hidden (headless
// Chromium keeps every tab visible, so the page's visibility is set as a phone would set it).
function SetHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// A visit: the page draws the game's first frame by itself, no tap needed.
async function Visit(page, url = kUrl) {
  await page.goto(url);
  await page.waitForFunction(() => window.hordetapTest?.times().firstFrame > 0, null, { timeout: kStepMs });
  return page.evaluate(() => window.hordetapTest.times());
}

// The zombies a finger can reach now: on screen, below the top bar, lowest first.
function OnField(report) {
  return (report.game?.zombies || []).filter((z) => !z.shielded && z.page && z.page.y > 0.08 * kPhone.height &&
    z.page.y < 0.95 * kPhone.height && z.page.x > 0 && z.page.x < kPhone.width).sort((a, b) => a.y - b.y);
}

// The report with each zombie's place on the page.
async function FieldReport(page) {
  const report = await Report(page);
  for (const z of report?.game?.zombies || []) z.page = await PageOf(page, [z.x, z.y]);
  return report;
}

async function WaitForField(page, what, count) {
  const until = Date.now() + kStepMs;
  let last = null;
  while (Date.now() < until) {
    last = await FieldReport(page);
    if (OnField(last).length >= count) return OnField(last);
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what}; last report: ${JSON.stringify(last?.game)?.slice(0, 600)}`);
}


// The files a visit may fetch and how many bytes the server sends for them (the .gz copy).
function SiteBytes(site) {
  const sw = fs.readFileSync(path.join(site, "sw.js"), "utf8");
  const files = [...sw.matchAll(/\["\.\/([^"]+)", "[0-9a-f]{64}"\]/g)].map((m) => m[1]).concat(["sw.js"]);
  let bytes = 0;
  for (const f of files) {
    const gz = path.join(site, f + ".gz");
    bytes += fs.statSync(fs.existsSync(gz) ? gz : path.join(site, f)).size;
  }
  return { bytes, files: files.length };
}

// What the server sent since `from` (a byte offset into its access log).
function Served(from) {
  const text = fs.readFileSync(kAccessLog, "utf8").slice(from);
  const lines = text.split("\n").filter(Boolean).map((l) => l.split(" "));
  const paths = lines.map((l) => l[1]);
  return {
    requests: lines.length,
    bytes: lines.reduce((sum, l) => sum + Number(l[3] || 0), 0),
    twice: paths.filter((p, i) => paths.indexOf(p) !== i && !p.endsWith("/sw.js")),
  };
}
const LogSize = () => fs.statSync(kAccessLog).size;

function Launch(profile) {
  const runsAsRoot = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // As on a phone: sound only after a touch.
      "--autoplay-policy=user-gesture-required",
      // Chromium's sandbox cannot start as root; anyone else keeps it.
      ...(runsAsRoot ? ["--no-sandbox"] : []),
    ],
    viewport: { width: kPhone.width, height: kPhone.height },
    deviceScaleFactor: kPhone.scale,
    isMobile: true,
    hasTouch: true,
  });
}

const AudioState = (page) => page.evaluate(() => window.Module.SDL2?.audioContext?.state);
const StoredSave = (page) => page.evaluate(() => localStorage.getItem("hordetap.prefs"));
const StoredValue = (text, key) => (text.match(new RegExp(`^[is]\t${key}\t(.*)$`, "m")) || [])[1];

// Browser frames a second over kRateMs (the game draws in the browser's frames).
function FrameRate(page) {
  return page.evaluate((ms) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const Count = (now) => {
      ++frames;
      if (now - start < ms) requestAnimationFrame(Count);
      else resolve((1000 * frames) / (now - start));
    };
    requestAnimationFrame(Count);
  }), kRateMs);
}

async function ToMenu(page) {
  return WaitForReport(page, "the main menu", (r) => r.scene === "MainMenu");
}

test("the web build plays in a phone's browser", { skip: !kUrl || !kChromium }, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "hordetap-chromium-"));
  const context = await Launch(profile);
  t.after(async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  const cdp = await context.newCDPSession(page);
  const finger = new Finger(cdp);
  const figures = {};

  await t.test("a first visit draws the splash without a tap and fetches each file once", async () => {
    const from = LogSize();
    const times = await Visit(page);
    figures.coldFirstFrameMs = Math.round(times.firstFrame);
    const report = await Report(page);
    assert.ok(report.frames > 0);
    // The sound is there from the start (a phone's browser lets it sound at the first touch).
    assert.ok(await AudioState(page), "an audio context");
    assert.equal(report.log.some((l) => /cannot be used|cannot be read/.test(l)), false, report.log.join("\n"));
    // The offline copy is filled from what the page fetched, after it.
    await page.evaluate(() => navigator.serviceWorker.ready.then((r) => new Promise((resolve) => {
      const Done = () => r.active.state === "activated" && navigator.serviceWorker.controller;
      if (Done()) return resolve();
      const timer = setInterval(() => Done() && (clearInterval(timer), resolve()), 50);
    })));
    const served = Served(from);
    const site = SiteBytes(path.join(kServed, "game"));
    figures.firstVisit = { bytes: served.bytes, requests: served.requests, siteBytes: site.bytes, siteFiles: site.files };
    console.log(`first visit: ${served.bytes} bytes in ${served.requests} requests; the site is ` +
      `${site.bytes} bytes in ${site.files} files; fetched twice: ${served.twice.join(" ") || "none"}`);
    assert.ok(served.bytes <= kFirstVisitSlack * site.bytes, `${served.bytes} > ${kFirstVisitSlack} x ${site.bytes}`);
    for (const big of ["hordetap.wasm", "hordetap.data"])
      assert.equal(served.twice.some((p) => p.endsWith(big)), false, `${big} fetched twice`);
  });

  await t.test("a warm visit, then one at 4x CPU slowdown; sound starts at the first touch", async () => {
    // The save a returning player has, written while no game runs on the origin.
    await page.goto(kOrigin + "game/manifest.webmanifest");
    await page.evaluate((save) => window.localStorage.setItem("hordetap.prefs", save), kSeedSave);
    figures.warmFirstFrameMs = Math.round((await Visit(page)).firstFrame);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    try {
      figures.slowFirstFrameMs = Math.round((await Visit(page)).firstFrame);
    } finally {
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    }
    console.log(`first frame after navigation: cold ${figures.coldFirstFrameMs} ms, warm ` +
      `${figures.warmFirstFrameMs} ms, warm at 4x CPU slowdown ${figures.slowFirstFrameMs} ms`);
    await ToMenu(page);
    await finger.tap(page, { x: kPhone.width / 2, y: 10 });
    await page.waitForFunction(() => window.Module.SDL2?.audioContext?.state === "running", null, { timeout: kStepMs });
  });

  await t.test("a tap counts once: the music button toggles off and stays off", async () => {
    await ToMenu(page);
    await page.screenshot({ path: path.join(kShots, "menu.png") });
    await TapObject(page, finger, kPaths.music);
    await WaitForReport(page, "music off", (r) => r.prefs.MusicOn === 0, ["MusicOn"]);
    await page.waitForTimeout(300);
    assert.equal((await Report(page, ["MusicOn"])).prefs.MusicOn, 0);
  });

  await t.test("the Escape key on the home screen neither freezes nor leaves the page", async () => {
    await page.keyboard.press("Escape");
    await page.waitForTimeout(300);
    const before = await Report(page);
    await page.waitForTimeout(1000);
    const after = await Report(page);
    assert.equal(page.url(), kUrl);
    assert.equal(after.scene, "MainMenu");
    assert.ok(after.frames > before.frames, `frames ${before.frames} -> ${after.frames}`);
    // And it still answers a tap.
    await TapObject(page, finger, kPaths.music);
    await WaitForReport(page, "music on", (r) => r.prefs.MusicOn === 1, ["MusicOn"]);
    await TapObject(page, finger, kPaths.music);
    await WaitForReport(page, "music off", (r) => r.prefs.MusicOn === 0, ["MusicOn"]);
  });

  await t.test("the back button on the home screen leaves the page as the browser would", async () => {
    await page.goto("about:blank");
    await Visit(page);
    await ToMenu(page);
    await page.waitForTimeout(500);
    await page.evaluate(() => history.back());
    await page.waitForURL("about:blank", { timeout: kStepMs });
    await Visit(page);
    await ToMenu(page);
  });

  await t.test("from the menu to level 1-2", async () => {
    await TapObject(page, finger, kPaths.play);
    await TapObject(page, finger, kPaths.world1);
    await TapObject(page, finger, kPaths.level2);
    await WaitForReport(page, "level 1-2", (r) => r.scene === "GameScene" && r.game?.screen === "powerups");
    await TapObject(page, finger, kPaths.powerUpsPlay);
    await WaitForReport(page, "play", (r) => r.game?.screen === "play");
  });

  await t.test("a tap kills a zombie and one slide kills two", async () => {
    // Level 1-2 opens with the runner's lesson: its zombie stands still under a pointing hand
    // and takes a hit only once the hint is shown, so a tap may come too early; a tap that
    // misses kills nothing, and only this zombie is on the field.
    for (let attempt = 0; attempt < 20; ++attempt) {
      const [first] = await WaitForField(page, "a zombie on the field", 1);
      await finger.tap(page, first.page);
      await page.waitForTimeout(500);
      if ((await Report(page)).game.kills > 0) break;
    }
    assert.equal((await Report(page)).game.kills, 1, "one tap, one kill");
    await WaitForField(page, "the next zombies", 2);
    await page.screenshot({ path: path.join(kShots, "level.png") });

    // Zombies walk while the finger moves, so the finger follows them as a player's eye
    // does: one touch, from a little before the first zombie through it to the second and a
    // little past (a slide that starts on a button, such as the superpowers at the side,
    // belongs to the button, not to the field).
    // On a busy machine the page may answer a look late and the finger miss: a few tries,
    // and one of them must kill two (or more: a third zombie may walk into its path).
    let best = 0;
    for (let attempt = 0; attempt < 3 && best < 2; ++attempt) {
      const [a, b] = await WaitForField(page, "two zombies on the field", 2);
      const before = (await Report(page)).game.kills;
      await finger.slideThrough(page, a.page, b.page);
      await page.waitForTimeout(1000);
      best = Math.max(best, (await Report(page)).game.kills - before);
    }
    assert.ok(best >= 2, `the best slide killed ${best}`);
  });

  await t.test("a hidden page pauses the game, is silent and leaves reminders; shown, it cancels them", async () => {
    assert.equal(await AudioState(page), "running");
    await SetHidden(page, true);
    const paused = await WaitForReport(page, "the pause popup", (r) => r.game?.screen === "pause");
    await page.waitForFunction(() => window.Module.SDL2.audioContext.state === "suspended", null, { timeout: kStepMs });
    const reminders = await page.evaluate(() => JSON.parse(localStorage.getItem("hordetap.reminders") || "{}"));
    assert.equal(Object.keys(reminders).length, 5, JSON.stringify(reminders));
    const frozenAt = paused.gameTime;
    await SetHidden(page, false);
    await page.waitForFunction(() => window.Module.SDL2.audioContext.state === "running", null, { timeout: kStepMs });
    await page.waitForTimeout(300);
    const shown = await Report(page);
    assert.equal(shown.game.screen, "pause", "the game waits in its pause popup");
    assert.equal(shown.gameTime, frozenAt, "no game time passes while paused");
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem("hordetap.reminders"))), {});
  });

  await t.test("in a level the browser's back button is the game's back key and never leaves the page", async () => {
    await TapObject(page, finger, kPaths.resume);
    await WaitForReport(page, "play again", (r) => r.game?.screen === "play");
    const url = page.url();
    await page.evaluate(() => history.back());
    await WaitForReport(page, "the pause popup from the back button", (r) => r.game?.screen === "pause");
    await page.waitForTimeout(300);
    assert.equal(page.url(), url);
    assert.equal(await page.evaluate(() => history.state?.hordetap), true, "the page's own back step is there again");
  });

  await t.test("full storage is told on screen and the save is tried again at the next break", async () => {
    const good = await StoredSave(page);
    // A save that cannot be read and must be copied aside before anything is written over
    // it, in a storage with no room left for the copy.
    await page.goto(kOrigin + "game/manifest.webmanifest");
    await page.evaluate(() => {
      localStorage.setItem("hordetap.prefs", "not a save of ours");
      // (The game's reminders would free room as it starts.)
      localStorage.removeItem("hordetap.reminders");
      let size = 1 << 24;
      let n = 0;
      while (size >= 16) {
        try {
          localStorage.setItem("filler" + n, "x".repeat(size));
          ++n;
        } catch (e) {
          size >>= 1;
        }
      }
    });
    await Visit(page);
    // Told as the game starts, over the splash.
    await page.waitForSelector("#toast:not([hidden])", { timeout: kStepMs });
    assert.equal(await page.textContent("#toast"), "Progress can't be saved: storage is full");
    await page.screenshot({ path: path.join(kShots, "storage-full.png") });
    await ToMenu(page);
    assert.equal(await StoredSave(page), "not a save of ours", "nothing written over it");
    // Room again: the next save keeps the copy, then writes the save.
    await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("filler")).forEach((k) => localStorage.removeItem(k)));
    const music = (await Report(page, ["MusicOn"])).prefs.MusicOn;
    await TapObject(page, finger, kPaths.music);
    await WaitForReport(page, "music switched", (r) => r.prefs.MusicOn === 1 - music, ["MusicOn"]);
    assert.equal(StoredValue(await StoredSave(page), "MusicOn"), String(1 - music));
    assert.equal(await page.evaluate(() => localStorage.getItem("hordetap.prefs.unreadable")), "not a save of ours");

    // A damaged save of 3 MiB is not copied (no save of ours is that long), and the visit
    // saves as usual instead of keeping progress in memory only.
    await page.goto(kOrigin + "game/manifest.webmanifest");
    await page.evaluate(() => {
      localStorage.removeItem("hordetap.prefs.unreadable");
      localStorage.setItem("hordetap.prefs", "hordetap-prefs 1\n" + "\u0001".repeat(3 << 20));
    });
    await Visit(page);
    await ToMenu(page);
    await page.waitForFunction(() => localStorage.getItem("hordetap.prefs").length < 100000, null, { timeout: kStepMs });
    assert.equal(await page.evaluate(() => localStorage.getItem("hordetap.prefs.unreadable")), null);
    // The player's progress as it was, for the rest of the run.
    await page.goto(kOrigin + "game/manifest.webmanifest");
    await page.evaluate((save) => localStorage.setItem("hordetap.prefs", save), good);
    await Visit(page);
    await ToMenu(page);
    const back = await Report(page, ["MusicOn"]);
    if (back.prefs.MusicOn !== 1) {
      await TapObject(page, finger, kPaths.music);
      await WaitForReport(page, "music on", (r) => r.prefs.MusicOn === 1, ["MusicOn"]);
    }
  });

  await t.test("a reload keeps the progress", async () => {
    await page.reload();
    await page.waitForFunction(() => window.hordetapTest?.times().firstFrame > 0, null, { timeout: kStepMs });
    const kept = await WaitForReport(page, "the saved values", (r) => r.scene === "MainMenu", ["MusicOn", "AllLevels", "appStartedNumber"]);
    assert.equal(kept.prefs.MusicOn, 1);
    assert.equal(kept.prefs.AllLevels.split("#")[0], "3");
    assert.equal(kept.prefs.AllLevels.split("#")[1] !== "-1", true);
    assert.ok(kept.prefs.appStartedNumber >= 2, `launches counted: ${kept.prefs.appStartedNumber}`);
  });

  await t.test("a desktop browser's mouse works too", async () => {
    const at = await PlaceOfStill(page, kPaths.music);
    await page.mouse.click(at.x, at.y);
    await WaitForReport(page, "music off again", (r) => r.prefs.MusicOn === 0, ["MusicOn"]);
  });

  await t.test("with the network off a reload still plays", async () => {
    await context.setOffline(true);
    try {
      await page.reload();
      await page.waitForFunction(() => window.hordetapTest?.times().firstFrame > 0, null, { timeout: kStepMs });
      await ToMenu(page);
    } finally {
      await context.setOffline(false);
    }
  });

  await t.test("two tabs: one writes the save; Play here takes it over once the other has written it", async () => {
    const other = await context.newPage();
    other.on("pageerror", (e) => errors.push(e.message));
    try {
      await other.goto(kUrl);
      await other.waitForSelector("#take:not([hidden])", { timeout: kStepMs });
      assert.equal(await other.textContent("#status"), "Horde Tap is open in another tab.");
      await other.screenshot({ path: path.join(kShots, "another-tab.png") });
      assert.equal(await other.evaluate(() => window.hordetapPage.started), false);
      // The first tab plays on and saves.
      await TapObject(page, finger, kPaths.music);
      await WaitForReport(page, "music on", (r) => r.prefs.MusicOn === 1, ["MusicOn"]);
      assert.equal(StoredValue(await StoredSave(page), "MusicOn"), "1");

      await other.tap("#take");
      await other.waitForFunction(() => window.hordetapPage.started, null, { timeout: kStepMs });
      const taken = await WaitForReport(other, "the menu in the second tab", (r) => r.scene === "MainMenu", ["MusicOn"]);
      assert.equal(taken.prefs.MusicOn, 1, "the second tab starts from what the first one wrote");
      await page.waitForSelector("#take:not([hidden])", { timeout: kStepMs });
      assert.equal(await page.textContent("#status"), "Horde Tap is playing in another tab.");

      // The second tab saves; the first, hidden and shown as a phone does, writes nothing.
      const otherFinger = new Finger(await context.newCDPSession(other));
      await TapObject(other, otherFinger, kPaths.music);
      await WaitForReport(other, "music off in the second tab", (r) => r.prefs.MusicOn === 0, ["MusicOn"]);
      const written = await StoredSave(other);
      assert.equal(StoredValue(written, "MusicOn"), "0");
      await SetHidden(page, true);
      await page.waitForTimeout(700);
      await SetHidden(page, false);
      await page.waitForTimeout(300);
      assert.equal(await StoredSave(other), written, "the tab that let go wrote nothing");
    } finally {
      await other.close();
    }
    // The second tab closed: the first takes the save back and starts from its progress.
    await page.tap("#take");
    await page.waitForFunction(() => window.hordetapPage?.started, null, { timeout: kStepMs });
    const back = await WaitForReport(page, "the menu again", (r) => r.scene === "MainMenu", ["MusicOn"]);
    assert.equal(back.prefs.MusicOn, 0);
  });

  await t.test("a save code carries the progress to another browser, after a question", async () => {
    await ToMenu(page);
    const mine = await Report(page, ["AllLevels", "Kinta", "MusicOn"]);
    await page.tap("#codebutton");
    const code = await page.inputValue("#mycode");
    assert.match(code, /^HT1-[0-9A-Z._-]+$/);
    await page.screenshot({ path: path.join(kShots, "save-code.png") });
    await page.tap("#closecodes");

    const elsewhere = fs.mkdtempSync(path.join(os.tmpdir(), "hordetap-chromium-"));
    const second = await Launch(elsewhere);
    try {
      const there = second.pages()[0] || (await second.newPage());
      there.on("pageerror", (e) => errors.push(e.message));
      await Visit(there);
      await ToMenu(there);
      await there.tap("#codebutton");
      // A code that lost a character is refused, and nothing is asked.
      await there.fill("#pastecode", code.slice(0, 6) + code.slice(7));
      await there.tap("#usecode");
      assert.match(await there.textContent("#codestatus"), /damaged/);
      assert.equal(await there.isHidden("#confirm"), true);
      // Pasted with a line break in it, as a chat app may wrap it.
      await there.fill("#pastecode", code.slice(0, 10) + "\n" + code.slice(10).toLowerCase());
      await there.tap("#usecode");
      await there.waitForSelector("#confirm:not([hidden])");
      const stars = mine.prefs.AllLevels.split("#").reduce((sum, e) => sum + (/^[123]$/.test(e) ? Number(e) : 0), 0);
      assert.ok(stars >= 3, mine.prefs.AllLevels);
      assert.equal(await there.textContent("#confirmtext"),
        `Replace your progress (0 stars, 0 coins) with the code's (${stars} stars, ${mine.prefs.Kinta} coins)?`);
      await there.screenshot({ path: path.join(kShots, "save-code-question.png") });
      await there.tap("#replace");
      await there.waitForFunction(() => window.hordetapPage?.started, null, { timeout: kStepMs });
      const moved = await WaitForReport(there, "the menu with the code's progress", (r) => r.scene === "MainMenu", ["AllLevels", "Kinta", "MusicOn"]);
      assert.equal(moved.prefs.AllLevels, mine.prefs.AllLevels);
      assert.equal(moved.prefs.Kinta, mine.prefs.Kinta);
      assert.equal(moved.prefs.MusicOn, mine.prefs.MusicOn);
    } finally {
      await second.close();
      fs.rmSync(elsewhere, { recursive: true, force: true });
    }
  });

  await t.test("a new build with a changed asset reaches the page, offered in the menu", async () => {
    await ToMenu(page);
    const label = async () => (await Report(page, [], [kPaths.playLabel])).queries[kPaths.playLabel].text;
    assert.equal(await label(), "PLAY");
    fs.cpSync(kNext, path.join(kServed, "game"), { recursive: true });
    await Visit(page);
    await ToMenu(page);
    await page.waitForSelector("#update:not([hidden])", { timeout: kStepMs });
    assert.equal(await page.textContent("#update"), "New version — tap to update");
    await page.screenshot({ path: path.join(kShots, "update.png") });
    assert.equal(await label(), "PLAY", "the old build plays until the player taps");
    await page.tap("#update");
    await page.waitForFunction(() => window.hordetapPage?.started && !document.getElementById("update").disabled, null, { timeout: kStepMs });
    await ToMenu(page);
    await WaitForReport(page, "the new label", (r) => r.queries[kPaths.playLabel]?.text === "PLAY NOW", [], [kPaths.playLabel]);
    assert.equal(await page.isHidden("#update"), true);
  });

  await t.test("a second build on the origin keeps its own offline copy", async () => {
    await Visit(page, kOrigin + "beta/");
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.some((n) => n.includes("/beta/-")) && names.some((n) => n.includes("/game/-"));
    }, null, { timeout: kStepMs, polling: 200 });
    await context.setOffline(true);
    try {
      await Visit(page);
      await ToMenu(page);
    } finally {
      await context.setOffline(false);
    }
    // The server sends /game as the folder it is, so the page's own links work.
    const redirect = await page.evaluate((u) => fetch(u, { redirect: "manual" }).then((r) => r.type), kOrigin + "game");
    assert.equal(redirect, "opaqueredirect");
  });

  await t.test("held sideways, a phone shows a card to turn it upright", async () => {
    await page.setViewportSize({ width: kPhone.height, height: kPhone.width });
    try {
      await page.waitForSelector("#upright", { state: "visible" });
      assert.match(await page.textContent("#upright"), /Turn your phone upright/);
      await page.screenshot({ path: path.join(kShots, "landscape.png") });
    } finally {
      await page.setViewportSize({ width: kPhone.width, height: kPhone.height });
    }
    assert.equal(await page.isVisible("#upright"), false);
  });

  await t.test("the frame rate in the busiest level at 3x pixels, and at 4x CPU slowdown", async () => {
    await Visit(page, kUrl + "?level=3-20");
    // A phone's buzz, counted.
    await page.evaluate(() => {
      window.buzzes = [];
      navigator.vibrate = (ms) => (window.buzzes.push(ms), true);
    });
    await WaitForReport(page, "level 3-20", (r) => r.scene === "GameScene" && r.game?.screen === "powerups");
    await TapObject(page, finger, kPaths.powerUpsPlay);
    await WaitForReport(page, "zombies on the field", (r) => r.game?.screen === "play" && (r.game?.zombies || []).length >= 3);
    const canvas = await page.evaluate(() => [window.Module.canvas.width, window.Module.canvas.height]);
    const startLives = (await Report(page)).game.lives;
    figures.fps = Math.round(await FrameRate(page));
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    try {
      figures.fpsSlow = Math.round(await FrameRate(page));
    } finally {
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    }
    const zombies = (await Report(page)).game.zombies.length;
    // Nobody taps: a zombie crosses the line, and the life lost buzzes briefly.
    const end = await WaitForReport(page, "a life lost", (r) => r.game?.lives < startLives);
    const buzzes = await page.evaluate(() => window.buzzes);
    console.log(`lives ${end.game.lives}, buzzes ${JSON.stringify(buzzes)}`);
    assert.ok(buzzes.includes(60), "a lost life buzzes");
    console.log(`level 3-20 with ${zombies} zombies on a ${canvas[0]}x${canvas[1]} canvas: ` +
      `${figures.fps} frames a second, ${figures.fpsSlow} at 4x CPU slowdown`);
    assert.ok(canvas[0] <= 1080, `canvas ${canvas[0]} wide`);
    assert.ok(figures.fps > 0 && figures.fpsSlow > 0);
  });

  console.log("figures: " + JSON.stringify(figures));
  assert.deepEqual(errors, [], "no script errors on the page");
});
