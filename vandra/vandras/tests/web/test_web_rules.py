"""The command rules pages in a real browser: the form of every kind of
rule, rows that follow the operator, the category, attribute and image tag
pickers, nested lists, a changed kind keeping its place, values that are
refused, texts with quotes, markup and odd bytes kept as typed, and rules
that reach the command only when the top list is saved."""
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402

TREE = tempfile.mkdtemp(prefix='vandras-web-rules-')


class RulePages(webtest.WebTestCase):
    server_options = dict(commands=['Rules Cmd=' + TREE, 'Second Cmd=' + TREE])

    def cid(self, name='Rules Cmd'):
        status, _, body = self.http().get('/commands')
        for command in ElementTree.fromstring(body):
            if command.get('name') == name:
                return command.get('id')
        self.fail('no command ' + name)

    def open_rules(self, name='Rules Cmd'):
        """The rules page of a fresh copy of the command."""
        self.open('/edit_command_rules?cid=' + self.cid(name))
        self.assertEqual(self.driver.title, 'Classify Files Matching Rules')

    def button(self, label):
        return super().button(label, 'main .toolbar button, main .toolbar a.button, #rule button')

    def clear_rules(self):
        """Saves an empty top list, so that the next test starts from one
        whatever this one left behind."""
        self.open_rules()
        while self.finds('#rules_table td.tools button'):
            count = len(self.rule_texts())
            self.find('#rules_table tbody tr:first-child td.tools button').click()
            self.wait(lambda: len(self.rule_texts()) == count - 1, message='the deletion')
        self.button('Save').click()
        self.wait(lambda: self.path().startswith('/edit_command?cid='), message='the command form')

    def add_form(self):
        self.button('Add Rule').click()
        self.wait(lambda: self.driver.title == 'Add File Matching Rule', message='the rule form')

    def set_type(self, value):
        old = self.find('#rule_type')
        self.find("#rule_type option[value='%s']" % value).click()
        self.wait(lambda: self._stale(old) and self.finds('#rule_type'), message='the form of the kind')

    def fill(self, **fields):
        for name, value in fields.items():
            element = self.find('#' + name)
            if element.tag_name == 'select':
                self.find("#%s option[value='%s']" % (name, value)).click()
            else:
                element.clear()
                element.send_keys(str(value))

    def save_rule(self):
        self.find('#rule_save').click()
        self.wait(lambda: self.driver.title == 'Classify Files Matching Rules', message='the rule list')

    def rule_texts(self):
        return [td.text for td in self.finds('#rules_table td.rule_text')]

    def shown(self, row_id):
        rows = self.finds('#' + row_id)
        return bool(rows) and rows[0].is_displayed()

    def test_every_kind_has_its_form_and_cancel_takes_the_new_rule_away(self):
        self.login()
        self.open_rules()
        self.assertIn('No file matching rules configured.', self.text('.message'))
        self.shot('rules-empty')
        self.add_form()
        self.assertRegex(self.path(), r'^/add_command_rule\?cid=\d+&pid=R&rid=R\.\d+$')
        kinds = [o.get_attribute('value') for o in self.finds('#rule_type option')]
        self.assertEqual(kinds[:3], ['0', '1', '2'])
        labels = {}
        for kind in kinds[2:] + ['1']:  # from the File Name rule of a new form to every other kind
            with self.subTest(kind=kind):
                self.set_type(kind)
                self.assertEqual(self.find('#rule_type').get_attribute('value'), kind)
                labels[kind] = self.find("label[for='rule_value']").text
                if kind in ('7', '11', '14', '16', '18'):
                    self.shot('rule-form-%s' % kind)
        self.assertEqual(labels['1'], 'File Name:')
        self.assertEqual(labels['7'], 'File Size:')
        self.assertEqual(labels['14'], 'File Category:')
        self.assertEqual(labels['18'], 'Tag Value:')
        self.assertEqual(labels['21'], 'User Name:')
        self.assertEqual(labels['24'], 'Directory:')
        # Cancel takes the new rule away again.
        self.button('Cancel').click()
        self.wait(lambda: self.driver.title == 'Classify Files Matching Rules', message='the rule list')
        self.assertIn('No file matching rules configured.', self.text('.message'))
        # A nested list is edited on its own list page.
        self.add_form()
        self.find("#rule_type option[value='0']").click()
        self.wait(lambda: 'Nested Rules' in self.text('.subtitle'), message='the nested list')

    def test_rows_follow_the_operator(self):
        self.login()
        self.open_rules()
        self.add_form()
        self.set_type(7)  # size: units always, the second value for the ranges
        self.assertTrue(self.shown('rule_units_row'))
        self.assertFalse(self.shown('rule_value2_row'))
        self.fill(rule_operator=5)
        self.assertTrue(self.shown('rule_value2_row'))
        self.assertEqual(self.text("label[for='rule_value2']"), 'To:')
        self.fill(rule_value=10, rule_value2=20, rule_units=1)
        self.shot('rule-form-size-range')
        self.save_rule()
        self.assertEqual(self.rule_texts(), ['File Size In Range 10 - 20 KB'])
        self.add_form()
        self.set_type(10)  # modification age: a calendar operator needs no value
        self.fill(rule_operator=15)
        self.assertFalse(self.shown('rule_value_row'))
        self.assertFalse(self.shown('rule_units_row'))
        self.fill(rule_operator=2)
        self.assertTrue(self.shown('rule_value_row'))
        self.assertTrue(self.shown('rule_units_row'))
        self.fill(rule_value=30, rule_units=0)
        self.save_rule()
        self.add_form()
        self.set_type(12)  # binary pattern: its second value is a position, always shown
        self.assertTrue(self.shown('rule_value2_row'))
        self.assertEqual(self.text("label[for='rule_value2']"), 'Position:')
        self.fill(rule_value='4D 5A', rule_value2=0)
        self.save_rule()
        self.assertEqual(len(self.rule_texts()), 3)
        # Nothing reached the command yet: a fresh copy has no rules.
        self.open_rules()
        self.assertIn('No file matching rules configured.', self.text('.message'))

    def test_pickers(self):
        self.login()
        self.open_rules()
        # Category.
        self.add_form()
        self.set_type(14)
        self.button('Select...').click()
        self.wait(lambda: self.driver.title == 'Select File Category', message='the category picker')
        self.driver.execute_script('window.__stay = 1')
        self.find('#category_filter').send_keys('pdf')
        shown = [label.text for label in self.finds('#category_list label') if label.is_displayed()]
        self.assertIn('PDF document', shown)
        self.assertTrue(all('pdf' in text.lower() for text in shown), shown)
        self.shot('rule-pick-category')
        # Another plug-in's categories come without leaving the page.
        extension = [o for o in self.finds('#category_plugin option') if o.text.startswith('Extension')][0]
        default = self.find('#category_plugin option:checked')
        extension.click()
        self.wait(lambda: 'makes its categories while it classifies' in self.text('#category_list'),
                  message='the other plugin')
        self.assertEqual(self.driver.execute_script('return window.__stay'), 1)
        default.click()
        self.wait(lambda: self.finds("#category_list input[value='PDF document']"), message='the first plugin')
        self.find("#category_list input[value='PDF document']").click()
        self.find('main form.picker button.default').click()
        self.wait(lambda: self.driver.title == 'Add File Matching Rule', message='the rule form again')
        self.assertEqual(self.find('#rule_value').get_attribute('value'), 'PDF document')
        self.assertEqual(self.find('#rule_value2').get_attribute('value'), 'Default File Classification Plugin')
        self.save_rule()
        self.assertEqual(self.rule_texts(), ['File Category Equals "PDF document"'])
        # Attributes.
        self.add_form()
        self.set_type(11)
        self.button('Select...').click()
        self.wait(lambda: self.driver.title == 'Select File Attributes', message='the attribute picker')
        for label in self.finds('ul.attributes label'):
            if label.text in ('Read-only', 'Hidden'):
                label.find_element(webtest.By.TAG_NAME, 'input').click()
        self.shot('rule-pick-attributes')
        self.find('main form.picker button.default').click()
        self.wait(lambda: self.driver.title == 'Add File Matching Rule', message='the rule form again')
        self.assertEqual(self.find('#rule_value').get_attribute('value'), 'Read-only, Hidden')
        self.save_rule()
        self.assertIn('Read-only, Hidden', self.rule_texts()[1])
        # Image tag: the value first, then the tag.
        self.add_form()
        self.set_type(18)
        self.fill(rule_operator=8, rule_value='Canon')
        self.button('Select...').click()
        self.wait(lambda: self.driver.title == 'Select Image Tag', message='the tag picker')
        [label for label in self.finds('ul.exif_tags label') if label.text.startswith('Camera Model')][0].click()
        self.shot('rule-pick-exif')
        self.find('main form.picker button.default').click()
        self.wait(lambda: self.driver.title == 'Add File Matching Rule', message='the rule form again')
        self.assertEqual(self.find('#rule_tag').get_attribute('value'), 'Camera Model')
        self.assertEqual(self.find('#rule_value').get_attribute('value'), 'Canon')
        self.save_rule()
        self.assertEqual(len(self.rule_texts()), 3)
        self.assertIn('"Canon" of Model', self.rule_texts()[2])
        # The categories as XML, for the picker's script.
        status, headers, body = self.http().get('/plugin_get_categories?plugin=1')
        root = ElementTree.fromstring(body)
        self.assertEqual(root.get('plugin'), 'Default File Classification Plugin')
        self.assertGreater(len(root), 100)
        self.assertEqual(self.http().get('/plugin_get_categories?plugin=999')[0], 404)

    def test_nested_lists_kinds_changed_in_place_and_saving(self):
        self.login()
        self.addCleanup(self.clear_rules)
        self.open_rules()
        self.add_form()
        self.find("#rule_type option[value='0']").click()
        self.wait(lambda: 'Nested Rules' in self.text('.subtitle'), message='the nested list')
        nested = self.path()
        for value in ('a', 'b', 'c'):
            self.add_form()
            self.fill(rule_value=value)
            self.save_rule()
        rids = [row.get_attribute('rid') for row in self.finds('#rules_table tbody tr')]
        # The middle rule becomes an extension rule: same id, same place.
        self.find('#rules_table tbody tr:nth-child(2) td.rule_text a').click()
        self.wait(lambda: self.driver.title == 'Edit File Matching Rule', message='the rule form')
        self.set_type(6)
        self.fill(rule_value='jpg png')
        self.save_rule()
        self.assertEqual([row.get_attribute('rid') for row in self.finds('#rules_table tbody tr')], rids)
        self.assertEqual(self.rule_texts()[1], 'Extensions Equals "JPG PNG"')
        # Delete the first with its button.
        self.find('#rules_table tbody tr:first-child td.tools button').click()
        self.wait(lambda: len(self.rule_texts()) == 2, message='the deletion')
        self.assertEqual(self.path(), nested)
        self.find("select.rules_logic option[value='0']").click()
        self.button('Save').click()  # back to the top list, nothing saved yet
        self.wait(lambda: 'Nested Rules' not in self.text('.subtitle'), message='the top list')
        self.assertEqual(self.rule_texts(), ['Nested Rules: Match Any Rule (OR), 2 rules'])
        self.open('/edit_command_rules?cid=' + self.cid('Second Cmd'))  # another command's copy in between
        self.open(nested.replace('rid=R.', 'rid=R.'))
        self.button('Cancel').click()
        self.wait(lambda: 'Nested Rules' not in self.text('.subtitle'), message='the top list')
        self.button('Save').click()
        self.wait(lambda: self.path().startswith('/edit_command?cid='), message='the command form')
        self.open_rules()
        self.assertEqual(self.rule_texts(), ['Nested Rules: Match Any Rule (OR), 2 rules'])
        self.shot('rules-saved')

    def test_values_are_checked_and_kept_as_typed(self):
        self.login()
        self.open_rules()
        typed = 'a\'b "c" <script>x</script> \\xFF'
        self.add_form()
        self.fill(rule_value=typed, rule_operator=10)
        self.save_rule()
        self.assertEqual(self.rule_texts(), ['File Name Contains "%s"' % typed])
        self.assertEqual(self.driver.execute_script('return document.querySelectorAll("#content script").length'), 0)
        self.find('#rules_table td.rule_text a').click()
        self.wait(lambda: self.driver.title == 'Edit File Matching Rule', message='the rule form')
        self.assertEqual(self.find('#rule_value').get_attribute('value'), typed)
        self.shot('rule-form-hostile')
        form_path = self.path()
        token = self.token()
        rid = re.search(r'rid=([R0-9.]+)', form_path).group(1)
        http = self.http()
        for fields, text in (
                ({'rule_type': '16', 'rule_value': '2020/13/45'}, 'Invalid date'),
                ({'rule_type': '1', 'rule_value': ''}, 'Enter the File Name to compare with.'),
                ({'rule_type': '1', 'rule_operator': '19', 'rule_value': '('}, ''),
                ({'rule_type': '1', 'rule_operator': '14'}, 'The operator is not valid for this rule'),
                ({'rule_type': '99'}, 'Invalid rule type - 99'),
                ({}, 'cannot get rule type post data'),
        ):
            with self.subTest(fields=fields):
                fields = dict(fields, token=token, rid=rid, submit_mode='SAVE')
                if fields.get('rule_type') in ('1', '16'):
                    # First the kind (a change of kind shows its form), then its values.
                    http.post(form_path, {'token': token, 'rid': rid, 'rule_type': '7', 'submit_mode': 'SAVE'})
                    http.post(form_path, {'token': token, 'rid': rid, 'rule_type': fields['rule_type'],
                                          'submit_mode': 'SAVE'})
                status, _, body = http.post(form_path, fields)
                self.assertEqual(status, 400, body[-400:])
                self.assertIn(text.encode(), body)
        self.open(form_path)
        self.set_type(7)
        self.fill(rule_value='ten')
        self.find('#rule_save').click()
        self.wait(lambda: 'Enter a number as the rule value.' in self.text('.message'), message='the refusal')
        self.shot('rule-refused')
        for path in ('/edit_command_rule?cid=4242&pid=R', '/rule_select_category?cid=4242&rid=R.1'):
            self.open(path)
            self.assertIn('Invalid command ID - 4242', self.text('.message'))
        self.open('/edit_command_rules?cid=%s&rid=R.999' % self.cid())
        self.assertIn('Invalid nested rules ID - R.999', self.text('.message'))


if __name__ == '__main__':
    webtest.main()
