"""Runs the real vandras program for a Python test (the browser tests), as
VandrasServer.h does for the C++ tests: a scratch folder of its own as
VANDRA_HOME, port 0 for the control port (the server says which port it took
in its READY notification), its own NOTIFY_SOCKET, its output in a file.

    with VandrasServer(program) as server:
        server.write_config(...)        # optional: files into server.home first
        server.start(["-web_access_port", "0"])
        server.wait_ready()
        ... server.port, server.web_port (0 while the web server is off) ...
    # stopped with SIGTERM and removed on leaving the block

Uses only the standard library.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time


class VandrasServer:
    def __init__(self, program, home=None):
        self.program = program
        self.base = tempfile.mkdtemp(prefix="vandras-py-")
        os.chmod(self.base, 0o755)
        self.home = home or os.path.join(self.base, "home")
        os.makedirs(self.home, exist_ok=True)
        self.output = os.path.join(self.base, "output.log")
        self.notices = []
        self.port = 0
        self.web_port = 0
        self.process = None
        self._seen = 0
        self._notify_name = "@vandras-py-%d-%d" % (os.getpid(), id(self))
        self._notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self._notify.bind("\0" + self._notify_name[1:])
        self._notify.setblocking(False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    @property
    def local_socket(self):
        return os.path.join(self.home, "vandras.sock")

    def start(self, args=(), env=None, console=False):
        """Starts the program (-control_port 0 unless args name a port)."""
        words = [self.program] + (["-console"] if console else []) + list(args)
        if "-control_port" not in args:
            words += ["-control_port", "0"]
        environment = dict(os.environ)
        environment.pop("JOURNAL_STREAM", None)
        environment.update({"VANDRA_HOME": self.home, "NOTIFY_SOCKET": self._notify_name})
        environment.update(env or {})
        self.notices, self._seen, self.port, self.web_port = [], 0, 0, 0
        with open(self.output, "ab") as out:
            self.process = subprocess.Popen(words, env=environment, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=out)

    def _receive(self, timeout):
        end = time.monotonic() + timeout
        got = False
        while True:
            try:
                self.notices.append(self._notify.recv(4096).decode("utf-8", "replace"))
                got = True
                continue
            except BlockingIOError:
                pass
            if got or time.monotonic() >= end:
                return got
            time.sleep(0.01)

    def wait_notice(self, part, timeout=30.0):
        """Waits for a notification holding part; returns it, or None."""
        end = time.monotonic() + timeout
        while True:
            for i in range(self._seen, len(self.notices)):
                if part in self.notices[i]:
                    self._seen = i + 1
                    return self.notices[i]
            if time.monotonic() >= end:
                return None
            if not self._receive(0.1) and self.process and self.process.poll() is not None:
                self._receive(0)
                if not any(part in n for n in self.notices[self._seen:]):
                    return None

    def wait_ready(self, timeout=30.0):
        """Waits for READY; learns the control port (and the web port when
        the web server runs). True when ready."""
        notice = self.wait_notice("READY=1", timeout)
        control = re.search(r"control port (\d+)", notice or "")
        web = re.search(r"web port (\d+)", notice or "")
        self.port = int(control.group(1)) if control else 0
        self.web_port = int(web.group(1)) if web else 0
        return bool(self.port)

    def stop(self, sig=signal.SIGTERM, timeout=60.0):
        """Sends the signal and waits; the exit code (negative: killed by a signal), None when it still runs."""
        if not self.process:
            return None
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def read_output(self):
        with open(self.output, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._notify.close()
        shutil.rmtree(self.base, ignore_errors=True)
