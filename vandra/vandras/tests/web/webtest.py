"""The browser test harness of the web interface.

A test program (test_*.py beside this file, run by CTest) starts real
vandras servers on scratch homes and drives one headless Chromium through
WebDriver for all of its tests:

    import webtest

    class MyPages(webtest.WebTestCase):
        server_options = dict(reports=1)          # see Server

        def test_something(self):
            self.login()                          # as the administrative account
            self.open('/view_reports')            # a path of self.server
            self.shot('reports')                  # web-screenshots/reports.png of the build tree
            self.assertIn('Reports', self.text('.caption'))

    if __name__ == '__main__':
        webtest.main()

What a browser never sends (a form without its token, a raw path) goes
through self.http(), a plain HTTPS client that can carry the browser's
session cookie.

Environment (CTest sets it): VANDRAS_PROGRAM, VANDRAS_WEB_SETUP (the tool
that writes a server's configuration), VANDRA_BINARY_DIR. Packages:
chromium, chromium-driver, python3-selenium (scripts/install-deps.sh).
"""
import atexit
import http.client
import os
import re
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'testsupport'))
from vandras_server import VandrasServer  # noqa: E402

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, TimeoutException, WebDriverException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

ADMIN = 'admin'
PASSWORD = 'web-Admin-Secret-9'
COOKIE = 'vandra_sid'

BINARY_DIR = os.environ.get('VANDRA_BINARY_DIR', os.getcwd())
PROGRAM = os.environ.get('VANDRAS_PROGRAM', os.path.join(BINARY_DIR, 'bin', 'vandras'))
SETUP = os.environ.get('VANDRAS_WEB_SETUP', os.path.join(BINARY_DIR, 'bin', 'vandras_web_setup'))
SHOTS = os.path.join(BINARY_DIR, 'web-screenshots')
# Where the browser saves what a page sends as a download (one folder per
# test program: several run at once).
DOWNLOADS = os.path.join(BINARY_DIR, 'web-downloads', str(os.getpid()))

# The 62 web commands in the order of the server's table.
COMMANDS = [
    'status', 'classify', 'commands', 'login', 'command', 'command_status', 'start_command', 'stop_command',
    'start_all_commands', 'stop_all_commands', 'command_errors', 'save_command_errors', 'command_results',
    'report_details', 'save_report', 'add_command', 'edit_command', 'edit_command_options', 'rename_command',
    'delete_command', 'edit_command_rules', 'add_command_rule', 'edit_command_rule', 'delete_command_rule',
    'rule_select_category', 'plugin_get_categories', 'rule_select_attributes', 'rule_select_exif_tag',
    'periodic_jobs', 'get_jobs_status', 'add_job', 'edit_job', 'enable_job', 'disable_job', 'enable_all_jobs',
    'disable_all_jobs', 'delete_job', 'delete_all_jobs', 'view_reports', 'view_report', 'delete_report',
    'delete_reports', 'analyze_reports', 'settings', 'backup_configuration', 'restore_configuration',
    'server_options', 'setup_ports', 'setup_login', 'setup_smtp', 'test_smtp', 'setup_odbc', 'test_odbc',
    'restart_server', 'message_console', 'save_message_log', 'clear_message_log', 'help', 'about', 'set_oem_info',
    'wtask', 'wtask_status',
]
# Commands that change something on every call: a GET is refused.
POST_ONLY = [
    'start_command', 'save_command_errors', 'delete_command_rule', 'enable_job', 'disable_job', 'enable_all_jobs',
    'disable_all_jobs', 'delete_reports', 'backup_configuration', 'save_message_log', 'clear_message_log',
]


class Server:
    """A real vandras on a scratch home, its web interface on a port it
    chose (started by vandra/testsupport/vandras_server.py).

    host: the address the tests use (servers of one program use different
    addresses, so the browser keeps their cookies apart: 127.0.0.1,
    127.0.0.2, ...). http: plain HTTP, which listens on 127.0.0.1 only (else
    HTTPS with the server's own certificate). session_timeout: seconds.
    users: "NAME:PASSWORD:PERMISSIONS" server users. commands:
    "NAME=INPUT_FOLDER". reports: stored reports made before the start (ids
    from 0), labelled report_label; with report_hosts they go round those
    hosts, each host's reports a history of one input. oem: a vendor's
    build (its OEM texts can be set). per_address: the connections one
    address may hold (0: no cap; None: the server's default). paced: names
    of commands that walk at the low speed (a page sees their runs going).
    """

    def __init__(self, host='127.0.0.1', http=False, session_timeout=None, users=(), commands=(), reports=0,
                 report_label=None, report_hosts=(), oem=False, per_address=None, paced=()):
        self.host = host
        self.scheme = 'http' if http else 'https'
        self.program = VandrasServer(PROGRAM)
        self.home = self.program.home
        args = [SETUP, '--home', self.home, '--admin', ADMIN, '--password', PASSWORD]
        if http:
            args.append('--http')
        if session_timeout:
            args += ['--session-timeout', str(session_timeout)]
        if per_address is not None:
            args += ['--per-address', str(per_address)]
        for user in users:
            args += ['--user', user]
        for command in commands:
            args += ['--command', command]
        for name in paced:
            args += ['--paced', name]
        if reports:
            args += ['--reports', str(reports)]
        if report_label:
            args += ['--report-label', report_label]
        if report_hosts:
            args += ['--report-hosts', ','.join(report_hosts)]
        if oem:
            args.append('--oem')
        try:
            subprocess.run(args, check=True)
            self.start()
        except BaseException:
            self.program.close()
            raise

    def start(self):
        """Starts the program on its home (again); its web port changes."""
        self.program.start(['-web_access_port', '0'])
        self.wait_ready()

    def wait_ready(self):
        """Waits for the server to say it is ready (after a start or a restart
        of its services) and learns its web port."""
        if not self.program.wait_ready() or not self.program.web_port:
            raise RuntimeError('vandras is not ready with its web interface:\n' + self.output())
        self.port = self.program.web_port
        self.base = '%s://%s:%d' % (self.scheme, self.host, self.port)

    def restart_process(self):
        """Stops the program and starts it again on the same home: what it
        shows then came from its files."""
        code = self.program.stop()
        if code != 0:
            raise RuntimeError('vandras ended with %r:\n%s' % (code, self.output()))
        self.start()

    @property
    def process(self):
        return self.program.process

    def url(self, path):
        return self.base + path

    def output(self):
        return self.program.read_output()

    def stop(self):
        """Stops the server (SIGTERM) and removes its home; the exit code."""
        code = self.program.stop()
        self.program.close()
        return code


class Http:
    """Requests a browser never sends, over the server's scheme; the
    certificate is not checked (the tests' servers make their own)."""

    def __init__(self, server, cookie=None):
        self.server = server
        self.cookie = cookie

    def request(self, method, path, body=None, headers=None):
        if self.server.scheme == 'https':
            context = ssl.create_default_context()
            context.check_hostname = False
            context.verify_mode = ssl.CERT_NONE
            connection = http.client.HTTPSConnection(self.server.host, self.server.port, timeout=60, context=context)
        else:
            connection = http.client.HTTPConnection(self.server.host, self.server.port, timeout=60)
        all_headers = dict(headers or {})
        if self.cookie:
            all_headers['Cookie'] = '%s=%s' % (COOKIE, self.cookie)
        if body is not None and 'Content-Type' not in all_headers:
            all_headers['Content-Type'] = 'application/x-www-form-urlencoded'
        try:
            # The path goes out as written: no client-side clean-up of "..".
            connection.putrequest(method, path, skip_accept_encoding=True)
            for name, value in all_headers.items():
                connection.putheader(name, value)
            data = body.encode() if isinstance(body, str) else body
            if data is not None:
                connection.putheader('Content-Length', str(len(data)))
            connection.endheaders(data)
            response = connection.getresponse()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
        finally:
            connection.close()

    def get(self, path, headers=None):
        return self.request('GET', path, headers=headers)

    def post(self, path, fields=None, headers=None):
        return self.request('POST', path, urllib.parse.urlencode(fields or {}), headers)


_browser = None


def browser():
    """The one headless Chromium of the test program."""
    global _browser
    if _browser is None:
        options = Options()
        options.binary_location = '/usr/bin/chromium'
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1280,900',
                         '--ignore-certificate-errors', '--disable-dev-shm-usage', '--no-first-run',
                         '--disable-extensions', '--disable-background-networking'):
            options.add_argument(argument)
        options.accept_insecure_certs = True
        os.makedirs(DOWNLOADS, exist_ok=True)
        options.add_experimental_option('prefs', {'download.default_directory': DOWNLOADS,
                                                  'download.prompt_for_download': False})
        _browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        _browser.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': DOWNLOADS})
        _browser.set_page_load_timeout(60)
        atexit.register(_browser.quit)
    return _browser


class WebTestCase(unittest.TestCase):
    """Tests of one server (made from server_options for the class) in the
    shared browser."""

    server_options = {}

    @classmethod
    def setUpClass(cls):
        os.makedirs(SHOTS, exist_ok=True)
        cls.server = Server(**cls.server_options)
        cls.driver = browser()

    @classmethod
    def tearDownClass(cls):
        output = cls.server.output()
        code = cls.server.stop()
        if code != 0:
            raise AssertionError('vandras ended with %r:\n%s' % (code, output))

    def setUp(self):
        self.driver.delete_all_cookies()

    # ---- the browser ------------------------------------------------------
    def open(self, path):
        """Opens a path of the server; the path the browser ended on."""
        self.driver.get(self.server.url(path))
        return self.path()

    def path(self):
        """The current path with its query."""
        parts = urllib.parse.urlsplit(self.driver.current_url)
        return parts.path + ('?' + parts.query if parts.query else '')

    def shot(self, name):
        """Saves a screenshot of the page as web-screenshots/<name>.png."""
        path = os.path.join(SHOTS, name + '.png')
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.driver.save_screenshot(path)
        return path

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def finds(self, css):
        return self.driver.find_elements(By.CSS_SELECTOR, css)

    def text(self, css):
        found = self.finds(css)
        return found[0].text if found else ''

    def wait(self, condition, seconds=30, message='condition'):
        def check(_):
            try:
                return condition()
            except WebDriverException as error:
                # An element of the page that is being left, found just before
                # the next one replaced it: looked for again.
                if 'does not belong to the document' in str(error):
                    return False
                raise
        try:
            # An element that a reload replaced meanwhile is looked for again.
            return WebDriverWait(self.driver, seconds, poll_frequency=0.1,
                                 ignored_exceptions=(StaleElementReferenceException,)).until(check)
        except TimeoutException:
            self.fail('timed out waiting for ' + message + ' on ' + self.driver.current_url)

    def button(self, label, css='main .toolbar button, main .toolbar a.button'):
        """The button labelled so among css, looked for again while a click
        before reloads the page (its old buttons go stale)."""
        def labelled():
            for button in self.finds(css):
                if button.text == label:
                    return button
            return None
        return self.wait(labelled, seconds=10, message='the button ' + label)

    def submit_login(self, user, password):
        """Fills and sends the login form; the path the browser ended on."""
        if not self.path().startswith('/login') or not self.finds('#username'):
            self.open('/login')
        self.find('#username').clear()
        self.find('#username').send_keys(user)
        self.find('#password').send_keys(password)
        old = self.find('#username')
        self.find('.login_form button[type=submit]').click()
        self.wait(lambda: self._stale(old), message='the login answer')
        return self.path()

    def login(self, user=ADMIN, password=PASSWORD):
        """Logs the browser in and opens the page the login leads to; that
        path. The account is posted to the login page as the form posts it,
        over HTTP, and the session cookie handed to the browser: a test whose
        subject is the login form drives it with submit_login."""
        status, headers, body = Http(self.server).post('/login', {'username': user, 'password': password})
        match = re.match(COOKIE + r'=([0-9a-f]{32});', headers.get('set-cookie', ''))
        self.assertTrue(status == 303 and match and headers.get('location', '').startswith('/'),
                        'login refused: %r %r' % (status, body[:400]))
        self.driver.execute_cdp_cmd('Network.setCookie', {
            'name': COOKIE, 'value': match.group(1), 'url': self.server.base + '/', 'path': '/', 'httpOnly': True,
            'secure': self.server.scheme == 'https', 'sameSite': 'Strict'})
        landed = self.open(headers['location'])
        self.assertFalse(landed.startswith('/login'), 'login refused: ' + self.text('.message'))
        return landed

    def logout(self):
        self.find('#header button.logout').click()
        self.wait(lambda: self.path().startswith('/login'), message='the logout')

    def session_cookie(self):
        cookie = self.driver.get_cookie(COOKIE)
        return cookie['value'] if cookie else None

    def token(self):
        """The session's form token, as the pages carry it."""
        match = re.search(r"name=['\"]token['\"] value=['\"]([0-9a-f]{32})", self.driver.page_source)
        return match.group(1) if match else None

    def http(self, with_session=True):
        return Http(self.server, self.session_cookie() if with_session else None)

    def download(self, click, name_part, seconds=30):
        """Clicks what sends a download (click is a function) and waits for
        the file whose name holds name_part, which must not be empty; its
        bytes."""
        for old in os.listdir(DOWNLOADS):
            if name_part in old:
                os.remove(os.path.join(DOWNLOADS, old))
        click()
        found = []

        # Chromium reserves the file's name with an empty file while it
        # writes the bytes into a ".crdownload" one, renamed over it at the
        # end: the download is done when its file is there, not empty (no
        # download of these tests is), and none is still being written.
        def done():
            names = os.listdir(DOWNLOADS)
            found[:] = [f for f in names if name_part in f and not f.endswith('.crdownload')]
            return (bool(found) and os.path.getsize(os.path.join(DOWNLOADS, found[0])) > 0
                    and not any(f.endswith('.crdownload') for f in names))
        self.wait(done, seconds, 'the download of ' + name_part)
        with open(os.path.join(DOWNLOADS, found[0]), 'rb') as f:
            return f.read()

    # ---- the report analyses ------------------------------------------------
    def analyze(self, kind, filter_host=None):
        """From the report list (filtered by host when asked) to the analysis
        of kind (0 hosts, 1 users, 2 history)."""
        self.open('/view_reports')
        if filter_host:
            for name, value in (('filter_mode', '2'), ('filter_value', filter_host)):
                old = self.find('#reports')
                Select(self.find('select[name=%s]' % name)).select_by_value(value)
                self.wait(lambda: self._stale(old), message='the filter')
        self.find("button[name=submit_mode][value='1']").click()
        self.wait(lambda: self.finds('#reports_analysis_type'), message='the analysis form')
        Select(self.find('#reports_analysis_type')).select_by_value(str(kind))
        self.find('form button[type=submit].default').click()
        self.wait(lambda: self.path().startswith('/analyze_reports'), message='the analysis')

    def repost(self, act):
        """Does act (a click, a choice) and waits for the page it posts."""
        old = self.find('#content')
        act()
        self.wait(lambda: self._stale(old), message='the page again')

    def save_pdf(self):
        """Saves the analysis on the page as PDF; its link and its text."""
        self.find("button[name=submit_mode][value='2']").click()
        self.wait(lambda: self.finds('a.download'), message='the saved analysis')
        href = self.find('a.download').get_attribute('href')[len(self.server.base):]
        status, headers, body = self.http().get(href)
        self.assertEqual(status, 200)
        self.assertEqual(body[:5], b'%PDF-')
        return href, pdf_text(body)

    def _stale(self, element):
        try:
            element.is_enabled()
            return False
        except Exception:
            return True


def pdf_text(data):
    """The text of a PDF file's bytes, laid out (pdftotext)."""
    with tempfile.NamedTemporaryFile(suffix='.pdf') as f:
        f.write(data)
        f.flush()
        return subprocess.run(['pdftotext', '-layout', f.name, '-'], check=True, capture_output=True).stdout.decode()


def main():
    unittest.main(verbosity=2)
