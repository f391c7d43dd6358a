// Runs before the game starts in the page.
//
// The command line comes from the address: ?autoplay=1&days=1 is `tiffin --autoplay=1 --days=1`,
// a bare ?mute is `--mute`, and a value with spaces is several arguments
// (?screenshot-every=2%20shots is `--screenshot-every 2 shots`). Bad options are reported as on
// the command line, on the console and in the page.
//
// The save folder ($XDG_DATA_HOME/tiffin, the game's default data directory) lives in IndexedDB
// through emscripten's IDBFS: it is read in before main() starts, and written back after every
// committed save (run_web.cpp) and when the page is hidden or closed.
var TIFFIN_SAVE_ROOT = '/save';

Module.arguments = (function() {
  var args = [];
  var query = (typeof location !== 'undefined' ? location.search : '').replace(/^\?/, '');
  if (!query) return args;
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
  return args;
})();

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
  FS.syncfs(true, function(err) {
    if (err) console.warn('tiffin: the saved progress could not be read (' + err + '); starting afresh');
    else Module.tiffinSaveMounted = true;
    removeRunDependency('tiffin-save');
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
})();
