// The page's side of the browser platform, linked into the module with --js-library. Each
// function hands its work to the host object that the page gives the module instance of a
// run (Module.smokedotsHost, see web/run.js). A run without a host, or whose host has been
// retired because the page started another run, finds a key always waiting and its output
// dropped, so it ends at its next key test.
mergeInto(LibraryManager.library, {
  $smokedotsHost: function () {
    var host = Module['smokedotsHost'];
    return host && !host.retired ? host : null;
  },

  smokedots_console_write__deps: ['$smokedotsHost'],
  smokedots_console_write: function (text, length) {
    var host = smokedotsHost();
    if (host) host.write(HEAPU8.slice(text, text + length));
  },

  smokedots_console_cursor__deps: ['$smokedotsHost'],
  smokedots_console_cursor: function (column, row) {
    var host = smokedotsHost();
    if (host) host.cursor(column, row);
  },

  smokedots_console_clear__deps: ['$smokedotsHost'],
  smokedots_console_clear: function () {
    var host = smokedotsHost();
    if (host) host.clear();
  },

  smokedots_report_error__deps: ['$smokedotsHost'],
  smokedots_report_error: function (line) {
    var host = smokedotsHost();
    if (host) host.error(UTF8ToString(line));
  },

  smokedots_key_waiting__deps: ['$smokedotsHost'],
  smokedots_key_waiting: function () {
    var host = smokedotsHost();
    return !host || host.keyWaiting() ? 1 : 0;
  },

  smokedots_take_key__deps: ['$smokedotsHost'],
  smokedots_take_key: function () {
    var host = smokedotsHost();
    return !host || host.takeKey() ? 1 : 0;
  },

  // The module sleeps (Asyncify) until the host calls back: a key, or the run retired. It
  // resumes as a callback of its own, where the end of the run (an exit) is handled.
  smokedots_wait_for_key__deps: ['$smokedotsHost', '$callUserCallback'],
  smokedots_wait_for_key: function () {
    Asyncify.handleSleep(function (wakeUp) {
      var host = smokedotsHost();
      if (!host) return wakeUp();
      host.whenKey(function () {
        callUserCallback(wakeUp);
      });
    });
  },

  smokedots_frame_held__deps: ['$smokedotsHost'],
  smokedots_frame_held: function () {
    var host = smokedotsHost();
    return host && host.frameHeld() ? 1 : 0;
  },

  // The module's monotonic clock leaves out the time the page's player held the show
  // (paused, in a hidden tab, or waiting for a recording to catch up): the report's rate
  // counts only the time the show was shown, and its pace starts again where it stopped.
  $smokedotsHeld: {ms: 0},
  emscripten_get_now__deps: ['$smokedotsHeld'],
  emscripten_get_now__postset: '',
  emscripten_get_now: function () {
    return performance.now() - smokedotsHeld.ms;
  },

  smokedots_wait_for_release__deps: ['$smokedotsHost', '$callUserCallback', '$smokedotsHeld'],
  smokedots_wait_for_release: function () {
    Asyncify.handleSleep(function (wakeUp) {
      var host = smokedotsHost();
      if (!host) return wakeUp();
      var heldSince = performance.now();
      host.whenReleased(function () {
        smokedotsHeld.ms += performance.now() - heldSince;
        callUserCallback(wakeUp);
      });
    });
  },

  smokedots_seek_progress__deps: ['$smokedotsHost'],
  smokedots_seek_progress: function (frame, startFrame) {
    var host = smokedotsHost();
    if (host) host.seekProgress(frame, startFrame);
  },

  smokedots_graphics_mode__deps: ['$smokedotsHost'],
  smokedots_graphics_mode: function (on) {
    var host = smokedotsHost();
    if (host) host.graphicsMode(on !== 0);
  },

  smokedots_display_present__deps: ['$smokedotsHost'],
  smokedots_display_present: function (indices, rgba, frame) {
    var host = smokedotsHost();
    if (host) {
      host.present(HEAPU8.subarray(indices, indices + 64000),
                   HEAPU8.subarray(rgba, rgba + 256000), frame);
    }
  },

  smokedots_display_show__deps: ['$smokedotsHost'],
  smokedots_display_show: function (indices, rgba) {
    var host = smokedotsHost();
    if (host) {
      host.show(HEAPU8.subarray(indices, indices + 64000), HEAPU8.subarray(rgba, rgba + 256000));
    }
  },

  smokedots_run_ends__deps: ['$smokedotsHost'],
  smokedots_run_ends: function (status) {
    var host = smokedotsHost();
    if (host) host.runEnds(status);
  },
});
