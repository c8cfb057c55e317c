// The screen's size on the page, and where the page's own parts go.
//
// Two rules for the size of the 640 x 480 screen, chosen with the size
// control and remembered in localStorage:
// - "fit" (the default): the largest 4:3 rectangle, in whole device pixels,
//   that fits the room the page's own parts leave. From 1x up the canvas is
//   drawn pixelated; below 1x it is scaled smoothly, so that no one-pixel
//   line of the program vanishes.
// - "sharp": the largest whole number of device pixels per program pixel
//   that fits, at least 1x; a screen larger than the room scrolls.
// Two arrangements (page.css): the heading, the controls and the key list
// in a column beside the screen (class "beside" on the body), or the
// heading above it and the controls under it, the key list further down.
// The one that gives the larger fitting screen wins. In full screen the
// stage is the whole screen and the rule is applied to it.
const WIDTH = 640;
const HEIGHT = 480;
const STORAGE_KEY = "zentrello.size";

const body = document.body;
const stage = document.getElementById("stage");
const canvas = document.getElementById("screen");
const intro = document.getElementById("intro");
const controls = document.getElementById("controls");
const choices = document.querySelectorAll("#size input[name=size]");

// The canvas's size in device pixels under `rule` for a room of w x h CSS
// pixels at `ratio` device pixels per CSS pixel: { width, height, scale },
// scale being device pixels per program pixel. Fit takes whole device
// pixels; its height is the width's 3/4 rounded, never past the room.
function sizeFor(rule, w, h, ratio) {
  let scale;
  if (rule === "sharp") {
    scale = Math.max(1, Math.floor(Math.min((w * ratio) / WIDTH, (h * ratio) / HEIGHT)));
    return { width: WIDTH * scale, height: HEIGHT * scale, scale: scale };
  }
  const roomW = Math.floor(w * ratio + 1e-6);
  const roomH = Math.floor(h * ratio + 1e-6);
  const width = Math.max(4, Math.min(roomW, Math.floor((roomH * WIDTH) / HEIGHT)));
  const height = Math.min(roomH, Math.round((width * HEIGHT) / WIDTH));
  return { width: width, height: Math.max(3, height), scale: width / WIDTH };
}

function storedRule() {
  try {
    return localStorage.getItem(STORAGE_KEY) === "sharp" ? "sharp" : "fit";
  } catch (blocked) {
    return "fit"; // storage refused (a privacy setting): the default
  }
}
let rule = storedRule();

function remember(value) {
  rule = value;
  try {
    localStorage.setItem(STORAGE_KEY, value);
  } catch (blocked) {
    // the choice then lasts as long as the page
  }
}

// The CSS width of the column beside the screen (page.css's --aside).
function asideWidth() {
  const probe = document.createElement("div");
  probe.style.cssText = "position:absolute;visibility:hidden;width:var(--aside)";
  body.append(probe);
  const width = probe.getBoundingClientRect().width;
  probe.remove();
  return width;
}
let aside = 0;

function arrange() {
  const ratio = window.devicePixelRatio || 1;
  let room;
  if (document.fullscreenElement === stage) {
    room = { w: stage.clientWidth, h: stage.clientHeight };
  } else {
    // Measured in the arrangement without the column, whose heights the
    // other one needs; the column's room needs only the window's size.
    const root = document.documentElement;
    if (!aside) aside = asideWidth();
    body.classList.remove("beside");
    const above = intro.getBoundingClientRect().height;
    const below = controls.getBoundingClientRect().height;
    const under = { w: root.clientWidth, h: root.clientHeight - above - below, beside: false };
    const beside = { w: window.innerWidth - aside, h: window.innerHeight, beside: true };
    const wins = sizeFor("fit", beside.w, beside.h, ratio).width >
      sizeFor("fit", under.w, under.h, ratio).width;
    room = wins ? beside : under;
    body.classList.toggle("beside", room.beside);
  }
  const size = sizeFor(rule, room.w, room.h, ratio);
  const cssWidth = size.width / ratio;
  const cssHeight = size.height / ratio;
  canvas.style.width = cssWidth + "px";
  canvas.style.height = cssHeight + "px";
  canvas.classList.toggle("smooth", size.scale < 1);
  // Beside the column, the stage is as wide as the screen, and the column
  // takes the rest; under the heading, as tall, so that the controls
  // follow right under it. A larger (Sharp) screen scrolls in the room.
  stage.style.width = room.beside === true ? Math.min(cssWidth, room.w) + "px" : "";
  stage.style.height = room.beside === false ? Math.min(cssHeight, room.h) + "px" : "";
}

// Layout changes come in bursts (a resize, a font loading); one
// arrangement per frame is enough.
let pending = 0;
function schedule() {
  if (!pending) {
    pending = requestAnimationFrame(function () {
      pending = 0;
      arrange();
    });
  }
}

choices.forEach(function (choice) {
  choice.checked = choice.value === rule;
  choice.addEventListener("change", function () {
    if (!choice.checked) return;
    remember(choice.value);
    arrange();
  });
  // A click with the mouse hands the keyboard back to the program; a
  // change made with the keyboard (detail 0) leaves the focus where it is.
  choice.addEventListener("click", function (event) {
    if (event.detail > 0) canvas.focus({ preventScroll: true });
  });
});
window.addEventListener("resize", schedule);
document.addEventListener("fullscreenchange", arrange);
// The page's own parts change height as they wrap or gain lines.
new ResizeObserver(schedule).observe(intro);
new ResizeObserver(schedule).observe(controls);

// The rule in use, "fit" or "sharp".
export function currentRule() {
  return rule;
}

// For the page's other modules, after they add or remove parts.
export { arrange };
