// The options page of a command ("edit_command_options"): the report format
// and file are only asked for while "Always Save" is checked, and a report
// into the SQL database needs no file. A field that is switched off is not
// posted, so the command keeps its value.
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  var save = document.getElementById('command_save_report');
  var format = document.getElementById('command_report_format');
  var file = document.getElementById('command_report_file');
  if (!save || !format || !file) return;
  var SQL_DATABASE = '4';

  function reportFormatChanged() {
    file.disabled = !save.checked || format.value === SQL_DATABASE;
  }

  function saveReportClicked() {
    format.disabled = !save.checked;
    reportFormatChanged();
  }

  save.addEventListener('click', saveReportClicked);
  format.addEventListener('change', reportFormatChanged);
  saveReportClicked();
});
