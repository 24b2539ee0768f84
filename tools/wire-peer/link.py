"""A blocking TCP link carrying one codec, with deadlines generous enough for sanitizer builds."""

import socket
import time

import wire


class LinkClosed(Exception):
    pass


class Link:
    def __init__(self, sock, codec, log=None):
        self.sock = sock
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.codec = codec
        self.pending = []
        self.closed = False
        self.log = log or (lambda *_: None)
        self.sent_wire = []

    @classmethod
    def connect(cls, host, port, codec, log=None, timeout=10.0):
        sock = socket.create_connection((host, port), timeout=timeout)
        return cls(sock, codec, log)

    def send(self, main, sub, payload=b"", pieces=None, gap=0.0):
        data = self.codec.encode(main, sub, payload)
        self.sent_wire.append(data)
        self.write(data, pieces, gap)
        return data

    def write(self, data, pieces=None, gap=0.0):
        if not pieces:
            self.sock.sendall(data)
            return
        at = 0
        i = 0
        while at < len(data):
            step = pieces[i % len(pieces)]
            self.sock.sendall(data[at:at + step])
            at += step
            i += 1
            if gap:
                time.sleep(gap)

    def _fill(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        self.sock.settimeout(remaining)
        try:
            chunk = self.sock.recv(65536)
        except socket.timeout:
            return False
        except (ConnectionResetError, BrokenPipeError):
            chunk = b""
        if not chunk:
            self.closed = True
            raise LinkClosed()
        self.pending.extend(self.codec.decode(chunk))
        return True

    def receive(self, timeout=10.0):
        """Next message (main, sub, payload, wire) or None when the deadline passes."""
        deadline = time.monotonic() + timeout
        while not self.pending:
            if not self._fill(deadline):
                return None
        return self.pending.pop(0)

    def wait_closed(self, timeout=10.0):
        """True when the peer closes the link before the deadline; messages meanwhile are kept."""
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                self._fill(deadline)
        except LinkClosed:
            return True
        except wire.ProtocolError:
            return False
        return False

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
