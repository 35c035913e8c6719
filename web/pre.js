// Runs inside the game's module, before main: the data folder in IndexedDB, its flushes,
// the page's lifecycle events as the game's focus, and sound started by a touch.

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The data folder (settings.sqlite, duskRover.dr) lives in IndexedDB; the game starts
  // once the saved copy has been read back.
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('dr-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('duskrover: cannot read the saved data (' + err + '); starting afresh');
    removeRunDependency('dr-data');
  });
});

// Writes the data folder to IndexedDB. IDBFS writes every changed file in one transaction,
// so a reload sees a whole save or none of it; requests during a write run after it.
var drData = { busy: false, again: false, flushes: 0 };
Module.drFlushData = function () {
  if (drData.busy) {
    drData.again = true;
    return;
  }
  drData.busy = true;
  FS.syncfs(false, function (err) {
    drData.busy = false;
    drData.flushes++;
    if (err) console.error('duskrover: cannot write the saved data: ' + err);
    if (drData.again) {
      drData.again = false;
      Module.drFlushData();
    }
  });
};
// For tests and the page: true while a write is in flight or queued.
Module.drDataBusy = function () { return drData.busy || drData.again; };
Module.drDataFlushes = function () { return drData.flushes; };

// Hidden (visibilitychange, handled by the shell), left or frozen: the game pauses and saves.
function drSetFocus(on) {
  if (Module._dr_web_set_focus) Module._dr_web_set_focus(on ? 1 : 0);
}
window.addEventListener('pagehide', function () { drSetFocus(false); });
window.addEventListener('pageshow', function (e) { if (e.persisted) drSetFocus(!document.hidden); });
document.addEventListener('freeze', function () { drSetFocus(false); });
document.addEventListener('resume', function () { drSetFocus(!document.hidden); });

// Browsers start sound only from a user's gesture; a touch's end counts, its start does
// not (and the shell takes touches, so no mouse events follow them).
function drResumeAudio() {
  var ctx = Module.SDL2 && Module.SDL2.audioContext;
  if (ctx && ctx.state === 'suspended') ctx.resume();
}
['touchend', 'mouseup', 'keydown', 'click'].forEach(function (type) {
  window.addEventListener(type, drResumeAudio, true);
});
