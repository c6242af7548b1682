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
    coarse: null,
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

    // Device pixels per frame pixel for the designed frame in the space the page leaves it.
    // With a fine pointer the picture keeps the desktop's integer scale for the display's
    // density while it fits. Where it does not, and always on a finger's device, it takes the
    // largest size that fits; a whole number of device pixels per frame pixel is kept when it
    // is at least three quarters of that, so the picture stays crisp, and else the largest fit
    // is sampled nearest (the canvas is pixelated).
    chooseScale: function(space) {
      var ratio = window.devicePixelRatio || 1;
      var designed = Web.call('_web_scale_for_ratio', ratio) || 1;
      var largest = Math.min(space[0] / Web.designWidth, space[1] / Web.designHeight) * ratio;
      // No room measured (the page laid out without the stage): the desktop's rule.
      if (!(largest > 0) || !isFinite(largest)) return designed;
      if (!Web.coarse.matches && designed <= largest + 1e-9) return designed;
      var whole = Math.floor(largest + 1e-9);
      return whole >= 1 && whole >= 0.75 * largest ? whole : largest;
    },

    // Whether the stage is laid out apart from the canvas: on a finger's device, where it is the
    // space the keys leave, and in full screen. In a desktop window the stage follows the canvas.
    stageBounds: function() {
      return Web.coarse.matches || !!document.fullscreenElement;
    },

    // The whole positions (multiples of `unit`, in the viewport's CSS pixels) inside the stage's
    // box: [left, top, right, bottom].
    stageGrid: function(unit) {
      var box = Web.canvas.parentElement.getBoundingClientRect();
      var lo = function(v) { return Math.ceil(v / unit - 1e-6) * unit; };
      var hi = function(v) { return Math.floor(v / unit + 1e-6) * unit; };
      return [lo(box.left), lo(box.top), hi(box.right), hi(box.bottom)];
    },

    // The CSS pixels the picture may take. Where the stage bounds it, the whole positions in the
    // stage, so that the picture's corner can go on one and the picture still lie inside. In a
    // desktop window, the window's safe area less what the page's other parts take.
    pictureSpace: function(unit) {
      if (Web.stageBounds()) {
        var grid = Web.stageGrid(unit);
        return [grid[2] - grid[0], grid[3] - grid[1]];
      }
      var stage = Web.canvas.parentElement;
      var app = stage.parentElement;
      var css = window.getComputedStyle(app);
      var root = document.documentElement;
      var width = root.clientWidth - parseFloat(css.paddingLeft) - parseFloat(css.paddingRight);
      var height = root.clientHeight - parseFloat(css.paddingTop) - parseFloat(css.paddingBottom);
      var gap = parseFloat(css.rowGap) || 0;
      Array.prototype.forEach.call(app.children, function(part) {
        if (part === stage || part.getClientRects().length === 0) return;
        // What is laid out apart (the text kept for assistive technology) takes no room.
        if (window.getComputedStyle(part).position === 'absolute') return;
        height -= part.getBoundingClientRect().height + gap;
      });
      return [width, height];
    },

    // Sizes the canvas on the page at the scale chosen for the space it has: frame pixels times
    // the scale, over the density, in CSS pixels.
    // Its corner goes on a whole device pixel too, as centring may leave it between two (on a
    // whole CSS pixel where that is one).
    fitCanvas: function() {
      var ratio = window.devicePixelRatio || 1;
      var unit = ratio === Math.round(ratio) ? 1 : 1 / ratio;
      Web.scale = Web.chooseScale(Web.pictureSpace(unit));
      Web.canvas.classList.toggle('enlarged', Web.scale !== 1);
      if (Web.coarse.matches) {
        Web.placeInStage(ratio, unit);
        Web.canvas.classList.add('placed');
        return;
      }
      var style = Web.canvas.style;
      style.transform = '';
      style.width = (Web.frameWidth * Web.scale / ratio) + 'px';
      style.height = (Web.frameHeight * Web.scale / ratio) + 'px';
      style.left = style.top = '0px';
      var at = Web.canvas.getBoundingClientRect();
      var snap = function(v) { return Math.round(v / unit) * unit - v; };
      style.left = snap(at.left + window.scrollX) + 'px';
      style.top = snap(at.top + window.scrollY) + 'px';
    },

    // On a finger's device the canvas lies at the viewport's corner at one CSS pixel per frame
    // pixel, and a transform scales it and moves it to the stage's centre. A size in CSS pixels
    // goes through layout units (1/64 px), which miss most scales at a density of 3 or 2.625 by
    // a fraction of a device pixel, and then a row or a column of frame pixels comes out one
    // device pixel thinner; a transform's scale is exact. Its move is exact too from the
    // viewport's corner, where a box laid out at a fraction of a pixel would be snapped to a
    // whole one first. The corner goes on a whole device pixel inside the stage.
    placeInStage: function(ratio, unit) {
      var style = Web.canvas.style;
      style.width = Web.frameWidth + 'px';
      style.height = Web.frameHeight + 'px';
      style.left = style.top = '0px';
      var perPixel = Web.scale / ratio;
      var width = Web.frameWidth * perPixel, height = Web.frameHeight * perPixel;
      var stage = Web.canvas.parentElement.getBoundingClientRect();
      var grid = Web.stageGrid(unit);
      var place = function(start, extent, lo, hi, size) {
        var v = Math.round((start + (extent - size) / 2) / unit) * unit;
        if (v + size > hi) v = Math.floor((hi - size) / unit + 1e-6) * unit;
        return Math.max(v, lo);
      };
      var x = place(stage.left, stage.width, grid[0], grid[2], width);
      var y = place(stage.top, stage.height, grid[1], grid[3], height);
      style.transform = 'translate(' + x + 'px, ' + y + 'px) scale(' + perPixel + ')';
    },

    // The client size of the window: the designed size, or in a desktop's full screen all the
    // stage holds at the picture's scale. A finger's device keeps the designed frame in full
    // screen too, centred in the stage as out of it: the same picture on every device.
    measureClient: function() {
      if (!document.fullscreenElement || Web.coarse.matches) {
        return [Web.designWidth, Web.designHeight];
      }
      var stage = Web.canvas.parentElement.getBoundingClientRect();
      var perPixel = Web.scale / (window.devicePixelRatio || 1);
      return [Math.max(Web.designWidth, Math.floor(stage.width / perPixel + 1e-6)),
              Math.max(Web.designHeight, Math.floor(stage.height / perPixel + 1e-6))];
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

    // Everything that changes the picture's space re-fits it at once: the window's size, a
    // turn of the device, the browser's bars coming and going, full screen, the pointer.
    watchSpace: function() {
      window.addEventListener('resize', Web.clientChanged);
      window.addEventListener('orientationchange', Web.clientChanged);
      if (window.visualViewport) {
        window.visualViewport.addEventListener('resize', Web.clientChanged);
      }
      if (window.screen && window.screen.orientation) {
        window.screen.orientation.addEventListener('change', Web.clientChanged);
      }
      document.addEventListener('fullscreenchange', Web.clientChanged);
      Web.coarse.addEventListener('change', Web.clientChanged);
      // And whatever else changes the stage's size: the safe area's insets, the keys' labels,
      // a message shown. (In a desktop window the stage follows the canvas: a fit that changes
      // it is followed by one that changes nothing.)
      if (typeof ResizeObserver !== 'undefined') {
        new ResizeObserver(function() { Web.clientChanged(); }).observe(Web.canvas.parentElement);
      }
    },

    withStrings: function(strings, body) {
      var top = stackSave();
      try {
        return body(strings.map(function(s) { return allocateUTF8OnStack(s); }));
      } finally {
        stackRestore(top);
      }
    },

    // Whether a key is one that presses the focused page control (a button): Enter and Space
    // are that control's then, as the browser presses it with them. Keys that the page's own
    // keys send come to the window, never from a control.
    pressesControl: function(e) {
      var target = e.target;
      var controls = 'button, a[href], input, select, textarea';
      if (!target || !target.closest || !target.closest(controls)) return false;
      return e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space' ||
             e.key === 'Enter' || e.key === ' ';
    },

    onKeyDown: function(e) {
      if (Web.pressesControl(e)) return;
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
    Web.coarse = window.matchMedia('(pointer: coarse)');
    Web.fitCanvas();
    Web.watchRatio();
    Web.watchSpace();
    window.addEventListener('keydown', Web.onKeyDown);
    window.addEventListener('keyup', Web.onKeyUp);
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
  // The program passes on only the wake with its latest ticket; stale ones cost a call. An
  // immediate wake is a message: Firefox holds a task posted with postTask, even without delay,
  // while it paints, and a 1 ms timer then loses ticks at every frame.
  web_schedule_wake: function(delayMs, ticket) {
    var sched = window['scheduler'];
    if (delayMs > 0 && sched && sched['postTask']) {
      sched['postTask'](function() { Web.call('_web_wake', ticket); }, {'delay': delayMs});
    } else {
      Web.wakeChannel.port2.postMessage({ticket: ticket, delay: delayMs});
    }
  },

  // The window's words in the page's live region (#said), one element for each part, so that a
  // screen reader says what changed and only that. When the message goes, what shows beneath it,
  // the panels, is said again: a screen reader reads the region as the task that changed it left
  // it, so a panel that the same event changed is said once, with its new value.
  web_say: function(part, text) {
    var region = document.getElementById('said');
    if (!region) return;
    var name = UTF8ToString(part);
    var said = region.querySelector('[data-part="' + name + '"]');
    if (!said) {
      said = document.createElement('p');
      said.dataset.part = name;
      said.setAttribute('aria-atomic', 'true');
      region.appendChild(said);
    }
    var words = UTF8ToString(text).replace(/\r\n/g, '\n');
    said.textContent = words;
    if (name === 'message' && words === '') {
      Array.prototype.forEach.call(region.children, function(other) {
        if (other !== said) other.textContent = other.textContent;
      });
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
