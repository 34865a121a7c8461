// The settings forms: a check box of class 'cenable' switches the fields of
// its row on and off (the cell marked data-enabled-by with its name). A
// field that is off is not posted, so the server keeps what it stores.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  document.querySelectorAll('input[type=checkbox].cenable').forEach(function (box) {
    var cells = document.querySelectorAll('[data-enabled-by="' + box.name + '"]');
    function apply() {
      cells.forEach(function (cell) {
        cell.querySelectorAll('input, select').forEach(function (field) { field.disabled = !box.checked; });
        cell.classList.toggle('off', !box.checked);
      });
    }
    box.addEventListener('change', apply);
    apply();
  });
});
