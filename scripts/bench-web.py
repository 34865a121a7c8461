#!/usr/bin/env python3
"""Load test of the web interface: a real vandras (HTTPS, a logged-in
session, one stored report) and wrk with 200 concurrent connections for 30 s,
half of the requests for the status page, half for the command-status XML.
Prints requests per second, the p50 and p99 latency, the errors (sockets,
time-outs and statuses other than the pages' own), and the server's memory
before and after, with the machine's core count and load average.

    scripts/bench-web.py [build dir] [--seconds 30] [--connections 200]
                         [--paths /status,/command_status?cid=FIRST]
                         [--classify FILES] [--tree FOLDER]

With --classify the load runs while the server classifies a tree of that
many files (made by scripts/gen-tree.py, sparse, unless --tree names one),
started again as soon as it ends, as a busy server's users meet it.
"""
import argparse
import os
import re
import subprocess
import sys
import shutil
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, 'vandra', 'vandras', 'tests', 'web'))


def rss_kb(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


def threads(pid):
    return len(os.listdir('/proc/%d/task' % pid))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build', nargs='?', default=os.path.join(root, 'build'))
    parser.add_argument('--seconds', type=int, default=30)
    parser.add_argument('--connections', type=int, default=200)
    parser.add_argument('--threads', type=int, default=4)
    parser.add_argument('--paths', default='/status,/command_status?cid=FIRST')
    parser.add_argument('--classify', type=int, default=0)
    parser.add_argument('--tree')
    args = parser.parse_args()
    os.environ.setdefault('VANDRA_BINARY_DIR', args.build)
    os.environ.setdefault('VANDRAS_PROGRAM', os.path.join(args.build, 'bin', 'vandras'))
    os.environ.setdefault('VANDRAS_WEB_SETUP', os.path.join(args.build, 'bin', 'vandras_web_setup'))
    import webtest

    paths = args.paths.split(',')
    tree, scratch = args.tree, None
    if args.classify and not tree:
        scratch = tempfile.mkdtemp(prefix='vandra-bench-web-')
        tree = os.path.join(scratch, 'tree')
        print('generating %d files in %s ...' % (args.classify, tree), flush=True)
        subprocess.run([sys.executable, os.path.join(root, 'scripts', 'gen-tree.py'), tree, '--files',
                        str(args.classify), '--dirs', str(max(1, args.classify // 100)), '--sparse'],
                       check=True, stdout=subprocess.DEVNULL)
    # Every connection of the load comes from one address: no cap on it.
    server = webtest.Server(reports=1, per_address=0, commands=['Big=' + tree] if tree else ())
    runner = None
    stop = threading.Event()
    try:
        status, headers, _ = webtest.Http(server).post('/login', {'username': webtest.ADMIN,
                                                                  'password': webtest.PASSWORD})
        match = re.search(r'%s=([0-9a-f]{32})' % webtest.COOKIE, headers.get('set-cookie', ''))
        if status != 303 or not match:
            sys.exit('bench-web: the login failed (%d)' % status)
        cookie = match.group(1)
        http = webtest.Http(server, cookie)
        # cid=FIRST: the first command the status page lists (ids are the
        # server's own; a command that does not exist answers a short 404).
        _, _, page = http.get('/status')
        first = re.search(rb"href='command\?cid=([0-9]+)'", page)
        paths = [p.replace('cid=FIRST', 'cid=' + (first.group(1).decode() if first else '0')) for p in paths]
        expected = {}
        for path in paths:
            code, _, body = http.get(path)
            expected[path] = code
            print('%-28s answers %d (%d bytes)' % (path, code, len(body)))
        script = tempfile.NamedTemporaryFile('w', suffix='.lua', delete=False)
        # Requests alternate between the paths; a status other than a path's
        # own answer counts as an error.
        script.write('paths = {%s}\nexpected = {%s}\ncounter = 0\nbad = 0\n' % (
            ', '.join('"%s"' % p for p in paths), ', '.join(str(expected[p]) for p in paths)))
        script.write('''
request = function()
  counter = counter + 1
  wrk.headers["Cookie"] = "%s=%s"
  return wrk.format("GET", paths[(counter %% #paths) + 1])
end
response = function(status, headers, body)
  local ok = false
  for _, code in ipairs(expected) do if status == code then ok = true end end
  if not ok then bad = bad + 1 end
end
threads = {}
setup = function(thread) table.insert(threads, thread) end
done = function(summary, latency, requests)
  local wrong = 0
  for _, thread in ipairs(threads) do wrong = wrong + thread:get("bad") end
  io.write(string.format("p50 %%.2f ms, p90 %%.2f ms, p99 %%.2f ms, max %%.2f ms\\n",
    latency:percentile(50) / 1000, latency:percentile(90) / 1000, latency:percentile(99) / 1000, latency.max / 1000))
  io.write(string.format("requests %%d, socket errors: connect %%d read %%d write %%d timeout %%d, unexpected status %%d\\n",
    summary.requests, summary.errors.connect, summary.errors.read, summary.errors.write, summary.errors.timeout, wrong))
end
''' % (webtest.COOKIE, cookie))
        script.close()
        if tree:
            runner = threading.Thread(target=keep_classifying, args=(http, stop))
            runner.start()
            time.sleep(1)  # the walk is under way
        pid = server.process.pid
        with open('/proc/loadavg') as f:
            load = ' '.join(f.read().split()[:3])
        print('cores: %d   load average: %s   connections: %d   duration: %d s   TLS: %s' % (
            os.cpu_count(), load, args.connections, args.seconds, server.scheme == 'https'))
        before = rss_kb(pid)
        print('server memory before: %.1f MB (%d threads)' % (before / 1024, threads(pid)))
        result = subprocess.run(['wrk', '-t', str(args.threads), '-c', str(args.connections), '-d',
                                 '%ds' % args.seconds, '--timeout', '10s', '-s', script.name, server.base],
                                capture_output=True, text=True)
        peak_threads = threads(pid)
        after = rss_kb(pid)
        os.unlink(script.name)
        print(result.stdout.strip())
        if result.returncode:
            print(result.stderr.strip())
        print('server memory after: %.1f MB (%d threads at the end of the run)' % (after / 1024, peak_threads))
        with open('/proc/loadavg') as f:
            print('load average after: %s' % ' '.join(f.read().split()[:3]))
    finally:
        stop.set()
        if runner:
            runner.join()
            print('classification runs started during the load: %d' % runs[0])
        server.stop()
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)


runs = [0]


def keep_classifying(http, stop):
    """Starts the command "Big" again whenever it is not running, until stop."""
    _, _, page = http.get('/status')
    token = re.search(rb"name=['\"]token['\"] value=['\"]([0-9a-f]{32})", page)
    cid = re.search(rb"href='command\?cid=([0-9]+)' title='Big'", page)
    if not token or not cid:
        sys.exit('bench-web: no command to start on the status page')
    while not stop.is_set():
        _, _, state = http.get('/command_status?cid=%s' % cid.group(1).decode())
        if b"active='1'" not in state and b'active="1"' not in state and b'<active>1' not in state:
            http.post('/start_command?cid=%s' % cid.group(1).decode(), {'token': token.group(1).decode()})
            runs[0] += 1
        stop.wait(0.1)


if __name__ == '__main__':
    main()
