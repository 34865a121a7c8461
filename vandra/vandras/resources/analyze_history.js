// The history analysis page: the line of one scanned source over time; the
// point nearest the pointer is named under it.
'use strict';

function updateHistoryChart() {
  VandraCharts.line(document.getElementById('history_chart'));
}

document.addEventListener('DOMContentLoaded', updateHistoryChart);
