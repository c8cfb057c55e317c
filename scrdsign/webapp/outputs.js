// What the page shows once a run has ended: what happened, a download link
// and a Copy button for each file the program wrote, and the start of its
// text. Files can be any size and hold any byte: each is read out of the
// program's file system a chunk at a time into bytes 0-255, the download is
// a Blob of exactly those bytes, and only the first SHOWN_BYTES are turned
// into text for the page.
//
// Nothing of a run's results is lost by a stray key: for GUARD_MS after the
// end a keyboard activation of any control here is ignored, and leaving
// the page asks first while a file has been neither downloaded nor copied.
// Enter pressed again and again on a link downloads its file once: a press
// within AGAIN_MS of the one before on that link does nothing.
import { TEMPLATES, RUN_FOLDER, chosen, words } from "./templates.js";

const SHOWN_BYTES = 256 * 1024; // of each file, as text on the page
const READ_CHUNK = 8 << 20; // bytes read from the program's files in one task
const TEXT_CHUNK = 1 << 20; // bytes turned into clipboard text in one task
// Larger files are not copied: the browser takes the clipboard's text in
// one piece on the page's thread (about 3 ms a MB in Chromium), and a
// file's text is up to three times its bytes, so this keeps that block
// under 150 ms. Nobody pastes more.
const COPY_LIMIT = 16 << 20;
const COPY_WAIT_MS = 15000; // a clipboard that has not answered by then failed
const SAID_MS = 2500; // how long a Copy button says what happened
const GUARD_MS = 1000; // after the end, keyboard activations are stray keys
// A keyboard activation of a link this soon after the previous one on it is
// the same press again (Enter pressed fast, or held): it downloads nothing.
const AGAIN_MS = 500;

// When the run on offer ended (performance.now()), and when its files were
// all offered; 0 before.
let endedAt = 0;
let offeredAt = 0;

const ended = document.getElementById("ended");
const heading = document.getElementById("ended-heading");
const summary = document.getElementById("ended-summary");
const outputs = document.getElementById("outputs");
const nextStep = document.getElementById("next-step");

// The files of the run on offer: {name, bytes, saved}; saved once it has
// been downloaded or copied.
let offered = [];

// True for a keyboard activation (a click's detail is 0) within GUARD_MS
// of the end: a key meant for the program, which must not act here.
export function stray(event) {
  return event.detail === 0 && endedAt > 0 && performance.now() - endedAt < GUARD_MS;
}

// A Space in the guard time neither scrolls the results nor presses a
// button; an Enter presses nothing.
ended.addEventListener("keydown", function (event) {
  if ((event.key === " " || event.key === "Enter") && stray({ detail: 0 })) {
    event.preventDefault();
  }
});

// The UTF-8 bytes of the character that code page 437 shows for each
// byte, from the program's own table; below 128 the byte itself.
let utf8Of = null;
function makeTable(module) {
  const encoder = new TextEncoder();
  utf8Of = [];
  for (let b = 0; b < 256; ++b) {
    const code = b < 128 ? b : module._web_unicode_of_cp437(b);
    utf8Of.push(encoder.encode(String.fromCodePoint(code)));
  }
}

// Bytes [start, end) of a file as UTF-8 text, CR LF as LF.
function utf8(bytes, start, end) {
  let out = new Uint8Array((end - start) * 3), n = 0;
  for (let i = start; i < end; ++i) {
    if (bytes[i] === 13 && bytes[i + 1] === 10) continue;
    const u = utf8Of[bytes[i]];
    for (let k = 0; k < u.length; ++k) out[n++] = u[k];
  }
  return out.subarray(0, n);
}

// Where the shown part ends: never between a CR and its LF.
function shownEnd(bytes) {
  let end = Math.min(bytes.length, SHOWN_BYTES);
  if (end < bytes.length && bytes[end - 1] === 13 && bytes[end] === 10) ++end;
  return end;
}

// Gives the browser its turn, then resolves.
function turn() {
  return new Promise(function (resolve) {
    setTimeout(resolve, 0);
  });
}

// The whole file `path` of the program's file system as bytes 0-255,
// read with the file system's own calls, READ_CHUNK bytes a task.
async function readFile(FS, path) {
  const size = FS.stat(path).size;
  const bytes = new Uint8Array(size);
  const stream = FS.open(path, "r");
  let at = 0;
  try {
    while (at < size) {
      const got = FS.read(stream, bytes, at, Math.min(READ_CHUNK, size - at));
      if (!got) break;
      at += got;
      if (at < size) await turn();
    }
  } finally {
    FS.close(stream);
  }
  return at < size ? bytes.subarray(0, at) : bytes;
}

// The whole file as text for the clipboard, made a chunk at a time so
// that the page stays responsive.
async function textBlob(bytes) {
  const parts = [];
  for (let at = 0; at < bytes.length; ) {
    let end = Math.min(bytes.length, at + TEXT_CHUNK);
    if (end < bytes.length && bytes[end - 1] === 13) ++end;
    parts.push(utf8(bytes, at, end));
    at = end;
    if (at < bytes.length) await turn();
  }
  return new Blob(parts, { type: "text/plain" });
}

// The button says what happened for a while, then "Copy NAME" again; the
// file's status line (a live region) says it too, and keeps it until the
// user's next action on the page.
function say(button, file, text) {
  button.textContent = text;
  button.status.textContent = text;
  clearTimeout(button.said);
  button.said = setTimeout(function () {
    button.textContent = "Copy " + file.name;
  }, SAID_MS);
}

// The next press of a key or a pointer is the next action: what the status
// lines said is done with. It comes before the click it may start, which
// then says its own.
function clearSaid() {
  outputs.querySelectorAll(".copy-said").forEach(function (status) {
    status.textContent = "";
  });
}
document.addEventListener("keydown", clearSaid, true);
document.addEventListener("pointerdown", clearSaid, true);

function copy(button, file) {
  const bytes = file.bytes;
  const clipboard = navigator.clipboard;
  if (!clipboard) return say(button, file, "Copy failed: no clipboard here");
  let written;
  try {
    written =
      bytes.length <= SHOWN_BYTES || typeof ClipboardItem !== "function"
        ? clipboard.writeText(new TextDecoder().decode(utf8(bytes, 0, bytes.length)))
        : clipboard.write([new ClipboardItem({ "text/plain": textBlob(bytes) })]);
  } catch (error) {
    written = Promise.reject(error);
  }
  const late = new Promise(function (resolve, reject) {
    setTimeout(reject, COPY_WAIT_MS, new Error("no answer"));
  });
  button.textContent = "Copying\u2026";
  Promise.race([written, late]).then(
    function () {
      file.saved = true;
      say(button, file, "Copied " + file.name);
    },
    function () {
      say(button, file, "Copy failed: use the download");
    }
  );
}

// A file's download link, Copy button and text; the link gets its
// address once the page has shown the text (linkFiles).
function fileBlock(file) {
  const bytes = file.bytes;
  const block = document.createElement("div");
  block.className = "output";
  const link = document.createElement("a");
  link.download = file.name;
  link.textContent = "Download " + file.name;
  let keyedAt = -Infinity; // the last keyboard activation, performance.now()
  link.addEventListener("click", function (event) {
    if (stray(event) || !link.href) return event.preventDefault();
    if (event.detail === 0) {
      const again = performance.now() - keyedAt < AGAIN_MS;
      keyedAt = performance.now();
      if (again) return event.preventDefault();
    }
    file.saved = true;
  });
  const copyButton = document.createElement("button");
  copyButton.type = "button";
  copyButton.className = "copy";
  copyButton.textContent = "Copy " + file.name;
  copyButton.status = document.createElement("span");
  copyButton.status.className = "copy-said";
  copyButton.status.setAttribute("role", "status");
  if (bytes.length > COPY_LIMIT) {
    // It never could: it says so from the start.
    copyButton.disabled = true;
    copyButton.textContent = file.name + " is too large to copy: use the download";
  }
  copyButton.addEventListener("click", function (event) {
    if (!stray(event)) copy(copyButton, file);
  });
  const pre = document.createElement("pre");
  // It scrolls, so the keyboard reaches it too; as a region it may carry
  // a name (a plain pre may not).
  pre.tabIndex = 0;
  pre.setAttribute("role", "region");
  pre.setAttribute("aria-label", "The text of " + file.name);
  const end = shownEnd(bytes);
  pre.textContent = new TextDecoder().decode(utf8(bytes, 0, end));
  block.append(link, " (" + bytes.length + " bytes) ", copyButton, " ", copyButton.status, pre);
  if (end < bytes.length) {
    const more = document.createElement("p");
    more.className = "more";
    more.textContent =
      "\u2026 and " + (bytes.length - end) + " more bytes: download the file for all of it";
    block.append(more);
  }
  return [block, link];
}

// What the run did, in words: the files written, or that nothing was,
// and why a file is missing where the program's pop-up said so.
function sentences(written, missing) {
  const said = [];
  if (written.length) said.push(words(written) + (written.length > 1 ? " were" : " was") + " written.");
  else said.push("Nothing was written.");
  const noTemplate = TEMPLATES.filter(function (t) {
    return chosen[t.name].use === "none";
  });
  // A run that wrote a file went through generation, so every other
  // template was looked for: the pop-up's two lines.
  if (written.length) {
    missing.forEach(function (t) {
      if (chosen[t.name].use === "none") said.push(t.name + ": not found. " + t.output + " not written.");
      else said.push(t.output + " was not written.");
    });
  } else if (noTemplate.length === TEMPLATES.length) {
    const every = TEMPLATES.length === 2 ? "Both" : "All " + TEMPLATES.length;
    said.push(every + " templates are set to None.");
  }
  return said.join(" ");
}

// A Blob of `bytes`, made READ_CHUNK bytes a task: the Blob constructor
// copies what it is given, and a Blob of Blobs copies nothing, so no task
// copies more than a chunk.
async function blobOf(bytes) {
  const parts = [];
  for (let at = 0; at < bytes.length; at += READ_CHUNK) {
    parts.push(new Blob([bytes.subarray(at, Math.min(bytes.length, at + READ_CHUNK))]));
    await turn();
  }
  return new Blob(parts, { type: "text/plain" });
}

// Gives each link a Blob of its file's bytes, once the text is on the page
// (after the next frame), then the focus to the first.
async function linkFiles(links) {
  await new Promise(requestAnimationFrame);
  for (let i = 0; i < links.length; ++i) {
    links[i].href = URL.createObjectURL(await blobOf(offered[i].bytes));
  }
  if (links[0].isConnected && ended.contains(document.activeElement)) links[0].focus();
}

// Offers the files of the instance `module`, whose run has just ended;
// `printed` is what the program wrote on its standard output. Resolves once
// every file is offered.
export async function offer(module, printed) {
  endedAt = performance.now();
  if (!utf8Of) makeTable(module);
  outputs.textContent = "";
  offered = [];
  offeredAt = 0;
  if (printed) {
    const said = document.createElement("pre");
    said.textContent = printed;
    outputs.append(said);
  }
  const written = [], missing = [], links = [];
  const list = TEMPLATES;
  for (let i = 0; i < list.length; ++i) {
    const path = RUN_FOLDER + "/" + list[i].output;
    if (module.FS.analyzePath(path).exists) written.push(list[i]);
    else missing.push(list[i]);
  }
  summary.textContent = sentences(
    written.map(function (t) {
      return t.output;
    }),
    missing
  );
  // Until the first link can take it, the focus is on the heading, where
  // no key starts anything.
  heading.focus();
  for (let k = 0; k < written.length; ++k) {
    const file = {
      name: written[k].output,
      bytes: await readFile(module.FS, RUN_FOLDER + "/" + written[k].output),
      saved: false,
    };
    offered.push(file);
    const made = fileBlock(file);
    links.push(made[1]);
    outputs.append(made[0]);
  }
  showCommands(written);
  if (links.length) await linkFiles(links);
  offeredAt = performance.now();
}

// Under the files, the command that builds each of the written ones, with
// a Copy button of its own.
function showCommands(written) {
  nextStep.querySelectorAll("p").forEach(function (p) {
    p.remove();
  });
  written.forEach(function (t, i) {
    if (!t.build) return;
    const line = document.createElement("p");
    const code = document.createElement("code");
    code.id = "build-command-" + i;
    code.textContent = t.build;
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Copy";
    button.setAttribute("aria-describedby", code.id);
    button.addEventListener("click", function (event) {
      if (stray(event)) return;
      const said = function (text) {
        button.textContent = text;
        clearTimeout(button.said);
        button.said = setTimeout(function () {
          button.textContent = "Copy";
        }, SAID_MS);
      };
      if (!navigator.clipboard) return said("Copy failed");
      navigator.clipboard.writeText(t.build).then(
        function () {
          said("Copied");
        },
        function () {
          said("Copy failed");
        }
      );
    });
    line.append(code, " ", button);
    nextStep.append(line);
  });
  nextStep.hidden = !written.length;
}

// Takes the files off the page, for the next run.
export function clear() {
  nextStep.hidden = true;
  outputs.querySelectorAll("a[download]").forEach(function (link) {
    if (link.href) URL.revokeObjectURL(link.href);
  });
  outputs.textContent = "";
  summary.textContent = "";
  offered = [];
  endedAt = offeredAt = 0;
}

// The names of the offered files neither downloaded nor copied yet.
export function unsaved() {
  return offered
    .filter(function (file) {
      return !file.saved;
    })
    .map(function (file) {
      return file.name;
    });
}

// When the files of the ended run were all on offer, 0 before (for checks).
export function offeredTime() {
  return offeredAt;
}
