// The page around the game: loading, one writer of the save across tabs, the browser's back
// button, hiding and showing the page, storage that is full, updates, reminders, offline.
"use strict";

(function () {
  const kSaveName = "hordetap.prefs";
  const kRemindersName = "hordetap.reminders";
  // This build's folder on its origin: two builds on one origin (/game/, /beta/) keep their
  // offline files apart, but share the origin's one save.
  const kScope = new URL("./", window.location.href).pathname;
  // Where the page keeps what it fetched on a first visit, for the service worker's copy.
  const kFetchedCache = "hordetap-fetched-" + kScope;
  const kSaveLock = "hordetap-save";
  const kChannel = "hordetap-save";
  // setTimeout cannot wait longer than this; a later reminder waits for a later visit.
  const kLongestTimerMs = 2147483647;
  // emscripten_set_main_loop_timing modes.
  const kTimingTimeout = 0;
  const kTimingFrame = 1;
  // Frames the game takes to answer the back key (a quit is seen one frame after it).
  const kBackAnswerFrames = 4;
  // How long the page waits for the browser to leave before it takes its back step again.
  const kLeaveWaitMs = 600;
  const kToastMs = 6000;
  const kMenuScene = "MainMenu";
  const kSceneLookMs = 500;
  const kAudioStepMs = 30;

  const startScreen = document.getElementById("start");
  const status = document.getElementById("status");
  const takeButton = document.getElementById("take");
  const canvas = document.getElementById("canvas");
  const toast = document.getElementById("toast");
  const menuBar = document.getElementById("menubar");
  const updateButton = document.getElementById("update");
  const remindButton = document.getElementById("remind");

  const times = { ready: 0, started: 0, firstFrame: 0 };
  let started = false;
  let firstFrameShown = false;

  function SetStatus(text) {
    status.textContent = text;
  }

  function ShowToast(text) {
    toast.textContent = text;
    toast.hidden = false;
    clearTimeout(ShowToast.timer);
    ShowToast.timer = setTimeout(() => (toast.hidden = true), kToastMs);
  }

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

  // ---- The canvas's size -----------------------------------------------------------------

  // The art is made for about 1080 pixels across a portrait screen (1920 down a landscape
  // one): a larger backing store only costs drawing time. SDL sizes the canvas by the
  // device's pixel ratio, so it reads the ratio capped there.
  const kArtShortSide = 1080;
  const kArtLongSide = 1920;
  const ratioProperty =
    Object.getOwnPropertyDescriptor(window, "devicePixelRatio") ||
    Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio");
  if (ratioProperty && ratioProperty.get) {
    const Real = () => ratioProperty.get.call(window) || 1;
    Object.defineProperty(window, "devicePixelRatio", {
      configurable: true,
      get() {
        const portrait = window.innerHeight >= window.innerWidth;
        const fit = portrait ? kArtShortSide / window.innerWidth : kArtLongSide / window.innerHeight;
        return Math.min(Real(), Math.max(1, fit));
      },
    });
  }

  // ---- What the page fetches on a first visit, kept for offline play ----------------------

  // The response, with a copy put aside for the service worker, which takes it instead of
  // fetching the file a second time (it checks the copy against the build's file list).
  const keeping = [];
  function FetchAndKeep(url) {
    return fetch(url).then((response) => {
      if (response.ok && window.caches && !navigator.serviceWorker?.controller) {
        const copy = response.clone();
        keeping.push(
          caches
            .open(kFetchedCache)
            .then((cache) => cache.put(url, copy))
            .catch(() => {})
        );
      }
      return response;
    });
  }

  function LoadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error("cannot load " + src));
      document.body.appendChild(script);
    });
  }

  // The code compiles while the data downloads.
  const wasmModule = (WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(FetchAndKeep("hordetap.wasm")).catch(() =>
        FetchAndKeep("hordetap.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)))
    : FetchAndKeep("hordetap.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  let dataBuffer = null;
  const dataArrived = FetchAndKeep("hordetap.data").then((response) => {
    if (!response.ok) throw new Error("hordetap.data: " + response.status);
    return ReadWithProgress(response);
  });

  function ReadWithProgress(response) {
    const total = Number(response.headers.get("Content-Length")) || 0;
    // A compressed body's length is not the data's: the share is shown only when it fits.
    const encoded = response.headers.get("Content-Encoding");
    if (!response.body || !total || encoded) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    function Next() {
      return reader.read().then(({ done, value }) => {
        if (done) {
          const all = new Uint8Array(got);
          let at = 0;
          for (const p of parts) {
            all.set(p, at);
            at += p.length;
          }
          return all.buffer;
        }
        parts.push(value);
        got += value.length;
        SetStatus("Loading… " + Math.min(99, Math.floor((100 * got) / total)) + "%");
        return Next();
      });
    }
    return Next();
  }

  // ---- One writer of the save ------------------------------------------------------------

  // The save is one text that each tab writes whole, so only the tab holding the save's
  // lock writes it. A tab that opens while another plays waits; "Play here" asks the other
  // to write its save and let go, and this tab starts from what it wrote.
  const save = {
    owner: !(navigator.locks && window.BroadcastChannel),
    lost: false,
    toldFull: false,
    release: null,
    channel: window.BroadcastChannel ? new BroadcastChannel(kChannel) : null,
    mayWrite() {
      return this.owner;
    },
    written() {
      this.toldFull = false;
    },
    refused(reason) {
      if (this.toldFull) return;
      this.toldFull = true;
      console.warn("the browser's storage refused the save: " + reason);
      ShowToast("Progress can't be saved: storage is full");
    },
  };

  // "Play here" in a tab that had lost the save reloads it, to start from the saved text.
  const kTakeOnLoad = "hordetap.take";
  let takeOnLoad = false;
  try {
    takeOnLoad = window.sessionStorage.getItem(kTakeOnLoad) === "1";
    window.sessionStorage.removeItem(kTakeOnLoad);
  } catch (e) {}

  function AskToTake() {
    takeButton.disabled = true;
    SetStatus("Waiting for the other tab to save…");
    save.channel?.postMessage({ take: true });
  }

  function HoldSave() {
    if (save.owner) return Promise.resolve();
    return new Promise((resolve) => {
      navigator.locks
        .request(kSaveLock, { ifAvailable: true }, (lock) => {
          if (lock) return Held(resolve);
          if (takeOnLoad) {
            startScreen.classList.add("waiting");
            AskToTake();
            navigator.locks.request(kSaveLock, () => Held(resolve));
            return null;
          }
          // Another tab plays: wait in line (it may close), or take the save over.
          startScreen.classList.add("waiting");
          SetStatus("Horde Tap is open in another tab.");
          takeButton.hidden = false;
          navigator.locks.request(kSaveLock, () => Held(resolve));
          return null;
        })
        .catch((e) => {
          // Only a lock this page never held: without one it writes as a lone tab would.
          if (save.release || save.lost) return;
          console.warn("the save's lock is not available here: " + e);
          save.owner = true;
          resolve();
        });
    });
  }

  function Held(resolve) {
    save.owner = true;
    takeButton.hidden = true;
    startScreen.classList.remove("waiting");
    SetStatus(dataBuffer ? "" : "Loading…");
    resolve();
    return new Promise((release) => (save.release = release));
  }

  takeButton.addEventListener("click", () => {
    if (!save.lost) return AskToTake();
    try {
      window.sessionStorage.setItem(kTakeOnLoad, "1");
    } catch (e) {}
    window.location.reload();
  });

  save.channel?.addEventListener("message", (e) => {
    if (!e.data?.take || !save.owner || !save.release) return;
    // Written first, then let go: the other tab reads what this one had.
    if (started && Module._ht_web_save_now) Module._ht_web_save_now();
    save.owner = false;
    save.lost = true;
    if (started && Module.pauseMainLoop) Module.pauseMainLoop();
    SuspendAudio();
    startScreen.hidden = false;
    startScreen.classList.add("waiting");
    SetStatus("Horde Tap is playing in another tab.");
    takeButton.hidden = false;
    takeButton.disabled = false;
    const release = save.release;
    save.release = null;
    release();
  });

  // ---- The game --------------------------------------------------------------------------

  const Module = {
    canvas,
    arguments: GameArguments(),
    hordetapReminders: null,
    hordetapTimes: times,
    hordetapSave: save,
    preRun: [
      // The profile folder, where the game keeps its event log for the visit (the save
      // and reminders live in localStorage).
      () => FS.mkdirTree("/home/web_user/.local/share/hordetap"),
    ],
    instantiateWasm(imports, done) {
      wasmModule
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
        .catch((e) => Fail("the game's code cannot start: " + e));
      return {};
    },
    // The packed data, fetched by the page (see above) before its loader runs.
    getPreloadedPackage() {
      const buffer = dataBuffer;
      dataBuffer = null;
      return buffer;
    },
    print(text) {
      console.log(text);
    },
    printErr(text) {
      // The window's first picture is stamped in the log when the test page asks for it.
      if (!times.firstFrame && text.indexOf("first present at") >= 0) times.firstFrame = performance.now();
      console.warn(text);
    },
    onRuntimeInitialized() {
      times.ready = performance.now();
      saveHeld.then(Start);
    },
    onAbort(what) {
      Fail("The game stopped: " + what);
    },
  };
  window.Module = Module;

  function Fail(text) {
    SetStatus(text);
    startScreen.hidden = false;
  }

  const saveHeld = HoldSave();

  // The runtime may start beside the wait for the save: the save is read only in main.
  dataArrived
    .then((buffer) => {
      dataBuffer = buffer;
      return LoadScript("hordetap-data.js").then(() => LoadScript("hordetap.js"));
    })
    .catch((e) => Fail("The game cannot load: " + e.message));

  function Start() {
    if (started || save.lost) return;
    started = true;
    times.started = performance.now();
    // A back step of our own, so the browser's back button comes to the game first.
    history.pushState({ hordetap: true }, "");
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    // Sound starts at the first touch (browsers allow it only then); SDL resumes its
    // audio context on that touch by itself.
    Module.callMain(Module.arguments);
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        firstFrameShown = true;
        startScreen.hidden = true;
        DecodeSounds();
        LookAtScene();
        StartOffline();
      })
    );
  }

  // One clip a step, between frames, once the first frame is on screen.
  function DecodeSounds() {
    if (Module._ht_web_audio_step && Module._ht_web_audio_step() > 0) setTimeout(DecodeSounds, kAudioStepMs);
  }

  // ---- The back button -------------------------------------------------------------------

  // The back button is the game's back key. On the home screen the game quits, and a page
  // cannot: it is left as the browser would (or, installed as an app, closed).
  let backAsked = false;
  let leaving = false;
  function PressBack() {
    for (const type of ["keydown", "keyup"]) {
      window.dispatchEvent(
        new KeyboardEvent(type, { key: "Escape", code: "Escape", keyCode: 27, which: 27, bubbles: true })
      );
    }
  }
  function AfterFrames(count, then) {
    if (count <= 0) return then();
    requestAnimationFrame(() => AfterFrames(count - 1, then));
  }
  window.addEventListener("popstate", () => {
    if (!started || save.lost || leaving || backAsked) return;
    backAsked = true;
    PressBack();
    AfterFrames(kBackAnswerFrames, () => {
      backAsked = false;
      if (!leaving) history.pushState({ hordetap: true }, "");
    });
  });
  Module.hordetapLeave = () => {
    // Only the back button leaves; the Escape key of a desktop's keyboard does not.
    if (!backAsked || leaving) return;
    leaving = true;
    if (window.matchMedia("(display-mode: standalone)").matches) window.close();
    history.back();
    // Nowhere to go back to (the page opened in a tab of its own): stay, and draw on.
    setTimeout(() => {
      leaving = false;
      history.pushState({ hordetap: true }, "");
    }, kLeaveWaitMs);
  };

  // ---- Hidden and shown ------------------------------------------------------------------

  // A hidden page gets no animation frames, so the game would hear of it only on return:
  // timers still run (slowly), and one tells it at once that the app is paused. Its sound
  // stops with it.
  let audioWasRunning = false;
  function AudioContextOf() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function SuspendAudio() {
    const context = AudioContextOf();
    if (!context) return;
    audioWasRunning = audioWasRunning || context.state === "running";
    context.suspend().catch(() => {});
  }
  function ResumeAudio() {
    const context = AudioContextOf();
    if (context && audioWasRunning) context.resume().catch(() => {});
    audioWasRunning = false;
  }
  document.addEventListener("visibilitychange", () => {
    if (!started || save.lost) return;
    if (document.hidden) {
      SuspendAudio();
      if (Module._emscripten_set_main_loop_timing) Module._emscripten_set_main_loop_timing(kTimingTimeout, 0);
    } else {
      ResumeAudio();
      if (Module._emscripten_set_main_loop_timing) Module._emscripten_set_main_loop_timing(kTimingFrame, 1);
    }
  });

  // ---- The menu's messages: a new version, reminders -------------------------------------

  let registration = null;
  let updateReady = false;
  function LookAtScene() {
    const inMenu = started && !save.lost && Module._ht_web_scene &&
      Module.UTF8ToString(Module._ht_web_scene()) === kMenuScene;
    updateButton.hidden = !(inMenu && updateReady);
    remindButton.hidden = !(inMenu && "Notification" in window && Notification.permission === "default");
    menuBar.hidden = !inMenu;
    setTimeout(LookAtScene, kSceneLookMs);
  }

  updateButton.addEventListener("click", () => {
    const waiting = registration && registration.waiting;
    if (!waiting) return;
    updateButton.disabled = true;
    if (Module._ht_web_save_now) Module._ht_web_save_now();
    navigator.serviceWorker.addEventListener("controllerchange", () => window.location.reload());
    waiting.postMessage({ activate: true });
  });

  // ---- The save code ---------------------------------------------------------------------

  // The progress as a short text to carry to another device or browser (the game makes and
  // checks it). A pasted code replaces the progress only once the player agreed; the page
  // then loads again, and starts from it.
  const codes = document.getElementById("codes");
  const myCode = document.getElementById("mycode");
  const pasteCode = document.getElementById("pastecode");
  const codeStatus = document.getElementById("codestatus");
  const confirmBox = document.getElementById("confirm");
  const confirmText = document.getElementById("confirmtext");
  // Keys typed here are the field's, not the game's (SDL listens on the window).
  for (const type of ["keydown", "keyup", "keypress"]) codes.addEventListener(type, (e) => e.stopPropagation());

  function WithText(text, call) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const buffer = Module._malloc(size);
    Module.stringToUTF8(text, buffer, size);
    try {
      return call(buffer);
    } finally {
      Module._free(buffer);
    }
  }
  function CheckCode(text) {
    return JSON.parse(WithText(text, (b) => Module.UTF8ToString(Module._ht_web_check_code(b))));
  }
  document.getElementById("codebutton").addEventListener("click", () => {
    if (!started || save.lost) return;
    myCode.value = Module.UTF8ToString(Module._ht_web_save_code());
    pasteCode.value = "";
    codeStatus.textContent = "";
    confirmBox.hidden = true;
    codes.hidden = false;
  });
  document.getElementById("closecodes").addEventListener("click", () => (codes.hidden = true));
  document.getElementById("copycode").addEventListener("click", () => {
    myCode.select();
    const Done = () => (codeStatus.textContent = "Copied.");
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(myCode.value).then(Done, () => (codeStatus.textContent = "Select the code and copy it."));
    } else {
      codeStatus.textContent = document.execCommand && document.execCommand("copy") ? "Copied." : "Select the code and copy it.";
    }
  });
  document.getElementById("usecode").addEventListener("click", () => {
    const checked = CheckCode(pasteCode.value);
    if (!checked.ok) {
      confirmBox.hidden = true;
      codeStatus.textContent = checked.error;
      return;
    }
    const Stars = (s) => `${s.stars} ${s.stars === 1 ? "star" : "stars"}, ${s.coins} ${s.coins === 1 ? "coin" : "coins"}`;
    codeStatus.textContent = "";
    confirmText.textContent = `Replace your progress (${Stars(checked.now)}) with the code's (${Stars(checked.code)})?`;
    confirmBox.hidden = false;
  });
  document.getElementById("keep").addEventListener("click", () => (confirmBox.hidden = true));
  document.getElementById("replace").addEventListener("click", () => {
    if (!save.owner || !WithText(pasteCode.value, (b) => Module._ht_web_use_code(b))) {
      codeStatus.textContent = "The code could not be saved here.";
      return;
    }
    // Nothing the running game still holds may write over it before the page loads again.
    save.owner = false;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    window.location.reload();
  });

  remindButton.addEventListener("click", () => {
    Notification.requestPermission().finally(() => {
      remindButton.hidden = true;
    });
  });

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
      if (!save.owner) return;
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
  Module.hordetapReminders = reminders;
  for (const [id, entry] of Object.entries(reminders.load())) reminders.arm(id, entry);

  // ---- Offline play and updates ----------------------------------------------------------

  // Registered once the game runs, never beside the first load: the worker fills its copy
  // from what the page fetched. At every visit it looks for a new build; one that is ready
  // is offered in the menu, never in the middle of a level.
  function StartOffline() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    // Once the copies the page keeps are all in, so none is fetched again.
    Promise.all([dataArrived, wasmModule])
      .then(() => Promise.all(keeping))
      .then(() => navigator.serviceWorker.register("sw.js"))
      .then((reg) => {
        registration = reg;
        const Watch = (worker) => {
          if (!worker) return;
          const Check = () => {
            if (worker.state === "installed" && navigator.serviceWorker.controller) updateReady = true;
          };
          Check();
          worker.addEventListener("statechange", Check);
        };
        Watch(reg.waiting);
        Watch(reg.installing);
        reg.addEventListener("updatefound", () => Watch(reg.installing));
        if (navigator.serviceWorker.controller) return reg.update();
      })
      .catch((e) => console.warn("offline play is off: " + e));
  }

  // Pinch and double-tap zoom on browsers that ignore the viewport's wish.
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  document.addEventListener("dblclick", (e) => e.preventDefault());

  // For the browser test: where the page stands.
  window.hordetapPage = {
    times,
    get started() {
      return started;
    },
    get firstFrameShown() {
      return firstFrameShown;
    },
    get owner() {
      return save.owner;
    },
  };
})();
