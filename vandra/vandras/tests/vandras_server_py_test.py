"""The Python helper that starts vandras (for the browser tests) works:
ready with its port, a TCP connection to that port, stop by SIGTERM."""
import os
import socket
import sys

sys.path.insert(0, sys.argv[2])
from vandras_server import VandrasServer  # noqa: E402

with VandrasServer(sys.argv[1]) as server:
    server.start()
    assert server.wait_ready(), server.read_output()
    with socket.create_connection(("127.0.0.1", server.port), timeout=5):
        pass
    assert os.path.exists(server.local_socket)
    assert server.stop() == 0, server.read_output()
    assert server.wait_notice("STOPPING=1", 1.0)
print("ok")
