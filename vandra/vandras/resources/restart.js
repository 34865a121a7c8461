// The page shown while the server restarts. The restart ends every web
// session, so the page asks for a page of the session every second: once
// the answer leads to the login (the server is back, the session gone), the
// browser goes there. While the server is away the requests fail and are
// tried again.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  function check() {
    fetch('about', {cache: 'no-store', credentials: 'same-origin'})
      .then(function (response) {
        if (response.url.indexOf('/login') >= 0) {
          window.location.assign('login');
          return;
        }
        window.setTimeout(check, 1000);
      })
      .catch(function () { window.setTimeout(check, 1000); });
  }
  window.setTimeout(check, 1000);
});
