"""The report analysis pages in a real browser, over a store of reports from
three hosts: disk space per host and per user with their pies, the history of
each host's input with its line chart, the check boxes that narrow the view,
and the PDF files of each analysis read back by pdftotext."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

HOSTS = ['alpha', 'beta', 'gamma']


class Analysis(webtest.WebTestCase):
    server_options = dict(reports=9, report_hosts=HOSTS)

    def test_hosts(self):
        self.login()
        self.analyze(0)
        self.assertEqual(self.text('.caption'), 'Disk Space Usage Per Host')
        self.assertEqual(len(self.finds('#hosts_chart svg path.slice')), 3)
        self.assertEqual(self.find('#hosts_chart').get_attribute('data-slices'), '3')
        labels = [li.text for li in self.finds('#hosts_chart .chart_legend li')]
        self.assertTrue(all(re.search(r' - (alpha|beta|gamma)$', label) for label in labels), labels)
        boxes = self.finds("input[name=selected_hosts]")
        self.assertEqual(len(boxes), 3)
        self.shot('analysis/hosts')
        # One host less: the pie follows, the box stays cleared.
        self.repost(lambda: [b for b in self.finds("input[name=selected_hosts]")
                             if b.find_element('xpath', '..').text.strip() == 'gamma'][0].click())
        self.assertEqual(len(self.finds('#hosts_chart svg path.slice')), 2)
        self.assertEqual(len(self.finds("input[name=selected_hosts]:checked")), 2)
        self.repost(lambda: Select(self.find('select[name=analysis_chart_mode]')).select_by_value('2'))
        self.assertEqual(self.text('.caption'), 'Number of Files Per Host')
        self.assertRegex(self.find('#hosts_chart .chart_legend li').text, r'^\d+ Files - ')
        self.shot('analysis/hosts-files')
        href, text = self.save_pdf()
        self.assertRegex(href, r'^/reports/vandra_hosts_report_\d{8}_\d{6}\.pdf$')
        self.assertIn('Disk Space Usage Per Host', text)
        self.assertIn('Number of Files Per Host', text)
        self.assertIn('alpha', text)
        self.assertNotIn('gamma', text)  # left out of the view
        self.shot('analysis/hosts-saved')

    def test_users(self):
        self.login()
        self.analyze(1)
        self.assertEqual(self.text('.caption'), 'Disk Space Usage Per User')
        self.assertEqual(len(self.finds('#users_chart svg path.slice')), 3)
        self.assertEqual(sorted(b.find_element('xpath', '..').text.strip()
                                for b in self.finds("input[name=selected_users]")), ['alice', 'bob', 'carol'])
        self.shot('analysis/users')
        _, text = self.save_pdf()
        self.assertIn('Disk Space Usage Per User', text)
        self.assertIn('carol', text)

    def test_history(self):
        self.login()
        self.analyze(2)
        options = Select(self.find('select[name=cid]')).options
        self.assertEqual(len(options), 3)  # one history per host
        self.assertRegex(self.text('.caption'), r'^Disk Space Usage History - (ALPHA|BETA|GAMMA) - Daily Scan$')
        self.assertEqual(len(self.finds('#history_chart svg circle.point')), 3)
        self.assertEqual(self.find('#history_chart').get_attribute('data-points'), '3')
        stats = {r.find_elements('css selector', 'td')[0].text: r.find_elements('css selector', 'td')[1].text
                 for r in self.finds('.history_statistics_data tr')}
        self.assertEqual(stats['Reports:'], '3')
        self.assertTrue(stats['Minimum:'].endswith(' MB'))
        self.shot('analysis/history')
        host = options[1].text.split(' - ')[0]
        self.repost(lambda: Select(self.find('select[name=cid]')).select_by_index(1))
        self.assertIn(host, self.text('.caption'))
        self.repost(lambda: Select(self.find('select[name=analysis_chart_mode]')).select_by_value('2'))
        self.assertTrue(self.text('.caption').startswith('Number of Files History - ' + host))
        self.assertIn('Files', self.text('.history_statistics_data'))
        self.shot('analysis/history-files')
        _, text = self.save_pdf()
        self.assertIn('Disk Space Usage History - ' + host, text)
        self.assertIn('Number of Files History - ' + host, text)

    def test_too_few_reports(self):
        self.login()
        self.analyze(0, filter_host='alpha')
        self.assertIn('not enough reports to perform the hosts analysis', self.text('.message'))
        self.shot('analysis/not-enough')
        # A view that the store does not hold, and a GET.
        self.assertEqual(self.http().get('/analyze_reports')[0], 405)


if __name__ == '__main__':
    webtest.main()
