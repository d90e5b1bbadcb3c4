// Runs inside the program's script before it starts (emcc --pre-js): the page's side of saves,
// sound and visibility. The page itself (index.html, page.js) sets up Module before this runs.

// One tab at a time keeps the player's record: the page asks for the save lock (Web Locks)
// before the program starts, and the program writes only while this tab holds it. A tab that
// finds it taken waits in line for it; its own writes are refused meanwhile, and every write
// also checks that the stored record is still the one this tab last saw (see
// engine/web/StoragePrefsBackend.h), which is all there is where the browser has no Web Locks.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var settings = Module['morvaneSettings'] || {};
  var name = 'morvane-save:' + (typeof settings.dataKey === 'string' ? settings.dataKey : 'morvane');
  addRunDependency('morvane-save-lock');
  var decided = false;
  function decide(state) {
    Module['morvaneSaveLock'] = state;
    if (!decided) {
      decided = true;
      removeRunDependency('morvane-save-lock');
    }
  }
  if (!navigator.locks || !navigator.locks.request) {
    decide('none');
    return;
  }
  var forever = function () { return new Promise(function () {}); };
  navigator.locks.request(name, { ifAvailable: true }, function (lock) {
    if (lock) {
      decide('own');
      return forever();
    }
    decide('other');
    navigator.locks.request(name, function () {
      Module['morvaneSaveLock'] = 'own';
      return forever();
    });
    return null;
  }).catch(function () { decide('none'); });
});

(function () {
  function call(name) {
    if (runtimeInitialized && Module['_' + name]) Module['_' + name]();
  }
  // Saved again as the page goes away, and the game pauses while nobody can see it.
  window.addEventListener('pagehide', function () { call('morvane_page_hidden'); });
  document.addEventListener('visibilitychange', function () {
    call(document.visibilityState === 'hidden' ? 'morvane_page_hidden' : 'morvane_page_shown');
  });
  // The browser holds sound back until the player touches the page. OpenAL resumes its context
  // on the first touch's start only; some browsers count only a touch's end as the player's, and
  // a context the system suspended later (a call, the page in the background) needs a touch too.
  function resume() {
    if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return;
    var ctx = AL.currentCtx.audioCtx;
    if (ctx.state === 'suspended') ctx.resume();
  }
  ['touchend', 'mouseup', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, resume, true);
  });
})();

// The page's read-only hook: what the game shows now (state, rider, coins, save, controls), or null
// before the program runs. Reading it changes nothing in the game.
Module['morvaneState'] = function () {
  if (!runtimeInitialized || !Module['_morvane_state']) return null;
  return JSON.parse(UTF8ToString(Module['_morvane_state']()));
};
