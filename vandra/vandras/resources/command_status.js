// The page of one command ("command"): keeps its status, counts and picture
// current by polling the XML reply "command_status" with the session cookie,
// and offers Start or Stop as the run allows. A reply this script cannot
// read (the command was deleted, the session ended) reloads the page.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  var section = document.getElementById('command');
  if (!section) return;
  var id = section.getAttribute('data-cid');

  function setText(elementId, text) {
    var element = document.getElementById(elementId);
    if (element && element.textContent !== text) element.textContent = text;
  }

  function setSource(elementId, source) {
    var element = document.getElementById(elementId);
    if (element && element.getAttribute('src') !== source) element.setAttribute('src', source);
  }

  // The share of the walk done; an empty one (no figure yet) makes the bar
  // busy. The bar's title says what the figure is measured against.
  function setProgress(value, basis) {
    var bar = document.getElementById('cs_progress');
    if (!bar) return;
    if (bar.getAttribute('title') !== (basis || '')) bar.setAttribute('title', basis || '');
    if (value === null || value === '') {
      if (bar.hasAttribute('value')) bar.removeAttribute('value');
      setText('cs_percent', '');
      return;
    }
    if (bar.getAttribute('value') !== value) bar.setAttribute('value', value);
    setText('cs_percent', value + ' %');
  }

  function update(doc) {
    var command = doc.documentElement;
    if (!command || command.nodeName !== 'command') throw new Error('not a command status');
    Vandra.setTime(doc);
    setText('cs_status', command.textContent);
    setText('cs_files', command.getAttribute('files'));
    setText('cs_space', command.getAttribute('space'));
    setText('cs_errors', command.getAttribute('errors'));
    setProgress(command.getAttribute('progress'), command.getAttribute('basis'));
    setSource('cs_icon', command.getAttribute('icon'));
    setSource('cs_picture', command.getAttribute('picture'));
    section.setAttribute('data-active', command.getAttribute('active'));
    section.setAttribute('data-status', command.getAttribute('tstatus'));
    return true;
  }

  Vandra.poll('command_status?cid=' + encodeURIComponent(id), 1000, function (doc) {
    try {
      return update(doc);
    } catch (e) {
      window.location.reload();
      return false;
    }
  });
});
