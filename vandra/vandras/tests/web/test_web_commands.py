"""The status and command pages in a real browser: the live table of the
home page and the command page following runs without a reload, start and
stop of one command and of all, a run's errors and their download, and
command names and paths that carry quotes, markup and bytes that are not
UTF-8, shown escaped and kept as they are."""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402

SCRATCH = tempfile.mkdtemp(prefix='vandras-web-commands-')
atexit.register(shutil.rmtree, SCRATCH, True)


def make_tree(name, dirs, files):
    """A scratch tree of dirs folders with files small files each."""
    root = os.path.join(SCRATCH, name)
    for d in range(dirs):
        folder = os.path.join(root, 'd%04d' % d)
        os.makedirs(folder)
        for f in range(files):
            with open(os.path.join(folder, 'f%02d.txt' % f), 'w') as out:
                out.write('x' * (f + 1))
    return root


SMALL = make_tree('small', 3, 4)
# Quotes, markup and bytes that are not UTF-8 in a folder and a command name.
HOSTILE_DIR = os.path.join(SCRATCH, 'in \'q\' "dq" <script>x</script> \udcff\udcfe')
os.makedirs(HOSTILE_DIR)
with open(os.path.join(HOSTILE_DIR, 'a.txt'), 'w') as out:
    out.write('abc')
HOSTILE_NAME = 'Quote\'s "double" <script>alert(1)</script> Caf\udce9'
MISSING = os.path.join(SCRATCH, 'not-there')


class StatusPages(webtest.WebTestCase):
    server_options = dict(commands=['Docs=' + SMALL, 'Other=' + SMALL, HOSTILE_NAME + '=' + HOSTILE_DIR,
                                    'Broken=' + MISSING, 'Never Run=' + SMALL])

    def row(self, name):
        if self.path() != '/status':
            self.open('/status')
        for row in self.finds('#commands_table tbody tr'):
            if row.find_element(webtest.By.CSS_SELECTOR, 'td.name a').get_attribute('title') == name:
                return row
        self.fail('no row for ' + name)

    def cid(self, name):
        return self.row(name).get_attribute('cid')

    def start_from_home(self, name):
        """Starts a command with its button on the home page; lands on its page."""
        self.open('/status')
        self.row(name).find_element(webtest.By.CSS_SELECTOR, '.start_ctl button').click()
        self.wait(lambda: self.path().startswith('/command?cid='), message='the command page')

    def wait_status(self, text, seconds=60):
        self.wait(lambda: self.text('#cs_status') == text, seconds, 'the status ' + text)

    def test_home_page_lists_the_commands_escaped(self):
        self.login()
        self.open('/status')
        self.assertEqual(self.text('#commands_status'), 'Vandra Status')
        names = [a.get_attribute('title') for a in self.finds('#commands_table td.name a')]
        shown = HOSTILE_NAME.replace('\udce9', '\\xE9')
        self.assertIn(shown, names)
        self.assertIn('Docs', names)
        # The markup is text: no element came from a name or a path.
        self.assertEqual(self.driver.execute_script('return document.querySelectorAll("#content script").length'), 0)
        inputs = self.row(shown).find_element(webtest.By.CSS_SELECTOR, 'td.inputs').get_attribute('title')
        self.assertIn('<script>x</script> \\xFF\\xFE', inputs)
        never = self.row('Never Run')
        self.assertEqual([td.text for td in never.find_elements(webtest.By.CSS_SELECTOR, 'td')[3:7]],
                         ['Idle', '0', '0 Bytes', '0'])
        self.assertIn('idle_16px.png', never.find_element(webtest.By.CSS_SELECTOR, 'img').get_attribute('src'))
        self.shot('status-commands')
        # The XML reply that the page polls is well-formed with the same texts.
        status, headers, body = self.http().get('/commands')
        self.assertEqual(status, 200)
        self.assertIn('text/xml', headers['content-type'])
        root = ElementTree.fromstring(body)
        self.assertEqual(root.tag, 'commands')
        self.assertEqual(int(root.get('ccount')), len(names))
        self.assertIn(shown, [c.get('name') for c in root])
        self.assertEqual(set(c.get('tid') for c in root if c.text == 'Idle'), {'4294967295'})
        # A command page of the hostile name: its title and heading as text.
        self.find('#commands_table a[title="%s"]' % shown.replace('\\', '\\\\').replace('"', '\\"')).click()
        self.wait(lambda: self.path().startswith('/command?cid='), message='the command page')
        self.assertEqual(self.driver.title, shown)
        self.shot('command-hostile')

    def test_a_run_is_followed_without_a_reload(self):
        self.login()
        self.start_from_home('Docs')
        self.driver.execute_script('window.__stay = 1')
        self.wait_status('Completed')
        self.assertEqual(self.driver.execute_script('return window.__stay'), 1)
        self.assertEqual(self.text('#cs_files'), '12')
        self.assertIn('ready_16px.png', self.find('#cs_icon').get_attribute('src'))
        self.assertEqual(self.find('#command').get_attribute('data-active'), '0')
        self.assertTrue(self.find('.toolbar .start_ctl button').is_displayed())
        self.assertFalse(self.find('.toolbar .stop_ctl').is_displayed())
        self.shot('command-completed')
        # The home page took the run's figures too.
        self.open('/status')
        row = self.row('Docs')
        self.assertEqual(row.find_element(webtest.By.CSS_SELECTOR, 'td.status').text, 'Completed')
        self.assertEqual(row.find_element(webtest.By.CSS_SELECTOR, 'td.files').text, '12')
        # The home page follows a run it did not start itself.
        self.driver.execute_script('window.__stay = 2')
        token = self.token()
        status, headers, _ = self.http().post('/start_command?cid=' + self.cid('Other'), {'token': token})
        self.assertEqual((status, headers.get('location')), (303, '/command?cid=' + self.cid('Other')))
        self.wait(lambda: self.row('Other').find_element(webtest.By.CSS_SELECTOR, 'td.status').text == 'Completed',
                  message='the other run on the home page')
        self.assertEqual(self.driver.execute_script('return window.__stay'), 2)

    def test_a_failing_input_shows_its_errors(self):
        self.login()
        self.start_from_home('Broken')
        self.wait(lambda: self.text('#cs_errors') not in ('', '0') and self.find('#command').get_attribute(
            'data-active') == '0', message='the errors of the run')
        self.find('.toolbar a[href^="command_errors"]').click()
        self.wait(lambda: self.driver.title == 'File Classification Errors', message='the errors page')
        cells = [td.text for td in self.finds('table.errors tbody tr:first-child td')]
        self.assertIn(MISSING, cells)
        self.shot('command-errors')
        token = self.token()
        status, headers, body = self.http().post('/save_command_errors?cid=' + self.cid_of_page(), {'token': token})
        self.assertEqual(status, 200)
        self.assertIn('attachment', headers['content-disposition'])
        self.assertIn('vandra_errors.txt', headers['content-disposition'])
        self.assertIn(MISSING.encode(), body)
        # A command that never ran has nothing to show or save.
        self.open('/command_errors?cid=' + self.cid('Never Run'))
        self.assertIn('No file classification errors to display.', self.text('.message'))

    def cid_of_page(self):
        return self.path().split('cid=')[1]

    def test_start_all_and_stop_all(self):
        self.login()
        self.open('/start_all_commands')
        self.assertEqual(self.text('.caption'), 'Select Commands to Start')
        boxes = self.finds("input[name='cid']")
        self.assertTrue(all(box.is_selected() for box in boxes))
        self.shot('start-all')
        self.find('input[data-check-all]').click()  # clears every box
        self.assertFalse(any(box.is_selected() for box in boxes))
        self.find("main form button.default").click()
        self.wait(lambda: 'Select at least one command' in self.text('.message'), message='the refusal')
        self.open('/start_all_commands')
        for box in self.finds("input[name='cid']"):
            if box.get_attribute('aria-label') not in ('Docs', 'Other'):
                box.click()
        self.find("select[name='start_mode'] option[value='1']").click()
        self.find("main form button.default").click()
        self.wait(lambda: self.path() == '/status', message='the home page')
        self.wait(lambda: all(self.row(n).find_element(webtest.By.CSS_SELECTOR, 'td.status').text == 'Completed'
                              for n in ('Docs', 'Other')), message='both runs')
        self.open('/stop_all_commands')
        self.assertIn('All running commands will be canceled.', self.text('.message'))
        self.shot('stop-all')
        self.find("main form button.default").click()
        self.wait(lambda: self.path() == '/status', message='the home page')

    def test_forms_refuse_what_they_cannot_use(self):
        self.login()
        self.open('/status')
        token = self.token()
        http = self.http()
        for path, fields, text in (
                ('/start_command?cid=999', {}, b'Invalid command ID - 999'),
                ('/start_command', {}, b'Invalid command ID - 0'),
                ('/start_all_commands', {'cid': 'x1'}, b'Invalid command ID - x1'),
                ('/start_all_commands', {'cid': '1', 'start_mode': '7'}, b'Invalid start mode.'),
        ):
            with self.subTest(path=path, fields=fields):
                fields = dict(fields, token=token)
                status, _, body = http.post(path, fields)
                self.assertIn(status, (400, 404))
                self.assertIn(text, body)
        self.assertEqual(http.get('/command_status?cid=999')[0], 404)
        self.assertEqual(http.get('/command_status')[0], 404)
        self.open('/command?cid=999')
        self.assertIn('Invalid command ID - 999', self.text('.message'))


class ProgressOfARun(webtest.WebTestCase):
    """The command page's bar is the share of the walk done: a tree that is
    the whole of a file system (a tmpfs the test mounts), walked slowly."""

    @classmethod
    def setUpClass(cls):
        cls.mount = os.path.join(SCRATCH, 'fs')
        os.makedirs(cls.mount)
        if subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=64m', 'vandra-test', cls.mount],
                          stderr=subprocess.DEVNULL).returncode != 0:
            raise unittest.SkipTest('this machine does not let the test mount a file system')
        # Folders in folders (a walk finds most folders late): 6 + 60
        # folders, 9000 files and the root are the inodes of the tmpfs.
        for top in range(6):
            for sub in range(10):
                folder = os.path.join(cls.mount, 't%d' % top, 's%d' % sub)
                os.makedirs(folder)
                for f in range(150):
                    with open(os.path.join(folder, 'f%03d.txt' % f), 'w') as out:
                        out.write('x' * (f + 1))
        cls.inodes = 1 + 66 + 9000
        cls.server_options = dict(commands=['Paced=' + cls.mount], paced=['Paced'])
        try:
            super().setUpClass()
        except BaseException:
            subprocess.run(['umount', cls.mount])
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        subprocess.run(['umount', cls.mount])

    def test_the_bar_follows_the_walk_to_its_end(self):
        self.login()
        self.open('/status')
        for row in self.finds('#commands_table tbody tr'):
            if row.find_element(webtest.By.CSS_SELECTOR, 'td.name a').get_attribute('title') == 'Paced':
                row.find_element(webtest.By.CSS_SELECTOR, '.start_ctl button').click()
                break
        self.wait(lambda: self.path().startswith('/command?cid='), message='the command page')
        cid = self.path().split('cid=')[1]
        shown = []
        # Files and bar come from one XML reply, read together: the files
        # the walk has found (the server takes them in every 100 ms) and the
        # share of the file system's inodes it has seen (folders too).
        # The bar's title says what its figure is measured against: the
        # file system the input is the root of.
        read = ("return [document.getElementById('cs_status').textContent, "
                "document.getElementById('cs_files').textContent, "
                "document.getElementById('cs_progress').getAttribute('value'), "
                "document.getElementById('cs_progress').getAttribute('title')]")
        while True:
            status, files, value, title = self.driver.execute_script(read)
            if status == 'Completed':
                break
            if value not in (None, '') and status == 'Running':
                self.assertTrue(title.startswith('Measured against the file system the input is the root of: '),
                                title)
                value, files = int(value), int(files or 0)
                self.assertLessEqual(value, (files + 66) * 100 // self.inodes + 8, 'files %d' % files)
                self.assertGreaterEqual(value, files * 100 // self.inodes - 2, 'files %d' % files)
                if 0 < value < 100 and (not shown or value != shown[-1]):
                    shown.append(value)
                    if len(shown) == 3:
                        self.shot('command-progress')
            time.sleep(0.05)
        self.assertGreaterEqual(len(shown), 3, 'the bar moved while the run went on')
        self.assertEqual(shown, sorted(shown), 'the bar never goes back')
        self.wait(lambda: self.find('#cs_progress').get_attribute('value') == '100', message='a full bar')
        self.assertEqual(self.text('#cs_percent'), '100 %')
        status, _, body = self.http().get('/command_status?cid=' + cid)
        self.assertEqual(status, 200)
        self.assertEqual(ElementTree.fromstring(body).get('progress'), '100')


if __name__ == '__main__':
    webtest.main()
