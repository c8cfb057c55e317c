// Keys for a touch screen: a row of large on-screen keys, shown on a device
// whose primary pointer is coarse or after the first touch, and a "Type" key
// that focuses a hidden text input so that the device's own keyboard comes
// up. Every key reaches the program through the backend's press, the path
// real keys take, so it is translated and queued as they are.
import { OUTPUT_WORDS } from "./templates.js";

// Label, accessible name, and the keydown each key stands for: its
// KeyboardEvent.code, the character it types, the modifier bits (4: Alt).
const KEYS = [
  ["\u2191", "Up", "ArrowUp", 0, 0],
  ["\u2193", "Down", "ArrowDown", 0, 0],
  ["\u2190", "Left", "ArrowLeft", 0, 0],
  ["\u2192", "Right", "ArrowRight", 0, 0],
  ["Enter", "Enter", "Enter", 0, 0],
  ["Space", "Space", "Space", 32, 0],
  ["Esc", "Esc", "Escape", 0, 0],
  ["Alt+N", "Alt+N: write " + OUTPUT_WORDS, "KeyN", 110, 4],
];

const row = document.createElement("div");
row.id = "touch-keys";
row.hidden = true;
row.setAttribute("role", "group");
row.setAttribute("aria-label", "On-screen keys");
const text = document.createElement("input");
text.id = "touch-text";
text.type = "text";
text.autocomplete = "off";
text.autocapitalize = "off";
text.spellcheck = false;
text.setAttribute("aria-label", "Type for the program");

// The contract object (Module.web) of the run in progress, or null; and
// what to call once the keys show. Set by setUp.
let web = function () {
  return null;
};
let onShown = function () {};

// One key for the program; a touch is a user gesture, so sound may start.
function press(code, character, flags) {
  const backend = web();
  if (!backend) return;
  backend.unlockAudio();
  backend.press(code, character, flags);
}

function keyButton(label, name, action) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = label;
  b.setAttribute("aria-label", name);
  // The focus stays where it is (the screen, or the text input with the
  // device's keyboard up).
  b.addEventListener("mousedown", function (event) {
    event.preventDefault();
  });
  b.addEventListener("click", action);
  return b;
}

KEYS.forEach(function (key) {
  row.append(
    keyButton(key[0], key[1], function () {
      press(key[2], key[3], key[4]);
    })
  );
});
row.append(
  keyButton("Type", "Type: bring up the keyboard", function () {
    text.focus();
  }),
  text
);

// The device keyboard's text: inserted characters become typed keys,
// its Backspace and Enter the program's. The input itself stays empty.
let composing = false;
function flush() {
  const backend = web();
  if (backend && text.value) {
    backend.unlockAudio();
    backend.type(text.value);
  }
  text.value = "";
}
text.addEventListener("keydown", function (event) {
  if (event.key === "Enter" || event.key === "Backspace") {
    event.preventDefault();
    press(event.key, 0, 0);
  }
});
text.addEventListener("beforeinput", function (event) {
  if (event.inputType === "deleteContentBackward" && event.cancelable) {
    event.preventDefault();
    press("Backspace", 0, 0);
  } else if (/^insert(LineBreak|Paragraph)$/.test(event.inputType) && event.cancelable) {
    event.preventDefault();
    press("Enter", 0, 0);
  }
});
text.addEventListener("compositionstart", function () {
  composing = true;
});
text.addEventListener("compositionend", function () {
  composing = false;
  flush();
});
text.addEventListener("input", function () {
  if (!composing) flush();
});

function show() {
  if (!row.hidden) return;
  row.hidden = false;
  onShown();
}

// Puts the row before `before`. `backend` gives the contract object of the
// run in progress, or null; `shown` is called once the keys show;
// `fullScreen` toggles full screen, for the row's own key; `view` is the
// zoom ({zoom, isZoomed, onZoomChange}, scale.js), for the Zoom key, which
// says whether it is on.
export function setUp(before, backend, shown, fullScreen, view) {
  web = backend;
  onShown = shown;
  const zoomKey = keyButton("2x", "2x zoom", function () {
    view.zoom();
  });
  zoomKey.setAttribute("aria-pressed", "false");
  view.onZoomChange(function (on) {
    zoomKey.setAttribute("aria-pressed", on ? "true" : "false");
  });
  row.insertBefore(zoomKey, text);
  row.insertBefore(keyButton("Full", "Full screen", fullScreen), text);
  before.parentNode.insertBefore(row, before);
  if (window.matchMedia && matchMedia("(pointer: coarse)").matches) show();
  window.addEventListener("touchstart", show, { capture: true, passive: true });
}

// Whether the touch keys show.
export function shown() {
  return !row.hidden;
}
