// blockfall in the browser: gives the program its page (loader.js brings the program).
//
// The page, as tests and other tools may rely on it:
//   files      index.html, blockfall.css, loader.js, page.js (this script), blockfall.js,
//              blockfall.wasm, blockfall-sans.woff2, blockfall-sans-bold.woff2, sw.js,
//              manifest.webmanifest, icon-192.png, icon-512.png
//   #screen    the canvas of the game's window; its width and height attributes are the frame's
//              size in frame pixels, so its pixels read back are the composed frame
//   #said      the window's words for assistive technology, unseen: a polite live region of
//              one <p data-part="..."> for each part the program names (message, level, left),
//              each holding what that part of the picture shows, in the program's own words
//   #message   a sentence for the user when the game cannot run (visible only then);
//              <noscript> says the same when JavaScript is off
//   #loading   the line that says the game is loading, and how much of its program has come
//              (loader.js); gone once the program starts
//   #update    made once a new release is ready: the line that says reloading brings it
//   #fullscreen  the button that enters and leaves full screen (F11 too, where the browser
//              lets the page see it)
//   #touch     the play keys on screen, #left-keys and #right-keys for each thumb, and
//   #menu-keys in #bar the others, shown only where the pointer is coarse; each
//              <button data-key="..."> with one of Left, Right, Up, Down, Control, Space,
//              Escape, Enter, F1 sends that key, held or clicked. Each key's label names its
//              keyboard key. The page's controls come in #bar's order, then #touch's
//   #stage     the canvas's box: where the pointer is coarse, the space the keys leave it
//   #pad-legend  the controller's buttons and their commands, shown while a game controller is
//              connected (the program's web_pads.js shows and hides it)
//   window.blockfall = { ready, frames, ticks }: ready turns true once the first frame is on
//              the canvas, frames counts the frames presented, ticks the timer ticks delivered
// Keys reach the game as keydown and keyup events on the window, by their code and key.
'use strict';

(function() {
  var hook = {ready: false, frames: 0};
  Object.defineProperty(window, 'blockfall', {value: hook});

  function showMessage(text) {
    var box = document.getElementById('message');
    box.textContent = text;
    box.hidden = false;
  }

  function fail(text) {
    showMessage(text);
    if (hook.ready) return;
    ['stage', 'bar', 'touch', 'loading'].forEach(function(id) {
      var element = document.getElementById(id);
      if (element) element.hidden = true;
    });
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('blockfall cannot run here: this browser does not support WebAssembly.');
    return;
  }

  var app = document.getElementById('app');
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (app.requestFullscreen) {
      app.requestFullscreen().catch(function() {});
    }
  }
  var button = document.getElementById('fullscreen');
  if (!document.fullscreenEnabled) button.hidden = true;
  button.addEventListener('click', toggleFullscreen);

  // A control pressed by a pointer gives the keyboard back to the game: focused, it would take
  // Enter and Space for itself (web_library.js). Pressed from the keyboard it keeps the focus,
  // so that Tab goes on from it. A click without a pointer counts no clicks (detail 0).
  document.addEventListener('click', function(e) {
    var control = e.target.closest && e.target.closest('button');
    if (control && e.detail > 0) control.blur();
  });

  // A long press on the game's area opens no menu where the pointer is a finger.
  var coarse = window.matchMedia('(pointer: coarse)');
  app.addEventListener('contextmenu', function(e) {
    if (coarse.matches) e.preventDefault();
  });

  // On-screen keys: the same key events a keyboard sends, repeated while held; each key on its
  // own, so that two fingers hold or tap two keys at once. A click that no pointer made (a
  // switch, voice control, a screen reader's activate, Enter or Space on the focused key) is a
  // press and a release; a pointer's own click has pressed already.
  var touchKeys = {
    Left: ['ArrowLeft', 'ArrowLeft'], Right: ['ArrowRight', 'ArrowRight'],
    Up: ['ArrowUp', 'ArrowUp'], Down: ['ArrowDown', 'ArrowDown'],
    Control: ['ControlLeft', 'Control'], Space: ['Space', ' '], Escape: ['Escape', 'Escape'],
    Enter: ['Enter', 'Enter'], F1: ['F1', 'F1'],
  };
  function sendKey(type, names, repeat) {
    window.dispatchEvent(new KeyboardEvent(type, {code: names[0], key: names[1], repeat: repeat,
                                                  cancelable: true}));
  }
  Array.prototype.forEach.call(document.querySelectorAll('button[data-key]'), function(b) {
    var names = touchKeys[b.dataset.key];
    var timer = 0;
    function release() {
      if (!timer) return;
      clearTimeout(timer);
      timer = 0;
      sendKey('keyup', names, false);
    }
    b.addEventListener('pointerdown', function(e) {
      e.preventDefault();
      release();
      sendKey('keydown', names, false);
      var again = function() {
        sendKey('keydown', names, true);
        timer = setTimeout(again, 50);
      };
      timer = setTimeout(again, 300);
    });
    ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) {
      b.addEventListener(type, release);
    });
    b.addEventListener('click', function(e) {
      if (e.detail > 0) return;
      release();
      sendKey('keydown', names, false);
      sendKey('keyup', names, false);
    });
    b.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  });

  // The program comes through the loader (loader.js), which checks it, shows how much of it
  // has come and says why it cannot start where it cannot.
  window.Module = {
    canvas: document.getElementById('screen'),
    showMessage: fail,
    toggleFullscreen: toggleFullscreen,
    onAbort: function() {
      fail('blockfall stopped on an internal error.');
    },
    // A call from the page into the program threw (web_library.js stops calling it then).
    onInternalError: function(e) {
      console.error('blockfall stopped:', e);
      fail('blockfall stopped on an internal error.');
    },
  };
  // The timer ticks the program has delivered, read from it when asked once it runs.
  Object.defineProperty(hook, 'ticks', {
    enumerable: true,
    get: function() { return hook.ready ? window.Module._web_ticks() : 0; },
  });

  if (!window.blockfallLoader) {
    fail('blockfall could not start: its file loader.js did not arrive whole. ' +
         'Check the connection, then reload the page.');
    return;
  }
  window.blockfallLoader.start(window.Module, fail);
})();
