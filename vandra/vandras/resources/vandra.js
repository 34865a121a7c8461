// Behaviours every page of the web interface shares. The server's
// Content-Security-Policy runs no inline script, so pages ask for these by
// attributes instead of "on..." handlers:
//   <button type='button' data-back>            goes back in the history
//   <select data-submit-mode='N'>               on change: sets the form's hidden
//   <input type='checkbox' data-submit-mode='N'> "submit_mode" field to N and posts the form
//   <input type='checkbox' data-check-all='n'>  checks or clears every box named n
// and page scripts use Vandra.poll and Vandra.setTime.
'use strict';

var Vandra = (function () {
  // A page being left (a form posted, a link followed) no longer reloads
  // itself: a poll answered meanwhile, after Logout ended the session,
  // would bring this page back (and so the plain login) in place of the
  // page asked for.
  var leaving = false;
  window.addEventListener('beforeunload', function () { leaving = true; });
  window.addEventListener('pageshow', function () { leaving = false; });
  document.addEventListener('submit', function () { leaving = true; }, true);

  // Polls an XML reply of this server every ms milliseconds and hands the
  // document to onXml; onXml returns false to stop. A reply that is no XML
  // means the session ended (the server sent the login page): the page
  // reloads, which leads to the login; so does a reply saying that the
  // object polled is gone (404).
  function poll(url, ms, onXml) {
    var stopped = false;
    function once() {
      fetch(url, {credentials: 'same-origin', cache: 'no-store'})
        .then(function (response) {
          var type = response.headers.get('Content-Type') || '';
          if (!response.ok || type.indexOf('xml') < 0) {
            // A page whose object is gone (404) shows that when it is opened again.
            if (!leaving && (response.redirected || response.status === 404 || type.indexOf('html') >= 0)) {
              window.location.reload();
            }
            return null;
          }
          return response.text();
        })
        .then(function (text) {
          if (text === null || text === undefined) return;
          var doc = new DOMParser().parseFromString(text, 'text/xml');
          if (onXml(doc) === false) stopped = true;
        })
        .catch(function () { /* a missed poll is retried */ })
        .finally(function () { if (!stopped) window.setTimeout(once, ms); });
    }
    window.setTimeout(once, ms);
    return function stop() { stopped = true; };
  }

  // Shows the server's time of an XML reply ("stime") in the header.
  function setTime(doc) {
    var root = doc && doc.documentElement;
    var cell = document.getElementById('stime');
    if (root && cell && root.getAttribute('stime')) cell.textContent = root.getAttribute('stime');
  }

  document.addEventListener('DOMContentLoaded', function () {
    document.querySelectorAll('[data-back]').forEach(function (button) {
      button.addEventListener('click', function () { window.history.back(); });
    });
    // A form whose buttons also post "submit_mode" (<button name='submit_mode'
    // value='N'>) keeps its hidden field after them: the button clicked is
    // the first value posted.
    document.querySelectorAll('select[data-submit-mode], input[data-submit-mode]').forEach(function (control) {
      control.addEventListener('change', function () {
        var form = control.form;
        if (!form) return;
        var field = form.querySelector('input[type=hidden][name=submit_mode]');
        if (field) field.value = control.getAttribute('data-submit-mode');
        form.submit();
      });
    });
    document.querySelectorAll('input[data-check-all]').forEach(function (master) {
      master.addEventListener('change', function () {
        var name = master.getAttribute('data-check-all');
        document.querySelectorAll('input[type=checkbox][name="' + name + '"]').forEach(function (box) {
          box.checked = master.checked;
        });
      });
    });
  });

  return {poll: poll, setTime: setTime};
})();
