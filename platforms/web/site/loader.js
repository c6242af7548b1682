// blockfall's loader: brings the program to the page whole, or says why it cannot.
//
// It runs before page.js, which hands it the program's Module (blockfallLoader.start), and:
//   - fetches blockfall.wasm and checks it against the hash the build wrote in here, and loads
//     blockfall.js with the integrity the build wrote, so that the page never runs a program
//     file of another build, nor one cut short or the host's page for a file it lacks;
//   - shows in #loading, the line index.html starts with, how much of the program has come,
//     and takes the line away as the program starts;
//   - gives the downloads a deadline: when nothing has come for STALL_MS, the file that is
//     still missing has not arrived;
//   - says, for each way the start can fail, a sentence of its own;
//   - once the game is on the screen, registers the service worker, which keeps the release for
//     visits without the network, and says in #update when a new release is ready.
'use strict';

(function() {
  var WASM = {name: 'blockfall.wasm', sha256: '@SHA256:blockfall.wasm@',
              size: @SIZE:blockfall.wasm@};
  var JS = {name: 'blockfall.js', integrity: '@SRI:blockfall.js@'};
  var STALL_MS = 20000;
  // Fonts not there once the program is compiled are waited for this long at most: the program
  // then measures its text in the fallback face.
  var FONT_WAIT_MS = 5000;
  // The smallest module there is: an engine that refuses to compile or run it refuses
  // WebAssembly itself (some engines refuse by a policy only as a module is run).
  var EMPTY_MODULE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);

  var fail = null;
  var handed = false;
  var settled = false;
  var lastProgress = Date.now();
  var pending = {};
  pending[WASM.name] = true;
  pending[JS.name] = true;
  var watchdog = 0;

  function sentence(why) {
    var file = why.file;
    if (why.kind === 'arrival') {
      return 'blockfall could not start: its program file ' + file + ' did not arrive (' +
             why.detail + '). Check the connection, then reload the page.';
    }
    if (why.kind === 'damaged') {
      return 'blockfall could not start: its program file ' + file + ' did not arrive whole, ' +
             'or is not of this page\'s version. Reload the page.';
    }
    if (why.kind === 'refused') {
      return 'blockfall could not start: the browser refused to compile or run its program. ' +
             'WebAssembly is most likely blocked, by the browser\'s settings or by a policy.';
    }
    return 'blockfall stopped on an internal error.';
  }
  function failure(kind, file, cause, detail) {
    return {kind: kind, file: file, cause: cause, detail: detail};
  }
  // The load is settled once the program starts or a sentence says why it cannot: no deadline
  // runs out after that, and no later failure of the load speaks; the program's own does.
  function settle() {
    if (settled) return false;
    settled = true;
    clearInterval(watchdog);
    return true;
  }
  function startFailed(why) {
    if (!why || !why.kind) why = failure('internal', null, why);
    if (!settle() && why.kind !== 'internal') return;
    console.error('blockfall could not start (' + why.kind + '):', why.cause);
    fail(sentence(why));
  }

  // The loading line's words (its advice for a page whose scripts never run is left unshown:
  // the loader's deadlines say more), or with null the line gone.
  function loadingLine(text) {
    var line = document.getElementById('loading');
    if (!line) return;
    line.classList.add('watched');
    if (text === null) {
      line.hidden = true;
    } else if (text) {
      line.querySelector('.what').textContent = text;
    }
  }
  function progress(file, done) {
    lastProgress = Date.now();
    if (done) delete pending[file];
  }
  // The file still missing once nothing has come for STALL_MS: the program first, whose bytes
  // show, then blockfall.js, which comes whole or not at all.
  function watch() {
    if (Date.now() - lastProgress < STALL_MS) return;
    var file = pending[WASM.name] ? WASM.name : pending[JS.name] ? JS.name : null;
    if (!file) return;
    if (aborter) aborter.abort();
    startFailed(failure('arrival', file, 'no byte for ' + STALL_MS + ' ms',
                        'nothing came for ' + STALL_MS / 1000 + ' seconds'));
  }

  function hex(digest) {
    return Array.prototype.map.call(new Uint8Array(digest), function(b) {
      return (b < 16 ? '0' : '') + b.toString(16);
    }).join('');
  }
  // The SHA-256 of `bytes` in hex, or null where the page cannot compute it (crypto.subtle is
  // there only for a page from https:// or loopback).
  function sha256(bytes) {
    if (!window.crypto || !crypto.subtle) return Promise.resolve(null);
    return crypto.subtle.digest('SHA-256', bytes).then(hex, function() { return null; });
  }

  // The body of `response`, each piece counted on the loading line against the program's size.
  function readCounting(response) {
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function(b) { return new Uint8Array(b); });
    }
    var reader = response.body.getReader();
    var pieces = [];
    var count = 0;
    function next() {
      return reader.read().then(function(piece) {
        if (piece.done) {
          var bytes = new Uint8Array(count);
          var at = 0;
          pieces.forEach(function(p) { bytes.set(p, at); at += p.length; });
          return bytes;
        }
        pieces.push(piece.value);
        count += piece.value.length;
        progress(WASM.name, false);
        loadingLine('blockfall is loading: ' + Math.round(Math.min(count, WASM.size) / 1024) +
                    ' of ' + Math.round(WASM.size / 1024) + ' KB.');
        return next();
      });
    }
    return next();
  }

  // A compile or link error of a program that may be damaged: the engine refusing WebAssembly
  // refuses the smallest module too; one that compiles it had a program that is not whole, or
  // not of this blockfall.js.
  function notCompiled(file, e, verified) {
    try {
      new WebAssembly.Instance(new WebAssembly.Module(EMPTY_MODULE), {});
    } catch (refusal) {
      return failure('refused', file, e);
    }
    return failure(verified ? 'refused' : 'damaged', file, e);
  }

  var aborter = null;
  // The program, fetched, checked against its hash and compiled; `mode` is the fetch's cache
  // mode. Compiled as it streams in where the host names its type, else once it is all there.
  function fetchProgram(mode) {
    aborter = typeof AbortController === 'function' ? new AbortController() : null;
    var options = {credentials: 'same-origin', cache: mode};
    if (aborter) options.signal = aborter.signal;
    return fetch(WASM.name, options).then(function(response) {
      if (!response.ok) {
        throw failure('arrival', WASM.name, response.url,
                      'the server answered ' + response.status);
      }
      var streaming = WebAssembly.compileStreaming &&
                      response.headers.get('Content-Type') === 'application/wasm';
      var read = readCounting(streaming ? response.clone() : response);
      var compiled = streaming ? WebAssembly.compileStreaming(response)
                               : read.then(function(bytes) { return WebAssembly.compile(bytes); });
      compiled.catch(function() {});
      return read.then(function(bytes) {
        progress(WASM.name, true);
        return sha256(bytes);
      }, function(e) {
        throw failure('arrival', WASM.name, e, 'the transfer broke off');
      }).then(function(sum) {
        if (sum !== null && sum !== WASM.sha256) {
          throw failure('damaged', WASM.name, 'its SHA-256 is ' + sum);
        }
        return compiled.catch(function(e) {
          throw notCompiled(WASM.name, e, sum !== null);
        });
      });
    }, function(e) {
      if (e && e.kind) throw e;
      throw failure('arrival', WASM.name, e, 'the connection failed');
    });
  }
  // A program that is not the build's may be an old copy in the browser's HTTP cache: asked for
  // once more past that cache.
  function program() {
    return fetchProgram('default').catch(function(why) {
      if (why.kind !== 'damaged') throw why;
      return fetchProgram('reload');
    });
  }

  // blockfall.js, which the browser runs only if it is the build's (its integrity). Why one did
  // not run is asked of the host: not there, or another file; an old copy from the HTTP cache
  // is replaced by the host's and run once more.
  function loadScript(again) {
    var script = document.createElement('script');
    script.src = JS.name;
    script.integrity = JS.integrity;
    script.onload = function() { progress(JS.name, true); };
    script.onerror = function() {
      fetch(JS.name, {credentials: 'same-origin', cache: 'reload'}).then(function(response) {
        if (!response.ok) {
          throw failure('arrival', JS.name, response.url,
                        'the server answered ' + response.status);
        }
        return response.arrayBuffer().catch(function(e) {
          throw failure('arrival', JS.name, e, 'the transfer broke off');
        });
      }, function(e) {
        throw failure('arrival', JS.name, e, 'the connection failed');
      }).then(function(bytes) {
        if (!window.crypto || !crypto.subtle) throw failure('damaged', JS.name, 'integrity');
        return crypto.subtle.digest('SHA-256', bytes);
      }).then(function(digest) {
        var sri = 'sha256-' + btoa(String.fromCharCode.apply(null, new Uint8Array(digest)));
        if (sri !== JS.integrity || again) throw failure('damaged', JS.name, sri);
        script.remove();
        loadScript(true);
      }).catch(startFailed);
    };
    document.body.appendChild(script);
  }

  var faces = document.fonts ? Promise.all([
    document.fonts.load('17pt "Blockfall Sans"'),
    document.fonts.load('bold 15pt "Blockfall Sans"'),
  ]).catch(function() {}) : Promise.resolve();
  function fontsOrTimeout() {
    return Promise.race([faces, new Promise(function(resolve) {
      setTimeout(resolve, FONT_WAIT_MS);
    })]);
  }

  // A page kept by a worker that another release's then takes over is the release before:
  // reloading brings the new one, which the page says beside the picture, and never does by
  // itself. Watched from the start, for a new release may be kept before the first frame.
  // Where the browser refuses the site its storage (cookies blocked), no worker can keep it:
  // the page then asks nothing of the worker, which the browser would refuse aloud, on the
  // console, at the first touch (asking whether the page has its storage says nothing there).
  var storage = null;
  function withWorkers(use) {
    if (!('serviceWorker' in navigator)) return;
    if (!storage) {
      storage = document.hasStorageAccess ? document.hasStorageAccess().catch(function() {
        return true;
      }) : Promise.resolve(true);
    }
    storage.then(function(allowed) {
      if (allowed) use(navigator.serviceWorker);
    });
  }
  // A page whose worker keeps another program than the page's own is of the release before:
  // reloading brings the new one, which the page says beside the picture, and never does by
  // itself. The worker is asked at the start, and again whenever another takes over.
  function watchReleases(container) {
    var ask = function() {
      if (container.controller) container.controller.postMessage('program?');
    };
    container.addEventListener('message', function(e) {
      if (e.data && e.data.program && e.data.program !== WASM.sha256) showUpdate();
    });
    container.addEventListener('controllerchange', ask);
    ask();
  }
  // Once the game is on the screen: started earlier, the worker's thread and its fetches of
  // every file compete with the first start and put the first frame later. Each visit asks the
  // host for a new release, which an engine would otherwise do in its own time.
  function keepOffline(container) {
    setTimeout(function() {
      container.register('sw.js').then(function(registration) {
        return registration.update();
      }).catch(function() {});
    }, 0);
  }
  function showUpdate() {
    if (document.getElementById('update')) return;
    var line = document.createElement('p');
    line.id = 'update';
    line.textContent = 'A new version of blockfall is ready: reload the page to play it.';
    var stage = document.getElementById('stage');
    stage.parentNode.insertBefore(line, stage.nextSibling);
  }

  window.blockfallLoader = {
    // Loads the program into `module` (emscripten's Module, which page.js made); `showFailure`
    // shows a sentence in the page's place for it.
    start: function(module, showFailure) {
      handed = true;
      fail = showFailure;
      var compiled = program();
      compiled.catch(function() {});
      var shown = module.onFirstFrame;
      module.onFirstFrame = function() {
        if (shown) shown();
        withWorkers(keepOffline);
      };
      module.instantiateWasm = function(imports, receive) {
        compiled.then(function(made) {
          return fontsOrTimeout().then(function() {
            return WebAssembly.instantiate(made, imports).then(function(instance) {
              return [instance, made];
            }, function(e) {
              throw notCompiled(JS.name, e, false);
            });
          });
        }).then(function(made) {
          settle();
          loadingLine(null);
          // The program starts in here: what it throws is its own failure.
          try {
            receive(made[0], made[1]);
          } catch (e) {
            throw failure('internal', null, e);
          }
        }).catch(startFailed);
        return {};
      };
      withWorkers(watchReleases);
      loadingLine('');
      watchdog = setInterval(watch, 1000);
      loadScript(false);
    },
  };

  // page.js did not run: it did not arrive whole, or not at all.
  document.addEventListener('DOMContentLoaded', function() {
    if (handed || window.blockfall) return;
    var line = document.getElementById('message');
    line.textContent = 'blockfall could not start: its file page.js did not arrive whole. ' +
                       'Check the connection, then reload the page.';
    line.hidden = false;
    loadingLine(null);
    document.getElementById('stage').hidden = true;
  });
})();
