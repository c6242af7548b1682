// The page's game controllers, linked into blockfall.js beside web_library.js: the Gamepad API's
// pads of the "standard" mapping passed to the program (WebEntryPoints.cpp), with the page's
// focus, which they act under. The browser tells of a pad that comes and goes
// (gamepadconnected, gamepaddisconnected) but not of its buttons: those are read from
// navigator.getGamepads() on a 16 ms timer while a pad is connected. A timer costs less than
// reading in every animation frame, and with no pad connected nothing is read, listened to or
// woken for beyond the two events. An engine shows a pad to the page only from its first button
// press; the poll that finds it passes that press on.
//
// A pad without the "standard" mapping is left alone: the browser does not know where its
// buttons are, and its numbering differs from pad to pad, so that a guess would turn a shoulder
// into a drop.
mergeInto(LibraryManager.library, {
  $WebPads__deps: ['$Web'],
  $WebPads: {
    // The connected pads by index: [buttons, x, y] as last passed to the program.
    known: {},
    count: 0,
    timer: 0,
    focused: null,

    // A pad as the program takes it: bit i for buttons[i] pressed, the left stick's axes.
    state: function(gamepad) {
      var buttons = 0;
      for (var i = 0; i < gamepad.buttons.length && i < 17; ++i) {
        if (gamepad.buttons[i].pressed) buttons |= 1 << i;
      }
      var axes = gamepad.axes;
      return [buttons, axes.length > 1 ? axes[0] : 0, axes.length > 1 ? axes[1] : 0];
    },

    // The page has the focus while it has the keyboard's and shows. Told to the program as it
    // changes while a pad is connected, and as the first pad comes. The pads are read just
    // before the focus comes, so that what is held then counts as held from before it, and
    // presses nothing.
    focusChanged: function(always) {
      var focused = document.hasFocus() && document.visibilityState === 'visible';
      if (focused === WebPads.focused && !always) return;
      WebPads.focused = focused;
      if (focused) WebPads.poll();
      Web.call('_web_focus', focused ? 1 : 0);
    },
    onFocus: function() { WebPads.focusChanged(false); },

    poll: function() {
      // A program stopped by an error reads nothing more.
      if (Web.stopped) {
        WebPads.known = {};
        WebPads.countChanged(-WebPads.count);
        clearInterval(WebPads.timer);
        return;
      }
      var pads = navigator.getGamepads();
      for (var index in WebPads.known) {
        var gamepad = pads[index];
        // Gone: its gamepaddisconnected is on its way.
        if (!gamepad || !gamepad.connected) continue;
        var now = WebPads.state(gamepad), last = WebPads.known[index];
        if (now[0] === last[0] && now[1] === last[1] && now[2] === last[2]) continue;
        WebPads.known[index] = now;
        Web.call('_web_pad_polled', +index, now[0], now[1], now[2]);
      }
    },

    // The first pad starts the poll and the watch on the focus, and shows the page's legend of
    // the controller (#pad-legend); the last one gone stops them and hides it.
    countChanged: function(by) {
      var was = WebPads.count;
      WebPads.count += by;
      var on = WebPads.count > 0;
      if ((was > 0) === on) return;
      var watch = on ? 'addEventListener' : 'removeEventListener';
      window[watch]('focus', WebPads.onFocus);
      window[watch]('blur', WebPads.onFocus);
      document[watch]('visibilitychange', WebPads.onFocus);
      if (on) {
        WebPads.focusChanged(true);
        WebPads.timer = setInterval(WebPads.poll, 16);
      } else {
        clearInterval(WebPads.timer);
        WebPads.timer = 0;
      }
      var legend = document.getElementById('pad-legend');
      if (legend) legend.hidden = !on;
    },

    onConnected: function(e) {
      var gamepad = e.gamepad;
      if (Web.stopped || gamepad.mapping !== 'standard' || WebPads.known[gamepad.index]) return;
      var now = WebPads.state(gamepad);
      WebPads.known[gamepad.index] = now;
      WebPads.countChanged(1);
      Web.call('_web_pad_added', gamepad.index, now[0], now[1], now[2]);
    },

    onDisconnected: function(e) {
      var index = e.gamepad.index;
      if (!WebPads.known[index]) return;
      delete WebPads.known[index];
      Web.call('_web_pad_removed', index);
      WebPads.countChanged(-1);
    },
  },

  web_watch_pads__deps: ['$WebPads'],
  web_watch_pads: function() {
    if (!navigator.getGamepads) return;
    window.addEventListener('gamepadconnected', WebPads.onConnected);
    window.addEventListener('gamepaddisconnected', WebPads.onDisconnected);
  },
});
