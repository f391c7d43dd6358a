// What the game tells the page (run_web.cpp), kept in window.tiffin for the page and for tests:
//   started, startedMs and firstFrameMs (since navigation start: the game built, its first frame), frame, gameTime, day, boxesPacked (this day),
//   itemsInBox (placed in the box being packed), daysFinished, state (the game state's number),
//   progress (the stored keys), persisted (writes to IndexedDB), exitCode (once the run is over)
mergeInto(LibraryManager.library, {
  $tiffinPage: {
    state: function() {
      var s = window.tiffin = window.tiffin || {};
      if (s.started === undefined) Object.assign(s, {started: false, frame: 0, progress: {}, exitCode: null});
      return s;
    },
    syncing: false,
    again: false,
  },

  tiffin_page_started__deps: ['$tiffinPage'],
  tiffin_page_started: function(width, height) {
    var s = tiffinPage.state();
    s.started = true;
    s.startedMs = performance.now();
    s.drawable = [width, height];
  },

  tiffin_page_frame__deps: ['$tiffinPage'],
  tiffin_page_frame: function(frame, gameTime, day, boxes, items, days, state) {
    var s = tiffinPage.state();
    if (s.firstFrameMs === undefined) s.firstFrameMs = performance.now();
    s.frame = frame;
    s.gameTime = gameTime;
    s.day = day;
    s.boxesPacked = boxes;
    s.itemsInBox = items;
    s.daysFinished = days;
    s.state = state;
  },

  tiffin_page_progress__deps: ['$tiffinPage'],
  tiffin_page_progress: function(json) {
    tiffinPage.state().progress = JSON.parse(UTF8ToString(json));
  },

  tiffin_page_finished__deps: ['$tiffinPage'],
  tiffin_page_finished: function(code) {
    tiffinPage.state().exitCode = code;
    if (Module.onGameFinished) Module.onGameFinished(code);
  },

  // Writes the save folder to IndexedDB. One write at a time; a save made meanwhile is written
  // right after it, so the last one always reaches the storage.
  tiffin_persist__deps: ['$tiffinPage'],
  tiffin_persist: function() {
    if (!Module.tiffinSaveMounted) return;
    if (tiffinPage.syncing) {
      tiffinPage.again = true;
      return;
    }
    tiffinPage.syncing = true;
    FS.syncfs(false, function(err) {
      tiffinPage.syncing = false;
      var s = tiffinPage.state();
      if (err) {
        console.warn('tiffin: the save could not be written to the browser storage: ' + err);
      } else {
        s.persisted = (s.persisted || 0) + 1;
      }
      if (tiffinPage.again) {
        tiffinPage.again = false;
        _tiffin_persist();
      }
    });
  },
});
