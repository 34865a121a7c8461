// The job form ("add_job", "edit_job"): the time of day matters for jobs
// run every so many days or weeks, the day of the week for weekly jobs; the
// rows of the others are hidden (their values are kept).
'use strict';

document.addEventListener('DOMContentLoaded', function () {
  var units = document.getElementById('job_units');
  var timeRow = document.getElementById('job_time_row');
  var dayRow = document.getElementById('job_day_row');
  if (!units || !timeRow || !dayRow) return;
  var DAYS = '3';
  var WEEKS = '4';

  function jobTimeUnitsChanged() {
    timeRow.hidden = units.value !== DAYS && units.value !== WEEKS;
    dayRow.hidden = units.value !== WEEKS;
  }

  units.addEventListener('change', jobTimeUnitsChanged);
  jobTimeUnitsChanged();
});
