// The page around the game: loading, the "tap to start" screen that unlocks sound, the
// browser's back button, hiding and showing the page, reminders, offline support.
"use strict";

(function () {
  const kRemindersName = "hordetap.reminders";
  // setTimeout cannot wait longer than this; a later reminder waits for a later visit.
  const kLongestTimerMs = 2147483647;
  // emscripten_set_main_loop_timing modes.
  const kTimingTimeout = 0;
  const kTimingFrame = 1;

  const startScreen = document.getElementById("start");
  const status = document.getElementById("status");
  const playButton = document.getElementById("play");
  const remindButton = document.getElementById("remind");
  const canvas = document.getElementById("canvas");

  const times = { ready: 0, started: 0, firstFrame: 0 };

  // Only the options a link may carry, in the only forms they may take.
  function GameArguments() {
    const query = new URLSearchParams(window.location.search);
    const args = [];
    const level = query.get("level");
    if (level && /^[1-3]-([1-9]|1[0-9]|20)$/.test(level)) args.push("--level", level);
    const scene = query.get("scene");
    if (!level && scene && /^[A-Za-z0-9_]{1,40}$/.test(scene)) args.push("--scene", scene);
    if (query.get("mute") === "1") args.push("--mute");
    return args;
  }

  // Reminders the game schedules when the player leaves, kept in localStorage so they
  // outlive the page; shown while the page lives on in the background, and only when the
  // player allowed notifications.
  const reminders = {
    timers: new Map(),
    load() {
      try {
        const list = JSON.parse(window.localStorage.getItem(kRemindersName) || "{}");
        return list && typeof list === "object" ? list : {};
      } catch (e) {
        return {};
      }
    },
    store(list) {
      try {
        window.localStorage.setItem(kRemindersName, JSON.stringify(list));
      } catch (e) {
        console.warn("reminders: the browser's storage refused them");
      }
    },
    arm(id, entry) {
      clearTimeout(this.timers.get(id));
      this.timers.delete(id);
      if (!("Notification" in window) || Notification.permission !== "granted") return;
      const wait = entry.due - Date.now();
      if (wait < 0 || wait > kLongestTimerMs) return;
      this.timers.set(id, setTimeout(() => this.show(id, entry.text), wait));
    },
    show(id, text) {
      const list = this.load();
      delete list[id];
      this.store(list);
      const options = { body: text, icon: "icons/icon-192.png", tag: "hordetap-" + id };
      if (navigator.serviceWorker && navigator.serviceWorker.controller) {
        navigator.serviceWorker.ready.then((r) => r.showNotification("Horde Tap", options));
      } else {
        try {
          new Notification("Horde Tap", options);
        } catch (e) {
          console.warn("reminders: cannot show a notification here");
        }
      }
    },
    schedule(id, delaySeconds, text) {
      const list = this.load();
      list[id] = { text: String(text), due: Date.now() + delaySeconds * 1000 };
      this.store(list);
      this.arm(id, list[id]);
    },
    cancel(id) {
      clearTimeout(this.timers.get(id));
      this.timers.delete(id);
      const list = this.load();
      delete list[id];
      this.store(list);
    },
    cancelAll() {
      for (const timer of this.timers.values()) clearTimeout(timer);
      this.timers.clear();
      this.store({});
    },
  };

  function SetStatus(text) {
    status.textContent = text;
  }

  const Module = {
    canvas,
    arguments: GameArguments(),
    hordetapReminders: reminders,
    hordetapTimes: times,
    preRun: [
      // The profile folder, where the game keeps its event log for the visit (the save
      // and reminders live in localStorage).
      () => FS.mkdirTree("/home/web_user/.local/share/hordetap"),
    ],
    print(text) {
      console.log(text);
    },
    printErr(text) {
      // The window's first picture is stamped in the log when the test page asks for it.
      if (!times.firstFrame && text.indexOf("first present at") >= 0) times.firstFrame = performance.now();
      console.warn(text);
    },
    setStatus(text) {
      // "Downloading data... (123/456)" while the packed data arrives.
      const m = text && text.match(/\((\d+(\.\d+)?)\/(\d+)\)/);
      if (m) SetStatus("Loading… " + Math.floor((100 * m[1]) / m[3]) + "%");
    },
    onRuntimeInitialized() {
      times.ready = performance.now();
      SetStatus("");
      playButton.disabled = false;
    },
    onAbort(what) {
      SetStatus("The game stopped: " + what);
      startScreen.hidden = false;
    },
  };
  window.Module = Module;

  function Start() {
    if (times.started || playButton.disabled) return;
    times.started = performance.now();
    startScreen.hidden = true;
    canvas.focus();
    // A back step of our own, so the browser's back button comes to the game first.
    history.pushState({ hordetap: true }, "");
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(() => {});
    }
    // Inside the tap: SDL's audio context is made now, and a tap may start it.
    Module.callMain(Module.arguments);
  }

  playButton.addEventListener("click", Start);
  startScreen.addEventListener("pointerup", (e) => {
    if (e.target !== remindButton) Start();
  });

  if ("Notification" in window && Notification.permission === "default") {
    remindButton.hidden = false;
    remindButton.addEventListener("click", (e) => {
      e.stopPropagation();
      Notification.requestPermission().finally(() => {
        remindButton.hidden = true;
      });
    });
  }

  // The back button is the game's back key; the page is left only from the game's own quit.
  function PressBack() {
    for (const type of ["keydown", "keyup"]) {
      window.dispatchEvent(
        new KeyboardEvent(type, { key: "Escape", code: "Escape", keyCode: 27, which: 27, bubbles: true })
      );
    }
  }
  window.addEventListener("popstate", () => {
    if (!times.started) return;
    history.pushState({ hordetap: true }, "");
    PressBack();
  });

  // A hidden page gets no animation frames, so the game would hear of it only on return:
  // timers still run (slowly), and one tells it at once that the app is paused.
  document.addEventListener("visibilitychange", () => {
    if (!times.started || !Module._emscripten_set_main_loop_timing) return;
    if (document.hidden) Module._emscripten_set_main_loop_timing(kTimingTimeout, 0);
    else Module._emscripten_set_main_loop_timing(kTimingFrame, 1);
  });

  // Pinch and double-tap zoom on browsers that ignore the viewport's wish.
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  document.addEventListener("dblclick", (e) => e.preventDefault());

  for (const [id, entry] of Object.entries(reminders.load())) reminders.arm(id, entry);

  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("offline play is off: " + e));
  }
})();
