// The list of periodic jobs ("periodic_jobs"): keeps each job's status (its
// next start) current by polling the XML reply "get_jobs_status" with the
// session cookie. Another set of jobs (a count or an id the table lacks), a
// job enabled or disabled elsewhere (its row shows the other control), or a
// reply this script cannot read, reloads the page.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  if (!document.getElementById('jobs_caption')) return;
  var count = document.querySelectorAll('#periodic_jobs tbody tr').length;

  function update(doc) {
    var root = doc.documentElement;
    if (!root || root.nodeName !== 'jobs') throw new Error('not a job list');
    Vandra.setTime(doc);
    var jobs = root.getElementsByTagName('job');
    if (jobs.length !== count) {
      window.location.reload();
      return false;
    }
    for (var i = 0; i < jobs.length; i++) {
      var row = document.querySelector('#periodic_jobs tr[jid="' + jobs[i].getAttribute('id') + '"]');
      if (!row || row.getAttribute('data-enabled') !== jobs[i].getAttribute('enabled')) {
        window.location.reload();
        return false;
      }
      var cell = row.querySelector('td.status');
      if (cell.textContent !== jobs[i].textContent) cell.textContent = jobs[i].textContent;
    }
    return true;
  }

  Vandra.poll('get_jobs_status', 1000, function (doc) {
    try {
      return update(doc);
    } catch (e) {
      window.location.reload();
      return false;
    }
  });
});
