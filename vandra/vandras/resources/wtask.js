// The progress page of a background web task ("wtask"): polls the task's
// state ("wtask_status") until it has finished and shows its text, its link
// and its picture.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  var caption = document.getElementById('wtask_status');
  if (!caption) return;
  var id = caption.getAttribute('data-wt');
  Vandra.poll('wtask_status?wt=' + encodeURIComponent(id), 1000, function (doc) {
    var task = doc.documentElement;
    if (!task || task.nodeName !== 'wtask') return true;
    Vandra.setTime(doc);
    var status = task.getAttribute('status');
    var text = task.textContent;
    var link = task.getAttribute('slink');
    var line = document.getElementById('status_string');
    line.textContent = '';
    if (link) {
      var anchor = document.createElement('a');
      anchor.setAttribute('href', link);
      anchor.textContent = text;
      line.appendChild(anchor);
    } else {
      line.textContent = text;
    }
    line.className = status === '0' ? 'failed' : '';
    var active = status === '10' || status === '11' || status === '14';
    document.getElementById('status_image').setAttribute('src',
        active ? 'resources/job_active.gif' : 'resources/job_completed.png');
    document.body.setAttribute('data-task-status', status);
    return active;
  });
});
