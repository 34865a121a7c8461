#!/usr/bin/env python3
"""Memory of a real vandras under the hostile clients of the control port: a
client that only connects and greets, then

  big     starts a message of 255 MiB (frames of 1 MiB, the last one never
          sent) on each of 8 connections;
  fields  sends a message of 4,194,303 empty fields (36 MiB, the most a
          message may hold) on each of 8
          connections, then closes them;
  slots   opens 1,000 connections that greet and wait, 8 from each of 125
          loopback addresses; a client from yet another address and one on
          the local socket then try to greet.

Each attack runs against a fresh server. Prints the server's resident memory
(VmRSS, and the peak VmHWM) before, during and after each attack, with the
machine's core count and load average. Any build can be measured; with
--compare the same attacks run against a second build (its bin/ and lib/, an
older copy of a build tree), each attack on both builds one after the other:

    scripts/bench-hostile.py [build dir] [--compare OTHER] [--attacks big,fields,slots]
"""
import argparse
import os
import resource
import socket
import ssl
import struct
import sys
import threading
import time
import zlib

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, 'vandra', 'testsupport'))
from vandras_server import VandrasServer  # noqa: E402

FRAME_REQUEST, FRAME_HELLO, FRAME_WELCOME, FRAME_MORE = 0, 2, 3, 1
MIB = 1 << 20


def memory(pid):
    values = {}
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            key = line.split(':')[0]
            if key in ('VmRSS', 'VmHWM'):
                values[key] = int(line.split()[1]) // 1024
    return values.get('VmRSS', 0), values.get('VmHWM', 0)


def frame(kind, payload, flags=0, correlation=1):
    return b'VND1' + struct.pack('<BBHII', kind, flags, 0, correlation, len(payload)) + payload


class Client:
    """One connection speaking the frames by hand: TLS, the greeting, then
    whatever the attack sends."""

    def __init__(self, address, timeout=10.0, source=None):
        family = socket.AF_UNIX if isinstance(address, str) else socket.AF_INET
        raw = socket.socket(family, socket.SOCK_STREAM)
        raw.settimeout(timeout)
        if source:
            raw.bind((source, 0))
        raw.connect(address)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        self.sock = context.wrap_socket(raw)

    def greet(self):
        now = int(time.time() * 10**7)
        self.sock.sendall(frame(FRAME_HELLO, struct.pack('<IQQ', 1, now, now), correlation=0))
        header = self.read(16)
        kind = header[4]
        self.read(struct.unpack('<I', header[12:16])[0])
        return kind == FRAME_WELCOME

    def read(self, count):
        data = b''
        while len(data) < count:
            part = self.sock.recv(count - len(data))
            if not part:
                raise ConnectionError('closed')
            data += part
        return data

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def empty_fields_message(count):
    """A request whose field object holds count empty text fields."""
    child = struct.pack('<BII', 0, 0xFFFFFFFF, 0xFFFFFFFF)
    body = struct.pack('<BIII', 5, 0xFFFFFFFF, 0xFFFFFFFF, count) + child * count
    image = b'VCFG' + struct.pack('<HHQII', 1, 0, len(body), count + 1, zlib.crc32(body)) + body
    name = b'GetServerInfo'
    return image + name + struct.pack('<BII', len(name), 0, 0)


def send_message(client, message):
    for at in range(0, len(message), MIB):
        part = message[at:at + MIB]
        more = FRAME_MORE if at + MIB < len(message) else 0
        client.sock.sendall(frame(FRAME_REQUEST, part, more))


def start_server(build):
    server = VandrasServer(os.path.join(build, 'bin', 'vandras'))
    # The build's own libraries, also for a copy of a build tree.
    server.start(env={'LD_LIBRARY_PATH': os.path.join(build, 'lib')})
    if not server.wait_ready():
        sys.exit('bench-hostile: the server did not start:\n' + server.read_output())
    time.sleep(1.0)  # let the start-up's memory settle
    return server


def show(label, pid):
    rss, peak = memory(pid)
    print('  %-44s RSS %6d MB   peak %6d MB' % (label, rss, peak))
    sys.stdout.flush()


def run_parallel(count, work):
    results = [None] * count
    def one(i):
        try:
            results[i] = work(i)
        except (OSError, ConnectionError, ssl.SSLError) as e:
            results[i] = e
    threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def attack_big(server):
    print('big: 8 connections each start a message of 255 MiB and keep it open')
    show('before', server.process.pid)
    clients = []
    block = frame(FRAME_REQUEST, b'\0' * MIB, FRAME_MORE)
    def one(_):
        client = Client(('127.0.0.1', server.port))
        clients.append(client)
        if not client.greet():
            return 'no welcome'
        for _ in range(255):
            client.sock.sendall(block)
        return 'sent'
    results = run_parallel(8, one)
    time.sleep(1.0)
    print('  %d of 8 connections sent all 255 MiB (%s)' % (
        sum(1 for r in results if r == 'sent'), ', '.join(sorted(set(str(r)[:40] for r in results)))))
    show('held', server.process.pid)
    for client in clients:
        client.close()
    time.sleep(2.0)
    show('after close', server.process.pid)


def attack_fields(server):
    print('fields: 8 connections each send 4,194,303 empty fields (36 MiB), then close')
    show('before', server.process.pid)
    message = empty_fields_message((4 << 20) - 1)
    def one(_):
        client = Client(('127.0.0.1', server.port), timeout=60.0)
        try:
            if not client.greet():
                return 'no welcome'
            send_message(client, message)
            header = client.read(16)  # the reply, or the end of the connection
            client.read(struct.unpack('<I', header[12:16])[0])
            return 'answered'
        finally:
            client.close()
    results = run_parallel(8, one)
    print('  %d of 8 messages answered (%s)' % (
        sum(1 for r in results if r == 'answered'), ', '.join(sorted(set(str(r)[:40] for r in results)))))
    show('after the answers', server.process.pid)
    time.sleep(2.0)
    show('2 s after close', server.process.pid)


def try_greet(address, source=None):
    try:
        client = Client(address, timeout=5.0, source=source)
        ok = client.greet()
        client.close()
        return 'answered' if ok else 'refused'
    except (OSError, ConnectionError, ssl.SSLError) as e:
        return 'failed (%s)' % (str(e)[:40] or type(e).__name__)


def attack_slots(server):
    print('slots: 1,000 connections greet and wait (8 from each of 125 addresses)')
    show('before', server.process.pid)
    clients, greeted = [], 0
    started = time.monotonic()
    for i in range(1000):
        try:
            client = Client(('127.0.0.1', server.port), timeout=5.0, source='127.0.1.%d' % (1 + i // 8))
            clients.append(client)
            greeted += 1 if client.greet() else 0
        except (OSError, ConnectionError, ssl.SSLError):
            pass
    print('  %d connections open, %d greeted in %.1f s' % (len(clients), greeted, time.monotonic() - started))
    show('held', server.process.pid)
    print('  a TCP client from another address greets: %s' % try_greet(('127.0.0.1', server.port), '127.0.2.1'))
    print('  a local-socket client greets: %s' % try_greet(server.local_socket))
    time.sleep(12.0)
    open_ = 0
    for client in clients:
        try:
            client.sock.settimeout(0.01)
            client.sock.recv(1)  # b'' or an error: the server closed it
        except socket.timeout:
            open_ += 1
        except (OSError, ssl.SSLError):
            pass
    print('  12 s after the last: %d of them still open' % open_)
    show('12 s later', server.process.pid)
    print('  a TCP client from another address greets: %s' % try_greet(('127.0.0.1', server.port), '127.0.2.1'))
    for client in clients:
        client.close()
    time.sleep(2.0)
    show('after close', server.process.pid)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build', nargs='?', default=os.path.join(root, 'build'))
    parser.add_argument('--compare', help='a second build to run the same attacks against')
    parser.add_argument('--attacks', default='big,fields,slots')
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    print('bench-hostile: %d cores, load average %.2f %.2f %.2f' % (os.cpu_count(), *os.getloadavg()))
    attacks = {'big': attack_big, 'fields': attack_fields, 'slots': attack_slots}
    builds = [args.compare, args.build] if args.compare else [args.build]
    for name in args.attacks.split(','):
        for build in builds:
            print('--- %s (load average %.2f)' % (build, os.getloadavg()[0]))
            with start_server(build) as server:
                attacks[name](server)
    print('load average at the end %.2f %.2f %.2f' % os.getloadavg())


if __name__ == '__main__':
    main()
