// What the pointer shows on the charts the server draws (inline SVG): the
// report page's and the analysis pages' pies and the history line. The
// figures come from the hidden tables the pages write ('chart_data',
// 'history_data', 'yaxis_format'); the page scripts (view_report.js,
// analyze_hosts.js, analyze_users.js, analyze_history.js) call these.
'use strict';

var VandraCharts = (function () {
  // The cells of each row of a hidden table, as texts.
  function readTable(id) {
    var table = document.getElementById(id);
    var rows = [];
    if (!table) return rows;
    table.querySelectorAll('tr').forEach(function (row) {
      var cells = [];
      row.querySelectorAll('td').forEach(function (cell) { cells.push(cell.textContent); });
      rows.push(cells);
    });
    return rows;
  }

  function caption(container) {
    var line = document.createElement('div');
    line.className = 'chart_caption';
    line.setAttribute('aria-live', 'polite');
    container.appendChild(line);
    return line;
  }

  // A slice, its legend line and its table row light up together, and the
  // caption under the pie names the slice.
  function pie(container, table) {
    if (!container) return;
    var slices = readTable('chart_data');
    var line = caption(container);
    var marked = [];
    function show(index) {
      marked.forEach(function (element) { element.classList.remove('active'); });
      marked = [];
      if (index === null) {
        line.textContent = '';
        return;
      }
      var selector = '[data-index="' + index + '"]';
      container.querySelectorAll(selector).forEach(function (element) { marked.push(element); });
      if (table) table.querySelectorAll('tr' + selector).forEach(function (element) { marked.push(element); });
      marked.forEach(function (element) { element.classList.add('active'); });
      var slice = slices[Number(index)];
      line.textContent = slice ? slice[0] : '';
    }
    var targets = Array.prototype.slice.call(container.querySelectorAll('.slice, .chart_legend li'));
    if (table) targets = targets.concat(Array.prototype.slice.call(table.querySelectorAll('tbody tr[data-index]')));
    targets.forEach(function (element) {
      element.addEventListener('mouseenter', function () { show(element.getAttribute('data-index')); });
      element.addEventListener('mouseleave', function () { show(null); });
    });
    container.setAttribute('data-slices', String(slices.length));
  }

  // The point nearest the pointer is marked and named under the chart.
  function line(container) {
    if (!container) return;
    var svg = container.querySelector('svg');
    var points = readTable('history_data');
    var axis = readTable('yaxis_format');
    var unit = axis.length ? axis[0][1].replace(/^[-0-9.]+\s*/, '') : '';
    var readout = caption(container);
    var circles = svg ? svg.querySelectorAll('.point') : [];
    if (!svg || !circles.length) return;
    var current = null;
    svg.addEventListener('mousemove', function (event) {
      var matrix = svg.getScreenCTM();
      if (!matrix) return;
      var spot = svg.createSVGPoint();
      spot.x = event.clientX;
      spot.y = event.clientY;
      var x = spot.matrixTransform(matrix.inverse()).x;
      var nearest = 0;
      for (var i = 1; i < circles.length; i++) {
        if (Math.abs(circles[i].cx.baseVal.value - x) < Math.abs(circles[nearest].cx.baseVal.value - x)) nearest = i;
      }
      if (current !== null) circles[current].classList.remove('active');
      current = nearest;
      circles[nearest].classList.add('active');
      var point = points[nearest];
      if (point) readout.textContent = point[2] + ': ' + Number(point[1]).toFixed(2) + ' ' + unit;
    });
    svg.addEventListener('mouseleave', function () {
      if (current !== null) circles[current].classList.remove('active');
      current = null;
      readout.textContent = '';
    });
    container.setAttribute('data-points', String(points.length));
  }

  return {pie: pie, line: line};
})();
