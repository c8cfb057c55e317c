// The painter: what puts the program's rows on the page's canvas. Each
// canvas has one for the life of the page, shared by every instance the page
// starts on it, because a canvas hands its drawing over to a worker only once.
// Sections: the choice, the worker's painter, the stand-in, the page's painter.
//
// Where the browser has OffscreenCanvas and the page names the painter's
// worker script (Module.painterWorker) and a stand-in canvas
// (Module.painterStandIn), the canvas is drawn in a worker
// (painter_worker.js): the page's thread only copies the changed rows and
// posts them, so a blinking marker no longer makes it style, lay out, paint
// and commit the page at every blink (some 9 ms a second of its time; with
// the worker the whole program costs it about 4). Elsewhere the rows go on
// the canvas's own 2D context at the next animation frame.
//
// A worker takes some 20 ms to start and some 15 more to set a canvas up,
// and started with the page it delays the page's own loading, so the first
// pictures are drawn by the page's thread on the stand-in, laid over the
// canvas. Once the first is up, the worker is started and handed the canvas
// with the stand-in's picture; when it has drawn everything posted to it,
// the stand-in goes. Should the worker find no 2D context, or not start,
// the stand-in stays and draws for good.
//
// Both kinds answer the same calls, and say which they are in `kind`
// ("worker" or "page"); the worker kind says in `standing` whether its
// stand-in still draws:
//   update(take, drawn)  the screen has changed. take() gives the rows that
//                     changed, or null for none, as {first, count, indices,
//                     palette, rgba}: their colour indices (count * 640
//                     bytes), the canvas bytes R G B A of each index (16
//                     words), and rgba(), which gives their canvas bytes
//                     (count * 640 * 4), converted on the page's thread. All
//                     are to be read at once. The painter calls take() when it
//                     can draw, at once or at the page's next animation
//                     frame, and at most once a frame. drawn(at), when given,
//                     follows once those rows are on the screen, with the
//                     page's performance.now() then, or with 0 when a clear()
//                     came first.
//   clear()           the canvas black, now; rows not drawn yet are dropped.
//   read(x, y, w, h)  a promise of {data, at}: the canvas's bytes R G B A of
//                     that rectangle as it shows them, and when they were read.
//
// This file is handed to the linker with --pre-js, as state.js is: it runs
// inside the factory of each instance, so a canvas keeps its painter itself,
// as canvas.zentrelloPainter, where the next instance finds it.

// --- The choice --------------------------------------------------------------

// The painter of `canvas`, made at the first call; null when the browser
// has no 2D canvas at all. `workerScript` is the address of
// painter_worker.js; `standIn` a hidden canvas of the page's in the same
// positioned box as `canvas`, drawn under no other script. Either may be
// missing: then the canvas is drawn by the page.
function webPainter(canvas, workerScript, standIn) {
  if (!canvas.zentrelloPainter) {
    canvas.zentrelloPainter =
      webWorkerPainter(canvas, workerScript, standIn) || webDirectPainter(canvas);
  }
  return canvas.zentrelloPainter;
}

// --- The worker's painter ----------------------------------------------------

// Animation frames between the worker's answer and the stand-in's going.
var RETIRE_FRAMES = 6;

function webWorkerPainter(canvas, workerScript, standInCanvas) {
  if (!workerScript || !standInCanvas || !canvas.transferControlToOffscreen) return null;
  // The worker's context is made where it cannot be asked: the same kind of
  // canvas here says whether it has one.
  try {
    if (!new OffscreenCanvas(1, 1).getContext("2d")) return null;
  } catch (error) {
    return null;
  }
  var worker = null; // started once the stand-in has shown a picture
  var failed = false; // the worker did not start or has no 2D context
  var answers = []; // the drawn() of messages posted with `answer`, oldest first
  var paletteSent = false; // the worker has the canvas bytes of each colour index
  var reads = new Map(); // read id -> its promise's resolve
  var lastRead = 0;
  var unanswered = 0; // messages posted while the stand-in draws, not answered yet
  var standIn = webStandIn(standInCanvas, canvas, function () {
    if (!worker && !failed) setTimeout(handOver, 0);
  });
  if (!standIn) return null;

  // Starts the worker and hands it the canvas with what the stand-in shows.
  function handOver() {
    try {
      worker = new Worker(workerScript);
      var offscreen = canvas.transferControlToOffscreen();
      var picture = standIn.picture().slice();
      worker.onmessage = heard;
      worker.onerror = function () {
        failed = true;
      };
      unanswered += 1;
      answers.push(retire);
      worker.postMessage(
        { canvas: offscreen, timeOrigin: performance.timeOrigin, picture: picture, answer: true },
        [offscreen, picture.buffer]
      );
    } catch (error) {
      failed = true;
      if (worker) worker.terminate();
    }
  }
  // While the stand-in draws, each message to the worker asks for an
  // answer, and the answer to the latest, once its rows are on the
  // worker's canvas (so all before it too), retires the stand-in some
  // frames later: a worker's canvas reaches the screen some frames after
  // it is drawn, and hidden two frames after the answer the stand-in showed
  // a black frame in about one load in ten. Rows that come meanwhile go to both, and the
  // answer to them retires it.
  var retiring = false; // the frames before the stand-in goes are counted
  function retire(at) {
    unanswered -= 1;
    if (at <= 0 || unanswered > 0 || failed || !painter.standing || retiring) return;
    retiring = true;
    var frames = RETIRE_FRAMES;
    requestAnimationFrame(function count() {
      if (--frames > 0) return requestAnimationFrame(count);
      retiring = false;
      if (unanswered > 0 || failed) return;
      painter.standing = false;
      standIn.retire();
    });
  }
  function heard(event) {
    var message = event.data;
    if (message.drawn !== undefined) {
      answers.shift()(message.drawn);
    } else if (message.read) {
      reads.get(message.read)({ data: message.data, at: message.at });
      reads.delete(message.read);
    } else if (message.failed) {
      console.warn("Zentrello: " + message.failed);
      failed = true;
    }
  }
  var painter = {
    kind: "worker",
    standing: true,
    // The rows' colour indices go at once, in a copy the worker owns (the
    // program's bytes change under it), and the worker makes the canvas's
    // bytes of them: a quarter of theirs to copy here, and no converting.
    // Nothing comes back unless asked for: a blink costs this thread one
    // copy of a few rows and one message.
    update: function (take, drawn) {
      var rows = take();
      if (!rows) {
        if (drawn) Promise.resolve(0).then(drawn);
        return;
      }
      var message = null;
      if (worker && !failed) {
        message = { first: rows.first, count: rows.count, indices: rows.indices.slice() };
        if (!paletteSent) message.palette = rows.palette.slice();
        paletteSent = true;
      }
      if (painter.standing) {
        // The stand-in shows these rows and answers drawn(); the worker,
        // if it has started, gets them all the same, to show once ready.
        standIn.put(rows, drawn);
        if (!message) return;
        unanswered += 1;
        answers.push(retire);
        message.answer = true;
      } else if (!message) {
        return; // the worker has failed since: nothing can draw
      } else if (drawn) {
        answers.push(drawn);
        message.answer = true;
      }
      worker.postMessage(message, [message.indices.buffer]);
    },
    clear: function () {
      if (painter.standing) standIn.clear();
      if (worker && !failed) worker.postMessage({ clear: true });
    },
    read: function (x, y, w, h) {
      if (!worker || failed) return standIn.read(x, y, w, h);
      var id = ++lastRead;
      return new Promise(function (resolve) {
        reads.set(id, resolve);
        worker.postMessage({ read: id, x: x, y: y, w: w, h: h });
      });
    },
  };
  return painter;
}

// --- The stand-in ------------------------------------------------------------

// The stand-in canvas `standIn` over `canvas`, drawn on the page's thread
// at its animation frames; null without a 2D context. put(rows, drawn) and
// clear() as a painter's update and clear, but with the rows taken
// already; read() as a painter's; picture() the canvas bytes it shows, all
// 480 rows; retire() hides it for good once the worker's canvas shows what
// it shows, answering the draws still pending. `shown` is called after
// each drawing that put rows on it.
function webStandIn(standIn, canvas, shown) {
  var context = webScreenContext(standIn);
  if (!context) return null;
  // What it is to show, a whole screen, since rows taken between two frames
  // are each to be drawn: the rows first <= y < end are not drawn yet.
  var picture = new ImageData(640, 480);
  var first = 480;
  var end = 0;
  var frame = 0; // the requested animation frame's id, 0 when none is pending
  var answers = []; // the drawn() of the rows that frame draws
  var blank = true; // nothing put since it was made or cleared: it is black
  // It follows the canvas's place and size, which the page changes as the
  // window does.
  var observer = window.ResizeObserver ? new ResizeObserver(place) : null;
  if (observer) observer.observe(canvas);
  // In the canvas's box to a fraction of a pixel (offsetWidth and the like
  // round it), measured from the padding box of the element both are
  // placed in, the canvas's offsetParent (the stand-in has none while
  // hidden).
  function place() {
    var room = canvas.offsetParent;
    if (!room) return; // the canvas is not shown either
    var box = canvas.getBoundingClientRect();
    var roomBox = room.getBoundingClientRect();
    standIn.style.left = box.left - roomBox.left - room.clientLeft + room.scrollLeft + "px";
    standIn.style.top = box.top - roomBox.top - room.clientTop + room.scrollTop + "px";
    standIn.style.width = box.width + "px";
    standIn.style.height = box.height + "px";
    standIn.className = canvas.className;
  }
  function draw() {
    frame = 0;
    var drew = end > first;
    if (drew) {
      // The page lays the canvas out for this frame in any case.
      place();
      standIn.hidden = false;
      context.putImageData(picture, 0, 0, 0, first, 640, end - first);
      first = 480;
      end = 0;
    }
    webAnswer(answers, performance.now());
    if (drew) shown();
  }
  return {
    put: function (rows, drawn) {
      blank = false;
      picture.data.set(rows.rgba(), rows.first * 2560);
      first = Math.min(first, rows.first);
      end = Math.max(end, rows.first + rows.count);
      if (drawn) answers.push(drawn);
      if (!frame) frame = requestAnimationFrame(draw);
    },
    clear: function () {
      first = 480;
      end = 0;
      webDrop(answers);
      // The first clear, as the screen opens, finds it black: making it so
      // again cost a few milliseconds of the first picture's time.
      if (blank) return;
      blank = true;
      picture.data.fill(0);
      context.fillStyle = "#000";
      context.fillRect(0, 0, 640, 480);
    },
    read: function (x, y, w, h) {
      return webRead(context, x, y, w, h);
    },
    picture: function () {
      return picture.data;
    },
    retire: function () {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      webAnswer(answers, performance.now());
      if (observer) observer.disconnect();
      standIn.hidden = true;
      standIn.width = standIn.height = 0;
      picture = null;
    },
  };
}

// --- The page's painter ------------------------------------------------------

// The 2D context of `canvas`, a page's canvas, with a backing store of
// the screen's 640 x 480; null when it has none (no 2D canvas, or the
// canvas was handed to a worker).
function webScreenContext(canvas) {
  var context = null;
  try {
    context = canvas.getContext && canvas.getContext("2d", { alpha: false });
  } catch (error) {
    // Handed to a worker.
  }
  if (!context) return null;
  canvas.width = 640;
  canvas.height = 480;
  return context;
}

// A painter's read() on a context of the page's own.
function webRead(context, x, y, w, h) {
  return Promise.resolve({ data: context.getImageData(x, y, w, h).data, at: performance.now() });
}

// Calls each drawn() waiting in `answers` with `at`, and empties the list.
function webAnswer(answers, at) {
  answers.splice(0).forEach(function (drawn) {
    drawn(at);
  });
}

// The drawn() waiting in `answers`, for rows a clear() dropped: answered
// with 0, after the caller's turn, as a drawing would be.
function webDrop(answers) {
  var dropped = answers.splice(0);
  Promise.resolve().then(function () {
    webAnswer(dropped, 0);
  });
}

function webDirectPainter(canvas) {
  var context = webScreenContext(canvas);
  if (!context) return null;
  var frame = 0; // the requested animation frame's id, 0 when none is pending
  var take = null; // the latest take() handed over, for that frame
  var answers = []; // the drawn() of the updates that frame draws
  return {
    kind: "page",
    update: function (latest, drawn) {
      take = latest;
      if (drawn) answers.push(drawn);
      if (frame) return;
      frame = requestAnimationFrame(function () {
        frame = 0;
        var rows = take();
        take = null;
        if (!rows) return webAnswer(answers, 0);
        // An image of the changed rows alone, over the program's own bytes:
        // the browser converts the whole of an image it is given, even for a
        // few rows of it.
        context.putImageData(new ImageData(rows.rgba(), 640, rows.count), 0, rows.first);
        webAnswer(answers, performance.now());
      });
    },
    clear: function () {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      take = null;
      webDrop(answers);
      context.fillStyle = "#000";
      context.fillRect(0, 0, 640, 480);
    },
    read: function (x, y, w, h) {
      return webRead(context, x, y, w, h);
    },
  };
}
