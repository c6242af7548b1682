// The page's side of the program, linked into blockfall.js: the canvas the frames go to, the
// browser's events passed to the program, the timer's wakes, the display's refreshes and the
// text the canvas draws for the program. The page script (site/page.js) sets up Module first.
mergeInto(LibraryManager.library, {
  $Web: {
    canvas: null,
    context: null,
    designWidth: 0,
    designHeight: 0,
    frameWidth: 0,
    frameHeight: 0,
    scale: 1,
    frameRequested: false,
    wakeChannel: null,
    textContext: null,
    stopped: false,

    // Calls the program's entry point `name`. A call that throws (an error the program did not
    // catch, or one of the page's own calls failing under it) ends the program: the page says
    // so, and nothing calls into it again.
    call: function(name, a, b, c, d) {
      if (Web.stopped) return 0;
      try {
        return Module[name](a, b, c, d);
      } catch (e) {
        Web.stopped = true;
        if (Module['onInternalError']) Module['onInternalError'](e);
        return 0;
      }
    },

    // Sizes the canvas on the page: each frame pixel a whole number of device pixels, the
    // desktop's integer scale for the display's density.
    // Its corner goes on a whole device pixel too, as centring may leave it between two (on a
    // whole CSS pixel where that is one).
    fitCanvas: function() {
      var ratio = window.devicePixelRatio || 1;
      Web.scale = Web.call('_web_scale_for_ratio', ratio) || 1;
      var style = Web.canvas.style;
      style.width = (Web.frameWidth * Web.scale / ratio) + 'px';
      style.height = (Web.frameHeight * Web.scale / ratio) + 'px';
      style.left = style.top = '0px';
      var at = Web.canvas.getBoundingClientRect();
      var unit = ratio === Math.round(ratio) ? 1 : 1 / ratio;
      var snap = function(v) { return Math.round(v / unit) * unit - v; };
      style.left = snap(at.left + window.scrollX) + 'px';
      style.top = snap(at.top + window.scrollY) + 'px';
    },

    // The client size of the window: the designed size, or in full screen all the stage holds.
    measureClient: function() {
      if (!document.fullscreenElement) return [Web.designWidth, Web.designHeight];
      var stage = Web.canvas.parentElement.getBoundingClientRect();
      var perPixel = Web.scale / (window.devicePixelRatio || 1);
      return [Math.max(Web.designWidth, Math.floor(stage.width / perPixel)),
              Math.max(Web.designHeight, Math.floor(stage.height / perPixel))];
    },

    clientChanged: function() {
      Web.fitCanvas();
      var size = Web.measureClient();
      if (size[0] !== Web.frameWidth || size[1] !== Web.frameHeight) {
        Web.call('_web_resized', size[0], size[1]);
      }
    },

    // Follows changes of the device pixel ratio (zoom, another monitor).
    watchRatio: function() {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function() {
        Web.clientChanged();
        Web.watchRatio();
      }, {once: true});
    },

    withStrings: function(strings, body) {
      var top = stackSave();
      try {
        return body(strings.map(function(s) { return allocateUTF8OnStack(s); }));
      } finally {
        stackRestore(top);
      }
    },

    onKeyDown: function(e) {
      if (e.code === 'F11' && !e.repeat && Module['toggleFullscreen']) {
        e.preventDefault();
        Module['toggleFullscreen']();
        return;
      }
      var flags = (e.repeat ? 1 : 0) | (e.shiftKey ? 2 : 0) |
                  (e.getModifierState && e.getModifierState('NumLock') ? 4 : 0);
      var keep = Web.withStrings([e.code || '', e.key || ''], function(s) {
        return Web.call('_web_key_down', s[0], s[1], flags, e.timeStamp);
      });
      // Alt or Meta with a key is the browser's or the system's (Alt+Left goes back).
      if (keep && !e.altKey && !e.metaKey) e.preventDefault();
    },

    onKeyUp: function(e) {
      Web.withStrings([e.code || ''], function(s) { Web.call('_web_key_up', s[0]); });
    },

    textCanvas: function(width, height) {
      if (!Web.textContext) {
        var canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1)
                                                            : document.createElement('canvas');
        Web.textContext = canvas.getContext('2d', {willReadFrequently: true});
      }
      var c = Web.textContext;
      if (c.canvas.width < width) c.canvas.width = width;
      if (c.canvas.height < height) c.canvas.height = height;
      return c;
    },
  },

  web_open_window__deps: ['$Web'],
  web_open_window: function(width, height, caption) {
    Web.canvas = Module['canvas'] || document.getElementById('screen');
    // Not desynchronized: that would spare the page's thread the commit of its layers at each
    // frame, but lets the frame reach the screen torn, by a path of its own on some displays.
    Web.context = Web.canvas.getContext('2d', {alpha: false});
    // A canvas whose picture the browser dropped (to free memory, say) comes back blank.
    Web.canvas.addEventListener('contextrestored', function() {
      Web.call('_web_canvas_restored');
    });
    Web.designWidth = Web.frameWidth = width;
    Web.designHeight = Web.frameHeight = height;
    Web.canvas.width = width;
    Web.canvas.height = height;
    document.title = UTF8ToString(caption);
    Web.fitCanvas();
    Web.watchRatio();
    window.addEventListener('keydown', Web.onKeyDown);
    window.addEventListener('keyup', Web.onKeyUp);
    window.addEventListener('blur', function() { Web.call('_web_focus_lost'); });
    window.addEventListener('resize', Web.clientChanged);
    document.addEventListener('fullscreenchange', Web.clientChanged);
    // A wake asked for from a message task: a timeout set from a timer's own task is held to
    // 4 ms or more once timeouts nest, too slow for a 1 ms timer.
    Web.wakeChannel = new MessageChannel();
    Web.wakeChannel.port1.onmessage = function(e) {
      var ticket = e.data.ticket;
      var wake = function() { Web.call('_web_wake', ticket); };
      if (e.data.delay === 0) {
        wake();
      } else {
        setTimeout(wake, e.data.delay);
      }
    };
  },

  web_set_caption__deps: ['$Web'],
  web_set_caption: function(caption) {
    document.title = UTF8ToString(caption);
  },

  web_set_design_size__deps: ['$Web'],
  web_set_design_size: function(width, height) {
    Web.designWidth = width;
    Web.designHeight = height;
  },

  web_present__deps: ['$Web'],
  web_present: function(rgba, width, height, left, top, w, h) {
    if (Web.canvas.width !== width || Web.canvas.height !== height) {
      Web.canvas.width = width;
      Web.canvas.height = height;
    }
    if (width !== Web.frameWidth || height !== Web.frameHeight) {
      Web.frameWidth = width;
      Web.frameHeight = height;
      Web.fitCanvas();
    }
    if (w > 0 && h > 0) {
      // A fresh view each time: the heap's buffer is replaced when memory grows.
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      Web.context.putImageData(new ImageData(pixels, width, height), 0, 0, left, top, w, h);
    }
    var hook = window['blockfall'];
    if (hook) {
      hook['frames'] += 1;
      if (!hook['ready']) {
        hook['ready'] = true;
        if (Module['onFirstFrame']) Module['onFirstFrame']();
      }
    }
  },

  web_request_frame__deps: ['$Web'],
  web_request_frame: function() {
    if (Web.frameRequested) return;
    Web.frameRequested = true;
    requestAnimationFrame(function() {
      Web.frameRequested = false;
      Web.call('_web_frame');
    });
  },

  web_schedule_wake__deps: ['$Web'],
  // The program passes on only the wake with its latest ticket; stale ones cost a call.
  web_schedule_wake: function(delayMs, ticket) {
    var sched = window['scheduler'];
    if (sched && sched['postTask']) {
      sched['postTask'](function() { Web.call('_web_wake', ticket); }, {'delay': delayMs});
    } else {
      Web.wakeChannel.port2.postMessage({ticket: ticket, delay: delayMs});
    }
  },

  web_report_fatal: function(line) {
    var text = UTF8ToString(line);
    console.error(text);
    if (Module['showMessage']) Module['showMessage'](text);
  },

  web_text_metrics__deps: ['$Web'],
  web_text_metrics: function(font, lineHeight, ascent) {
    var c = Web.textCanvas(1, 1);
    c.font = UTF8ToString(font);
    // The face's own ascent and descent; where a browser does not tell them, the extent of
    // tall and deep letters stands in.
    var m = c.measureText('Hgjp|');
    var up = Math.ceil(m.fontBoundingBoxAscent || m.actualBoundingBoxAscent || 0);
    var down = Math.ceil(m.fontBoundingBoxDescent || m.actualBoundingBoxDescent || 0);
    HEAP32[lineHeight >> 2] = up + down;
    HEAP32[ascent >> 2] = up;
  },

  web_text_width__deps: ['$Web'],
  web_text_width: function(font, text) {
    var c = Web.textCanvas(1, 1);
    c.font = UTF8ToString(font);
    return Math.ceil(c.measureText(UTF8ToString(text)).width);
  },

  web_text_render__deps: ['$Web'],
  web_text_render: function(font, text, width, height, ascent, coverage) {
    var c = Web.textCanvas(width, height);
    c.clearRect(0, 0, width, height);
    c.font = UTF8ToString(font);
    c.fillStyle = '#000';
    c.textBaseline = 'alphabetic';
    c.fillText(UTF8ToString(text), 0, ascent);
    var data = c.getImageData(0, 0, width, height).data;
    for (var i = 0, n = width * height; i < n; ++i) HEAPU8[coverage + i] = data[i * 4 + 3];
  },
});
