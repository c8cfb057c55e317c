// The page around the program, the one module index.html imports: starts the
// program on the canvas and starts it afresh when the user asks once it has
// ended. Each run is a new instance of zentrello.js and zentrello.wasm, so
// it starts as the desktop program does; the page reaches an instance only
// through its contract object (`web`, the backend's state.js), the
// functions the backend exports (_web_*), `ccall` for main, and
// Emscripten's public file system calls (FS).
//
// What it uses: scale.js sizes the screen, templates.js makes the template
// rows and puts the chosen templates in the program's folder, outputs.js
// offers what a run wrote, touch.js makes the touch keys, offline.js
// registers the service worker. From index.html it takes only what the
// page's head starts once the first paint is on the screen, just before it
// imports this module: window.zentrelloWasm, the .wasm's compilation, and
// window.zentrelloProgram, the import of zentrello.js.
import * as scale from "./scale.js";
import * as templates from "./templates.js";
import * as outputs from "./outputs.js";
import * as touch from "./touch.js";
import * as offline from "./offline.js";

const stage = document.getElementById("stage");
const canvas = document.getElementById("screen");
const hint = document.getElementById("focus-hint");
const graphicsError = document.getElementById("graphics-error");
const ended = document.getElementById("ended");
const restart = document.getElementById("restart");
const restartAsk = document.getElementById("restart-ask");
const restartAnyway = document.getElementById("restart-anyway");

// The runs: the current instance and when things happened
// (performance.now() milliseconds). Also window.zentrello, for the checks
// and the curious.
const page = {
  module: null, // the current run's instance, kept after it ends
  running: false, // between the start of a run and its end
  runs: 0, // runs started since the page loaded
  startedAt: 0,
  endedAt: 0,
  exitCode: null,
  // When the first picture of the current run reached the canvas, 0 before.
  firstFrameAt: function () {
    const web = page.module && page.module.web;
    return web ? web.firstFrameAt : 0;
  },
  // When the ended run's files were all on offer, 0 before.
  get offeredAt() {
    return outputs.offeredTime();
  },
  guardClock: outputs.guardClock, // the clock of the guard against stray keys after the end
  touch: { shown: touch.shown },
  scale: { rule: scale.currentRule, arrange: scale.arrange, zoomed: scale.isZoomed },
};
window.zentrello = page;

// What the screen is, and the keys that drive it, for screen readers.
canvas.setAttribute("role", "application");
canvas.setAttribute(
  "aria-label",
  "Zentrello's screen, a menu designer for the keyboard: " +
    "Up and Down choose a field, Enter or Space changes it, Alt+N writes " +
    templates.OUTPUT_WORDS +
    ", " +
    "Esc quits"
);

// What waits for the screen's first picture, so as not to delay it: the
// key list's layout (index.html, page.css) and the service worker's install,
// which fetches and stores the whole site. Also once it is plain that there
// will be no picture, and two seconds after the start at the latest,
// whatever the screen does.
function afterFirstPicture() {
  document.documentElement.classList.remove("keys-later");
  offline.register();
}
setTimeout(afterFirstPicture, 2000);

// --- Focus ------------------------------------------------------------------

// The hint's line is kept while it is not needed (class "off"), so that
// nothing moves when it shows; a touch screen has its keys instead. The
// touch keys carry their own Full screen key, so the button's row goes,
// which gives a phone's screen the height of a row.
function showHint() {
  hint.hidden = touch.shown();
  document.getElementById("full-screen").hidden = touch.shown();
  hint.classList.toggle("off", !page.running || document.activeElement === canvas);
}
function focusScreen() {
  if (page.running) canvas.focus({ preventScroll: true });
}
canvas.addEventListener("focus", showHint);
canvas.addEventListener("blur", showHint);
canvas.addEventListener("mousedown", focusScreen);
hint.addEventListener("click", focusScreen);

// Leaving the page asks first while it would lose something: a run that
// has had a key, or a file of the ended run that has been neither
// downloaded nor copied.
window.addEventListener("beforeunload", function (event) {
  const working = page.running && page.module && page.module.web.keysQueued;
  if (!working && !(!page.running && outputs.unsaved().length)) return;
  event.preventDefault();
  event.returnValue = "";
});

// "Start again" throws the ended run's files away, so it asks first, as
// leaving does, while one has been neither downloaded nor copied: the
// question and its two answers show under the button, and "Keep them"
// has the focus. Returns true when it asked.
function askBeforeRestart() {
  const unsaved = outputs.unsaved();
  if (!unsaved.length) return false;
  document.getElementById("restart-question").textContent =
    templates.words(unsaved) +
    (unsaved.length > 1 ? " have" : " has") +
    " been neither downloaded nor copied: starting again throws " +
    (unsaved.length > 1 ? "them" : "it") +
    " away.";
  restartAsk.hidden = false;
  document.getElementById("restart-keep").focus();
  return true;
}
document.getElementById("restart-keep").addEventListener("click", function (event) {
  if (outputs.stray(event)) return;
  restartAsk.hidden = true;
  restart.focus();
});

// --- The page's parts -----------------------------------------------------------

// A template chosen during a run counts for it: the program reads its
// templates only at Alt+N.
templates.makeRows(
  document.getElementById("templates"),
  document.getElementById("templates-toggle"),
  function () {
    if (page.running && page.module) templates.place(page.module);
    focusScreen();
  }
);

// Full screen: the stage, with the screen as large as it allows; Esc, the
// browser's own key there, leaves it.
function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(function () {});
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().then(focusScreen, function () {});
  }
}
document.getElementById("full-screen").addEventListener("click", toggleFullScreen);

touch.setUp(
  document.getElementById("panel"),
  function () {
    return page.running && page.module ? page.module.web : null;
  },
  showHint,
  toggleFullScreen,
  scale
);
// Once the page has all its parts.
scale.arrange();

// --- Runs ---------------------------------------------------------------------

let compiled = null; // the WebAssembly module, compiled once for every run

// The .wasm compiled while it streams in (the page's <head> starts that);
// a host that serves it without the type application/wasm gets
// it compiled from its bytes instead.
function compile() {
  if (compiled) return compiled;
  const bytes = function () {
    return fetch("zentrello.wasm")
      .then(function (response) {
        if (!response.ok) throw new Error("zentrello.wasm: " + response.status);
        return response.arrayBuffer();
      })
      .then(function (buffer) {
        return WebAssembly.compile(buffer);
      });
  };
  let streamed = window.zentrelloWasm; // started by index.html's <head>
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
  afterFirstPicture();
  page.running = false;
  showHint();
  graphicsError.textContent = "The program could not start: " + error;
  graphicsError.hidden = false;
  canvas.hidden = true;
}

function finish(code) {
  afterFirstPicture();
  page.running = false;
  document.body.classList.add("ended");
  page.exitCode = code;
  page.endedAt = performance.now();
  showHint();
  if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
  ended.hidden = false;
  outputs.offer(page.module, graphicsError.textContent).catch(function (error) {
    document.getElementById("ended-summary").textContent = "The files could not be read: " + error;
  });
}

// Lines the program writes on standard output (only the graphics error)
// appear in place of the screen.
function print(line) {
  afterFirstPicture();
  graphicsError.textContent += line + "\n";
  graphicsError.hidden = false;
  canvas.hidden = true;
}

function start(createZentrello) {
  if (page.running) return;
  ended.hidden = true;
  restartAsk.hidden = true;
  document.body.classList.remove("ended");
  outputs.clear();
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
    // The worker that draws the canvas, and what the page's thread draws
    // on until that worker has drawn (painter.js). The first run's painter
    // takes both, and later runs find that painter made.
    painterWorker: "painter_worker.js",
    painterStandIn: document.getElementById("screen-first"),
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
    // Called in the animation frame that puts the first picture up: what
    // waits for it comes in a task of its own, after that frame, so that
    // the key list's layout (some 7 ms) does not hold the picture back.
    module.web.onFirstFrame = function () {
      setTimeout(afterFirstPicture, 0);
    };
    module.FS.mkdir(templates.RUN_FOLDER);
    module.FS.chdir(templates.RUN_FOLDER);
    templates.place(module);
    // Without scrolling: a focus that came before the screen was sized
    // would scroll the page to a canvas of its first size and leave it so.
    canvas.focus({ preventScroll: true });
    showHint();
    let result;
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

if (typeof WebAssembly !== "object") {
  // No WebAssembly: the program cannot run, and says what it would say.
  print("Graphics error: Graphics hardware not detected");
} else {
  compile();
  (window.zentrelloProgram || import("./zentrello.js")).then(
    function (program) {
      // A click, or Enter or Space on the button once the user has had
      // time to see what the run made (a stray key is ignored, outputs.js).
      restart.addEventListener("click", function (event) {
        if (outputs.stray(event)) return;
        if (!askBeforeRestart()) start(program.default);
      });
      restartAnyway.addEventListener("click", function (event) {
        if (outputs.stray(event)) return;
        restartAsk.hidden = true;
        start(program.default);
      });
      start(program.default);
    },
    function () {
      fail("zentrello.js could not be loaded");
    }
  );
}
