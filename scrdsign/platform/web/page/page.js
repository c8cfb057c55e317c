// The page around the program: starts it on the canvas (scale.js sizes it),
// hands it the templates, offers the files it wrote, and
// starts it afresh after it ends. The program itself is zentrello.js and
// zentrello.wasm (the web backend); each run is a new instance, so it starts
// as the desktop program does, with nothing left from the run before.
"use strict";

(function () {
  var TEMPLATES = ["cMenu.scr", "pasMenu.scr"];
  var OUTPUTS = ["Menu.c", "Menu.pas"];
  var RUN_FOLDER = "/menus";         // the program's current folder
  var BUILT_IN_FOLDER = "/templates"; // where the site's templates are embedded

  var stage = document.getElementById("stage");
  var canvas = document.getElementById("screen");
  var hint = document.getElementById("focus-hint");
  var graphicsError = document.getElementById("graphics-error");
  var ended = document.getElementById("ended");
  var outputs = document.getElementById("outputs");

  // What each template is for the next run: "built-in", "file" (bytes the
  // user loaded, kept across runs) or "none" (the run finds no template).
  var templates = {};
  TEMPLATES.forEach(function (name) {
    templates[name] = { use: "built-in", bytes: null, fileName: "" };
  });

  // For tests and the curious: the current instance and when things happened
  // (performance.now() milliseconds).
  var page = (window.zentrello = {
    module: null,
    running: false,
    runs: 0,
    startedAt: 0,
    endedAt: 0,
    exitCode: null,
    firstFrameAt: function () {
      var display = page.module && page.module.webDisplay;
      return display && display.drawn ? display.firstAt : 0;
    },
  });

  // --- Focus ------------------------------------------------------------------

  function showHint() {
    hint.hidden = !page.running || document.activeElement === canvas;
  }
  canvas.addEventListener("focus", showHint);
  canvas.addEventListener("blur", showHint);
  canvas.addEventListener("mousedown", function () {
    canvas.focus();
  });
  hint.addEventListener("click", function () {
    canvas.focus();
  });

  // --- Templates --------------------------------------------------------------

  function describe(name) {
    var t = templates[name];
    if (t.use === "file") return "your file " + t.fileName + " (" + t.bytes.length + " bytes)";
    return t.use === "none" ? "none" : "built-in";
  }

  document.querySelectorAll("#panel .template").forEach(function (row) {
    var name = row.dataset.name;
    var state = row.querySelector(".state");
    var input = row.querySelector("input[type=file]");
    // A change counts for the run in progress too: the program reads its
    // templates only at Alt+N.
    var show = function () {
      state.textContent = describe(name);
      if (page.running && page.module) placeTemplates(page.module);
      canvas.focus();
    };
    input.addEventListener("change", function () {
      var file = input.files[0];
      if (!file) return;
      file.arrayBuffer().then(function (buffer) {
        templates[name] = { use: "file", bytes: new Uint8Array(buffer), fileName: file.name };
        input.value = "";
        show();
      });
    });
    row.querySelector(".builtin").addEventListener("click", function () {
      templates[name] = { use: "built-in", bytes: null, fileName: "" };
      show();
    });
    row.querySelector(".none").addEventListener("click", function () {
      templates[name] = { use: "none", bytes: null, fileName: "" };
      show();
    });
  });

  // Puts the templates in the run's folder; a template that is missing there
  // is what the program reports when it cannot read one.
  function placeTemplates(module) {
    TEMPLATES.forEach(function (name) {
      var t = templates[name];
      var path = RUN_FOLDER + "/" + name;
      if (module.FS.analyzePath(path).exists) module.FS.unlink(path);
      if (t.use === "file") module.FS.writeFile(path, t.bytes);
      if (t.use === "built-in") module.FS.writeFile(path, module.FS.readFile(BUILT_IN_FOLDER + "/" + name));
    });
  }

  // --- The program's files ------------------------------------------------------

  // The bytes are code page 437 with CR LF line ends; the text shown uses
  // the program's own code page table.
  function textOf(module, bytes) {
    var chars = [];
    for (var i = 0; i < bytes.length; ++i) {
      if (bytes[i] === 13 && bytes[i + 1] === 10) continue;
      chars.push(bytes[i] < 128 ? bytes[i] : module._web_unicode_of_cp437(bytes[i]));
    }
    var text = "";
    for (var start = 0; start < chars.length; start += 8192) {
      text += String.fromCodePoint.apply(null, chars.slice(start, start + 8192));
    }
    return text;
  }

  function offerOutputs(module) {
    outputs.textContent = "";
    if (graphicsError.textContent) {
      var said = document.createElement("pre");
      said.textContent = graphicsError.textContent;
      outputs.append(said);
    }
    OUTPUTS.forEach(function (name) {
      var path = RUN_FOLDER + "/" + name;
      if (!module.FS.analyzePath(path).exists) return;
      var bytes = module.FS.readFile(path);
      var block = document.createElement("div");
      var link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
      link.download = name;
      link.textContent = "Download " + name;
      var pre = document.createElement("pre");
      pre.textContent = textOf(module, bytes);
      block.append(link, " (" + bytes.length + " bytes)", pre);
      outputs.append(block);
    });
  }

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
    // Each run makes its own audio context at its first key, and browsers
    // allow a page only a few.
    var audio = page.module.webAudio;
    if (audio) audio.context.close().catch(function () {});
    offerOutputs(page.module);
    ended.hidden = false;
    document.getElementById("restart").focus();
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
    outputs.textContent = "";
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
      module.FS.mkdir(RUN_FOLDER);
      module.FS.chdir(RUN_FOLDER);
      placeTemplates(module);
      canvas.focus();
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

  document.getElementById("restart").addEventListener("click", start);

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
