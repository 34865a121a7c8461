"""The periodic jobs pages in a real browser: add, edit, enable, disable and
delete jobs, the next start shown and kept current by the page, the checks
of the job form, and a job that the task manager fires."""
import atexit
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402

SCRATCH = tempfile.mkdtemp(prefix='vandras-web-jobs-')
atexit.register(shutil.rmtree, SCRATCH, True)
TREE = os.path.join(SCRATCH, 'tree')
os.makedirs(os.path.join(TREE, 'sub'))
for i in range(3):
    with open(os.path.join(TREE, 'sub', 'f%d.txt' % i), 'w') as out:
        out.write('x' * (i + 1))

NEXT_START = re.compile(r'^Every (\d+) (\w+) - next start (\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})$')


class JobPages(webtest.WebTestCase):
    server_options = dict(commands=['Nightly=' + TREE, 'Weekly <b>"Scan"</b>=' + TREE])

    def job_row(self, name):
        for row in self.finds('#periodic_jobs tbody tr'):
            if row.find_element(webtest.By.CSS_SELECTOR, 'td.name').text == name:
                return row
        return None

    def job_status(self, name):
        """The status of the job's row; None while the page has no such row
        (a new page still loading)."""
        row = self.job_row(name)
        return row.find_element(webtest.By.CSS_SELECTOR, 'td.status').text if row else None

    def fill_job(self, name=None, value='1', units='3', at='02:30', day=None, commands=('Nightly',), enabled=True):
        if name is not None:
            self.find('#job_name').clear()
            self.find('#job_name').send_keys(name)
        self.find('#job_value').clear()
        self.find('#job_value').send_keys(value)
        self.find("#job_units option[value='%s']" % units).click()
        if self.find('#job_time').is_displayed():
            self.find('#job_time').clear()
            self.find('#job_time').send_keys(at)
        if day:
            self.find("#job_day option[value='%s']" % day).click()
        if self.find('#jenable').is_selected() != enabled:
            self.find('#jenable').click()
        for box in self.finds("input[name='job_commands']"):
            label = box.find_element(webtest.By.XPATH, '..').text.strip()
            if box.is_selected() != (label in commands):
                box.click()

    def save(self):
        self.find('main form button.default').click()

    def test_add_edit_enable_disable_and_delete(self):
        self.login()
        self.open('/periodic_jobs?ref=status')
        self.assertEqual(self.text('.caption'), 'Schedule Periodic File Classification Operations')
        self.assertIn('No periodic file classification operations configured.', self.text('.message'))
        self.assertEqual(self.find('.toolbar a[href="status"]').text, 'Close')
        self.shot('jobs-empty')
        self.find('.toolbar a[href="add_job"]').click()
        self.wait(lambda: self.driver.title == 'Periodic Job', message='the job form')
        self.assertEqual(self.text('.caption'), 'Add Periodic File Classification Operation')
        # Minutes need neither a time of day nor a day; weeks need both.
        self.find("#job_units option[value='1']").click()
        self.assertFalse(self.find('#job_time').is_displayed())
        self.assertFalse(self.find('#job_day').is_displayed())
        self.find("#job_units option[value='4']").click()
        self.assertTrue(self.find('#job_time').is_displayed())
        self.assertTrue(self.find('#job_day').is_displayed())
        self.fill_job('Every night <i>', units='3', at='02:30', commands=('Nightly', 'Weekly <b>"Scan"</b>'))
        self.shot('job-add')
        self.save()
        self.wait(lambda: self.path() == '/periodic_jobs', message='the job list')
        status = self.job_status('Every night <i>')
        match = NEXT_START.match(status)
        self.assertTrue(match, status)
        self.assertEqual(match.group(3)[-8:], '02:30:00')
        self.shot('jobs-list')

        # Edit: every 2 hours; the next start follows.
        self.job_row('Every night <i>').find_element(webtest.By.CSS_SELECTOR, 'td.name a').click()
        self.wait(lambda: self.text('.caption') == 'Edit Periodic File Classification Operation',
                  message='the edit form')
        self.assertEqual(self.find('#job_name').get_attribute('readonly'), 'true')
        checked = [b.find_element(webtest.By.XPATH, '..').text.strip()
                   for b in self.finds("input[name='job_commands']") if b.is_selected()]
        self.assertEqual(checked, ['Nightly', 'Weekly <b>"Scan"</b>'])
        self.fill_job(value='2', units='2', commands=('Nightly',))
        self.shot('job-edit')
        self.save()
        self.wait(lambda: self.path() == '/periodic_jobs', message='the job list')
        self.assertTrue(self.job_status('Every night <i>').startswith('Every 2 Hours - next start '),
                        self.job_status('Every night <i>'))

        # Disable and enable with the buttons of the list.
        self.job_row('Every night <i>').find_element(webtest.By.CSS_SELECTOR, 'td.tools button').click()
        self.wait(lambda: self.job_status('Every night <i>') == 'Disabled', message='the disabled job')
        self.assertEqual(self.job_row('Every night <i>').find_element(webtest.By.CSS_SELECTOR, 'td.tools button').text,
                         'Enable')
        self.job_row('Every night <i>').find_element(webtest.By.CSS_SELECTOR, 'td.tools button').click()
        self.wait(lambda: NEXT_START.match(self.job_status('Every night <i>') or ''), message='the enabled job')

        # All of them at once.
        self.button('Disable All', '.toolbar button').click()
        self.wait(lambda: self.job_status('Every night <i>') == 'Disabled', message='all disabled')
        self.button('Enable All', '.toolbar button').click()
        self.wait(lambda: self.job_status('Every night <i>') != 'Disabled', message='all enabled')

        # Delete after the confirmation.
        self.job_row('Every night <i>').find_element(webtest.By.LINK_TEXT, 'Delete').click()
        self.wait(lambda: self.driver.title == 'Delete Periodic Job', message='the confirmation')
        self.assertIn('Every night <i> - periodic job will be deleted.', self.text('.message'))
        self.shot('job-delete')
        self.save()
        self.wait(lambda: self.path() == '/periodic_jobs', message='the job list')
        self.assertIsNone(self.job_row('Every night <i>'))

    def test_the_job_form_refuses_what_it_cannot_use(self):
        self.login()
        self.open('/add_job')
        token = self.token()
        http = self.http()
        nightly = re.search(r"value=['\"](\d+)['\"][^>]*>\s*Nightly", self.driver.page_source).group(1)
        good = {'token': token, 'job_name': 'Checked', 'job_value': '1', 'job_units': '3',
                'job_time': '10:00', 'job_day': '2', 'job_commands': nightly}
        for change, text in (
                ({'job_name': ''}, 'Periodic job name is missing.'),
                ({'job_value': '0'}, 'Periodic test time value is missing.'),
                ({'job_value': 'ab'}, 'Periodic test time value is missing.'),
                ({'job_value': '10000'}, 'Enter a time value from 1 to 9999.'),
                ({'job_units': None}, 'Periodic job time units is missing.'),
                ({'job_units': '5'}, 'Invalid periodic job time units.'),
                ({'job_time': '9:30'}, 'Set time of the day (HH:MM) to execute the test.'),
                ({'job_time': '24:00'}, 'Set time of the day (HH:MM) to execute the test.'),
                ({'job_day': '8'}, 'Invalid day of the week.'),
                ({'job_commands': None}, 'Select at least one command to execute.'),
                ({'job_commands': '4242'}, 'Invalid Command Id - 4242'),
        ):
            with self.subTest(change=change):
                fields = dict(good)
                for name, value in change.items():
                    if value is None:
                        del fields[name]
                    else:
                        fields[name] = value
                status, _, body = http.post('/add_job', fields)
                self.assertIn(status, (400, 409))
                self.assertIn(text.encode(), body)
        # Nothing was added by a refused form; the good one adds one job.
        self.assertEqual(http.post('/add_job', good)[0], 303)
        status, _, body = http.post('/add_job', good)
        self.assertEqual(status, 409)
        self.assertIn(b'The specified periodic job name is already in use.', body)
        self.open('/periodic_jobs')
        self.assertEqual(len(self.finds('#periodic_jobs tbody tr')), 1)
        self.assertEqual(self.job_status('Checked'), 'Disabled')
        self.open('/add_job')
        self.find('#job_name').send_keys('Checked')
        self.fill_job(commands=('Nightly',))
        self.save()
        self.wait(lambda: 'already in use' in self.text('.message'), message='the refusal')
        self.shot('job-refused')
        self.find('.message button[data-back]').click()
        self.wait(lambda: self.path() == '/add_job', message='the way back')
        # An unknown job.
        for path in ('/edit_job?jid=77', '/delete_job?jid=77'):
            self.open(path)
            self.assertIn('Invalid periodic job ID - 77', self.text('.message'))
        status, _, body = http.post('/disable_job?jid=77', {'token': token})
        self.assertIn(b'Invalid periodic job - 77', body)
        http.post('/delete_all_jobs', {'token': token})

    def test_the_list_follows_the_task_manager(self):
        self.login()
        self.open('/add_job')
        self.fill_job('Every minute', value='1', units='1', commands=('Nightly',))
        self.save()
        self.wait(lambda: self.path() == '/periodic_jobs', message='the job list')
        self.assertTrue(self.job_status('Every minute').startswith('Every 1 Minute'))
        # The page keeps the status without a reload: the XML reply is the
        # same (a poll shows the reply's time in the header).
        http = self.http()
        self.driver.execute_script('window.__stay = 1')
        status, headers, body = http.get('/get_jobs_status')
        self.assertIn('text/xml', headers['content-type'])
        self.assertIn(b'<job id=', body)
        polled = self.text('#stime')
        self.wait(lambda: self.text('#stime') != polled, message='a poll of the job list')
        self.assertEqual(self.driver.execute_script('return window.__stay'), 1)
        # A job disabled elsewhere, or one added, reloads the page at the next poll.
        token = self.token()
        http.post('/disable_job?jid=' + self.job_row('Every minute').get_attribute('jid'), {'token': token})
        self.wait(lambda: self.driver.execute_script('return window.__stay') is None, message='the reload')
        self.assertEqual(self.job_row('Every minute').find_element(webtest.By.CSS_SELECTOR, 'td.tools button').text,
                         'Enable')
        self.driver.execute_script('window.__stay = 1')
        form = http.get('/add_job')[2].decode()
        nightly = re.search(r"name='job_commands' type='checkbox' value='(\d+)'> Nightly<", form).group(1)
        http.post('/add_job', {'token': token, 'job_name': 'Added elsewhere', 'jenable': '1', 'job_value': '5',
                               'job_units': '1', 'job_commands': nightly})
        self.wait(lambda: self.job_row('Added elsewhere') is not None, message='the reloaded list')
        self.assertIsNone(self.driver.execute_script('return window.__stay'))
        self.find('.toolbar a[href="delete_all_jobs"]').click()
        self.wait(lambda: self.driver.title == 'Delete All Periodic Jobs', message='the confirmation')
        self.assertIn('All periodic jobs will be deleted.', self.text('.message'))
        self.save()
        self.wait(lambda: 'No periodic file classification operations configured.' in self.text('.message'),
                  message='the empty list')


if __name__ == '__main__':
    webtest.main()
