// The classify page ("classify"): the directories are asked for only when
// directories or network shares are to be classified, not all hard disks.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  var mode = document.getElementById('classify_locations_mode');
  var value = document.getElementById('classify_locations_value');
  if (!mode || !value) return;
  var DIRECTORIES = '1';

  function updateClassifyControls() {
    value.disabled = mode.value !== DIRECTORIES;
    value.required = mode.value === DIRECTORIES;
  }

  function classifyLocationsModeChanged() {
    updateClassifyControls();
    if (!value.disabled) value.focus();
  }

  mode.addEventListener('change', classifyLocationsModeChanged);
  updateClassifyControls();
});
