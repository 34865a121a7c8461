// The home page ("status"): keeps the table of commands current by polling
// the XML reply "commands" with the session cookie. A change of the command
// list (another count or change stamp) reloads the page, which draws the
// new list; so does any reply this script cannot read.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  var caption = document.getElementById('commands_status');
  if (!caption) return;
  var count = caption.getAttribute('data-ccount');
  var stamp = caption.getAttribute('data-cstatus');

  function setText(row, selector, text) {
    var cell = row.querySelector(selector);
    if (cell && cell.textContent !== text) cell.textContent = text;
  }

  function update(doc) {
    var root = doc.documentElement;
    if (!root || root.nodeName !== 'commands') throw new Error('not a command list');
    Vandra.setTime(doc);
    if (root.getAttribute('ccount') !== count || root.getAttribute('cstatus') !== stamp) {
      window.location.reload();
      return false;
    }
    var commands = root.getElementsByTagName('command');
    for (var i = 0; i < commands.length; i++) {
      var command = commands[i];
      var row = document.querySelector('#commands_table tr[cid="' + command.getAttribute('id') + '"]');
      if (!row) {
        window.location.reload();
        return false;
      }
      var icon = row.querySelector('img.status_icon');
      if (icon && icon.getAttribute('src') !== command.getAttribute('icon')) {
        icon.setAttribute('src', command.getAttribute('icon'));
      }
      if (icon) icon.setAttribute('title', command.textContent);
      setText(row, 'td.status', command.textContent);
      setText(row, 'td.files', command.getAttribute('files'));
      setText(row, 'td.space', command.getAttribute('space'));
      setText(row, 'td.errors', command.getAttribute('errors'));
      row.setAttribute('data-active', command.getAttribute('active'));
    }
    return true;
  }

  Vandra.poll('commands', 1000, function (doc) {
    try {
      return update(doc);
    } catch (e) {
      // What this script cannot read, a fresh page shows.
      window.location.reload();
      return false;
    }
  });
});
