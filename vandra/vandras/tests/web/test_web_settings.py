"""The settings pages in a real browser: every page changed and saved, then
the server restarted (its services from the page, and the whole program)
and the values found again; the administrative login; the SMTP server and
the ODBC database with their tests, whose answers never show a password;
backup on one server and restore on a second; about, help, the OEM texts and
the message console after a run, saved and cleared."""
import base64
import os
import re
import socket
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402
from webtest import ADMIN, PASSWORD  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402


class FakeSmtp:
    """An SMTP server on loopback that knows one account: enough of the
    protocol for a client's connection test (EHLO, AUTH PLAIN and LOGIN,
    NOOP, QUIT). It keeps the passwords it was given."""

    def __init__(self, user, password):
        self.user, self.password, self.tried = user, password, []
        self.sock = socket.socket()
        self.sock.bind(('127.0.0.1', 0))
        self.sock.listen(4)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.stopped = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stopped:
            try:
                conn, _ = self.sock.accept()
            except socket.timeout:
                continue
            with conn:
                conn.settimeout(10)
                self.session(conn.makefile('rb'), conn)

    def session(self, lines, conn):
        def say(text):
            conn.sendall(text.encode() + b'\r\n')

        def read():
            return lines.readline().decode().strip()
        say('220 fake ESMTP')
        while True:
            line = read()
            word = line.split(' ')[0].upper()
            if not line or word == 'QUIT':
                say('221 bye')
                return
            if word in ('EHLO', 'HELO'):
                say('250-fake')
                say('250 AUTH PLAIN LOGIN')
            elif word == 'AUTH':
                parts = line.split(' ')
                if parts[1].upper() == 'PLAIN':
                    if len(parts) < 3:
                        say('334 ')
                        parts.append(read())
                    _, user, password = base64.b64decode(parts[2]).decode().split('\0')
                else:
                    say('334 VXNlcm5hbWU6')
                    user = base64.b64decode(read()).decode()
                    say('334 UGFzc3dvcmQ6')
                    password = base64.b64decode(read()).decode()
                self.tried.append(password)
                say('235 ok' if (user, password) == (self.user, self.password) else '535 no')
            else:
                say('250 ok')

    def close(self):
        self.stopped = True
        self.thread.join()
        self.sock.close()


class Pages(webtest.WebTestCase):
    """Every settings page of one server, saved and found again after the
    restarts."""
    server_options = dict(reports=1)

    def form(self, page):
        self.open('/' + page)
        self.assertTrue(self.finds('table.settings_form'), page)

    def fill(self, name, value):
        field = self.find('#' + name)
        field.clear()
        field.send_keys(value)

    def save(self):
        old = self.find('table.settings_form')
        self.find('form button[type=submit].default').click()
        self.wait(lambda: self._stale(old), message='the answer to the form')

    def value(self, name):
        return self.find('#' + name).get_attribute('value')

    def test_menu(self):
        self.login()
        self.open('/settings')
        links = [a.get_attribute('href').split('/')[-1] for a in self.finds('ul.settings a')]
        self.assertEqual(links, ['periodic_jobs?ref=settings', 'server_options', 'message_console', 'about',
                                 'setup_login', 'setup_ports', 'setup_smtp', 'setup_odbc'])
        # Every picture of the menu is drawn (a broken one has no width).
        self.assertTrue(all(self.driver.execute_script('return arguments[0].naturalWidth', img) == 16
                            for img in self.finds('ul.settings img')))
        self.shot('settings/menu')

    def test_values_are_saved_and_kept_across_restarts(self):
        self.login()
        reports = tempfile.mkdtemp(prefix='vandra-web-reports-')
        self.form('server_options')
        self.shot('settings/server-options')
        options = self.finds("input[name^='advanced_option_']")
        self.fill('reports_dir', reports)
        self.fill('max_report_files', '0')            # stores 100
        self.fill('max_database_reports', '2000000')  # stores 1000000
        wanted = [not box.is_selected() for box in options]
        for box in options:
            box.click()
        self.save()
        self.assertEqual(self.path(), '/restart_server')
        self.shot('settings/restart')
        self.form('setup_ports')
        self.fill('control_port', '0')  # the product's default
        self.fill('web_access_port', '9555')
        self.save()
        self.form('setup_ports')
        self.assertEqual((self.value('control_port'), self.value('web_access_port')), ('9191', '9555'))
        self.shot('settings/ports')
        # The e-mail server and the SQL database, kept too.
        self.form('setup_smtp')
        if not self.find('#smtp_enable').is_selected():
            self.find('#smtp_enable').click()
        if self.find('#smtp_login').is_selected():
            self.find('#smtp_login').click()  # no account: its fields are not posted
        self.fill('smtp_server', 'mail.example.org')
        self.fill('smtp_email_address', 'kept@example.org')
        self.save()
        self.assertIn('Would you like to test the SMTP server now?', self.text('.message'))
        self.form('setup_odbc')
        if not self.find('#odbc_enable').is_selected():
            self.find('#odbc_enable').click()
        self.fill('odbc_data_source', 'Driver=SQLite3;Database=/tmp/kept.db')
        self.fill('odbc_user', 'keeper')
        self.fill('odbc_password', 'kept-Secret-3')
        self.save()
        # A bad number changes nothing.
        self.form('setup_ports')
        self.fill('web_access_port', '70000')
        self.save()
        self.assertIn('1 to 65535', self.text('.message'))
        # The restart of the services: the page waits, then leads to the login.
        self.open('/restart_server')
        self.find('.message button[type=submit]').click()
        self.wait(lambda: self.finds('#restarting'), message='the restart page')
        self.shot('settings/restarting')
        self.server.wait_ready()
        self.login()

        def check():
            self.form('server_options')
            self.assertEqual(self.value('reports_dir'), reports)
            self.assertEqual(self.value('max_report_files'), '100')
            self.assertEqual(self.value('max_database_reports'), '1000000')
            self.assertEqual([b.is_selected() for b in self.finds("input[name^='advanced_option_']")], wanted)
            self.form('setup_ports')
            self.assertEqual(self.value('web_access_port'), '9555')
            self.form('setup_smtp')
            self.assertEqual((self.value('smtp_server'), self.value('smtp_email_address')),
                             ('mail.example.org', 'kept@example.org'))
            self.assertTrue(self.find('#smtp_enable').is_selected())
            self.form('setup_odbc')
            self.assertEqual((self.value('odbc_data_source'), self.value('odbc_user')),
                             ('Driver=SQLite3;Database=/tmp/kept.db', 'keeper'))
            self.assertIn('Password set', self.text('.secret_set'))
        check()
        # The whole program again: the values came from its file.
        self.server.restart_process()
        self.login()
        check()

    def test_smtp_and_its_test(self):
        mail = FakeSmtp('mailer', 'smtp-Secret-1')
        try:
            self.login()
            self.form('setup_smtp')
            for box in ('smtp_enable', 'smtp_login'):
                if not self.find('#' + box).is_selected():
                    self.find('#' + box).click()
            if self.find('#smtp_secure_connect').is_selected():
                self.find('#smtp_secure_connect').click()
            self.assertFalse(self.find('#smtp_connect_mode').is_enabled())  # off with its check box
            self.fill('smtp_server', '127.0.0.1')
            self.fill('smtp_port', str(mail.port))
            self.fill('smtp_user', 'mailer')
            self.fill('smtp_password', 'smtp-Secret-1')
            self.fill('smtp_email_address', 'vandra@example.com')
            self.shot('settings/smtp')
            self.save()
            self.assertIn('Would you like to test the SMTP server now?', self.text('.message'))
            self.find('.message button[type=submit]').click()
            self.wait(lambda: self.finds('#test_result'), message='the test')
            self.assertEqual(self.find('#test_result').get_attribute('data-success'), '1', self.text('.message'))
            self.assertEqual(mail.tried[-1], 'smtp-Secret-1')
            self.shot('settings/smtp-test')
            # The stored password is never shown; left empty, it stays.
            self.form('setup_smtp')
            self.assertEqual(self.value('smtp_password'), '')
            self.assertIn('Password set', self.text('.secret_set'))
            self.assertNotIn('smtp-Secret-1', self.driver.page_source)
            self.save()
            self.open('/test_smtp')
            self.assertEqual(self.find('#test_result').get_attribute('data-success'), '1')
            # A refused login: the answer names no password.
            mail.password = 'another'
            self.open('/test_smtp')
            self.assertEqual(self.find('#test_result').get_attribute('data-success'), '0')
            self.assertIn('Unable to connect', self.text('.message'))
            self.assertNotIn('smtp-Secret-1', self.driver.page_source)
            self.shot('settings/smtp-test-failed')
            # A field left empty is refused and nothing changes.
            self.form('setup_smtp')
            self.fill('smtp_server', '')
            self.save()
            self.assertIn('The SMTP server host name is missing.', self.text('.message'))
            self.form('setup_smtp')
            self.assertEqual(self.value('smtp_server'), '127.0.0.1')
        finally:
            mail.close()

    def test_odbc_and_its_test(self):
        self.login()
        database = os.path.join(tempfile.mkdtemp(prefix='vandra-web-db-'), 'reports.db')
        self.form('setup_odbc')
        if not self.find('#odbc_enable').is_selected():
            self.find('#odbc_enable').click()
        self.fill('odbc_data_source', 'Driver=SQLite3;Database=' + database)
        self.fill('odbc_user', 'reports')
        self.fill('odbc_password', 'odbc-Secret-7')
        self.shot('settings/odbc')
        self.save()
        self.find('.message button[type=submit]').click()
        self.wait(lambda: self.finds('#test_result'), message='the test')
        self.assertEqual(self.find('#test_result').get_attribute('data-success'), '1', self.text('.message'))
        # A report saved into the database is listed there.
        self.open('/save_report?rid=0')
        Select(self.find('#report_format')).select_by_value('4')
        self.find('form button[type=submit].default').click()
        self.wait(lambda: self.finds('body[data-task-status]') and
                  self.find('body').get_attribute('data-task-status') in ('0', '1'), message='the database export')
        self.assertEqual(self.find('body').get_attribute('data-task-status'), '1')
        self.open('/view_reports?rm=1')
        self.assertEqual(len(self.finds('#reports tbody tr')), 1)
        self.shot('settings/odbc-reports')
        # A data source that does not connect: the answer holds neither the
        # password nor the connection string.
        self.form('setup_odbc')
        self.assertEqual(self.value('odbc_password'), '')
        self.fill('odbc_data_source', 'Driver=NoSuchDriver;Database=' + database)
        self.save()
        self.find('.message button[type=submit]').click()
        self.wait(lambda: self.finds('#test_result'), message='the failed test')
        self.assertEqual(self.find('#test_result').get_attribute('data-success'), '0')
        self.assertNotIn('odbc-Secret-7', self.driver.page_source)
        self.assertNotIn('PWD=', self.driver.page_source.upper())
        self.shot('settings/odbc-test-failed')


class Login(webtest.WebTestCase):
    server_options = dict(host='127.0.0.2')

    def test_the_administrative_login(self):
        self.login()
        self.open('/setup_login')
        self.assertEqual(self.find('#username').get_attribute('value'), ADMIN)
        self.assertIn('Password set', self.text('.secret_set'))
        self.shot('settings/login')
        for password, confirmation, message in (('a-New-1', '', 'confirmation is missing'),
                                                ('a-New-1', 'other', 'do not match')):
            self.open('/setup_login')
            self.find('#password').send_keys(password)
            if confirmation:
                self.find('#cpassword').send_keys(confirmation)
            self.find('form button[type=submit].default').click()
            self.wait(lambda: self.finds('.message') and message in self.text('.message'), message=message)
        other = self.http()  # a second browser of the same account
        self.open('/setup_login')
        self.find('#username').clear()
        self.find('#username').send_keys('chief')
        self.find('#password').send_keys('chief-Secret-2')
        self.find('#cpassword').send_keys('chief-Secret-2')
        self.find('form button[type=submit].default').click()
        self.wait(lambda: self.path() == '/settings', message='the menu')
        self.assertEqual(self.text('#header .user'), 'chief')  # this browser stays logged in
        self.assertEqual(other.get('/settings')[1].get('location'), '/login')  # the other one does not
        self.logout()
        self.assertTrue(self.submit_login(ADMIN, PASSWORD).startswith('/login'))
        self.assertEqual(self.login('chief', 'chief-Secret-2'), '/status')
        # The new login came from the configuration file after a restart.
        self.server.restart_process()
        self.assertTrue(self.submit_login(ADMIN, PASSWORD).startswith('/login'))
        self.assertEqual(self.login('chief', 'chief-Secret-2'), '/status')


class BackupRestore(webtest.WebTestCase):
    """A backup of one server restored on a second one."""
    server_options = dict(host='127.0.0.3', commands=['Backed Up Command=/srv/data'])

    def test_backup_then_restore_on_a_second_server(self):
        self.login()
        self.open('/settings')
        data = self.download(lambda: self.find("form[action='backup_configuration'] button").click(), '_backup_')
        self.assertTrue(data.startswith(b'VCFX'), data[:8])  # the enciphered file form
        self.assertNotIn(PASSWORD.encode(), data)
        self.shot('settings/backup')
        backup = os.path.join(tempfile.mkdtemp(prefix='vandra-web-backup-'), 'backup.qzc')
        with open(backup, 'wb') as f:
            f.write(data)
        # No copy stays where the web server serves files.
        web_folder = os.path.join(webtest.BINARY_DIR, 'share', 'vandra', 'resources')
        self.assertFalse([n for n in os.listdir(web_folder) if '_backup_' in n])

        second = webtest.Server(host='127.0.0.4')
        first = self.server
        try:
            self.server = second
            self.login()
            self.open('/status')
            self.assertNotIn('Backed Up Command', self.text('#content'))
            # A file that is no backup changes nothing.
            garbage = backup + '.bad'
            with open(garbage, 'wb') as f:
                f.write(b'not a configuration')
            self.open('/restore_configuration')
            self.find('#backup_file').send_keys(garbage)
            self.find('form button[type=submit].default').click()
            self.wait(lambda: self.finds('.message'), message='the refusal')
            self.assertIn('Error loading configuration file - bad', self.text('.message').replace('backup.qzc.', ''))
            self.open('/restore_configuration')
            self.shot('settings/restore')
            self.find('#backup_file').send_keys(backup)
            self.find('form button[type=submit].default').click()
            self.wait(lambda: self.path() == '/restart_server', message='the restart question')
            self.find('.message button[type=submit]').click()
            self.wait(lambda: self.finds('#restarting'), message='the restart')
            second.wait_ready()
            self.login()
            self.open('/status')
            self.assertIn('Backed Up Command', self.text('#content'))
            self.shot('settings/restored')
        finally:
            self.server = first
            second.stop()


RUN_NAME = 'Console <b>Run</b>'
RUN_INPUT = tempfile.mkdtemp(prefix='vandra-web-console-')
with open(os.path.join(RUN_INPUT, 'a.txt'), 'w') as _f:
    _f.write('abc')


class AboutHelpMessages(webtest.WebTestCase):
    server_options = dict(host='127.0.0.5', oem=True, commands=[RUN_NAME + '=' + RUN_INPUT])

    def test_about_help_and_oem_texts(self):
        self.login()
        self.open('/about')
        rows = {r.find_elements('css selector', 'td')[0].text: r.find_elements('css selector', 'td')[1].text
                for r in self.finds('table.about tbody tr')}
        self.assertEqual(rows['Product:'], 'Vandra v11.9.16')
        self.assertIn('Web Site:', rows)  # no vendor name yet
        self.assertRegex(rows['Install Date:'], r'^\d{4}-\d{2}-\d{2}$')
        self.assertRegex(rows['Memory Usage:'], r'^[0-9.]+ (KB|MB|GB)$')
        self.shot('about/about')
        # No online help address is set: the page links the installed help,
        # which the server serves to the session.
        self.open('/help')
        links = [a.get_attribute('href') for a in self.finds('ul.help li a')]
        self.assertEqual([link.rsplit('/', 2)[-2:] for link in links],
                         [['help', 'index.html'], ['help', 'release-notes.html']])
        self.shot('about/help')
        self.open('/help/index.html')
        self.assertIn('Vandra', self.driver.title)
        self.open('/set_oem_info')
        for name, value in (('oem_vendor_name', 'Example <Vendor>'), ('oem_vendor_url', 'https://example.com/')):
            self.find('#' + name).clear()
            self.find('#' + name).send_keys(value)
        self.shot('about/oem')
        self.find('form button[type=submit].default').click()
        self.wait(lambda: self.path() == '/about', message='the about page')
        link = self.find("table.about a[href='https://example.com/']")
        self.assertEqual(link.text, 'Example <Vendor>')
        self.assertEqual(link.get_attribute('rel'), 'noopener noreferrer')
        self.shot('about/about-oem')
        # The texts came from the product configuration file after a restart.
        self.server.restart_process()
        self.login()
        self.open('/about')
        self.assertEqual(self.find("table.about a[href='https://example.com/']").text, 'Example <Vendor>')

    def test_the_message_console(self):
        # A login name that would be markup if it were not escaped.
        self.submit_login('<img src=x id=evil>', 'wrong')
        self.login()
        # A run of a command whose name is markup.
        self.open('/status')
        cid = [r.get_attribute('cid') for r in self.finds('#commands_table tbody tr')
               if r.find_element('css selector', 'td.name a').get_attribute('title') == RUN_NAME][0]
        status, _, _ = self.http().post('/start_command?cid=' + cid, {'token': self.token()})
        self.assertEqual(status, 303)

        def texts():
            self.open('/message_console')
            return [c.text for c in self.finds('#messages td.message_text')]
        self.wait(lambda: RUN_NAME + ' - start command' in texts(), message='the run in the console')
        # The run's last message comes before the log is cleared below, where
        # a later one would stand beside the clearing's.
        self.wait(lambda: any(t.startswith(RUN_NAME + ' - command finished') for t in texts()),
                  message='the end of the run')
        self.assertTrue(any('failed login from ' in t and ': <img src=x id=evil>' in t for t in texts()), texts())
        self.assertFalse(self.finds('#evil'))
        self.assertFalse(self.finds('#messages b'))
        rows = self.finds('#messages tbody tr')
        shown = [c.text for c in self.finds('#messages td.message_text')]
        self.assertEqual(rows[0].get_attribute('class'), 'fr')
        self.shot('messages/console')
        text = self.download(lambda: self.find("form[action='save_message_log'] button").click(),
                             'message_log').decode('utf-8')
        lines = text.splitlines()
        # The saved log holds every message shown; the run may add one of
        # its own between the page and the download.
        self.assertGreaterEqual(len(lines), len(rows))
        for message in shown:
            self.assertTrue(any(message in line for line in lines), (message, lines))
        self.assertTrue(all(re.match(r'^( I | W |ERR| D ) \d{4}/\d\d/\d\d \d\d:\d\d:\d\d ', line) for line in lines),
                        lines)
        self.assertIn(': <img src=x id=evil> (1 in the last minute)', text)
        self.assertIn(RUN_NAME + ' - start command', text)
        self.find("form[action='clear_message_log'] button").click()
        self.wait(lambda: self.path() == '/status', message='the home page')
        self.open('/message_console')
        rows = self.finds('#messages tbody tr')
        after = [r.find_element('css selector', 'td.message_text').text for r in rows]
        # Nothing from before the clearing stays. A message logged after it
        # may stand beside it (a refused login's count for the minute comes a
        # minute after the refusal, within this test on a slow machine).
        self.assertIn('Clear server message log', after)
        self.assertFalse([t for t in after if t in shown and t != 'Clear server message log'], after)
        cleared = rows[after.index('Clear server message log')]
        self.assertIn('ready_16px.png', cleared.find_element('css selector', 'img').get_attribute('src'))
        self.shot('messages/cleared')


if __name__ == '__main__':
    webtest.main()
