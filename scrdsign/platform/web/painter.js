// The painter: what puts the program's rows on the page's canvas. Each
// canvas has one for the life of the page, shared by every instance the page
// starts on it, because a canvas hands its drawing over to a worker only once.
//
// Where the browser has OffscreenCanvas and the page has started the
// painter's worker (painter_worker.js, Module.painterWorker), the canvas is
// drawn there: the page's thread only copies the changed rows and posts
// them, so a blinking marker no longer makes it style, lay out, paint and
// commit the page at every blink (some 9 ms a second of its time; with the
// worker the whole program costs it about 4). Elsewhere the rows go on the
// canvas's own 2D context at the next animation frame.
//
// Both kinds answer the same calls, and say which they are in `kind`
// ("worker" or "page"):
//   update(take, drawn)  the screen has changed. take() gives the rows that
//                     changed, or null for none, as {first, count, indices,
//                     palette, rgba}: their colour indices (count * 640
//                     bytes), the canvas bytes R G B A of each index (16
//                     words), and rgba(), which gives their canvas bytes
//                     (count * 640 * 4), converted on the page's thread. All
//                     are to be read at once. The painter calls take() when it
//                     can draw, at once or at the page's next animation
//                     frame, and at most once a frame. drawn(at), when given,
//                     follows once those rows are on the canvas, with the
//                     page's performance.now() then, or with 0 when a clear()
//                     came first.
//   clear()           the canvas black, now; rows not drawn yet are dropped.
//   read(x, y, w, h)  a promise of {data, at}: the canvas's bytes R G B A of
//                     that rectangle as it shows them, and when they were read.
//
// This file is handed to the linker with --pre-js, as state.js is: it runs
// inside the factory of each instance, so a canvas keeps its painter itself,
// as canvas.zentrelloPainter, where the next instance finds it.

// The painter of `canvas`, made at the first call; null when the browser
// has no 2D canvas at all. `worker`, when given, runs painter_worker.js and
// has been handed the canvas: its first message, from the page, was
// {canvas: canvas.transferControlToOffscreen(), timeOrigin:
// performance.timeOrigin}. The page does that as soon as both exist, since
// the worker takes some 15 ms to set a canvas up.
function webPainter(canvas, worker) {
  if (!canvas.zentrelloPainter) {
    canvas.zentrelloPainter = webWorkerPainter(worker) || webDirectPainter(canvas);
  }
  return canvas.zentrelloPainter;
}

function webWorkerPainter(worker) {
  if (!worker) return null;
  // The worker's context is made where it cannot be asked: the same kind of
  // canvas here says whether it has one.
  try {
    if (!new OffscreenCanvas(1, 1).getContext("2d")) return null;
  } catch (error) {
    return null;
  }
  var answers = []; // the drawn() of rows posted with `answer`, oldest first
  var paletteSent = false; // the worker has the canvas bytes of each colour index
  var reads = new Map(); // read id -> its promise's resolve
  var lastRead = 0;
  worker.onmessage = function (event) {
    var message = event.data;
    if (message.drawn !== undefined) {
      answers.shift()(message.drawn);
    } else if (message.read) {
      reads.get(message.read)({ data: message.data, at: message.at });
      reads.delete(message.read);
    } else if (message.failed) {
      console.warn("Zentrello: " + message.failed);
    }
  };
  return {
    kind: "worker",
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
      var message = { first: rows.first, count: rows.count, indices: rows.indices.slice() };
      if (!paletteSent) message.palette = rows.palette.slice();
      paletteSent = true;
      if (drawn) {
        answers.push(drawn);
        message.answer = true;
      }
      worker.postMessage(message, [message.indices.buffer]);
    },
    clear: function () {
      worker.postMessage({ clear: true });
    },
    read: function (x, y, w, h) {
      var id = ++lastRead;
      return new Promise(function (resolve) {
        reads.set(id, resolve);
        worker.postMessage({ read: id, x: x, y: y, w: w, h: h });
      });
    },
  };
}

function webDirectPainter(canvas) {
  var context = null;
  try {
    context = canvas.getContext && canvas.getContext("2d", { alpha: false });
  } catch (error) {
    // The canvas was handed to a worker.
  }
  if (!context) return null;
  canvas.width = 640;
  canvas.height = 480;
  var frame = 0; // the requested animation frame's id, 0 when none is pending
  var take = null; // the latest take() handed over, for that frame
  var answers = []; // the drawn() of the updates that frame draws
  function answer(at) {
    answers.splice(0).forEach(function (drawn) {
      drawn(at);
    });
  }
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
        if (!rows) return answer(0);
        // An image of the changed rows alone, over the program's own bytes:
        // the browser converts the whole of an image it is given, even for a
        // few rows of it.
        context.putImageData(new ImageData(rows.rgba(), 640, rows.count), 0, rows.first);
        answer(performance.now());
      });
    },
    clear: function () {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      take = null;
      var dropped = answers.splice(0);
      Promise.resolve(0).then(function (at) {
        dropped.forEach(function (drawn) {
          drawn(at);
        });
      });
      context.fillStyle = "#000";
      context.fillRect(0, 0, 640, 480);
    },
    read: function (x, y, w, h) {
      return Promise.resolve({ data: context.getImageData(x, y, w, h).data, at: performance.now() });
    },
  };
}
