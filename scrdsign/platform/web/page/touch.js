// Keys for a touch screen: a row of large on-screen keys, shown on a device
// whose primary pointer is coarse or after the first touch, and a "Type" key
// that focuses a hidden text input so that the device's own keyboard comes
// up. Every key reaches the program through the backend's press, the path
// real keys take, so it is translated and queued as they are.
"use strict";

(function () {
  var page = (window.zentrello = window.zentrello || {});

  // Label, accessible name, and the keydown each key stands for: its
  // KeyboardEvent.code, the character it types, the modifier bits (4: Alt).
  var KEYS = [
    ["\u2191", "Up", "ArrowUp", 0, 0],
    ["\u2193", "Down", "ArrowDown", 0, 0],
    ["\u2190", "Left", "ArrowLeft", 0, 0],
    ["\u2192", "Right", "ArrowRight", 0, 0],
    ["Enter", "Enter", "Enter", 0, 0],
    ["Space", "Space", "Space", 32, 0],
    ["Esc", "Esc", "Escape", 0, 0],
    ["Alt+N", "Alt+N: write Menu.c and Menu.pas", "KeyN", 110, 4],
  ];

  var row = document.createElement("div");
  row.id = "touch-keys";
  row.hidden = true;
  row.setAttribute("role", "group");
  row.setAttribute("aria-label", "On-screen keys");
  var text = document.createElement("input");
  text.id = "touch-text";
  text.type = "text";
  text.autocomplete = "off";
  text.autocapitalize = "off";
  text.spellcheck = false;
  text.setAttribute("aria-label", "Type for the program");

  // The backend's side of the current run, while its screen is open.
  function web() {
    return page.running && page.module ? page.module.web : null;
  }

  // One key for the program; a touch is a user gesture, so sound may start.
  function press(code, character, flags) {
    var backend = web();
    if (!backend) return;
    backend.unlockAudio();
    backend.press(code, character, flags);
  }

  function keyButton(label, name, action) {
    var b = document.createElement("button");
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
  var composing = false;
  function flush() {
    var backend = web();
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
    if (page.showHint) page.showHint();
  }
  if (window.matchMedia && matchMedia("(pointer: coarse)").matches) show();
  window.addEventListener("touchstart", show, { capture: true, passive: true });

  var panel = document.getElementById("panel");
  panel.parentNode.insertBefore(row, panel);

  page.touch = {
    shown: function () {
      return !row.hidden;
    },
  };
})();
