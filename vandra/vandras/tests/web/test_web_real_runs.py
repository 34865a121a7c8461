"""The analyses of real runs in a real browser: a command run four times over
a folder that grows between its runs (its history draws one point per run
with the run's totals), and folders whose files belong to several users (set
with chown), each user's files and bytes counted apart from the program.
The runs go through the vandra program over the server's local socket."""
import os
import pwd
import re
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

VANDRA = os.path.join(webtest.BINARY_DIR, 'bin', 'vandra')
RUNS = 4


def write(path, size, owner):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(b'w' * size)
    account = pwd.getpwnam(owner)
    os.lchown(path, account.pw_uid, account.pw_gid)


def owners_of(*roots):
    """{user: [files, bytes]} of the entries (no folders) under the roots."""
    owners = {}
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in names:
                st = os.lstat(os.path.join(folder, name))
                counts = owners.setdefault(pwd.getpwuid(st.st_uid).pw_name, [0, 0])
                counts[0] += 1
                counts[1] += st.st_size
    return owners


def size_text(n):
    """A size as the reports write it: "512 Bytes", "1.50 KB", ..."""
    if n < 1024:
        return '%d Bytes' % n
    value, units = n / 1024.0, ['KB', 'MB', 'GB', 'TB']
    unit = 0
    while value >= 1024.0 and unit + 1 < len(units):
        value /= 1024.0
        unit += 1
    return '%.2f %s' % (value, units[unit])


class RealRuns(webtest.WebTestCase):
    @classmethod
    def setUpClass(cls):
        cls.trees = tempfile.mkdtemp(prefix='vandra-web-runs-')
        os.chmod(cls.trees, 0o755)
        cls.cli_home = os.path.join(cls.trees, 'cli')
        os.makedirs(cls.cli_home)
        cls.nightly = os.path.join(cls.trees, 'nightly')
        cls.shared = os.path.join(cls.trees, 'shared')
        for name, size, owner in (('docs/a.txt', 300, 'daemon'), ('docs/b.pdf', 500, 'bin'), ('c.png', 40, 'bin')):
            write(os.path.join(cls.nightly, name), size, owner)
        for name, size, owner in (('n1.txt', 70, 'nobody'), ('n2.c', 80, 'nobody'), ('b3.h', 90, 'bin'),
                                  ('r1.zzq', 11, 'root')):
            write(os.path.join(cls.shared, name), size, owner)
        cls.server_options = dict(commands=['Nightly=' + cls.nightly, 'Shared=' + cls.shared])
        super().setUpClass()
        # The folder grows by one file before each run: every run has totals of its own.
        cls.totals = []
        for run in range(RUNS):
            write(os.path.join(cls.nightly, 'runs/run%d.dat' % run), 262144 * (run + 1), 'daemon')
            cls.vandra('-server_execute_command', 'Nightly')
            counts = owners_of(cls.nightly).values()
            cls.totals.append((sum(c[0] for c in counts), sum(c[1] for c in counts)))
        cls.vandra('-server_execute_command', 'Shared')

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            shutil.rmtree(cls.trees, ignore_errors=True)

    @classmethod
    def vandra(cls, *args):
        env = dict(os.environ, VANDRA_HOME=cls.cli_home, VANDRA_SOCKET=cls.server.program.local_socket)
        done = subprocess.run([VANDRA] + list(args), env=env, capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise AssertionError('vandra %s failed:\n%s%s' % (' '.join(args), done.stdout, done.stderr))
        return done.stdout

    def test_users(self):
        self.login()
        self.analyze(1)
        self.assertEqual(self.text('.caption'), 'Disk Space Usage Per User')
        # The latest report of each command's input, summed per user.
        owners = owners_of(self.nightly, self.shared)
        self.assertEqual(sorted(b.find_element('xpath', '..').text.strip()
                                for b in self.finds('input[name=selected_users]')), sorted(owners))
        legend = sorted(li.text for li in self.finds('#users_chart .chart_legend li'))
        self.assertEqual(legend, sorted('%s - %s' % (size_text(c[1]), name) for name, c in owners.items()))
        self.assertEqual(len(self.finds('#users_chart svg path.slice')), len(owners))
        self.shot('analysis/real-users')
        self.repost(lambda: Select(self.find('select[name=analysis_chart_mode]')).select_by_value('2'))
        legend = sorted(li.text for li in self.finds('#users_chart .chart_legend li'))
        self.assertEqual(legend, sorted('%d File%s - %s' % (c[0], '' if c[0] == 1 else 's', name)
                                        for name, c in owners.items()))
        self.shot('analysis/real-users-files')
        _, text = self.save_pdf()
        for name in owners:
            self.assertIn(name, text)

    def test_history(self):
        self.login()
        self.analyze(2)
        host = socket.gethostname().upper()
        # The check boxes of the commands carry their names: the runs' labels.
        self.assertEqual(sorted(b.find_element('xpath', '..').text.strip()
                                for b in self.finds('input[name=selected_commands]')), ['Nightly', 'Shared'])
        # One history: Shared ran once, a history needs two runs.
        options = Select(self.find('select[name=cid]')).options
        self.assertEqual(len(options), 1)
        self.assertEqual(options[0].get_attribute('title'), '%s - Nightly - %s' % (host, self.nightly))
        self.assertEqual(self.text('.caption'), 'Disk Space Usage History - %s - Nightly' % host)
        self.assertEqual(len(self.finds('#history_chart svg circle.point')), RUNS)
        self.assertEqual(self.points(), ['%.2f' % (t[1] / 1048576.0) for t in self.totals])
        self.shot('analysis/real-history')
        self.repost(lambda: Select(self.find('select[name=analysis_chart_mode]')).select_by_value('2'))
        self.assertEqual(self.text('.caption'), 'Number of Files History - %s - Nightly' % host)
        self.assertEqual(self.points(), ['%.2f' % t[0] for t in self.totals])
        stats = {r.find_elements('css selector', 'td')[0].text: r.find_elements('css selector', 'td')[1].text
                 for r in self.finds('.history_statistics_data tr')}
        self.assertEqual(stats['Reports:'], str(RUNS))
        self.assertEqual(stats['Minimum:'], '%d Files' % self.totals[0][0])
        self.assertEqual(stats['Maximum:'], '%d Files' % self.totals[-1][0])
        self.shot('analysis/real-history-files')
        _, text = self.save_pdf()
        self.assertIn('Number of Files History - %s - Nightly' % host, text)

    def points(self):
        """The values of the drawn history, in run order; each point is named
        by its run's date and time."""
        values = []
        for i, row in enumerate(self.finds('#history_data tr')):
            cells = [td.get_attribute('textContent') for td in row.find_elements('css selector', 'td')]
            self.assertEqual(cells[0], str(i))
            self.assertRegex(cells[2], r'^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}$')
            values.append(cells[1])
        return values


if __name__ == '__main__':
    webtest.main()
