// The page around the program: starts it on the canvas (scale.js sizes it)
// and starts it afresh when the user asks once it has ended. Each run is a
// new instance of zentrello.js and zentrello.wasm, so it starts as the
// desktop program does; the page reaches it only through its `web` object
// and its exported functions. templates.js, outputs.js and touch.js, loaded
// first, make the template rows, the ended state and the touch keys.
"use strict";

(function () {
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("screen");
  var hint = document.getElementById("focus-hint");
  var graphicsError = document.getElementById("graphics-error");
  var ended = document.getElementById("ended");
  var restart = document.getElementById("restart");

  // For the other files, tests and the curious: the current instance and
  // when things happened (performance.now() milliseconds).
  var page = window.zentrello;
  Object.assign(page, {
    module: null, // the current run's instance, kept after it ends
    running: false, // between the start of a run and its end
    runs: 0, // runs started since the page loaded
    startedAt: 0,
    endedAt: 0,
    offeredAt: 0, // when the ended run's files were all offered (outputs.js), 0 before
    exitCode: null,
    firstFrameAt: function () {
      var web = page.module && page.module.web;
      return web && web.framesDrawn ? web.firstFrameAt : 0;
    },
  });

  // What the screen is, and the keys that drive it, for screen readers.
  canvas.setAttribute("role", "application");
  canvas.setAttribute("aria-label", "Zentrello's screen, a menu designer for the keyboard: " +
    "Up and Down choose a field, Enter or Space changes it, Alt+N writes Menu.c and Menu.pas, " +
    "Esc quits");

  // --- Focus ------------------------------------------------------------------

  var showHint = (page.showHint = function () {
    var touch = page.touch && page.touch.shown();
    hint.hidden = !page.running || touch || document.activeElement === canvas;
  });
  page.focusScreen = function () {
    if (page.running) canvas.focus({ preventScroll: true });
  };
  canvas.addEventListener("focus", showHint);
  canvas.addEventListener("blur", showHint);
  canvas.addEventListener("mousedown", page.focusScreen);
  hint.addEventListener("click", page.focusScreen);

  // Leaving the page asks first while it would lose something: a run that
  // has had a key, or a file of the ended run that has been neither
  // downloaded nor copied.
  window.addEventListener("beforeunload", function (event) {
    var working = page.running && page.module && page.module.web.keysQueued;
    if (!working && !(!page.running && page.outputs.unsaved().length)) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // --- Runs ---------------------------------------------------------------------

  var compiled = null; // the WebAssembly module, compiled once for every run

  // The .wasm compiled while it streams in (the page's <head> starts that);
  // a host that serves it without the type application/wasm gets
  // it compiled from its bytes instead.
  function compile() {
    if (compiled) return compiled;
    var bytes = function () {
      return fetch("zentrello.wasm")
        .then(function (response) {
          if (!response.ok) throw new Error("zentrello.wasm: " + response.status);
          return response.arrayBuffer();
        })
        .then(function (buffer) {
          return WebAssembly.compile(buffer);
        });
    };
    var streamed = window.zentrelloWasm; // started by index.html's <head>
    if (!streamed && WebAssembly.compileStreaming) {
      streamed = WebAssembly.compileStreaming(fetch("zentrello.wasm"));
    }
    compiled = streamed ? streamed.catch(bytes) : bytes();
    return compiled;
  }

  function instantiate(imports, receive) {
    compile()
      .then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          receive(instance, module);
        });
      })
      .catch(fail);
    return {};
  }

  function fail(error) {
    page.running = false;
    showHint();
    graphicsError.textContent = "The program could not start: " + error;
    graphicsError.hidden = false;
    canvas.hidden = true;
  }

  function finish(code) {
    page.running = false;
    page.exitCode = code;
    page.endedAt = performance.now();
    showHint();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    ended.hidden = false;
    page.outputs.offer(page.module, graphicsError.textContent).catch(function (error) {
      document.getElementById("ended-summary").textContent = "The files could not be read: " + error;
    });
  }

  // Lines the program writes on standard output (only the graphics error)
  // appear in place of the screen.
  function print(line) {
    graphicsError.textContent += line + "\n";
    graphicsError.hidden = false;
    canvas.hidden = true;
  }

  function start() {
    if (page.running) return;
    ended.hidden = true;
    page.outputs.clear();
    graphicsError.textContent = "";
    graphicsError.hidden = true;
    canvas.hidden = false;
    page.running = true;
    page.endedAt = 0;
    page.exitCode = null;
    page.startedAt = performance.now();
    page.runs += 1;
    createZentrello({
      canvas: canvas,
      screenElement: stage,
      instantiateWasm: instantiate,
      print: print,
      printErr: function (line) {
        console.warn(line);
      },
      // No console to read from: a key read before graphics mode sees the
      // end of input at once.
      stdin: function () {
        return null;
      },
    }).then(function (module) {
      page.module = module;
      module.FS.mkdir(page.templates.folder);
      module.FS.chdir(page.templates.folder);
      page.templates.place(module);
      // Without scrolling: a focus that came before the screen was sized
      // would scroll the page to a canvas of its first size and leave it so.
      canvas.focus({ preventScroll: true });
      showHint();
      var result;
      try {
        result = module.ccall("main", "number", [], [], { async: true });
      } catch (thrown) {
        result = Promise.reject(thrown);
      }
      Promise.resolve(result).then(finish, function (thrown) {
        // exit() ends the program by throwing its status.
        if (thrown && thrown.name === "ExitStatus") finish(thrown.status);
        else fail(thrown);
      });
    }, fail);
  }

  // A click, or Enter or Space on the button once the user has had time to
  // see what the run made (a stray key is ignored, outputs.js).
  restart.addEventListener("click", function (event) {
    if (!page.outputs.stray(event)) start();
  });

  if (typeof WebAssembly !== "object") {
    // No WebAssembly: the program cannot run, and says what it would say.
    print("Graphics error: Graphics hardware not detected");
    return;
  }
  compile();
  var script = document.createElement("script");
  script.src = "zentrello.js";
  script.onload = start;
  script.onerror = function () {
    fail("zentrello.js could not be loaded");
  };
  document.body.append(script);
})();
