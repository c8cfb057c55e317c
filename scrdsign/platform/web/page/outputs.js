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
"use strict";

(function () {
  var page = (window.zentrello = window.zentrello || {});

  var SHOWN_BYTES = 256 * 1024; // of each file, as text on the page
  var READ_CHUNK = 8 << 20; // bytes read from the program's files in one task
  var TEXT_CHUNK = 1 << 20; // bytes turned into clipboard text in one task
  // Larger files are not copied: the browser takes the clipboard's text in
  // one piece on the page's thread (about 3 ms a MB in Chromium), and a
  // file's text is up to three times its bytes, so this keeps that block
  // under 150 ms. Nobody pastes more.
  var COPY_LIMIT = 16 << 20;
  var COPY_WAIT_MS = 15000; // a clipboard that has not answered by then failed
  var SAID_MS = 2500; // how long a Copy button says what happened
  var GUARD_MS = 1000; // after the end, keyboard activations are stray keys

  var ended = document.getElementById("ended");
  var heading = document.getElementById("ended-heading");
  var summary = document.getElementById("ended-summary");
  var outputs = document.getElementById("outputs");

  // The files of the run on offer: {name, bytes, saved}; saved once it has
  // been downloaded or copied.
  var offered = [];

  // True for a keyboard activation (a click's detail is 0) within GUARD_MS
  // of the end: a key meant for the program, which must not act here.
  function stray(event) {
    return event.detail === 0 && page.endedAt > 0 && performance.now() - page.endedAt < GUARD_MS;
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
  var utf8Of = null;
  function makeTable(module) {
    var encoder = new TextEncoder();
    utf8Of = [];
    for (var b = 0; b < 256; ++b) {
      var code = b < 128 ? b : module._web_unicode_of_cp437(b);
      utf8Of.push(encoder.encode(String.fromCodePoint(code)));
    }
  }

  // Bytes [start, end) of a file as UTF-8 text, CR LF as LF.
  function utf8(bytes, start, end) {
    var out = new Uint8Array((end - start) * 3), n = 0;
    for (var i = start; i < end; ++i) {
      if (bytes[i] === 13 && bytes[i + 1] === 10) continue;
      var u = utf8Of[bytes[i]];
      for (var k = 0; k < u.length; ++k) out[n++] = u[k];
    }
    return out.subarray(0, n);
  }

  // Where the shown part ends: never between a CR and its LF.
  function shownEnd(bytes) {
    var end = Math.min(bytes.length, SHOWN_BYTES);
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
    var size = FS.stat(path).size;
    var bytes = new Uint8Array(size);
    var stream = FS.open(path, "r");
    try {
      for (var at = 0; at < size; ) {
        var got = FS.read(stream, bytes, at, Math.min(READ_CHUNK, size - at));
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
    var parts = [];
    for (var at = 0; at < bytes.length; ) {
      var end = Math.min(bytes.length, at + TEXT_CHUNK);
      if (end < bytes.length && bytes[end - 1] === 13) ++end;
      parts.push(utf8(bytes, at, end));
      at = end;
      if (at < bytes.length) await turn();
    }
    return new Blob(parts, { type: "text/plain" });
  }

  // The button says what happened for a while, then "Copy NAME" again.
  function say(button, file, text) {
    button.textContent = text;
    clearTimeout(button.said);
    button.said = setTimeout(function () {
      button.textContent = "Copy " + file.name;
    }, SAID_MS);
  }

  function copy(button, file) {
    var bytes = file.bytes;
    if (bytes.length > COPY_LIMIT) {
      say(button, file, file.name + " is too large to copy: use the download");
      return;
    }
    var clipboard = navigator.clipboard;
    if (!clipboard) return say(button, file, "Copy failed: no clipboard here");
    var written;
    try {
      written =
        bytes.length <= SHOWN_BYTES || typeof ClipboardItem !== "function"
          ? clipboard.writeText(new TextDecoder().decode(utf8(bytes, 0, bytes.length)))
          : clipboard.write([new ClipboardItem({ "text/plain": textBlob(bytes) })]);
    } catch (error) {
      written = Promise.reject(error);
    }
    var late = new Promise(function (resolve, reject) {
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
    var bytes = file.bytes;
    var block = document.createElement("div");
    block.className = "output";
    var link = document.createElement("a");
    link.download = file.name;
    link.textContent = "Download " + file.name;
    link.addEventListener("click", function (event) {
      if (stray(event) || !link.href) return event.preventDefault();
      file.saved = true;
    });
    var copyButton = document.createElement("button");
    copyButton.type = "button";
    copyButton.className = "copy";
    copyButton.textContent = "Copy " + file.name;
    copyButton.addEventListener("click", function (event) {
      if (!stray(event)) copy(copyButton, file);
    });
    var pre = document.createElement("pre");
    var end = shownEnd(bytes);
    pre.textContent = new TextDecoder().decode(utf8(bytes, 0, end));
    block.append(link, " (" + bytes.length + " bytes) ", copyButton, pre);
    if (end < bytes.length) {
      var more = document.createElement("p");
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
    var said = [];
    if (written.length) said.push(written.join(" and ") + (written.length > 1 ? " were" : " was") + " written.");
    else said.push("Nothing was written.");
    var chosen = page.templates.chosen;
    var noTemplate = page.templates.list.filter(function (t) {
      return chosen[t.name].use === "none";
    });
    // A run that wrote one file went through generation, so the other's
    // template was looked for: the pop-up's two lines.
    if (written.length) {
      missing.forEach(function (t) {
        if (chosen[t.name].use === "none") said.push(t.name + ": not found. " + t.output + " not written.");
        else said.push(t.output + " was not written.");
      });
    } else if (noTemplate.length === page.templates.list.length) {
      said.push("Both templates are set to None.");
    }
    return said.join(" ");
  }

  // Gives each link a Blob of its file's bytes, then the focus to the first.
  // The Blob copies every byte, so it is made in a task of its own once the
  // text is on the page, and neither holds the page up for long.
  function linkFiles(links) {
    return new Promise(function (resolve) {
      requestAnimationFrame(function () {
        setTimeout(function () {
          links.forEach(function (link, i) {
            link.href = URL.createObjectURL(new Blob([offered[i].bytes], { type: "text/plain" }));
          });
          if (links[0].isConnected && ended.contains(document.activeElement)) links[0].focus();
          resolve();
        }, 0);
      });
    });
  }

  // Offers the files of the run that has ended; `printed` is what the
  // program wrote on its standard output. Resolves once every file is
  // offered, and sets page.offeredAt then.
  async function offer(module, printed) {
    if (!utf8Of) makeTable(module);
    outputs.textContent = "";
    offered = [];
    page.offeredAt = 0;
    if (printed) {
      var said = document.createElement("pre");
      said.textContent = printed;
      outputs.append(said);
    }
    var written = [], missing = [], links = [];
    var list = page.templates.list;
    for (var i = 0; i < list.length; ++i) {
      var path = page.templates.folder + "/" + list[i].output;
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
    for (var k = 0; k < written.length; ++k) {
      var file = {
        name: written[k].output,
        bytes: await readFile(module.FS, page.templates.folder + "/" + written[k].output),
        saved: false,
      };
      offered.push(file);
      var made = fileBlock(file);
      links.push(made[1]);
      outputs.append(made[0]);
    }
    if (links.length) await linkFiles(links);
    page.offeredAt = performance.now();
  }

  function clear() {
    outputs.querySelectorAll("a[download]").forEach(function (link) {
      if (link.href) URL.revokeObjectURL(link.href);
    });
    outputs.textContent = "";
    summary.textContent = "";
    offered = [];
    page.offeredAt = 0;
  }

  page.outputs = {
    offer: offer,
    clear: clear,
    stray: stray,
    // The names of the offered files neither downloaded nor copied yet.
    unsaved: function () {
      return offered
        .filter(function (file) {
          return !file.saved;
        })
        .map(function (file) {
          return file.name;
        });
    },
  };
})();
