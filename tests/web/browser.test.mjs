// Plays the web build in Debian's Chromium as a phone would: touch, a phone-sized
// viewport, the page hidden and shown, a reload, and a visit with the network off.
// tests/web/run builds the test site, serves it and runs this with HT_WEB_URL set.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const kUrl = process.env.HT_WEB_URL;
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

// Level 1 done with three stars and level 2 open: the save a player who is here has.
const kSeedProgress = ["3", "0", ...Array(58).fill("-1")].join("#");
const kSeedSave = `hordetap-prefs 1\ns\tAllLevels\t${kSeedProgress}\n`;

const kMenu = "Canvas/MainMenu";
const kPaths = {
  play: `${kMenu}/HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonPlay`,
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

async function TapStart(page) {
  await page.waitForFunction(() => !document.getElementById("play").disabled, null, { timeout: kStepMs });
  await page.tap("#play");
  return WaitForReport(page, "the game's first frame", (r) => r.frames > 0);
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

test("the web build plays in a phone's browser", { skip: !kUrl || !kChromium }, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "hordetap-chromium-"));
  const runsAsRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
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
      // Chromium's sandbox cannot start as root; anyone else keeps it.
      ...(runsAsRoot ? ["--no-sandbox"] : []),
    ],
    viewport: { width: kPhone.width, height: kPhone.height },
    deviceScaleFactor: kPhone.scale,
    isMobile: true,
    hasTouch: true,
  });
  t.after(async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  const finger = new Finger(await context.newCDPSession(page));

  await t.test("loads, and the first frame follows the tap quickly", async () => {
    await page.goto(kUrl);
    // The save a returning player has, written before the game reads it.
    await page.evaluate((save) => window.localStorage.setItem("hordetap.prefs", save), kSeedSave);
    const report = await TapStart(page);
    const times = await page.evaluate(() => window.hordetapTest.times());
    console.log(`ready ${times.ready.toFixed(0)} ms after navigation; first frame ` +
      `${(times.firstFrame - times.started).toFixed(0)} ms after the tap`);
    assert.ok(times.firstFrame > times.started, "the first frame is stamped");
    // The tap that started the game let its sound start too.
    assert.equal(await page.evaluate(() => window.Module.SDL2?.audioContext?.state), "running");
    assert.equal(report.log.some((l) => /cannot be used|cannot be read/.test(l)), false, report.log.join("\n"));
  });

  await t.test("a tap counts once: the music button toggles off and stays off", async () => {
    await WaitForReport(page, "the main menu", (r) => r.scene === "MainMenu");
    await page.screenshot({ path: path.join(kShots, "menu.png") });
    await TapObject(page, finger, kPaths.music);
    await WaitForReport(page, "music off", (r) => r.prefs.MusicOn === 0, ["MusicOn"]);
    await page.waitForTimeout(300);
    assert.equal((await Report(page, ["MusicOn"])).prefs.MusicOn, 0);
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
    const [a, b] = await WaitForField(page, "two zombies on the field", 2);
    await finger.slideThrough(page, a.page, b.page);
    // Two or more: a third zombie may walk into the finger's path too.
    await WaitForReport(page, "the slide's two kills", (r) => r.game.kills >= 3);
  });

  await t.test("hiding the page pauses the game and leaves reminders; showing it cancels them", async () => {
    await SetHidden(page, true);
    const paused = await WaitForReport(page, "the pause popup", (r) => r.game?.screen === "pause");
    const reminders = await page.evaluate(() => JSON.parse(localStorage.getItem("hordetap.reminders") || "{}"));
    assert.equal(Object.keys(reminders).length, 5, JSON.stringify(reminders));
    const frozenAt = paused.gameTime;
    await SetHidden(page, false);
    await page.waitForTimeout(500);
    const shown = await Report(page);
    assert.equal(shown.game.screen, "pause", "the game waits in its pause popup");
    assert.equal(shown.gameTime, frozenAt, "no game time passes while paused");
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem("hordetap.reminders"))), {});
  });

  await t.test("the browser's back button is the game's back key and never leaves the page", async () => {
    await TapObject(page, finger, kPaths.resume);
    await WaitForReport(page, "play again", (r) => r.game?.screen === "play");
    const url = page.url();
    await page.evaluate(() => history.back());
    await WaitForReport(page, "the pause popup from the back button", (r) => r.game?.screen === "pause");
    assert.equal(page.url(), url);
    assert.equal(await page.evaluate(() => history.state?.hordetap), true, "the page's own back step is there again");
  });

  await t.test("a reload keeps the progress", async () => {
    await page.reload();
    const report = await TapStart(page);
    const kept = await WaitForReport(page, "the saved values", (r) => r.scene === "MainMenu", ["MusicOn", "AllLevels", "appStartedNumber"]);
    assert.equal(kept.prefs.MusicOn, 0);
    assert.equal(kept.prefs.AllLevels.split("#")[0], "3");
    assert.equal(kept.prefs.AllLevels.split("#")[1] !== "-1", true);
    assert.ok(kept.prefs.appStartedNumber >= 2, `launches counted: ${kept.prefs.appStartedNumber}`);
    assert.ok(report.frames > 0);
  });

  await t.test("a desktop browser's mouse works too", async () => {
    const at = await PlaceOfStill(page, kPaths.music);
    await page.mouse.click(at.x, at.y);
    await WaitForReport(page, "music on again", (r) => r.prefs.MusicOn === 1, ["MusicOn"]);
  });

  await t.test("with the network off a reload still plays", async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload();
    await TapStart(page);
    await WaitForReport(page, "the main menu offline", (r) => r.scene === "MainMenu");
    await context.setOffline(false);
  });

  assert.deepEqual(errors, [], "no script errors on the page");
});
