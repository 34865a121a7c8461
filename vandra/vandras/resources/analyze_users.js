// The users analysis page: the pie of the selected users.
'use strict';

function updatePieChart() {
  VandraCharts.pie(document.getElementById('users_chart'), null);
}

document.addEventListener('DOMContentLoaded', updatePieChart);
