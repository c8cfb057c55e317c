// The panel's template rows, made from one list: for each template the
// program reads, what the next Alt+N finds (the site's built-in copy, a file
// the user loaded, or none), with buttons to change that and a warning when a
// loaded file does not look like a template. The page puts the chosen bytes
// in the program's folder (place); the program itself reads them.

import { TARGETS } from "./targets.js";

// The templates the program reads and the files it makes of them, in the
// program's order (the build's one table of target languages), each with
// the command that builds its file, as the table gives it ("" for none).
export const TEMPLATES = TARGETS;

// Names as a sentence lists them: "a", "a and b", "a, b and c".
export function words(names) {
  if (names.length < 2) return names.join("");
  return names.slice(0, -1).join(", ") + " and " + names[names.length - 1];
}

// The programs a run writes, as a sentence names them: "Menu.c and Menu.pas".
export const OUTPUT_WORDS = words(
  TARGETS.map(function (target) {
    return target.output;
  })
);

// The rows that the controls' line has room for beside the screen in a
// window as small as 800 x 600; more fold away behind their button in every
// window, as they do on a phone, so that the screen keeps its size.
const SHOWN_ROWS = 2;

export const RUN_FOLDER = "/menus"; // the program's current folder
const BUILT_IN_FOLDER = "/templates"; // where the site's templates are embedded

// How much of a loaded file is examined for control bytes; NUL bytes are
// looked for in all of it.
const SAMPLE_BYTES = 1 << 20;

// What each template is for the next run, by name: use "built-in", "file"
// (bytes the user loaded, kept across runs) or "none" (the run finds no
// template); a file also has bytes, fileName and warning.
export const chosen = {};

// Why `bytes` does not look like a template, or "" when it does.
function oddity(bytes) {
  if (!bytes.length) return "it is empty";
  if (bytes.indexOf(0) >= 0) return "it holds NUL bytes";
  const sample = Math.min(bytes.length, SAMPLE_BYTES);
  let control = 0;
  for (let i = 0; i < sample; ++i) {
    const b = bytes[i];
    if (b < 32 && b !== 9 && b !== 10 && b !== 13) ++control;
  }
  return control * 2 > sample ? "it is mostly control bytes" : "";
}

function describe(t) {
  if (t.use === "file") return "your file " + t.fileName + " (" + t.bytes.length + " bytes)";
  return t.use === "none" ? "none" : "built-in";
}

function button(text, label, className) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = className;
  b.textContent = text;
  b.setAttribute("aria-label", label);
  return b;
}

// One template's row; `changed` is called after each change the user makes.
function makeRow(template, changed) {
  const name = template.name, language = template.language;
  const row = document.createElement("span");
  row.className = "template";
  row.dataset.name = name;
  row.setAttribute("role", "group");
  row.setAttribute("aria-label", "The " + language + " template, " + name);
  const state = document.createElement("em");
  state.className = "state";
  const warning = document.createElement("span");
  warning.className = "warning";
  warning.setAttribute("role", "status");
  const input = document.createElement("input");
  input.type = "file";
  input.accept = ".scr,text/plain";
  input.hidden = true;
  input.tabIndex = -1;
  const load = button("Load\u2026", "Load your own " + language + " template (" + name + ")", "load");
  const builtIn = button("Built-in", "Use the built-in " + language + " template", "builtin");
  const none = button("None", "None: use no " + language + " template", "none");
  const choices = document.createElement("span");
  choices.className = "choices";
  choices.append(load, builtIn, none);
  row.append(name, state, warning, input, choices);

  const show = function () {
    const t = chosen[name];
    state.textContent = describe(t);
    warning.textContent = t.warning ? "this does not look like a template: " + t.warning : "";
    builtIn.setAttribute("aria-pressed", String(t.use === "built-in"));
    none.setAttribute("aria-pressed", String(t.use === "none"));
  };
  const choose = function (what) {
    chosen[name] = what;
    show();
    changed();
  };
  load.addEventListener("click", function () {
    input.click();
  });
  input.addEventListener("change", function () {
    const file = input.files[0];
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      const bytes = new Uint8Array(buffer);
      input.value = "";
      choose({ use: "file", bytes: bytes, fileName: file.name, warning: oddity(bytes) });
    });
  });
  builtIn.addEventListener("click", function () {
    choose({ use: "built-in" });
  });
  none.addEventListener("click", function () {
    choose({ use: "none" });
  });
  chosen[name] = { use: "built-in" };
  show();
  return row;
}

// Makes the rows in `holder`, which `toggle` shows and hides where the
// page folds them away (a phone, or more rows than SHOWN_ROWS; page.css).
// A change counts for the run in progress too (the program reads its
// templates only at Alt+N): `changed` is called after each, for the page to
// place the templates again.
export function makeRows(holder, toggle, changed) {
  holder.parentElement.classList.toggle("folding", TEMPLATES.length > SHOWN_ROWS);
  TEMPLATES.forEach(function (template) {
    holder.append(makeRow(template, changed));
  });
  toggle.addEventListener("click", function () {
    const open = holder.classList.toggle("open");
    toggle.setAttribute("aria-expanded", String(open));
  });
}

// Puts the templates in the run's folder of the instance `module`; a
// template that is missing there is what the program reports when it
// cannot read one.
export function place(module) {
  TEMPLATES.forEach(function (template) {
    const t = chosen[template.name];
    const path = RUN_FOLDER + "/" + template.name;
    if (module.FS.analyzePath(path).exists) module.FS.unlink(path);
    // The program only reads its templates, so the file system may keep the
    // loaded bytes themselves rather than a copy of them.
    if (t.use === "file") module.FS.writeFile(path, t.bytes, { canOwn: true });
    if (t.use === "built-in") {
      module.FS.writeFile(path, module.FS.readFile(BUILT_IN_FOLDER + "/" + template.name));
    }
  });
}
