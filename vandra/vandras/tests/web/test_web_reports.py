"""The report pages in a real browser: the list and its filter, a report as
a tree with its pie chart, its properties, the export in every format
through a web task (each file read back by a real parser), the deletion of
one report and of the reports a filter showed, and a command's results."""
import csv
import io
import os
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile
from html.parser import HTMLParser

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

HOSTS = ['alpha', 'beta', 'gamma']


class HtmlText(HTMLParser):
    """The text of an HTML document, read by the standard library's parser."""

    def __init__(self):
        super().__init__()
        self.parts = []

    def handle_data(self, data):
        self.parts.append(data)

    @classmethod
    def of(cls, data):
        parser = cls()
        parser.feed(data.decode('utf-8'))
        parser.close()
        return ' '.join(parser.parts)


def xlsx_text(data):
    with zipfile.ZipFile(io.BytesIO(data)) as book:
        strings = book.read('xl/sharedStrings.xml') if 'xl/sharedStrings.xml' in book.namelist() else b''
        sheets = [n for n in book.namelist() if n.startswith('xl/worksheets/sheet')]
        texts = [t.text or '' for t in ElementTree.fromstring(strings).iter() if t.tag.endswith('}t')] if strings else []
        for name in sheets:
            ElementTree.fromstring(book.read(name))  # every sheet is well-formed XML
        return ' '.join(texts)


def csv_text(data):
    rows = list(csv.reader(io.StringIO(data.decode('utf-8')), skipinitialspace=True))
    assert rows, 'no rows'
    return ' '.join(' '.join(row) for row in rows)


def xml_text(data):
    return ' '.join(ElementTree.fromstring(data).itertext()) + ' ' + data.decode('utf-8')


# Every format of the export form: code, extension, the reader of the file.
FORMATS = [
    ('11', 'html', HtmlText.of), ('0', 'html', HtmlText.of), ('10', 'pdf', webtest.pdf_text),
    ('6', 'pdf', webtest.pdf_text), ('16', 'xlsx', xlsx_text), ('15', 'xlsx', xlsx_text),
    ('12', 'txt', lambda d: d.decode('utf-8')),
    ('1', 'txt', lambda d: d.decode('utf-8')), ('13', 'csv', csv_text), ('2', 'csv', csv_text),
    ('14', 'xml', xml_text), ('5', 'xml', xml_text),
]


class Reports(webtest.WebTestCase):
    server_options = dict(reports=9, report_hosts=HOSTS)

    def rows(self):
        return self.finds('#reports tbody tr')

    def choose(self, css, value):
        old = self.find('#reports')
        Select(self.find(css)).select_by_value(value)
        self.wait(lambda: self._stale(old), message='the list after ' + css)

    def test_the_list_and_its_filter(self):
        self.login()
        self.open('/view_reports')
        self.assertEqual(self.text('.caption'), 'File Classification Reports')
        ids = [row.get_attribute('data-rid') for row in self.rows()]
        self.assertEqual(ids, [str(i) for i in range(8, -1, -1)])  # newest first
        self.assertEqual(self.rows()[0].get_attribute('class'), 'fr')
        self.assertEqual(self.rows()[-1].get_attribute('class'), 'lr')
        self.shot('reports/list')
        self.choose('select[name=filter_mode]', '2')  # by host: everything, the value list of hosts
        self.assertEqual(len(self.rows()), 9)
        values = [o.get_attribute('value') for o in Select(self.find('select[name=filter_value]')).options]
        self.assertEqual(values[0], 'Show All')
        self.assertEqual(sorted(values[1:]), HOSTS)
        self.choose('select[name=filter_value]', 'beta')
        self.assertEqual(self.text('.caption'), 'File Classification Reports - Filter Active - 3 Reports Selected')
        self.assertEqual([r.get_attribute('data-rid') for r in self.rows()], ['7', '4', '1'])
        self.shot('reports/list-filtered')
        self.choose('select[name=filter_value]', 'Show All')
        self.assertEqual(self.text('.caption'), 'File Classification Reports')
        self.assertEqual(len(self.rows()), 9)
        # A new filter field lists everything, even with a value that would match.
        self.choose('select[name=filter_mode]', '3')
        self.assertEqual(len(self.rows()), 9)

    def test_a_report_as_a_tree_with_its_pie(self):
        self.login()
        self.open('/view_reports')
        self.find("#reports tr[data-rid='3'] td.id a").click()
        self.wait(lambda: self.path().startswith('/view_report?'), message='the report page')
        # Three top groups: the module level, one slice per group.
        self.assertEqual(len(self.finds('#group tbody tr')), 3)
        self.assertEqual(len(self.finds('#chart svg path.slice')), 3)
        self.assertEqual(self.find('#chart').get_attribute('data-slices'), '3')  # the page script read the table
        labels = [t.get_attribute('textContent') for t in self.finds('#chart svg path.slice title')]
        self.assertTrue(all(re.match(r'^[0-9.]+ (KB|MB|Bytes) - ', label) for label in labels), labels)
        percents = [float(c.text.split()[0]) for c in self.finds('#group tbody td:nth-child(5)')]
        self.assertAlmostEqual(sum(percents), 100, delta=0.05)
        self.driver.execute_script("document.querySelector('#chart path.slice').dispatchEvent("
                                   "new MouseEvent('mouseenter'))")
        self.assertEqual(self.text('#chart .chart_caption'), labels[0])
        self.shot('reports/report-module')
        # A group with one category: one slice, the group's path as the title.
        self.find('#group tbody tr a.nf').click()
        self.wait(lambda: 'gid=' in self.path(), message='the group page')
        self.assertEqual(len(self.finds('#chart svg path.slice')), 1)
        self.assertIn(' - ', self.driver.title)
        self.shot('reports/report-group')
        self.find('.toolbar a.button').click()  # Up
        self.wait(lambda: 'gid=' not in self.path(), message='the module level')
        self.assertEqual(len(self.finds('#chart svg path.slice')), 3)
        # The chart mode is kept by the server for the report.
        old = self.find('#group')
        Select(self.find('#chart_mode')).select_by_value('2')
        self.wait(lambda: self._stale(old), message='the chart in files')
        self.open(self.path())
        self.assertEqual(Select(self.find('#chart_mode')).first_selected_option.get_attribute('value'), '2')
        self.assertRegex(self.find('#chart svg path.slice title').get_attribute('textContent'), r'^12 Files - ')
        self.shot('reports/report-files')
        # Properties.
        self.find("a.button[href^='report_details']").click()
        self.wait(lambda: self.path().startswith('/report_details'), message='the properties')
        props = {r.find_elements('css selector', 'td')[0].text: r.find_elements('css selector', 'td')[1].text
                 for r in self.finds('table.properties tbody tr')}
        self.assertTrue(props, 'no properties')
        self.shot('reports/properties')
        # A report that is not there.
        self.open('/view_report?rid=999')
        self.assertIn('Cannot access report - 999', self.text('.message'))

    def test_every_format_exports_through_a_web_task(self):
        self.login()
        http = self.http()
        for code, extension, read in FORMATS:
            with self.subTest(format=code):
                self.open('/save_report?rid=2')
                Select(self.find('#report_format')).select_by_value(code)
                self.find('#report_title').clear()
                self.find('#report_title').send_keys('Export <%s> "&"' % code)
                self.find('form button[type=submit].default').click()
                self.wait(lambda: self.path().startswith('/wtask?wt='), message='the progress page')
                self.wait(lambda: self.find('body').get_attribute('data-task-status') in ('0', '1'),
                          message='the export')
                self.assertEqual(self.find('body').get_attribute('data-task-status'), '1', self.text('#status_string'))
                href = self.find('#status_string a').get_attribute('href')[len(self.server.base):]
                self.assertTrue(href.endswith('.' + extension), href)
                status, headers, body = http.get(href)
                self.assertEqual(status, 200, href)
                self.assertIn('attachment', headers['content-disposition'])
                text = read(body)
                self.assertIn('Documents', text, code)
                if code == '11':
                    self.shot('reports/export-done')

class Deletion(webtest.WebTestCase):
    server_options = dict(host='127.0.0.4', reports=9, report_hosts=HOSTS)

    rows = Reports.rows
    choose = Reports.choose

    def test_delete_one_report_and_what_a_filter_showed(self):
        self.login()
        self.open('/view_reports')
        before = len(self.rows())
        self.find("#reports tr[data-rid='0'] a[href^='delete_report']").click()
        self.assertIn('delete the report', self.text('.message'))
        self.shot('reports/delete-one')
        self.find('.message button[type=submit]').click()
        self.wait(lambda: self.path().startswith('/view_reports'), message='the list')
        self.assertEqual(len(self.rows()), before - 1)
        self.assertFalse(self.finds("#reports tr[data-rid='0']"))
        # Delete all of one host: the confirmation names the reports shown.
        self.choose('select[name=filter_mode]', '2')
        self.choose('select[name=filter_value]', 'gamma')
        shown = sorted(r.get_attribute('data-rid') for r in self.rows())
        self.find("button[name=submit_mode][value='5']").click()
        self.wait(lambda: self.finds('.message.confirm'), message='the confirmation')
        self.assertIn('delete the 3 selected reports', self.text('.message'))
        posted = sorted(i.get_attribute('value') for i in self.finds("form input[name=rid]"))
        self.assertEqual(posted, shown)
        self.shot('reports/delete-many')
        # A form without the token changes nothing.
        fields = {'reports_mode': '0', 'filter_active': '1', 'filter_mode': '2', 'filter_value': 'alpha', 'rid': '3'}
        self.assertEqual(self.http().post('/delete_reports', fields)[0], 403)
        # The confirmation came from view_reports too: wait for it to go.
        confirmation = self.find('.message.confirm')
        self.find('.message button[type=submit]').click()
        self.wait(lambda: self._stale(confirmation) and self.path().startswith('/view_reports'), message='the list')
        left = [r.get_attribute('data-rid') for r in self.rows()]
        self.assertEqual(len(left), before - 4)
        self.assertFalse(set(shown) & set(left))
        # Ids the filter does not select are never deleted, whatever is posted.
        self.open('/view_reports')
        token = self.token()
        status, _, _ = self.http().post('/delete_reports', dict(fields, token=token, filter_value='beta'))
        self.assertEqual(status, 200)  # nothing of that filter was named: "No reports to delete."
        self.open('/view_reports')
        self.assertIn('3', [r.get_attribute('data-rid') for r in self.rows()])



class CommandResults(webtest.WebTestCase):
    """The last report of a command that ran."""

    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.mkdtemp(prefix='vandra-web-tree-')
        for folder, names in (('docs', ['a.txt', 'b.pdf']), ('pics', ['c.png', 'd.jpg', 'e.gif'])):
            os.makedirs(os.path.join(cls.tree, folder))
            for name in names:
                with open(os.path.join(cls.tree, folder, name), 'wb') as f:
                    f.write(b'x' * 1000)
        cls.server_options = dict(host='127.0.0.3', commands=['Web Run=' + cls.tree])
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.tree, ignore_errors=True)

    def test_results_of_a_run(self):
        self.login()
        link = [a for a in self.finds("#commands_table a[href^='command?cid=']") if a.text == 'Web Run'][0]
        cid = re.search(r'cid=(\d+)', link.get_attribute('href')).group(1)
        self.open('/command_results?cid=' + cid)
        self.assertIn('No file classification results to display.', self.text('.message'))
        self.open('/command?cid=' + cid)
        self.find("form[action^='start_command'] button[type=submit]").click()
        self.wait(lambda: self.open('/command_results?cid=' + cid) and self.finds('#chart'), seconds=60,
                  message='the results of the run')
        self.assertTrue(self.finds('#chart svg path.slice'))
        self.assertEqual(len(self.finds('#chart svg path.slice')), len(self.finds('#group tbody tr')))
        self.shot('reports/command-results')
        self.open('/command_results?cid=77')
        self.assertIn('Invalid command ID - 77', self.text('.message'))


if __name__ == '__main__':
    webtest.main()
