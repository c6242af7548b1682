// blockfall in the browser: loads the program and gives it its page.
//
// The page, as tests and other tools may rely on it:
//   files      index.html, blockfall.css, page.js (this script), blockfall.js, blockfall.wasm,
//              blockfall-sans.ttf, blockfall-sans-bold.ttf, sw.js, manifest.webmanifest,
//              icon-192.png, icon-512.png
//   #screen    the canvas of the game's window; its width and height attributes are the frame's
//              size in frame pixels, so its pixels read back are the composed frame
//   #said      the window's words for assistive technology, unseen: a polite live region of
//              one <p data-part="..."> for each part the program names (message, level, left),
//              each holding what that part of the picture shows, in the program's own words
//   #message   a sentence for the user when the game cannot run (visible only then);
//              <noscript> says the same when JavaScript is off
//   #fullscreen  the button that enters and leaves full screen (F11 too, where the browser
//              lets the page see it)
//   #touch     the play keys on screen, #left-keys and #right-keys for each thumb, and
//   #menu-keys in #bar the others, shown only where the pointer is coarse; each
//              <button data-key="..."> with one of Left, Right, Up, Down, Control, Space,
//              Escape, Enter, F1 sends that key, held or clicked. Each key's label names its
//              keyboard key. The page's controls come in #bar's order, then #touch's
//   #stage     the canvas's box: where the pointer is coarse, the space the keys leave it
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
    ['stage', 'bar', 'touch'].forEach(function(id) {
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

  // The files load side by side (index.html preloads the program, the fonts are asked for
  // here): the program is compiled while the fonts arrive, and started once both are there, for
  // it measures its first text as it starts.
  // Each way the start can fail has its own sentence, and its cause goes to the console: the
  // file did not arrive; the browser refused to compile or run it (most often WebAssembly
  // blocked by the browser's settings or by a policy); the program failed as it ran.
  function stage(kind, cause) {
    return {stage: kind, cause: cause};
  }
  function startFailed(failure) {
    var why = failure && failure.stage ? failure : stage('internal', failure);
    console.error('blockfall could not start (' + why.stage + '):', why.cause);
    if (why.stage === 'arrival') {
      fail('blockfall could not start: its program file blockfall.wasm did not arrive (' +
           why.detail + '). Check the connection, then reload the page.');
    } else if (why.stage === 'refused') {
      fail('blockfall could not start: the browser refused to compile or run its program. ' +
           'WebAssembly is most likely blocked, by the browser\'s settings or by a policy.');
    } else {
      fail('blockfall stopped on an internal error.');
    }
  }
  function arrival(detail, cause) {
    var why = stage('arrival', cause);
    why.detail = detail;
    return why;
  }
  // A type error while the bytes stream in is the transfer breaking off; every other error of
  // compiling is the engine saying no.
  function compileFailed(e) {
    throw e instanceof TypeError ? arrival('the transfer broke off', e) : stage('refused', e);
  }
  var compiled = fetch('blockfall.wasm', {credentials: 'same-origin'}).then(function(response) {
    if (!response.ok) throw arrival('the server answered ' + response.status, response.url);
    return response;
  }, function(e) {
    throw arrival('the connection failed', e);
  }).then(function(response) {
    // Compiled as it streams in where the server names its type; else once it is all there.
    if (WebAssembly.compileStreaming &&
        response.headers.get('Content-Type') === 'application/wasm') {
      return WebAssembly.compileStreaming(response).catch(compileFailed);
    }
    return response.arrayBuffer().then(function(bytes) {
      return WebAssembly.compile(bytes).catch(compileFailed);
    }, function(e) {
      throw arrival('the transfer broke off', e);
    });
  });
  compiled.catch(function() {});
  var faces = document.fonts ? Promise.all([
    document.fonts.load('17pt "Blockfall Sans"'),
    document.fonts.load('bold 15pt "Blockfall Sans"'),
  ]).catch(function() {}) : Promise.resolve();

  window.Module = {
    canvas: document.getElementById('screen'),
    showMessage: fail,
    toggleFullscreen: toggleFullscreen,
    instantiateWasm: function(imports, receive) {
      Promise.all([compiled, faces]).then(function(ready) {
        return WebAssembly.instantiate(ready[0], imports).then(function(instance) {
          return [instance, ready[0]];
        }, function(e) {
          throw stage('refused', e);
        });
      }).then(function(made) {
        // The program starts in here: what it throws is its own failure.
        try {
          receive(made[0], made[1]);
        } catch (e) {
          throw stage('internal', e);
        }
      }).catch(startFailed);
      return {};
    },
    // The service worker, which keeps the files for the next visit without the network, is
    // registered once the game is on the screen: started earlier, its thread and its fetches of
    // every file compete with the first start and put the first frame later. Each visit then
    // asks the host for a new release, which an engine would otherwise do in its own time.
    onFirstFrame: function() {
      if ('serviceWorker' in navigator) {
        setTimeout(function() {
          navigator.serviceWorker.register('sw.js').then(function(registration) {
            return registration.update();
          }).catch(function() {});
        }, 0);
      }
    },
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

  var script = document.createElement('script');
  script.src = 'blockfall.js';
  script.onerror = function() {
    fail('blockfall could not start: its program file blockfall.js did not load.');
  };
  document.body.appendChild(script);
})();
