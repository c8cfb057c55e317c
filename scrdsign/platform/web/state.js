// The web backend's JavaScript state: one object for each instance of the
// program, Module.web, the only thing the backend keeps on the JavaScript
// side. The backend's C++ reaches it through its EM_JS functions (display.cpp,
// input.cpp, clock.cpp, sound.cpp); the page reaches it as instance.web, and
// otherwise calls only the functions the backend exports (_web_*).
// Everything the backend opens is listed here, so that backend_close can
// release it all: the painter's pending draw, the listeners and the audio
// context.
//
// This file is handed to the linker with --pre-js: it runs inside the
// instance's factory, where Module is the instance.
Module["web"] = {
  // --- The screen (display.cpp) --------------------------------------------
  open: false, // between backend_open and backend_close
  painter: null, // the canvas's painter (painter.js), from the first backend_open on
  firstFrameAt: 0, // performance.now() when the first picture was on the canvas, 0 before
  firstTimed: false, // the painter will say when the picture that may be the first is drawn
  onFirstFrame: null, // the page's, called once the first picture is on the canvas
  words: null, // the screen in words (words.js) in the canvas, from backend_open to backend_close

  // --- Keys (input.cpp, clock.cpp) -----------------------------------------
  listeners: [], // [target, type, function] the backend attached, removed at close
  keyWaiter: null, // ends the program's wait for a key; null while it is not waiting
  keysQueued: 0, // keys handed to the program since the instance started

  // --- Sound (sound.cpp) ---------------------------------------------------
  audio: null, // the AudioContext, made at the first user gesture; closed at close
  gain: null, // the gain node every tone goes through, at the level sound.cpp sets
  oscillator: null, // the tone that sounds, null in silence

  // --- For the page and the backend's listeners ------------------------------

  // Hands the program one key as a keydown of KeyboardEvent.code `code`,
  // the code point `character` it types (0 for none) and the modifier bits
  // of web_key_down (input.cpp): translated and queued like a real key, and
  // a waiting getch is woken. Returns true when the key was the program's,
  // so that the browser should not act on it too. Does nothing once the
  // screen is closed.
  press: function (code, character, flags) {
    var web = Module["web"];
    if (!web.open) return false;
    var top = stackSave();
    var result = Module["_web_key_down"](allocateUTF8OnStack(code), character, flags);
    stackRestore(top);
    if (result & 2) web.keysQueued += 1;
    if (web.keyWaiter) web.keyWaiter();
    return (result & 1) != 0;
  },

  // Hands the program the characters of `text` as typed keys: each in code
  // page 437, as a key that types it would give, and dropped where that has
  // none; a line break is Enter.
  type: function (text) {
    var web = Module["web"];
    Array.from(text).forEach(function (ch) {
      if (ch == "\n" || ch == "\r") web.press("Enter", 0, 0);
      else web.press("", ch.codePointAt(0), 0);
    });
  },

  // Makes the audio context, or resumes it. Browsers let a page start sound
  // only inside a user gesture (a printable key, Enter, a click, a touch),
  // and warn on the console about a context made outside one, so only the
  // handlers of such events call this.
  unlockAudio: function () {
    var web = Module["web"];
    if (!web.audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        web.audio = new Context();
        web.gain = web.audio.createGain();
        web.gain.connect(web.audio.destination);
      } catch (error) {
        web.audio = web.gain = null;
        return;
      }
    }
    if (web.audio.state == "suspended") web.audio.resume().catch(function () {});
  },
};
