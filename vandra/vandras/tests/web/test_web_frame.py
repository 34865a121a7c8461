"""The web frame in a real browser: login, logout, sessions, every command
with and without a session, forms that only this server's pages can post,
confined files, and a report export through a background web task."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402
from webtest import ADMIN, COMMANDS, PASSWORD, POST_ONLY  # noqa: E402


class Frame(webtest.WebTestCase):
    server_options = dict(reports=1, users=['viewer:viewer-pw:1'])

    def test_login_right_and_wrong(self):
        self.assertTrue(self.open('/').startswith('/login'))
        self.assertEqual(self.driver.title, 'Login')
        self.shot('login')
        landed = self.submit_login(ADMIN, 'not-the-password')
        self.assertTrue(landed.startswith('/login'))
        self.assertIn('incorrect', self.text('.message'))
        self.assertEqual(self.find('#password').get_attribute('value'), '')  # never echoed
        self.assertNotIn('not-the-password', self.driver.page_source)
        self.shot('login-refused')
        self.assertEqual(self.login(), '/status')
        self.assertEqual(self.text('#header .user'), ADMIN)
        self.assertEqual([a.text for a in self.finds('.header_menu a')],
                         ['Home', 'Classify', 'Schedule', 'Reports', 'Settings', 'Messages', 'Help'])
        cookie = self.driver.get_cookie(webtest.COOKIE)
        self.assertTrue(cookie['httpOnly'])
        self.assertTrue(cookie['secure'])
        self.assertEqual(cookie.get('sameSite'), 'Strict')
        self.assertNotIn(cookie['value'], self.driver.page_source)
        self.assertEqual(self.driver.execute_script('return document.cookie'), '')  # no script reads it
        self.shot('status')

    def test_logout(self):
        self.login()
        self.logout()
        self.assertEqual(self.path(), '/login?loggedout=1')
        self.assertIn('logged out', self.text('.message'))
        self.shot('logged-out')
        self.assertTrue(self.open('/about').startswith('/login'))

    def test_a_page_being_left_never_reloads_itself(self):
        # A poll answered with a page (the session ended) reloads the page it
        # polls for, which then leads to the login ...
        self.login()
        self.open('/about')
        mark = 'window.vandraMark = 1;'
        marked = 'return window.vandraMark === 1;'
        poll = "Vandra.poll('/about', 10, function () { return false; });"
        self.driver.execute_script(mark + poll)
        self.wait(lambda: not self.driver.execute_script(marked), message='the page reloaded by its poll')
        # ... but not once the page is being left (a form posted, a link
        # followed): the page asked for comes, not the one that was left
        # (a poll answered after Logout brought the plain login back).
        self.driver.execute_script(mark + "document.dispatchEvent(new Event('submit'));" + poll)
        time.sleep(2)
        self.assertTrue(self.driver.execute_script(marked), 'a page being left reloaded itself')

    def test_every_command_is_reachable_after_login(self):
        self.login()
        http = self.http()
        for name in COMMANDS:
            with self.subTest(command=name):
                landed = self.open('/' + name)
                if name == 'login':
                    self.assertEqual(landed, '/login')
                    continue
                self.assertFalse(landed.startswith('/login'), name)
                status, headers, _ = http.get('/' + name)
                self.assertNotEqual(status, 303, name)
                if self.finds('#header'):
                    self.assertEqual(self.text('#header .user'), ADMIN)
                self.shot('commands/' + name)

    def test_every_command_leads_to_the_login_without_a_session(self):
        http = self.http(with_session=False)
        for name in COMMANDS:
            if name == 'login':
                continue
            with self.subTest(command=name):
                self.assertTrue(self.open('/%s?cid=1&wt=1&rid=1' % name).startswith('/login'), name)
                status, headers, _ = http.post('/' + name, {'token': '0' * 32})
                self.assertEqual((status, headers.get('location')), (303, '/login'), name)

    def test_a_forged_form_is_refused(self):
        self.login()
        token = self.token()
        self.assertTrue(token)
        http = self.http()
        self.assertEqual(http.post('/stop_all_commands')[0], 403)
        self.assertEqual(http.post('/stop_all_commands', {'token': '1' * 32})[0], 403)
        self.assertEqual(http.post('/stop_all_commands', {'token': token}, {'Origin': 'https://evil.example'})[0], 403)
        self.assertEqual(http.post('/stop_all_commands', {'token': token})[0], 303)  # the page's own form passes
        # A page of another site that posts a form here: the browser sends no
        # session cookie with it (SameSite=Strict), so it only finds the login.
        attack = ("data:text/html,<form method='POST' action='%s/stop_all_commands'>"
                  "<input name='token' value='%s'></form><script>document.forms[0].submit()</script>"
                  % (self.server.base, token))
        self.driver.get(attack)
        self.wait(lambda: self.driver.current_url.startswith(self.server.base), message='the forged form')
        self.assertTrue(self.path().startswith('/login'), self.path())
        self.shot('forged-form')

    def test_a_get_never_changes_anything(self):
        self.login()
        for name in POST_ONLY:
            with self.subTest(command=name):
                self.open('/%s?cid=1&jid=1&rid=1' % name)
                self.assertIn('only from the button', self.text('.message'))
        self.shot('get-refused')
        status, _, _ = self.http().get('/start_command?cid=1')
        self.assertEqual(status, 405)

    def test_files_stay_in_their_folders(self):
        self.login()
        http = self.http()
        for path in ('/resources/../../../../etc/passwd', '/resources/..%2f..%2f..%2fetc%2fpasswd',
                     '/resources/%2e%2e/%2e%2e/etc/passwd', '/resources/%252e%252e%252fetc%252fpasswd',
                     '/resources//etc/passwd', '/resources/.%2e/vandra.css', '/reports/../../etc/passwd',
                     '/reports/..%2fuser_config.qzc', '/reports/%2e%2e%2f%2e%2e%2fetc%2fpasswd',
                     '/reports//etc/passwd', '/favicon.ico/../../etc/passwd', '/reports/report_index.qzc/x'):
            with self.subTest(path=path):
                status, _, body = http.get(path)
                self.assertEqual(status, 404, path)
                self.assertNotIn(b'root:', body)
        self.open('/resources/..%2f..%2fetc%2fpasswd')
        self.assertIn('does not exist', self.text('.message'))
        self.shot('traversal-refused')
        # Report files need a session.
        status, headers, _ = webtest.Http(self.server).get('/reports/report_index.qzc')
        self.assertEqual((status, headers.get('location')), (303, '/login'))

    def test_a_report_export_runs_as_a_web_task(self):
        self.login()
        self.open('/save_report?rid=0')
        self.assertEqual(self.driver.title, 'Save Report')
        self.shot('save-report')
        self.find("#report_format option[value='13']").click()  # CSV Summary
        self.find('#report_title').clear()
        self.find('#report_title').send_keys('Export <b>"1"</b>')
        self.find("form button[type=submit].default").click()
        self.wait(lambda: self.path().startswith('/wtask?wt='), message='the progress page')
        self.assertEqual(self.driver.title, 'Save Report File')
        # The page follows the task by itself: the marker would be gone after a reload.
        self.driver.execute_script('window.__stay = 1')
        self.wait(lambda: self.find('body').get_attribute('data-task-status') == '1', message='the export')
        self.assertEqual(self.driver.execute_script('return window.__stay'), 1)
        link = self.find('#status_string a')
        self.assertEqual(link.text, 'Download Report File')
        self.assertIn('job_completed.png', self.find('#status_image').get_attribute('src'))
        self.shot('wtask-done')
        href = link.get_attribute('href')[len(self.server.base):]
        status, headers, body = self.http().get(href)
        self.assertEqual(status, 200)
        self.assertIn('attachment', headers['content-disposition'])
        text = body.decode('utf-8')
        self.assertIn('Documents', text)
        self.assertIn('"Export <b>""1""</b>"', text)  # the title given, as a CSV field
        self.assertEqual(webtest.Http(self.server).get(href)[0], 303)  # not without a session
        self.find('.toolbar a.button').click()  # Close
        self.wait(lambda: self.path().startswith('/view_reports'), message='the way back')

    def test_the_layout_fits_a_narrow_screen(self):
        self.login()
        self.driver.set_window_size(420, 900)
        try:
            self.open('/login')
            self.shot('narrow-login')
            self.open('/save_report?rid=0')
            width = self.driver.execute_script('return document.documentElement.scrollWidth')
            self.assertLessEqual(width, 420)  # nothing sticks out sideways
            self.shot('narrow-save-report')
        finally:
            self.driver.set_window_size(1280, 900)


class Sessions(webtest.WebTestCase):
    server_options = dict(host='127.0.0.2', session_timeout=3)

    def test_an_idle_session_expires(self):
        self.login()
        self.assertEqual(self.open('/about'), '/about')
        time.sleep(3.5)
        self.assertEqual(self.open('/about'), '/login?expired=1')
        self.assertIn('expired', self.text('.message'))
        self.shot('session-expired')
        self.assertEqual(self.login(), '/status')

    def test_repeated_failed_logins_are_slowed(self):
        # Guesses until the server makes the browser wait at least 4 s: a
        # refused try does not count, a failure past the free ones doubles the
        # wait, so a browser slowed by a busy machine meets a longer wait too.
        def wait_shown(message):
            found = re.search(r'Too many failed logins\. Please, wait (\d+) second', message)
            return int(found.group(1)) if found else 0

        deadline = time.monotonic() + 60
        attempt = 0
        while True:
            self.submit_login(ADMIN, 'guess-%d' % attempt)
            message = self.text('.message')
            if attempt < 3:
                self.assertIn('incorrect', message)  # the free failures
            if wait_shown(message) >= 4:
                break
            self.assertLess(time.monotonic(), deadline, message)
            attempt += 1
        self.submit_login(ADMIN, PASSWORD)  # refused unseen while it must wait
        message = self.text('.message')
        self.assertGreater(wait_shown(message), 0, message)
        self.shot('login-slowed')
        time.sleep(wait_shown(message) + 0.2)
        self.assertEqual(self.login(), '/status')


if __name__ == '__main__':
    webtest.main()
