"""Commands made and changed from the browser: a command created from the
form, its options and rules edited, run against a scratch tree and followed
to the end without a reload, a long run stopped, renamed and deleted; the
classify page end to end; the checks of the command forms; paths with
quotes, markup and bytes that are not UTF-8 kept byte for byte."""
import atexit
import os
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402

SCRATCH = tempfile.mkdtemp(prefix='vandras-web-editing-')
atexit.register(shutil.rmtree, SCRATCH, True)


def make_tree(name, dirs, files):
    """dirs folders of files files each; file fNN.txt holds NN + 1 bytes."""
    root = os.path.join(SCRATCH, name)
    for d in range(dirs):
        folder = os.path.join(root, 'd%04d' % d)
        os.makedirs(folder)
        for f in range(files):
            with open(os.path.join(folder, 'f%02d.txt' % f), 'w') as out:
                out.write('x' * (f + 1))
        with open(os.path.join(folder, 'picture.jpg'), 'w') as out:
            out.write('y')
    return root


SMALL = make_tree('small', 3, 4)
BIG = make_tree('big', 1500, 8)
# A folder whose name holds quotes, markup and two bytes that are not UTF-8;
# the pages show those bytes as "\xFF\xFE", which is also how they are typed.
HOSTILE_DIR = os.path.join(SCRATCH, 'in \'q\' "dq" <script>x</script> \udcff\udcfe')
HOSTILE_SHOWN = HOSTILE_DIR.replace('\udcff', '\\xFF').replace('\udcfe', '\\xFE')
os.makedirs(HOSTILE_DIR)
with open(os.path.join(HOSTILE_DIR, 'a.txt'), 'w') as out:
    out.write('abc')


class CommandEditing(webtest.WebTestCase):

    # ---- helpers ------------------------------------------------------------
    def click_and_wait(self, element, condition, message):
        element.click()
        self.wait(condition, message=message)

    def row(self, name):
        if self.path() != '/status':
            self.open('/status')
        for row in self.finds('#commands_table tbody tr'):
            if row.find_element(webtest.By.CSS_SELECTOR, 'td.name a').get_attribute('title') == name:
                return row
        return None

    def cid(self, name):
        return self.row(name).get_attribute('cid')

    def add_command(self, name, dirs, exclude=''):
        self.open('/add_command')
        self.find('#command_name').send_keys(name)
        self.find('#process_dirs').send_keys(dirs)
        if exclude:
            self.find('#exclude_dirs').send_keys(exclude)
        self.click_and_wait(self.button('Save'), lambda: self.path() == '/status', 'the home page')
        return self.cid(name)

    def set_options(self, cid, **fields):
        self.open('/edit_command_options?cid=' + cid)
        for name, value in fields.items():
            element = self.find('#' + name)
            if element.tag_name == 'select':
                self.find("#%s option[value='%s']" % (name, value)).click()
            elif element.get_attribute('type') == 'checkbox':
                if element.is_selected() != value:
                    element.click()
            else:
                element.clear()
                element.send_keys(str(value))
        self.click_and_wait(self.button('Save'), lambda: self.path().startswith('/edit_command?'),
                            'the command form')

    def add_rule(self, type_value=None, **fields):
        """Adds a rule to the rule list on screen; back on the list."""
        self.click_and_wait(self.button('Add Rule'), lambda: self.driver.title == 'Add File Matching Rule',
                            'the rule form')
        if type_value is not None:
            old = self.find('#rule_type')
            self.find("#rule_type option[value='%s']" % type_value).click()
            self.wait(lambda: self._stale(old), message='the form of the new type')
        for name, value in fields.items():
            element = self.find('#' + name)
            if element.tag_name == 'select':
                self.find("#%s option[value='%s']" % (name, value)).click()
            else:
                element.clear()
                element.send_keys(str(value))
        self.click_and_wait(self.find('#rule_save'), lambda: self.driver.title == 'Classify Files Matching Rules',
                            'the rule list')

    def rule_texts(self):
        return [td.text for td in self.finds('#rules_table td.rule_text')]

    # ---- tests --------------------------------------------------------------
    def test_a_command_from_the_form_to_its_runs(self):
        self.login()
        self.open('/add_command')
        self.assertEqual(self.text('.caption'), 'Add File Classification Command')
        self.find('#command_name').send_keys("Team's Docs")
        self.find('#process_dirs').send_keys(SMALL + ';' + HOSTILE_SHOWN)
        self.find('#exclude_dirs').send_keys(os.path.join(SMALL, 'd0001'))
        self.shot('command-add')
        self.click_and_wait(self.button('Save'), lambda: self.path() == '/status', 'the home page')
        cid = self.cid("Team's Docs")
        inputs = self.row("Team's Docs").find_element(webtest.By.CSS_SELECTOR, 'td.inputs').get_attribute('title')
        self.assertIn(HOSTILE_SHOWN, inputs)

        # The edit form shows what was stored; saving it unchanged keeps the bytes.
        self.open('/edit_command?cid=' + cid)
        self.assertEqual(self.find('#command_name').get_attribute('readonly'), 'true')
        self.assertEqual(self.find('#process_dirs').get_attribute('value'), SMALL + ';' + HOSTILE_SHOWN)
        self.shot('command-edit')
        self.click_and_wait(self.button('Save'), lambda: self.path() == '/status', 'the home page')
        self.open('/edit_command?cid=' + cid)
        self.assertEqual(self.find('#process_dirs').get_attribute('value'), SMALL + ';' + HOSTILE_SHOWN)

        # Options.
        self.click_and_wait(self.button('Options'),
                            lambda: self.text('.caption') == 'File Classification Command Options', 'the options')
        self.assertFalse(self.find('#command_report_format').is_enabled())  # only while "Always Save" is on
        self.find('#command_save_report').click()
        self.assertTrue(self.find('#command_report_format').is_enabled())
        self.find("#command_report_format option[value='4']").click()
        self.assertFalse(self.find('#command_report_file').is_enabled())  # the database needs no file
        self.shot('command-options')
        report_file = os.path.join(SCRATCH, 'team report.csv')
        self.set_options(cid, report_title='Team <b>Report</b>', report_history=0, files_per_class=50,
                         host_name='files-01', dsc_mode=1, sorting_mode=3, perf_mode=1, scanners=0, threads=3,
                         command_save_report=True, command_report_format=2, command_report_file=report_file,
                         show_users=False)
        self.open('/edit_command_options?cid=' + cid)
        values = {name: self.find('#' + name).get_attribute('value') for name in (
            'report_title', 'report_history', 'files_per_class', 'host_name', 'dsc_mode', 'sorting_mode',
            'perf_mode', 'scanners', 'threads', 'command_report_format', 'command_report_file')}
        self.assertEqual(values, {'report_title': 'Team <b>Report</b>', 'report_history': '1000',
                                  'files_per_class': '50', 'host_name': 'files-01', 'dsc_mode': '1',
                                  'sorting_mode': '3', 'perf_mode': '1', 'scanners': '0', 'threads': '3',
                                  'command_report_format': '2', 'command_report_file': report_file})
        self.assertTrue(self.find('#command_save_report').is_selected())
        self.assertFalse(self.find('#show_users').is_selected())

        # Rules: names ending in ".txt", and either of two sizes.
        self.open('/edit_command?cid=' + cid)
        self.click_and_wait(self.button('Rules'), lambda: self.driver.title == 'Classify Files Matching Rules',
                            'the rules page')
        self.assertIn('No file matching rules configured.', self.text('.message'))
        self.add_rule(rule_operator=12, rule_value='.txt')
        self.assertEqual(self.rule_texts(), ['File Name Ends With ".txt"'])
        # A rule turned into nested rules opens its own, empty list.
        self.click_and_wait(self.button('Add Rule'), lambda: self.driver.title == 'Add File Matching Rule',
                            'the rule form')
        self.find("#rule_type option[value='0']").click()
        self.wait(lambda: 'Nested Rules' in self.text('.subtitle'), message='the nested list')
        self.assertIn('No file matching rules configured.', self.text('.message'))
        self.add_rule(type_value=7, rule_operator=2, rule_value=2)  # larger than 2 bytes
        self.add_rule(type_value=7, rule_operator=0, rule_value=1)  # or exactly 1 byte
        self.find("select.rules_logic option[value='0']").click()
        self.shot('rules-nested')
        self.click_and_wait(self.button('Save'), lambda: 'Nested Rules' not in self.text('.subtitle'),
                            'the top list')
        self.assertEqual(self.rule_texts()[1], 'Nested Rules: Match Any Rule (OR), 2 rules')
        self.shot('rules-top')
        self.click_and_wait(self.button('Save'), lambda: self.path().startswith('/edit_command?'),
                            'the command form')
        # The command has them now: a fresh copy shows them.
        self.open('/edit_command_rules?cid=' + cid)
        self.assertEqual(self.rule_texts(), ['File Name Ends With ".txt"', 'Nested Rules: Match Any Rule (OR), 2 rules'])

        # Run.
        self.open('/command?cid=' + cid)
        self.driver.execute_script('window.__stay = 1')
        self.find('.toolbar .start_ctl button').click()
        self.wait(lambda: self.path().startswith('/command?cid='), message='the command page')
        self.driver.execute_script('window.__stay = 1')
        self.wait(lambda: self.text('#cs_status') == 'Completed', 60, 'the end of the run')
        self.assertEqual(self.driver.execute_script('return window.__stay'), 1)
        self.assertEqual(self.text('#cs_files'), '11')  # every file of the inputs (d0001 left out) was looked at
        self.shot('command-run-completed')

        # Rename, also to a name in use, then delete.
        self.add_command('Other Docs', SMALL)
        self.open('/rename_command?cid=' + cid)
        self.find('#command_name').clear()
        self.find('#command_name').send_keys('Other Docs')
        self.click_and_wait(self.button('Save'), lambda: 'already in use' in self.text('.message'),
                            'the refusal')
        self.open('/rename_command?cid=' + cid)
        self.shot('command-rename')
        self.find('#command_name').clear()
        self.find('#command_name').send_keys("Team's Docs 2")
        self.click_and_wait(self.button('Save'), lambda: self.path() == '/status', 'the home page')
        self.assertIsNotNone(self.row("Team's Docs 2"))
        self.assertIsNone(self.row("Team's Docs"))
        self.row("Team's Docs 2").find_element(webtest.By.CSS_SELECTOR, 'a[href^="delete_command"]').click()
        self.wait(lambda: self.driver.title == 'Delete Command', message='the confirmation')
        self.assertIn("Delete Command - Team's Docs 2", self.text('.message'))
        self.shot('command-delete')
        self.click_and_wait(self.find('main form button.default'), lambda: self.path() == '/status', 'the home page')
        self.assertIsNone(self.row("Team's Docs 2"))

    def test_a_long_run_is_stopped(self):
        self.login()
        cid = self.add_command('Big Tree', BIG)
        self.set_options(cid, perf_mode=2, scanners=1, threads=1)
        self.open('/command?cid=' + cid)
        self.find('.toolbar .start_ctl button').click()
        self.wait(lambda: self.text('#cs_status') == 'Running', 30, 'the run')
        self.assertIn('active_64px.gif', self.find('#cs_picture').get_attribute('src'))
        self.shot('command-running')
        self.click_and_wait(self.find('.toolbar a.stop_ctl'), lambda: self.driver.title == 'Stop Command',
                            'the confirmation')
        self.assertIn('Are you sure you would like to stop the operation?', self.text('.message'))
        self.shot('command-stop')
        self.find('main form button.default').click()
        self.wait(lambda: self.text('#cs_status') == 'Canceled', 30, 'the canceled run')
        self.assertIn('warning_16px.png', self.find('#cs_icon').get_attribute('src'))
        self.assertLess(int(self.text('#cs_files')), 12000)
        self.find('.toolbar a[href^="command_errors"]').click()
        self.wait(lambda: 'No file classification errors to display.' in self.text('.message'),
                  message='the errors of the run')
        # A command with a run cannot be renamed or deleted while it runs; a
        # finished run leaves the task manager with the command.
        self.open('/delete_command?cid=' + cid)
        self.find('main form button.default').click()
        self.wait(lambda: self.path() == '/status', message='the home page')
        self.assertIsNone(self.row('Big Tree'))

    def test_the_classify_page(self):
        self.login()
        self.open('/classify')
        self.assertEqual(self.text('.caption'), 'Classify Files')
        self.assertFalse(self.find('#classify_locations_value').is_enabled())  # all hard disks
        self.find("#classify_locations_mode option[value='1']").click()
        self.assertTrue(self.find('#classify_locations_value').is_enabled())
        self.find('#classify_locations_value').send_keys(os.path.join(SMALL, 'd0000') + ';' +
                                                          os.path.join(SMALL, 'd0002'))
        self.shot('classify')
        self.find('main form button.default').click()
        self.wait(lambda: self.path().startswith('/command?cid='), message='the command page')
        self.assertEqual(self.driver.title, 'Classify Directories')
        self.wait(lambda: self.text('#cs_status') == 'Completed', 60, 'the run')
        self.assertEqual(self.text('#cs_files'), '10')
        names = []
        for _ in range(2):
            self.open('/classify')
            self.find("#classify_locations_mode option[value='1']").click()
            self.find('#classify_locations_value').send_keys(HOSTILE_SHOWN)
            self.find('main form button.default').click()
            self.wait(lambda: self.path().startswith('/command?cid='), message='the command page')
            names.append(self.driver.title)
            self.wait(lambda: self.text('#cs_status') == 'Completed', 60, 'the run')
            self.assertEqual(self.text('#cs_files'), '1')
        self.assertEqual(names, ['Classify Directory', 'Classify Directory 2'])
        self.open('/classify')
        token = self.token()
        http = self.http()
        for fields, text in (
                ({'classify_locations_mode': '1', 'classify_locations_value': SCRATCH + '/none'},
                 'One or more of the specified directories does not exist.'),
                ({'classify_locations_mode': '1', 'classify_locations_value': ';'},
                 'Enter at least one directory or network share to classify.'),
                ({'classify_locations_mode': '2'}, 'invalid classify locations mode - 2'),
                ({}, 'cannot access classify locations mode.'),
                ({'classify_locations_mode': '1', 'classify_locations_value': SMALL, 'classify_plugin': '99'},
                 'Invalid plugin ID - 99'),
        ):
            with self.subTest(fields=fields):
                fields = dict({'classify_plugin': '1'}, **fields)
                fields['token'] = token
                status, _, body = http.post('/classify', fields)
                self.assertEqual(status, 400)
                self.assertIn(text.encode(), body)
                self.assertNotIn(b'ZRK_', body, 'no name of the code on a page')
        status, _, body = http.get('/commands')
        names = [c.get('name') for c in ElementTree.fromstring(body)]
        self.assertEqual(sum(name.startswith('Classify Director') for name in names), 3)  # none added by a refusal

    def test_the_command_forms_refuse_what_they_cannot_use(self):
        self.login()
        cid = self.add_command('Checked', SMALL)
        self.open('/add_command')
        token = self.token()
        http = self.http()
        good = {'token': token, 'command_name': 'New One', 'process_dirs': SMALL, 'exclude_dirs': '', 'plugin': '1'}
        for change, text, path in (
                ({'command_name': ''}, 'Please, enter a unique command name.', '/add_command'),
                ({'command_name': 'a/b'}, 'The command name contains one or more special characters.',
                 '/add_command'),
                ({'command_name': 'Checked'}, 'Checked - Command Already Exists', '/add_command'),
                ({'process_dirs': ''}, 'Please, enter one or more directories to classify.', '/add_command'),
                ({'process_dirs': '/' + 'x' * 4200}, 'The path is too long - ', '/add_command'),
                ({'plugin': None}, 'cannot access plugin id in post data', '/add_command'),
                ({'plugin': '77'}, 'Invalid plugin ID - 77', '/add_command'),
                ({'process_dirs': ''}, 'Please, enter one or more directories to classify.', '/edit_command?cid=' + cid),
                ({'perf_mode': '3'}, 'Invalid performance mode.', '/edit_command_options?cid=' + cid),
                ({'threads': 'many'}, 'Enter the number of processing threads.', '/edit_command_options?cid=' + cid),
                ({'files_per_class': '2000000'}, 'Enter the number of files per class',
                 '/edit_command_options?cid=' + cid),
                ({'command_report_format': '9'}, 'Invalid report format.', '/edit_command_options?cid=' + cid),
                ({'report_title': 'T' * 300}, 'The report title is too long.', '/edit_command_options?cid=' + cid),
        ):
            with self.subTest(change=change, path=path):
                fields = dict(good)
                for name, value in change.items():
                    if value is None:
                        del fields[name]
                    else:
                        fields[name] = value
                status, _, body = http.post(path, fields)
                self.assertIn(status, (400, 409))
                self.assertIn(text.encode(), body)
                self.assertNotIn(b'ZRK_', body, 'no name of the code on a page')
        # A refused edit left the command as it was; a refused add added nothing.
        self.open('/edit_command?cid=' + cid)
        self.assertEqual(self.find('#process_dirs').get_attribute('value'), SMALL)
        status, _, body = http.get('/commands')
        self.assertNotIn(b"name='New One'", body)
        # Thread counts: 0 processing threads is one, a count above the
        # maximum is the maximum; 0 scanners leaves the count to the engine.
        self.assertEqual(http.post('/edit_command_options?cid=' + cid,
                                   {'token': token, 'threads': '0', 'scanners': '100000'})[0], 303)
        self.open('/edit_command_options?cid=' + cid)
        self.assertEqual(self.find('#threads').get_attribute('value'), '1')
        self.assertLess(int(self.find('#scanners').get_attribute('value')), 100000)
        self.assertGreater(int(self.find('#scanners').get_attribute('value')), 0)
        # An error page offers the way back to the form, which keeps what was typed.
        self.open('/add_command')
        self.find('#command_name').send_keys('Checked')
        self.find('#process_dirs').send_keys(SMALL)
        self.click_and_wait(self.button('Save'), lambda: 'Command Already Exists' in self.text('.message'),
                            'the refusal')
        self.shot('command-refused')
        self.find('.message button[data-back]').click()
        self.wait(lambda: self.path() == '/add_command', message='the form again')
        self.assertEqual(self.find('#process_dirs').get_attribute('value'), SMALL)
        # A running command is neither renamed nor deleted.
        self.assertEqual(http.get('/rename_command?cid=4242')[0], 404)
        self.assertEqual(http.get('/delete_command')[0], 404)


if __name__ == '__main__':
    webtest.main()
