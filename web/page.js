// The page around the game: checks what it needs before loading anything, reads its settings
// from the address, shows the loading bar and any message, and keeps the name field's <input>.
(function () {
  'use strict';
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var message = document.getElementById('message');
  var canvas = document.getElementById('canvas');
  var nameInput = document.getElementById('name');
  var fieldWanted = false;

  function fail(html) {
    message.innerHTML = html;
    message.hidden = false;
    loading.hidden = true;
  }
  function escapeHtml(s) {
    return String(s).replace(/[&<>"]/g, function (c) { return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]; });
  }

  // The program and its data are fetched, which a page opened from a file cannot do.
  if (location.protocol === 'file:') {
    fail('<p><b>Morvane needs to be served, not opened as a file.</b></p>' +
         '<p>Run <code>make web-serve</code> and open the address it prints.</p>');
    return;
  }
  var probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    fail('<p><b>This browser has no WebGL 2, which Morvane needs.</b></p>' +
         '<p>Try a current Chrome, Firefox, Safari or Edge, or turn on hardware acceleration.</p>');
    return;
  }
  var lose = probe.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();

  // ?bot&seed=3&size=540x960&maxPixelRatio=1&rewardedVideoReady=false: the program checks each.
  var settings = {};
  new URLSearchParams(location.search).forEach(function (value, key) { settings[key] = value; });

  function setProgress(done, total, text) {
    if (total > 0) fill.style.width = Math.min(100, Math.round(100 * done / total)) + '%';
    if (text) statusLine.textContent = text;
  }

  var Module = window.Module = {
    canvas: canvas,
    morvaneSettings: settings,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    // The file packager reports "Downloading data... (done/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) setProgress(+m[1], +m[2], 'Loading… ' + Math.round(+m[2] / 1048576 * 10) / 10 + ' MB');
      else if (text) statusLine.textContent = text.replace(/\.\.\./g, '…');
    },
    onMorvaneFirstFrame: function () { loading.hidden = true; },
    morvaneFailed: function (why) {
      fail('<p><b>Morvane cannot start here.</b></p><p>' + escapeHtml(why) + '</p>');
    },
    onAbort: function (what) {
      fail('<p><b>Morvane stopped.</b></p><p>' + escapeHtml(what) + '</p><p>Reloading the page starts it again.</p>');
    },
    // The game's text field, laid over by the page's <input> (engine/web/browser/PageTextField.h).
    morvanePlaceField: function (shown, x, y, w, h, text, maxLength) {
      fieldWanted = !!shown;
      if (!shown) {
        if (document.activeElement !== nameInput) nameInput.style.display = 'none';
        return;
      }
      var box = canvas.getBoundingClientRect(), stage = canvas.parentNode.getBoundingClientRect();
      nameInput.style.left = (box.left - stage.left + x) + 'px';
      nameInput.style.top = (box.top - stage.top + y) + 'px';
      nameInput.style.width = w + 'px';
      nameInput.style.height = h + 'px';
      // 16 px at least: a phone zooms the page into a smaller field.
      nameInput.style.fontSize = Math.max(16, Math.round(h * 0.5)) + 'px';
      if (maxLength > 0) nameInput.maxLength = maxLength; else nameInput.removeAttribute('maxLength');
      if (document.activeElement !== nameInput) nameInput.value = text;
      nameInput.style.display = 'block';
    }
  };

  function toGame(kind, text) {
    if (Module.ccall) Module.ccall('morvane_name_input', null, ['number', 'string'], [kind, text]);
  }
  var cancelled = false;
  nameInput.addEventListener('focus', function () { cancelled = false; toGame(0, nameInput.value); });
  // Input methods (pinyin and the like) compose first; only what they hand over is typed.
  nameInput.addEventListener('input', function (e) { if (!e.isComposing) toGame(1, nameInput.value); });
  nameInput.addEventListener('compositionend', function () { toGame(1, nameInput.value); });
  nameInput.addEventListener('keydown', function (e) {
    if (e.key === 'Enter') nameInput.blur();
    if (e.key === 'Escape') { cancelled = true; nameInput.blur(); }
  });
  nameInput.addEventListener('blur', function () {
    toGame(cancelled ? 3 : 2, nameInput.value);
    // The game says where the field is only when that changes: it stays unless the game hid it.
    if (!fieldWanted) nameInput.style.display = 'none';
  });
  // A touch on the game ends the typing (the game takes the touch, so the focus does not move).
  ['touchstart', 'mousedown'].forEach(function (type) {
    canvas.addEventListener(type, function () { if (document.activeElement === nameInput) nameInput.blur(); }, true);
  });

  window.addEventListener('error', function (e) {
    if (!message.hidden) return;
    fail('<p><b>Morvane stopped.</b></p><p>' + escapeHtml(e.message || e) + '</p>');
  });

  var script = document.createElement('script');
  script.src = 'morvane.js';
  script.async = true;
  script.onerror = function () {
    fail('<p><b>The game could not be loaded.</b></p><p>Check the connection and reload the page.</p>');
  };
  document.body.appendChild(script);
})();
