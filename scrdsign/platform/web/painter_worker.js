// The painter's worker (painter.js's): draws the program's screen on the
// page's canvas, handed over to it as an OffscreenCanvas, off the page's
// thread. The painter starts it once the page has shown its first picture
// on a stand-in, and hands it the canvas with that picture.
//
// Messages in: {canvas, timeOrigin, picture, answer} once (picture: the
// canvas bytes of the whole screen), {first, count, indices, palette,
// answer} (rows as colour indices; the canvas bytes of each index, in the
// first such message), {clear: true}, {read: id, x, y, w, h}. Messages
// out: {drawn: at} for each message with `answer` once its rows are drawn
// (at = 0: cleared first, or no context), {read: id, data, at}, {failed:
// why} when it has no 2D context. Times are the page's clock
// (performance.now() there): the worker's own clock has another origin.
"use strict";
var context = null;
// The rows posted since the last frame, merged into one picture of the
// screen, so that a screen hidden for hours holds no more than that.
var picture = new Uint8ClampedArray(640 * 480 * 4);
var words = new Uint32Array(picture.buffer); // the same, a pixel a word
var palette = new Uint32Array(16); // the canvas bytes of each colour index
var first = 480, end = 0; // the rows of `picture` not drawn yet: first <= y < end
var answers = 0; // rows posted with `answer` among them: say when they are drawn
var shift = 0; // the page's performance.timeOrigin less the worker's
var drawnAt = -1e9; // when the last rows were drawn, on the worker's clock
// A frame of the screen, in milliseconds: rows that come later than that
// after the last drawing are drawn at once.
var FRAME_MS = 16;
function now() {
  return performance.now() - shift;
}
function answer(at) {
  for (; answers > 0; --answers) postMessage({ drawn: at });
}
function draw() {
  if (end <= first) return;
  var rows = new Uint8ClampedArray(picture.buffer, first * 2560, (end - first) * 2560);
  context.putImageData(new ImageData(rows, 640, end - first), 0, first);
  first = 480;
  end = 0;
  drawnAt = performance.now();
  answer(now());
}
onmessage = function (event) {
  var message = event.data;
  if (message.canvas) {
    shift = message.timeOrigin - performance.timeOrigin;
    message.canvas.width = 640;
    message.canvas.height = 480;
    context = message.canvas.getContext("2d", { alpha: false });
    if (message.answer) answers += 1;
    if (!context) {
      postMessage({ failed: "no 2D context in the painter" });
      return answer(0);
    }
    picture.set(message.picture);
    first = 0;
    end = 480;
    draw();
  } else if (message.indices) {
    if (message.answer) answers += 1;
    if (message.palette) palette = message.palette;
    if (!context) return answer(0);
    var indices = message.indices, at = message.first * 640;
    for (var i = 0; i < indices.length; ++i) words[at + i] = palette[indices[i] & 15];
    var waiting = end > first;
    first = Math.min(first, message.first);
    end = Math.max(end, message.first + message.count);
    if (waiting) return;
    // After a pause, at once: the first picture, the marker's blink and a
    // key's answer are not held back to the next frame, which may be a
    // whole frame away (the first one waits for the page's own frame).
    // Rows that come close behind others go at the next frame, as a page
    // draws, so that a burst costs one drawing a frame. A worker without
    // animation frames draws at once.
    if (performance.now() - drawnAt >= FRAME_MS || typeof requestAnimationFrame != "function") {
      draw();
    } else {
      requestAnimationFrame(draw);
    }
  } else if (message.clear) {
    first = 480;
    end = 0;
    answer(0);
    if (!context) return;
    context.fillStyle = "#000";
    context.fillRect(0, 0, 640, 480);
  } else if (message.read) {
    // What the canvas shows once every row posted before is on it.
    if (context && end > first) draw();
    var image = context
      ? context.getImageData(message.x, message.y, message.w, message.h)
      : new ImageData(message.w, message.h);
    postMessage({ read: message.read, data: image.data, at: now() }, [image.data.buffer]);
  }
};
