#!/usr/bin/env python3
"""Clients that ask for a file and then read it slowly: COUNT connections
each send one GET for PATH with a small receive buffer, then read 1 KiB a
second for SECONDS seconds, and close.

  slow_readers.py PORT PATH COUNT SECONDS

Prints "connected=N answered=M" (answered: the status line arrived)."""
import socket
import sys
import time

port, path, count, seconds = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
socks = []
for _ in range(count):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        s.setblocking(False)
        socks.append([s, b""])
    except OSError:
        s.close()
end = time.monotonic() + seconds
while time.monotonic() < end:
    for entry in socks:
        try:
            entry[1] = (entry[1] + entry[0].recv(1024))[:16]
        except BlockingIOError:
            pass
        except OSError:
            pass
    time.sleep(1)
answered = sum(1 for _, head in socks if head.startswith(b"HTTP/1.1 200"))
print(f"connected={len(socks)} answered={answered}")
for s, _ in socks:
    s.close()
