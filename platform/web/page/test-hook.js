// The test page's window into the game: the run report and where world points are drawn.
// Only the test build's page loads this file.
"use strict";

(function () {
  const Module = window.Module;
  // The window's first picture is stamped in the log (see page.js).
  Module.preRun.push(() => {
    ENV.HORDETAP_STAMP_FIRST_PRESENT = "1";
  });

  function Take(pointer) {
    if (!pointer) return null;
    const text = Module.UTF8ToString(pointer);
    Module._ht_web_free(pointer);
    return JSON.parse(text);
  }

  window.hordetapTest = {
    times: () => Module.hordetapTimes,
    // The report of the running game, with the saved values of `prefs` and the objects at
    // `paths`; null before it runs.
    report(prefs, paths) {
      const buffers = [prefs, paths].map((list) => {
        const text = (list || []).join("\n");
        const size = Module.lengthBytesUTF8(text) + 1;
        const buffer = Module._malloc(size);
        Module.stringToUTF8(text, buffer, size);
        return buffer;
      });
      try {
        return Take(Module._ht_web_report(buffers[0], buffers[1]));
      } finally {
        buffers.forEach((b) => Module._free(b));
      }
    },
    // Where world point (x, y) is on the page, in CSS pixels.
    pageOf(x, y) {
      const at = Take(Module._ht_web_screen_of(x, y));
      if (!at) return null;
      const box = Module.canvas.getBoundingClientRect();
      return {
        x: box.left + (at.x * box.width) / at.width,
        y: box.top + (at.y * box.height) / at.height,
      };
    },
  };
})();
