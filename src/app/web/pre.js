// Runs before the game starts in the page.
//
// The command line comes from the address: ?autoplay=1&days=1 is `tiffin --autoplay=1 --days=1`,
// a bare ?mute is `--mute`, and a value with spaces is several arguments
// (?screenshot-every=2%20shots is `--screenshot-every 2 shots`). Bad options are reported as on
// the command line, on the console and in the page.
//
// The save folder ($XDG_DATA_HOME/tiffin, the game's default data directory) lives in IndexedDB
// through emscripten's IDBFS: it is read in before main() starts, and written back after every
// committed save (run_web.cpp: a packed box is written at once) and when the page is hidden or
// closed.
//
// One tab holds the save. The first tab takes the Web Lock "tiffin-save" and keeps it while it is
// open; a second tab finds it taken, says "Tiffin is open in another tab" and neither reads nor
// writes the save until the player asks to play there, which takes the lock from the first tab.
// The first tab then stops its game and never writes again: its copy of the save is old.
//
// Sound: browsers start an audio context suspended until the player touches the page, and only
// some events count as that touch (touchend, pointerup, click, keydown; touchstart does not). Every
// audio context the game makes is resumed on those.
var TIFFIN_SAVE_ROOT = '/save';
var TIFFIN_SAVE_LOCK = 'tiffin-save';
var TIFFIN_PLAY_HERE = 'tiffin-play-here';

// Every session is recorded in the page's memory, as `--record` does, unless the address asks for
// a recording or a replay of its own: the menu's "Download this session" hands it to the player, to
// attach to a report (tiffin --replay plays it back).
var TIFFIN_SESSION = '/tmp/tiffin-play.rec';

Module.arguments = (function() {
  var args = [];
  var query = (typeof location !== 'undefined' ? location.search : '').replace(/^\?/, '');
  var recording = function() {
    var own = args.some(function(a) { return /^--(record|replay)(=|$)/.test(a); });
    if (!own) args.push('--record=' + TIFFIN_SESSION);
    return args;
  };
  if (!query) return recording();
  query.split('&').forEach(function(part) {
    if (!part) return;
    var eq = part.indexOf('=');
    var name = decodeURIComponent((eq < 0 ? part : part.slice(0, eq)).replace(/\+/g, ' '));
    if (!name) return;
    var flag = name.indexOf('-') === 0 ? name : '--' + name;
    if (eq < 0) {
      args.push(flag);
      return;
    }
    var value = decodeURIComponent(part.slice(eq + 1).replace(/\+/g, ' '));
    if (value.indexOf(' ') >= 0) args.push.apply(args, [flag].concat(value.split(' ').filter(Boolean)));
    else args.push(flag + '=' + value);
  });
  return recording();
})();

// The session so far as a whole recording, downloaded as a file; returns its name, or null when
// the run records nothing (or has not started).
Module.tiffinDownloadSession = function() {
  var path = typeof Module._tiffin_session_copy === 'function' ? UTF8ToString(Module._tiffin_session_copy()) : '';
  if (!path) return null;
  var bytes = FS.readFile(path);
  FS.unlink(path);
  var name = 'tiffin-session-' + new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-') + '.rec';
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/x-ndjson' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
  return name;
};

// The page's sound button: the same switch as the keyboard's M, so the game's Settings follow.
Module.tiffinSoundSwitch = function() {
  if (typeof Module._tiffin_sound_switch === 'function') Module._tiffin_sound_switch();
};

// Calls `start` once this tab holds the save.
function tiffinHoldSave(start) {
  var locks = typeof navigator !== 'undefined' && navigator.locks;
  if (!locks) {
    start();
    return;
  }
  var taken = false;
  var hold = function(options) {
    locks.request(TIFFIN_SAVE_LOCK, options, function(lock) {
      if (!lock) {
        tiffinOtherTab(false);
        return null;
      }
      taken = true;
      start();
      return new Promise(function() {});  // held while the page lives
    }).catch(function(e) {
      // Taken by a tab where the player chose to play.
      if (taken) tiffinOtherTab(true);
      else console.warn('tiffin: the save lock failed (' + e.message + ')');
    });
  };
  var playHere = false;
  try {
    playHere = sessionStorage.getItem(TIFFIN_PLAY_HERE) === '1';
    sessionStorage.removeItem(TIFFIN_PLAY_HERE);
  } catch (e) {}
  tiffinOtherTab.playHere = function(running) {
    if (running) {
      // This tab's game holds an old copy of the save: start afresh from the stored one.
      try { sessionStorage.setItem(TIFFIN_PLAY_HERE, '1'); } catch (e) {}
      location.reload();
      return;
    }
    if (typeof notice !== 'undefined') notice.hide();
    hold({ steal: true });
  };
  hold(playHere ? { steal: true } : { ifAvailable: true });
}

// Another tab holds the save: this one says so and leaves the save alone. `lost` when this tab
// was playing until then.
function tiffinOtherTab(lost) {
  Module.tiffinSaveMounted = false;
  var s = window.tiffin = window.tiffin || {};
  s.otherTab = true;
  if (lost && typeof Module.pauseMainLoop === 'function') Module.pauseMainLoop();
  if (typeof notice === 'undefined') return;
  notice.show('', 'Tiffin is open in another tab', 'Your progress is kept there. Close this tab, or play here instead.',
              ['Play here', function() { tiffinOtherTab.playHere(lost); }]);
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  ENV.XDG_DATA_HOME = TIFFIN_SAVE_ROOT;
  ENV.TIFFIN_ASSETS = '/assets';
  FS.mkdir(TIFFIN_SAVE_ROOT);
  if (typeof indexedDB === 'undefined') {
    console.warn('tiffin: this browser has no IndexedDB; progress lasts until the page is closed');
    return;
  }
  FS.mount(IDBFS, {}, TIFFIN_SAVE_ROOT);
  addRunDependency('tiffin-save');
  tiffinHoldSave(function() {
    var s = window.tiffin = window.tiffin || {};
    s.otherTab = false;
    FS.syncfs(true, function(err) {
      if (err) console.warn('tiffin: the saved progress could not be read (' + err + '); starting afresh');
      else Module.tiffinSaveMounted = true;
      removeRunDependency('tiffin-save');
    });
  });
});

(function() {
  if (typeof document === 'undefined') return;
  var flush = function() {
    if (Module.tiffinSaveMounted && typeof _tiffin_persist === 'function') _tiffin_persist();
  };
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', flush);

  var Base = window.AudioContext || window.webkitAudioContext;
  if (!Base) return;
  var contexts = [];
  // Every context the game makes is kept for the resume below (OpenAL makes its own).
  var Tracked = function(options) {
    var context = options === undefined ? new Base() : new Base(options);
    contexts.push(context);
    return context;
  };
  Tracked.prototype = Base.prototype;
  window.AudioContext = Tracked;
  if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  var resume = function() {
    contexts.forEach(function(c) {
      if (c.state === 'suspended') c.resume().catch(function() {});
    });
  };
  ['touchend', 'pointerup', 'mouseup', 'click', 'keydown'].forEach(function(type) {
    window.addEventListener(type, resume, { capture: true, passive: true });
  });
  Module.tiffinAudioState = function() { return contexts.length ? contexts[contexts.length - 1].state : 'none'; };
})();
