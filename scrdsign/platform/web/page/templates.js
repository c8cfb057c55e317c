// The panel's template rows, made from one list: for each template the
// program reads, what the next Alt+N finds (the site's built-in copy, a file
// the user loaded, or none), with buttons to change that and a warning when a
// loaded file does not look like a template. The page puts the chosen bytes
// in the program's folder (place); the program itself reads them.
"use strict";

(function () {
  var page = (window.zentrello = window.zentrello || {});

  var TEMPLATES = [
    { name: "cMenu.scr", language: "C", output: "Menu.c" },
    { name: "pasMenu.scr", language: "Pascal", output: "Menu.pas" },
  ];
  var RUN_FOLDER = "/menus"; // the program's current folder
  var BUILT_IN_FOLDER = "/templates"; // where the site's templates are embedded

  // How much of a loaded file is examined for control bytes; NUL bytes are
  // looked for in all of it.
  var SAMPLE_BYTES = 1 << 20;

  // What each template is for the next run: use "built-in", "file" (bytes the
  // user loaded, kept across runs) or "none" (the run finds no template).
  var chosen = {};

  // Why `bytes` does not look like a template, or "" when it does.
  function oddity(bytes) {
    if (!bytes.length) return "it is empty";
    if (bytes.indexOf(0) >= 0) return "it holds NUL bytes";
    var sample = Math.min(bytes.length, SAMPLE_BYTES), control = 0;
    for (var i = 0; i < sample; ++i) {
      var b = bytes[i];
      if (b < 32 && b !== 9 && b !== 10 && b !== 13) ++control;
    }
    return control * 2 > sample ? "it is mostly control bytes" : "";
  }

  function describe(t) {
    if (t.use === "file") return "your file " + t.fileName + " (" + t.bytes.length + " bytes)";
    return t.use === "none" ? "none" : "built-in";
  }

  function button(text, label, className) {
    var b = document.createElement("button");
    b.type = "button";
    b.className = className;
    b.textContent = text;
    b.setAttribute("aria-label", label);
    return b;
  }

  function makeRow(template) {
    var name = template.name, language = template.language;
    var row = document.createElement("span");
    row.className = "template";
    row.dataset.name = name;
    row.setAttribute("role", "group");
    row.setAttribute("aria-label", "The " + language + " template, " + name);
    var state = document.createElement("em");
    state.className = "state";
    var warning = document.createElement("span");
    warning.className = "warning";
    warning.setAttribute("role", "status");
    var input = document.createElement("input");
    input.type = "file";
    input.accept = ".scr,text/plain";
    input.hidden = true;
    input.tabIndex = -1;
    var load = button("Load\u2026", "Load your own " + language + " template (" + name + ")", "load");
    var builtIn = button("Built-in", "Use the built-in " + language + " template", "builtin");
    var none = button("None", "Use no " + language + " template (None)", "none");
    row.append(name + " ", state, " ", warning, input, load, " ", builtIn, " ", none);

    // A change counts for the run in progress too: the program reads its
    // templates only at Alt+N.
    var show = function (focusScreen) {
      var t = chosen[name];
      state.textContent = describe(t);
      warning.textContent = t.warning ? "this does not look like a template: " + t.warning : "";
      builtIn.setAttribute("aria-pressed", String(t.use === "built-in"));
      none.setAttribute("aria-pressed", String(t.use === "none"));
      if (page.running && page.module) place(page.module);
      if (focusScreen && page.focusScreen) page.focusScreen();
    };
    load.addEventListener("click", function () {
      input.click();
    });
    input.addEventListener("change", function () {
      var file = input.files[0];
      if (!file) return;
      file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        chosen[name] = { use: "file", bytes: bytes, fileName: file.name, warning: oddity(bytes) };
        input.value = "";
        show(true);
      });
    });
    builtIn.addEventListener("click", function () {
      chosen[name] = { use: "built-in" };
      show(true);
    });
    none.addEventListener("click", function () {
      chosen[name] = { use: "none" };
      show(true);
    });
    chosen[name] = { use: "built-in" };
    show(false);
    return row;
  }

  // Puts the templates in the run's folder; a template that is missing there
  // is what the program reports when it cannot read one.
  function place(module) {
    TEMPLATES.forEach(function (template) {
      var t = chosen[template.name];
      var path = RUN_FOLDER + "/" + template.name;
      if (module.FS.analyzePath(path).exists) module.FS.unlink(path);
      // The program only reads its templates, so the file system may keep the
      // loaded bytes themselves rather than a copy of them.
      if (t.use === "file") module.FS.writeFile(path, t.bytes, { canOwn: true });
      if (t.use === "built-in") {
        module.FS.writeFile(path, module.FS.readFile(BUILT_IN_FOLDER + "/" + template.name));
      }
    });
  }

  var holder = document.getElementById("templates");
  TEMPLATES.forEach(function (template) {
    holder.append(makeRow(template));
  });

  page.templates = {
    list: TEMPLATES, // the templates and the files made from them, in the program's order
    chosen: chosen, // name -> {use, bytes, fileName, warning}
    folder: RUN_FOLDER,
    place: place,
  };
})();
