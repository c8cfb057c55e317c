// The screen's size on the page, and where the page's own parts go.
//
// Two rules for the size of the 640 x 480 screen, chosen with the size
// control and remembered in localStorage:
// - "fit" (the default): the largest 4:3 rectangle, in whole device pixels,
//   that fits the room the page's own parts leave, or a whole scale where
//   one is within 2 % smaller. From 1x up the canvas is
//   drawn pixelated; below 1x it is scaled smoothly, so that no one-pixel
//   line of the program vanishes.
// - "sharp": the largest whole number of device pixels per program pixel
//   that fits, at least 1x; a screen larger than the room scrolls. The
//   control says which scale that is ("Sharp 2x").
// Two arrangements, which page.css chooses by the window's shape (its
// --arrangement): the heading, the controls and the key list in a column
// beside the screen, or the heading above it and the controls under it, the
// key list further down. page.css gives the screen its size before this
// runs; this makes it whole device pixels and applies the Sharp rule. In
// full screen the stage is the whole screen and the rule is applied to it.
const WIDTH = 640;
const HEIGHT = 480;
const STORAGE_KEY = "zentrello.size";
const SNAP_SHARE = 0.02; // Fit takes a whole scale within this share of the fitted size

const stage = document.getElementById("stage");
const canvas = document.getElementById("screen");
const intro = document.getElementById("intro");
const controls = document.getElementById("controls");
const choices = document.querySelectorAll("#size input[name=size]");
const sharpLabel = document.getElementById("sharp-label");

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
  let width = Math.max(4, Math.min(roomW, Math.floor((roomH * WIDTH) / HEIGHT)));
  // A whole scale a little smaller than the fitted one is taken instead:
  // every program pixel then covers the same device pixels (at 641 x 481
  // one row and one column in 640 would be doubled).
  const whole = Math.floor(width / WIDTH);
  if (whole >= 1 && width - whole * WIDTH <= SNAP_SHARE * width) width = whole * WIDTH;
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
  document.body.append(probe);
  const width = probe.getBoundingClientRect().width;
  probe.remove();
  return width;
}
let aside = 0;

// Which arrangement page.css has chosen for the window: "beside" or "around".
function arrangement() {
  return getComputedStyle(document.documentElement).getPropertyValue("--arrangement").trim();
}

function arrange() {
  const ratio = window.devicePixelRatio || 1;
  const full = document.fullscreenElement === stage;
  const beside = !full && arrangement() === "beside";
  let room;
  if (full) {
    room = { w: stage.clientWidth, h: stage.clientHeight };
  } else if (beside) {
    // The column takes at least --aside; the screen the window's height.
    if (!aside) aside = asideWidth();
    room = { w: window.innerWidth - aside, h: window.innerHeight };
  } else {
    const root = document.documentElement;
    const above = intro.getBoundingClientRect().height;
    const below = controls.getBoundingClientRect().height;
    room = { w: root.clientWidth, h: root.clientHeight - above - below };
  }
  const size = sizeFor(rule, room.w, room.h, ratio);
  const cssWidth = size.width / ratio;
  const cssHeight = size.height / ratio;
  canvas.style.width = cssWidth + "px";
  canvas.style.height = cssHeight + "px";
  canvas.classList.toggle("smooth", size.scale < 1);
  // Beside the column, the stage is as wide as the screen, and the column
  // takes the rest; around it, as tall, so that the controls follow right
  // under it. A larger (Sharp) screen scrolls in the room.
  stage.style.width = beside ? Math.min(cssWidth, room.w) + "px" : "";
  stage.style.height = !full && !beside ? Math.min(cssHeight, room.h) + "px" : "";
  // The Sharp choice says which scale it gives here, in device pixels.
  sharpLabel.textContent = "Sharp " + sizeFor("sharp", room.w, room.h, ratio).scale + "x";
  if (zoomed) applyZoom();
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

// --- The zoom ----------------------------------------------------------------
// On a phone the program's 8 x 8 text is some 5 CSS px high. The zoom shows
// the screen larger, clipped to its place on the page, and keeps in view
// where the program says its focus is (the marked field from its marker
// over its label to its box's end, an open picker, a pop-up: the
// "zentrello-area" events the web backend sends on the canvas): twice its
// size, or the largest scale under that at which the focus is seen whole
// across, so that a field is never cut. The touch keys' Zoom key and a
// pinch turn it on and off; off, the whole screen shows again.
const ZOOM = 2;
const PINCH = 1.25; // fingers this much further apart zoom in, this much closer zoom out
const first = document.getElementById("screen-first");
let zoomed = false;
let area = null; // the focus's {left, top, right, bottom} in program pixels, null: none yet
let onZoom = function () {};

// The zoom's scale for the focus now: at most ZOOM, at least 1.
export function zoomScale() {
  if (!area) return ZOOM;
  const across = Math.max(WIDTH / (area.right - area.left + 1), 1);
  const down = Math.max(HEIGHT / (area.bottom - area.top + 1), 1);
  return Math.min(ZOOM, across, down);
}

function applyZoom() {
  stage.classList.toggle("zoomed", zoomed);
  const scale = zoomScale();
  [canvas, first].forEach(function (element) {
    if (!zoomed) {
      element.style.transform = element.style.transformOrigin = "";
      return;
    }
    // Scaled by s about the origin o, a point p of the canvas lands at
    // s * p - (s - 1) * o: the area's centre is put at the screen's centre,
    // as far as the screen's edges allow.
    const w = canvas.clientWidth, h = canvas.clientHeight;
    const cx = area ? ((area.left + area.right + 1) / 2) * (w / WIDTH) : w / 2;
    const cy = area ? ((area.top + area.bottom + 1) / 2) * (h / HEIGHT) : h / 2;
    const spread = Math.max(scale - 1, 1e-6);
    const ox = Math.min(w, Math.max(0, (scale * cx - w / 2) / spread));
    const oy = Math.min(h, Math.max(0, (scale * cy - h / 2) / spread));
    element.style.transformOrigin = ox + "px " + oy + "px";
    element.style.transform = "scale(" + scale + ")";
  });
}

// Turns the zoom on or off; toggles it without an argument.
export function zoom(on) {
  zoomed = on === undefined ? !zoomed : !!on;
  applyZoom();
  onZoom(zoomed);
}
export function isZoomed() {
  return zoomed;
}
// `listener(zoomed)` hears of every change, for the key that shows it.
export function onZoomChange(listener) {
  onZoom = listener;
}

canvas.addEventListener("zentrello-area", function (event) {
  area = event.detail;
  if (zoomed) applyZoom();
});

// A pinch on the screen: two fingers apart zoom in, together zoom out.
let pinchFrom = 0;
function spread(touches) {
  return Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);
}
canvas.addEventListener(
  "touchstart",
  function (event) {
    pinchFrom = event.touches.length === 2 ? spread(event.touches) : 0;
  },
  { passive: true }
);
canvas.addEventListener(
  "touchmove",
  function (event) {
    if (!pinchFrom || event.touches.length !== 2) return;
    const ratio = spread(event.touches) / pinchFrom;
    if (ratio >= PINCH || ratio <= 1 / PINCH) {
      if (ratio >= PINCH !== zoomed) zoom(ratio >= PINCH);
      pinchFrom = 0;
    }
  },
  { passive: true }
);

// The rule in use, "fit" or "sharp".
export function currentRule() {
  return rule;
}

// For the page's other modules, after they add or remove parts.
export { arrange };
