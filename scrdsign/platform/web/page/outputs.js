// What the page shows once a run has ended: what happened, a download link
// and a Copy button for each file the program wrote, and the start of its
// text. Files can be any size: the download is a Blob of the file's own
// bytes, and only the first SHOWN_BYTES are turned into text for the page.
"use strict";

(function () {
  var page = (window.zentrello = window.zentrello || {});

  var SHOWN_BYTES = 256 * 1024; // of each file, as text on the page
  var COPY_CHUNK = 1 << 20; // bytes turned into text between the browser's turns

  var heading = document.getElementById("ended-heading");
  var summary = document.getElementById("ended-summary");
  var outputs = document.getElementById("outputs");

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

  // The whole file as text for the clipboard, made a chunk at a time so
  // that the page stays responsive.
  function textBlob(bytes) {
    return new Promise(function (resolve) {
      var parts = [], at = 0;
      (function step() {
        var end = Math.min(bytes.length, at + COPY_CHUNK);
        if (end < bytes.length && bytes[end - 1] === 13) ++end;
        parts.push(utf8(bytes, at, end));
        at = end;
        if (at < bytes.length) setTimeout(step, 0);
        else resolve(new Blob(parts, { type: "text/plain" }));
      })();
    });
  }

  // A file's bytes as the program's file system holds them, one typed array
  // in memory, without a copy; the copy of a 100 MB file would hold up the
  // page.
  function bytesOf(module, path) {
    var node = module.FS.lookupPath(path).node;
    var contents = node.contents;
    if (contents && contents.subarray) return contents.subarray(0, node.usedBytes);
    return module.FS.readFile(path);
  }

  function copy(button, bytes) {
    var done = function (ok) {
      button.textContent = ok ? "Copied" : "Copy failed";
      setTimeout(function () {
        button.textContent = "Copy";
      }, 2000);
    };
    var clipboard = navigator.clipboard;
    if (!clipboard) return done(false);
    var written =
      bytes.length <= SHOWN_BYTES || typeof ClipboardItem !== "function"
        ? clipboard.writeText(new TextDecoder().decode(utf8(bytes, 0, bytes.length)))
        : clipboard.write([new ClipboardItem({ "text/plain": textBlob(bytes) })]);
    written.then(done.bind(null, true), done.bind(null, false));
  }

  // A file's download link, Copy button and text. The link gets its
  // address later (linkFiles).
  function fileBlock(name, bytes) {
    var block = document.createElement("div");
    block.className = "output";
    var link = document.createElement("a");
    link.download = name;
    link.textContent = "Download " + name;
    var copyButton = document.createElement("button");
    copyButton.type = "button";
    copyButton.className = "copy";
    copyButton.textContent = "Copy";
    copyButton.setAttribute("aria-label", "Copy the text of " + name);
    copyButton.addEventListener("click", function () {
      copy(copyButton, bytes);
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
    return block;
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
  function linkFiles(files) {
    requestAnimationFrame(function () {
      setTimeout(function () {
        files.forEach(function (file) {
          file[0].href = URL.createObjectURL(new Blob([file[1]], { type: "text/plain" }));
        });
        if (files[0][0].isConnected) files[0][0].focus();
      }, 0);
    });
  }

  // Offers the files of the run that has ended; `printed` is what the
  // program wrote on its standard output.
  function offer(module, printed) {
    if (!utf8Of) makeTable(module);
    outputs.textContent = "";
    if (printed) {
      var said = document.createElement("pre");
      said.textContent = printed;
      outputs.append(said);
    }
    var written = [], missing = [], files = [];
    page.templates.list.forEach(function (t) {
      var path = page.templates.folder + "/" + t.output;
      if (!module.FS.analyzePath(path).exists) return missing.push(t);
      var bytes = bytesOf(module, path), block = fileBlock(t.output, bytes);
      written.push(t.output);
      files.push([block.querySelector("a"), bytes]);
      outputs.append(block);
    });
    summary.textContent = sentences(written, missing);
    // Until the first link can take it, the focus is on the heading, where
    // no key starts anything.
    heading.focus();
    if (files.length) linkFiles(files);
  }

  function clear() {
    outputs.querySelectorAll("a[download]").forEach(function (link) {
      if (link.href) URL.revokeObjectURL(link.href);
    });
    outputs.textContent = "";
    summary.textContent = "";
  }

  page.outputs = { offer: offer, clear: clear };
})();
