// The hosts analysis page: the pie of the selected hosts.
'use strict';

function updatePieChart() {
  VandraCharts.pie(document.getElementById('hosts_chart'), null);
}

document.addEventListener('DOMContentLoaded', updatePieChart);
