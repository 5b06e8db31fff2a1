// The page around the game: the data folder on IndexedDB, one tab at a time,
// touch and the back button, sound after the first tap, the service worker,
// and window.quilloDriver for tests.
(function () {
  "use strict";
  var DATA_DIR = "/quillo-data";
  var note = document.getElementById("note");
  var canvas = document.getElementById("canvas");

  function say(text, withReload) {
    note.textContent = text;
    if (withReload) {
      var b = document.createElement("button");
      b.textContent = "دوباره";
      b.onclick = function () { location.reload(); };
      note.appendChild(document.createElement("br"));
      note.appendChild(b);
    }
    note.classList.remove("gone");
  }

  var started, firstFrame;
  var startedPromise = new Promise(function (resolve) { started = resolve; });
  window.quilloTimes = {};

  // The backend is the page's own origin (the dev server serves both), or
  // ?server=URL for a page hosted elsewhere.
  var args = [];
  var params = new URLSearchParams(location.search);
  if (params.get("server")) {
    args.push("--server", params.get("server"));
  } else if (location.protocol === "http:" || location.protocol === "https:") {
    args.push("--server", location.origin);
  }
  if (params.get("seed")) {
    args.push("--seed", params.get("seed"));
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.log(t); },
    preRun: [function () {
      // One tab at a time: the second finds the lock held and says so.
      if (navigator.locks && navigator.locks.request) {
        addRunDependency("quillo-lock");
        navigator.locks.request("quillo-game", {ifAvailable: true}, function (lock) {
          if (!lock) {
            Module.quilloSecondCopy = true;
            removeRunDependency("quillo-lock");
            return null;
          }
          removeRunDependency("quillo-lock");
          return new Promise(function () {});  // held for the page's life
        });
      }
      // The player's folder comes back from IndexedDB before the game reads it.
      FS.mkdir(DATA_DIR);
      FS.mount(IDBFS, {}, DATA_DIR);
      addRunDependency("quillo-data");
      FS.syncfs(true, function (err) {
        if (err) {
          console.error("storage: the saved data could not be read from IndexedDB", err);
        }
        removeRunDependency("quillo-data");
      });
    }],
    quilloStarted: function () {
      window.quilloTimes.started = performance.now();
      started();
    },
    quilloFirstFrame: function () {
      window.quilloTimes.firstFrame = performance.now();
      note.classList.add("gone");
    },
    onExit: function () {
      say("کوئیلو بسته شد.", true);
    },
    onAbort: function (what) {
      say("کوئیلو نتوانست اجرا شود. صفحه را دوباره باز کنید.", true);
      console.error("quillo: aborted", what);
    }
  };

  // Touch drives the game through SDL; the page itself never scrolls, zooms
  // or selects.
  var stop = function (e) { e.preventDefault(); };
  document.addEventListener("touchmove", stop, {passive: false});
  document.addEventListener("gesturestart", stop);
  document.addEventListener("dblclick", stop);
  document.addEventListener("contextmenu", stop);

  // Browsers keep sound off until the player touches the page.
  function unlockAudio() {
    var sdl = Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state !== "running") {
      ctx.resume();
    }
    if (!ctx || ctx.state === "running") {
      // the context may not exist yet: keep listening until it runs
      if (ctx) {
        ["pointerdown", "touchend", "keydown"].forEach(function (t) {
          document.removeEventListener(t, unlockAudio, true);
        });
      }
    }
  }
  ["pointerdown", "touchend", "keydown"].forEach(function (t) {
    document.addEventListener(t, unlockAudio, true);
  });

  // The browser's back button (a phone's back gesture) is the game's back key:
  // one history entry is kept in front, so leaving takes the game's own way.
  history.replaceState({quillo: "base"}, "");
  history.pushState({quillo: "game"}, "");
  window.addEventListener("popstate", function () {
    history.pushState({quillo: "game"}, "");
    if (Module._quillo_back) {
      Module._quillo_back();
    }
  });

  function pageHidden() {
    if (Module._quillo_page_hidden && !Module.quilloSecondCopy) {
      Module._quillo_page_hidden();
    }
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") {
      pageHidden();
    }
  });
  window.addEventListener("pagehide", pageHidden);

  if ("serviceWorker" in navigator && (location.protocol === "https:" ||
      location.hostname === "localhost" || location.hostname === "127.0.0.1")) {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").catch(function (e) {
        console.warn("offline start unavailable:", e);
      });
    });
  }

  // The headless driver's commands, one JSON line each; the answer line comes
  // back as a Promise. Commands run one after another, between frames.
  var queue = Promise.resolve();
  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  function frames(n) {
    return new Promise(function (resolve) {
      var left = n;
      (function next() {
        if (left-- <= 0) { resolve(); return; }
        requestAnimationFrame(next);
      })();
    });
  }
  function run(line) {
    return startedPromise.then(function () {
      var answer = JSON.parse(Module.ccall("quillo_driver", "string", ["string"], [line]));
      if (!answer.defer) {
        return JSON.stringify(answer);
      }
      var d = answer.defer;
      var waited = d.cmd === "frames" ? frames(d.frames) : sleep(d.seconds * 1000);
      return waited.then(function () {
        return Module.ccall("quillo_driver_finish", "string", ["string"], [JSON.stringify(d)]);
      });
    });
  }
  window.quilloDriver = function (line) {
    var p = queue.then(function () { return run(String(line)); });
    queue = p.catch(function () {});
    return p;
  };
})();
