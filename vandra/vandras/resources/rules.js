// The rule pages ("edit_command_rules", the rule form and its pickers).
// - The rule form: the rows of a rule's units and second value show only for
//   the operators that use them (each row lists them in data-ops); a new
//   rule type posts the form (data-submit-mode), and the server answers with
//   the form of that type.
// - The category picker: another plug-in's categories are fetched
//   ("plugin_get_categories") and listed without leaving the page, and a
//   filter narrows the long lists. Without this script the picker's Show
//   button loads the page of the other plug-in.
'use strict';

(function () {
  function followOperator() {
    var operator = document.getElementById('rule_operator');
    if (!operator) return;
    var rows = document.querySelectorAll('#rule tr[data-ops]');
    function update() {
      rows.forEach(function (row) {
        var ops = row.getAttribute('data-ops').split(' ');
        row.style.display = ops.indexOf(operator.value) >= 0 ? 'table-row' : 'none';
      });
    }
    operator.addEventListener('change', update);
    update();
  }

  function addFilter(list) {
    var filter = document.createElement('input');
    filter.type = 'search';
    filter.id = 'category_filter';
    filter.placeholder = 'Find a category';
    filter.setAttribute('aria-label', 'Find a category');
    list.parentNode.insertBefore(filter, list);
    filter.addEventListener('input', function () {
      var text = filter.value.toLowerCase();
      list.querySelectorAll('fieldset').forEach(function (group) {
        var shown = 0;
        group.querySelectorAll('label').forEach(function (label) {
          var match = label.textContent.toLowerCase().indexOf(text) >= 0;
          label.hidden = !match;
          if (match) shown++;
        });
        group.hidden = shown === 0;
      });
    });
    return filter;
  }

  function showCategories(list, doc, current) {
    var root = doc.documentElement;
    if (!root || root.nodeName !== 'categories') throw new Error('not a category list');
    document.getElementById('category_plugin_name').value = root.getAttribute('plugin');
    list.textContent = '';
    var categories = root.getElementsByTagName('category');
    if (categories.length === 0) {
      var hint = document.createElement('p');
      hint.className = 'hint';
      hint.textContent = 'This plugin makes its categories while it classifies (' + root.getAttribute('mode') +
          '); enter the category in the rule form.';
      list.appendChild(hint);
      return;
    }
    var group = null;
    var set = null;
    for (var i = 0; i < categories.length; i++) {
      var name = categories[i].getAttribute('group');
      if (!set || name !== group) {
        group = name;
        set = document.createElement('fieldset');
        var legend = document.createElement('legend');
        legend.textContent = name;
        set.appendChild(legend);
        list.appendChild(set);
      }
      var label = document.createElement('label');
      label.className = 'check';
      var radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'rule_value';
      radio.value = categories[i].textContent;
      radio.checked = radio.value === current;
      label.appendChild(radio);
      label.appendChild(document.createTextNode(' ' + categories[i].textContent));
      set.appendChild(label);
    }
  }

  function followPlugin() {
    var plugin = document.getElementById('category_plugin');
    var list = document.getElementById('category_list');
    if (!plugin || !list) return;
    var filter = addFilter(list);
    plugin.addEventListener('change', function () {
      var checked = list.querySelector('input[type=radio]:checked');
      fetch('plugin_get_categories?plugin=' + encodeURIComponent(plugin.value),
            {credentials: 'same-origin', cache: 'no-store'})
        .then(function (response) {
          if (!response.ok || (response.headers.get('Content-Type') || '').indexOf('xml') < 0) {
            throw new Error('no category list');
          }
          return response.text();
        })
        .then(function (text) {
          showCategories(list, new DOMParser().parseFromString(text, 'text/xml'), checked ? checked.value : '');
          filter.value = '';
        })
        .catch(function () {
          plugin.form.submit(); // the page of that plug-in
        });
    });
  }

  document.addEventListener('DOMContentLoaded', function () {
    followOperator();
    followPlugin();
  });
})();
