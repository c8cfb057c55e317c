// The screen in words on the page: what the program says of its screen
// (words.h, display.cpp) as part of the accessibility tree, and the messages
// spoken through live regions. The canvas keeps the focus and the keys; the
// words are the canvas's fallback content, which browsers leave unpainted
// and give to screen readers, and the canvas names the control the keys act
// on as its active descendant.
//
//   <canvas aria-activedescendant="zw1-0-3">     the focused control's element
//     <div class="zentrello-words">
//       <h2>Main Menu Design</h2>                   the screen's title
//       <div role="group">  ...controls...          the screen's layer
//       <div role="group" aria-label="Generating">  a pop-up's layer, while it shows
//         <div role="progressbar">                  its task's progress, of its maximum
//       <div>                                       a pop-up of choices:
//         <div role="grid" aria-label="Colours">    in rows (the keys move in a grid)
//           <div role="row"> role="gridcell" ...
//         <div role="listbox"> role="option" ...    or in one list
//       <div aria-live="polite">  <p>...            messages, in order
//       <div aria-live="assertive">  <p>...         errors
//
// What is spoken is only what the program says (kSay): one message a wait,
// one paragraph here, so a screen reader hears a screen's lines in its order.
// A screen's title is in those messages, and so is a pop-up's unless its
// choices carry it as their name: neither is spoken again here.
// A pop-up with no control of its own (a run's progress) leaves the canvas's
// active descendant where it was, so opening it moves no focus and nothing
// is read again but the message.
//
// Where the focus is on the screen (words_area) is no part of the tree: the
// page hears of it through an event, for its zoom.
// A field is an <input type="text">: read-only, its value the field's,
// until it is edited; then editable, its value the text so far, its caret
// the program's, and maxlength the field's limit. A character the edit
// erases is spoken, as a text field speaks it; one that is typed the
// screen reader echoes from the key itself.
//
// Every change is written at once, in the program's turn that drew it, so
// the words never lag the screen; the steps of a long task, which can come
// by the thousand, at most once an animation frame. Nothing runs while
// nothing changes. This file is handed to the linker with --pre-js, as
// state.js is: it runs inside each instance's factory.

// Kinds of a change, as display.cpp numbers WordsKind.
var WEB_WORDS_KINDS = [
  "screen", "control", "focus", "edit", "editEnd", "popup", "popupEnd", "say", "progress", "area",
];
// Messages kept in a live region: older ones are taken out, which no
// screen reader speaks.
var WEB_WORDS_KEPT = 8;

// The mirror of one instance on `canvas`; `prefix` keeps its element ids
// apart from another instance's.
function webWords(canvas, prefix) {
  var root = document.createElement("div");
  root.className = "zentrello-words";
  var title = document.createElement("h2");
  title.id = prefix + "-title";
  var layers = [makeLayer(0), null];
  var polite = liveRegion("polite");
  var assertive = liveRegion("assertive");
  root.append(title, layers[0].box, polite, assertive);
  canvas.append(root);

  var edit = null; // {input, text}: the focused field while it is edited
  var stepFrame = 0; // the frame that shows a task's progress, 0 for none asked
  var steps = { done: 0, total: 0 }; // that progress, as the program last said it

  function liveRegion(politeness) {
    var region = document.createElement("div");
    region.setAttribute("aria-live", politeness);
    region.setAttribute("aria-atomic", "false");
    region.className = "zentrello-said-" + politeness;
    return region;
  }

  function makeLayer(level, title, columns) {
    var box = document.createElement("div");
    box.setAttribute("role", "group");
    if (level == 0) box.setAttribute("aria-labelledby", prefix + "-title");
    else box.setAttribute("aria-label", title);
    return {
      level: level, box: box, controls: [], focus: -1, choices: null, progress: null,
      title: title || "", columns: columns || 0,
    };
  }

  function top() {
    return layers[1] || layers[0];
  }

  function say(text, urgency) {
    if (!text.trim()) return;
    var region = urgency ? assertive : polite;
    var line = document.createElement("p");
    line.textContent = text;
    region.append(line);
    while (region.childNodes.length > WEB_WORDS_KEPT) region.firstChild.remove();
  }

  // A pop-up's choices: a grid of rows where the keys move in one, else a
  // list. The choices carry the pop-up's name, and the layer around them
  // none, so that the name is heard once.
  function makeChoices(layer) {
    layer.choices = document.createElement("div");
    layer.choices.setAttribute("role", layer.columns ? "grid" : "listbox");
    layer.choices.setAttribute("aria-label", layer.title.trim() || "Choices");
    if (layer.level) {
      layer.box.removeAttribute("role");
      layer.box.removeAttribute("aria-label");
    }
    layer.box.append(layer.choices);
  }

  // The container choice `id` goes in: its row of the grid, or the list.
  function choiceParent(layer, id) {
    if (!layer.columns) return layer.choices;
    var rows = layer.choices.children;
    var row = Math.floor(id / layer.columns);
    while (rows.length <= row) {
      var element = document.createElement("div");
      element.setAttribute("role", "row");
      layer.choices.append(element);
    }
    return rows[row];
  }

  function controlElement(layer, id, role) {
    var element = layer.controls[id];
    var wanted = role == 1 ? "option" : "field";
    if (element && element.zentrelloKind == wanted) return element;
    if (role == 1) {
      element = document.createElement("div");
      element.setAttribute("role", layer.columns ? "gridcell" : "option");
      element.setAttribute("aria-selected", "false");
      if (!layer.choices) makeChoices(layer);
    } else {
      element = document.createElement("input");
      element.type = "text";
      element.readOnly = true;
      element.tabIndex = -1;
    }
    element.zentrelloKind = wanted;
    element.id = prefix + "-" + layer.level + "-" + id;
    var old = layer.controls[id];
    if (old) old.replaceWith(element);
    else (role == 1 ? choiceParent(layer, id) : layer.box).append(element);
    layer.controls[id] = element;
    return element;
  }

  function setControl(id, role, label, value) {
    var layer = top();
    var element = controlElement(layer, id, role);
    if (role == 1) {
      element.setAttribute("aria-label", value);
      element.textContent = value;
    } else {
      element.setAttribute("aria-label", label);
      element.value = value;
    }
    if (layer.focus == id) point(layer);
  }

  // The canvas's active descendant: the top layer's focused control. A
  // pop-up without one keeps the screen's (see above).
  function point(layer) {
    layer.controls.forEach(function (element, id) {
      if (element && element.zentrelloKind == "option") {
        element.setAttribute("aria-selected", id == layer.focus ? "true" : "false");
      }
    });
    var element = layer.controls[layer.focus];
    if (!element && layer.level) element = layers[0].controls[layers[0].focus];
    if (!element) canvas.removeAttribute("aria-activedescendant");
    else if (canvas.getAttribute("aria-activedescendant") != element.id) {
      canvas.setAttribute("aria-activedescendant", element.id);
    }
  }

  function startEdit(text, caret, limit) {
    var layer = top();
    var input = layer.controls[layer.focus];
    if (!input || input.zentrelloKind != "field") return;
    if (!edit || edit.input !== input) {
      edit = { input: input, text: null, value: input.value };
      input.readOnly = false;
    }
    if (edit.text != null && text.length == edit.text.length - 1 &&
        edit.text.startsWith(text)) {
      var erased = edit.text.slice(-1);
      say(erased == " " ? "space" : erased, 0);
    }
    edit.text = text;
    input.maxLength = limit;
    input.value = text;
    input.setSelectionRange(caret, caret);
  }

  function endEdit() {
    if (!edit) return;
    edit.input.readOnly = true;
    edit.input.removeAttribute("maxlength");
    edit.input.value = edit.value;
    edit = null;
  }

  // The progress bar shows how far the task is, out of its maximum; it is
  // not live: the program says the progress now and then itself.
  function showSteps() {
    stepFrame = 0;
    var layer = top();
    if (!layer.progress) {
      layer.progress = document.createElement("div");
      layer.progress.setAttribute("role", "progressbar");
      layer.progress.setAttribute("aria-label", "Progress");
      layer.progress.setAttribute("aria-valuemin", "0");
      layer.box.append(layer.progress);
    }
    layer.progress.setAttribute("aria-valuemax", String(steps.total));
    layer.progress.setAttribute("aria-valuenow", String(steps.done));
    layer.progress.setAttribute("aria-valuetext", steps.total == 100 ? steps.done + "%"
      : steps.done + " of " + steps.total);
  }

  function closePopup() {
    if (!layers[1]) return;
    if (stepFrame) cancelAnimationFrame(stepFrame);
    stepFrame = 0;
    layers[1].box.remove();
    layers[1] = null;
    point(layers[0]);
  }

  return {
    root: root,
    // Where the focus is on the screen, {left, top, right, bottom} in the
    // program's pixels, or null before it is said. A change is told to the
    // page as a "zentrello-area" event on the canvas (a magnifier follows it).
    area: null,
    // One change, as display.cpp hands it over; `area` is read at once.
    change: function (kind, id, role, urgency, label, text, caret, limit, area) {
      switch (WEB_WORDS_KINDS[kind]) {
        case "screen":
          endEdit();
          closePopup();
          var old = layers[0].box;
          layers[0] = makeLayer(0);
          old.replaceWith(layers[0].box);
          title.textContent = text;
          point(layers[0]);
          break;
        case "control":
          if (edit && top().controls[id] === edit.input) endEdit();
          setControl(id, role, label, text);
          break;
        case "focus":
          endEdit();
          top().focus = id;
          point(top());
          break;
        case "edit":
          startEdit(text, caret, limit);
          break;
        case "editEnd":
          endEdit();
          break;
        case "popup":
          endEdit();
          closePopup();
          layers[1] = makeLayer(1, text.trim(), limit);
          root.insertBefore(layers[1].box, polite);
          point(layers[1]);
          break;
        case "popupEnd":
          endEdit();
          closePopup();
          break;
        case "say":
          say(text, urgency);
          break;
        case "progress":
          steps = { done: id, total: limit };
          if (!stepFrame) stepFrame = requestAnimationFrame(showSteps);
          break;
        case "area":
          this.area = { left: area[0], top: area[1], right: area[2], bottom: area[3] };
          canvas.dispatchEvent(new CustomEvent("zentrello-area", { detail: this.area }));
          break;
      }
    },
    // The screen has closed: no words are left.
    close: function () {
      endEdit();
      closePopup();
      canvas.removeAttribute("aria-activedescendant");
      root.remove();
    },
  };
}
