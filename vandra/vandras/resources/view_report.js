// The report page: the pie of the groups and categories, lit together with
// its legend and the rows of the table.
'use strict';

function updatePieCharts() {
  VandraCharts.pie(document.getElementById('chart'), document.getElementById('group'));
}

document.addEventListener('DOMContentLoaded', updatePieCharts);
